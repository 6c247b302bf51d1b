#include "app/HarborliteApp.h"

#include "support/FakeSessionManager.h"
#include "support/FakeXEmbedTray.h"
#include "support/FixtureTree.h"
#include "support/ProgramEnvironment.h"
#include "support/QtPrinters.h"
#include "support/VirtualDisplay.h"
#include "ui/WindowFixture.h"
#include "ui/shell/SidebarRow.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

using namespace harborlite;

namespace {

const QString kProgram = QStringLiteral(HARBORLITE_PROGRAM);

// Where the middle of the sidebar's Maintenance row is in the main window of a
// program just started: an application made here, on the same fonts, lays out
// the same window.
QPoint maintenanceRow()
{
    test::WindowFixture fixture;
    HarborliteApp::Setup setup;
    setup.model = fixture.setup();
    setup.root.services = {[](const QStringList&) {}, [](const QString&) { return QIcon(); }, {}};
    setup.root.bannerWait = [](QObject*, std::function<void()>) {};
    setup.tray = {std::make_shared<test::FakeXEmbedTray>(false), std::nullopt};
    HarborliteApp app(fixture.defaults, std::move(setup));
    app.showWindow();
    test::WindowFixture::settle();
    for (const SidebarRow* row : app.window()->findChildren<SidebarRow*>()) {
        if (row->route() == Route::maintenance) {
            return row->mapTo(app.window(), row->rect().center());
        }
    }
    ADD_FAILURE() << "the sidebar has no Maintenance row";
    return {};
}

// The program on a display of its own, in a home of the test's own.
struct ProgramRun {
    test::FixtureTree tree;
    test::VirtualDisplay display;
    std::optional<test::FakeSessionManager> session;
    QProcess program;

    ~ProgramRun()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(test::kWaitLimitMilliseconds);
        }
    }

    QString settingsFile() const { return tree.path(QStringLiteral("home/.config/Harborlite/defaults.json")); }

    void start()
    {
        const QString home = tree.folder(QStringLiteral("home"));
        const QString runtime = tree.folder(QStringLiteral("runtime"));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = test::programEnvironment(home, runtime);
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        if (session) {
            environment.insert(QStringLiteral("SESSION_MANAGER"), session->address());
        }
        program.setProcessEnvironment(environment);
        program.start(kProgram, {});
    }

    // Clicks the Maintenance row and returns once the program has taken the click.
    bool chooseMaintenance(QPoint row)
    {
        const std::optional<std::uint32_t> window = display.waitForWindow(QStringLiteral("Harborlite"), program);
        return window && display.click(*window, row) && display.ping(*window);
    }

    QJsonObject settings() const
    {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
};

// One way a program is ended from outside, struck the moment after a change.
struct WayOut {
    const char* name;
    bool needsSessionManager;
    std::function<void(ProgramRun&)> end;
};

void endBySignal(ProgramRun& run, int number)
{
    ASSERT_EQ(::kill(static_cast<pid_t>(run.program.processId()), number), 0);
    ASSERT_TRUE(run.program.waitForFinished(test::kWaitLimitMilliseconds));
    // Ended in order, not by the signal.
    EXPECT_EQ(run.program.exitStatus(), QProcess::NormalExit) << run.program.readAllStandardError().toStdString();
    EXPECT_EQ(run.program.exitCode(), 0);
}

} // namespace

// A sidebar choice followed at once by the end of the program, however it
// comes (a logout or service manager's SIGTERM, a closed terminal's SIGHUP,
// the session manager's last save before it shuts the program down, the X
// server going away), is on disk when the program is gone.
TEST(WaysOut, AChangeMadeJustBeforeTheEndIsKept)
{
    if (!test::VirtualDisplay::isInstalled()) {
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed";
    }
    const QPoint row = maintenanceRow();
    const WayOut ways[] = {
        {"SIGTERM", false, [](ProgramRun& run) { endBySignal(run, SIGTERM); }},
        {"SIGHUP", false, [](ProgramRun& run) { endBySignal(run, SIGHUP); }},
        {"the session's end", true,
         [](ProgramRun& run) {
             ASSERT_TRUE(run.session->endSession()) << "the program never said it had saved";
             // What a session manager does to a program that outstays the logout.
             run.program.kill();
             ASSERT_TRUE(run.program.waitForFinished(test::kWaitLimitMilliseconds));
         }},
        {"the display going away", false,
         [](ProgramRun& run) {
             run.display.kill();
             ASSERT_TRUE(run.program.waitForFinished(test::kWaitLimitMilliseconds));
         }},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        ProgramRun run;
        ASSERT_FALSE(run.display.name().isEmpty()) << "Xvfb did not start";
        if (way.needsSessionManager) {
            run.session.emplace();
            ASSERT_FALSE(run.session->address().isEmpty()) << "the session manager does not listen";
        }
        run.start();
        if (run.session) {
            ASSERT_TRUE(run.session->waitForClient()) << "the program never registered with the session manager";
        }
        ASSERT_TRUE(run.chooseMaintenance(row)) << run.program.readAllStandardError().toStdString();

        way.end(run);

        EXPECT_EQ(run.settings().value(QStringLiteral("nav.route")).toString(), QStringLiteral("maintenance"))
            << QFile::exists(run.settingsFile());
    }
}
