#include "app/HarborliteApp.h"
#include "app/ProgramEnd.h"

#include "platform/process/SingleInstance.h"
#include "platform/process/TerminationSignals.h"
#include "shared/JsonFileDefaults.h"
#include "support/FakeSessionManager.h"
#include "support/FakeXEmbedTray.h"
#include "support/FixtureTree.h"
#include "support/ProgramEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestRerun.h"
#include "support/VirtualDisplay.h"
#include "ui/WindowFixture.h"
#include "ui/shell/SidebarRow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>

#include <sys/prctl.h>
#include <unistd.h>

using namespace harborlite;

namespace {

const QString kProgram = QStringLiteral(HARBORLITE_PROGRAM);

// The settings in the file at `path`; none when it cannot be read.
QJsonObject settingsAt(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// An application over the window fixture's stand-ins, with no tray.
HarborliteApp::Setup quietSetup(test::WindowFixture& fixture)
{
    HarborliteApp::Setup setup;
    setup.model = fixture.setup();
    setup.root.services = {[](const QStringList&) {}, [](const QString&) { return QIcon(); }, {}};
    setup.root.bannerWait = [](QObject*, std::function<void()>) {};
    setup.tray = {std::make_shared<test::FakeXEmbedTray>(false), std::nullopt};
    return setup;
}

// Where the middle of the sidebar's Maintenance row is in the main window of a
// program just started: an application made here, on the same fonts, lays out
// the same window.
QPoint maintenanceRow()
{
    test::WindowFixture fixture;
    HarborliteApp app(fixture.defaults, quietSetup(fixture));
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
        const QString runtime = tree.privateFolder(QStringLiteral("runtime"));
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

    QJsonObject settings() const { return settingsAt(settingsFile()); }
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

namespace {

// Set in the environment of a child that stands in for the program (this test
// run again): what it runs when the end comes, and the folder of its world.
constexpr char kEndingProgramVariable[] = "HARBORLITE_TEST_ENDING_PROGRAM";

// What the child runs when the end comes.
enum class Work {
    // A shred of every file of the pile, by the real remover.
    longShred,
    // A shred and a scan that never return, each stuck in a system call, and
    // each saying so on standard output first.
    stuck,
};

constexpr int kPileFiles = 2000;
constexpr qint64 kPileFileBytes = 4096;

QString pileName(int index)
{
    return QStringLiteral("file-%1.bin").arg(index, 4, 10, QLatin1Char('0'));
}

QByteArray pileContent(int index)
{
    return pileName(index).toUtf8().repeated(int(kPileFileBytes / pileName(index).size()) + 1).left(kPileFileBytes);
}

// Says on standard output that the child's `what` is under way, then blocks
// for good in a system call.
[[noreturn]] void stickAfterSaying(const char* what)
{
    std::fputs(what, stdout);
    std::fflush(stdout);
    while (true) {
        ::pause();
    }
}

class StuckScanner : public CategoryScanner {
public:
    ScanCategory category() const override { return ScanCategory::trash; }
    CategoryResult scan(const ProgressCallback&, const CancelPredicate&) const override
    {
        stickAfterSaying("scan under way\n");
    }
};

// The child's part: the program as main() makes it (the settings file, the
// single instance, the termination signals turned into a quit, the
// application), over the window fixture's stand-ins and the real remover,
// with its work under way; then its event loop and its end, as main() ends.
[[noreturn]] void standInForTheProgram(Work work, const QString& root)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    JsonFileDefaults defaults(root + QStringLiteral("/config/defaults.json"));
    platform::SingleInstance instance(root + QStringLiteral("/runtime/harborlite.socket"));
    if (!instance.claim()) {
        std::_Exit(EXIT_FAILURE);
    }
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::received, qApp, &QCoreApplication::quit);
    test::WindowFixture fixture;
    HarborliteApp::Setup setup = quietSetup(fixture);
    // The model's own workers, as the program's.
    setup.model.runner = nullptr;
    ModelEngine& engine = setup.model.engine;
    if (work == Work::longShred) {
        engine.remove = ModelEngine::real().remove;
    } else {
        engine.remove = [](const QList<platform::PlannedLocation>&, bool, RemovalMode,
                           const ModelEngine::CancelTest&) -> CleanupReport {
            stickAfterSaying("removal under way\n");
        };
        engine.scanner = [](ScanCategory) { return std::make_unique<StuckScanner>(); };
    }
    HarborliteApp app(defaults, std::move(setup));
    app.showWindow();
    // A change just before the end, which the end must write.
    app.model().setRoute(Route::shredder);
    app.model().persistRoute();
    QList<platform::PlannedLocation> pile;
    for (int i = 0; i < kPileFiles; ++i) {
        pile << platform::planLocation(root + QStringLiteral("/pile/") + pileName(i));
    }
    app.model().systemTools().shred(pile, [](const CleanupReport&) {});
    if (work == Work::stuck) {
        app.model().scanSession().scan(ScanCategory::trash);
    }
    endProgram(QApplication::exec(), app, defaults, instance);
}

// The stand-in for the program in a child process, in a world of its own: a
// pile of files to shred, its settings file and runtime folder.
class EndingProgram {
public:
    explicit EndingProgram(Work work)
    {
        for (int i = 0; i < kPileFiles; ++i) {
            tree.file(QStringLiteral("pile/") + pileName(i), pileContent(i));
        }
        tree.folder(QStringLiteral("config"));
        tree.privateFolder(QStringLiteral("runtime"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kEndingProgramVariable),
                           QString::number(int(work)) + QLatin1Char(' ') + tree.root());
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(environment);
        const test::TestRerun rerun({});
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=") + QString::fromStdString(rerun.name())});
    }

    ~EndingProgram()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(test::kWaitLimitMilliseconds);
        }
    }

    EndingProgram(const EndingProgram&) = delete;
    EndingProgram& operator=(const EndingProgram&) = delete;

    // The files of the pile there now, by name.
    QStringList pile() const
    {
        return QDir(tree.path(QStringLiteral("pile")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Whether the program wrote `line` on standard output before the wait ran out.
    bool said(const QByteArray& line)
    {
        const QDeadlineTimer deadline(test::kWaitLimit);
        while (!output_.contains(line)) {
            if (deadline.hasExpired() || !program.waitForReadyRead(int(deadline.remainingTime()))) {
                return false;
            }
            output_ += program.readAllStandardOutput();
        }
        return true;
    }

    void signal(int number) { ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), number), 0); }

    bool socketExists() const { return QFileInfo::exists(tree.path(QStringLiteral("runtime/harborlite.socket"))); }

    QString route() const
    {
        return settingsAt(tree.path(QStringLiteral("config/defaults.json")))
            .value(QStringLiteral("nav.route"))
            .toString();
    }

    test::FixtureTree tree;
    QProcess program;

private:
    QByteArray output_;
};

// Ends the child by `number` and answers how long it took, in milliseconds.
qint64 endAndTime(EndingProgram& ending, int number)
{
    QElapsedTimer clock;
    clock.start();
    ending.signal(number);
    EXPECT_TRUE(ending.program.waitForFinished(test::kWaitLimitMilliseconds));
    return clock.elapsed();
}

// Within two seconds of the request: a logout gives a program a few seconds
// before it kills it.
constexpr qint64 kPromptEndMilliseconds = 2000;

// Runs the stand-in for the program, when this is its child.
bool standsInForTheProgram()
{
    const QStringList given = qEnvironmentVariable(kEndingProgramVariable).split(QLatin1Char(' '));
    if (given.size() != 2) {
        return false;
    }
    standInForTheProgram(Work(given.first().toInt()), given.last());
}

} // namespace

// SIGTERM a moment into a long shred (its first file gone) ends the program
// within two seconds, in order, where it shredded the whole pile first: the
// shred stops before its next file, the file in hand shredded whole, every
// other one left under its own name as it was; the report of what was done is
// said in the log, which is all that outlives the process; the settings are
// written.
TEST(WaysOut, ASignalDuringALongShredStopsItBetweenFilesAndEndsWithinTwoSeconds)
{
    if (standsInForTheProgram()) {
        return;
    }
    EndingProgram ending(Work::longShred);
    test::waitFor([&] { return ending.pile().size() < kPileFiles || ending.program.state() == QProcess::NotRunning; });
    ASSERT_EQ(ending.program.state(), QProcess::Running) << ending.program.readAllStandardError().toStdString();

    const qint64 took = endAndTime(ending, SIGTERM);

    const QString errors = QString::fromUtf8(ending.program.readAllStandardError());
    EXPECT_LT(took, kPromptEndMilliseconds) << errors.toStdString();
    EXPECT_EQ(ending.program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(ending.program.exitCode(), 0);
    const QStringList left = ending.pile();
    EXPECT_GT(left.size(), kPileFiles / 2) << "the shred ran on";
    for (const QString& name : left) {
        const int index = name.mid(5, 4).toInt();
        ASSERT_EQ(name, pileName(index)) << "not a name of the pile";
        QFile file(ending.tree.path(QStringLiteral("pile/") + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), pileContent(index)) << name.toStdString();
    }
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("The shred stopped as the application ended: (\\d+) item\\(s\\) removed"))
            .match(errors);
    ASSERT_TRUE(said.hasMatch()) << errors.toStdString();
    EXPECT_EQ(said.captured(1).toInt(), kPileFiles - left.size());
    EXPECT_EQ(ending.route(), QStringLiteral("shredder"));
}

// Work stuck where no stop request reaches it (a removal and a scan each
// blocked in a system call) does not hold the end: the program ends within
// two seconds of SIGTERM, in order and with its settings written, and says
// that a removal was still under way. After the first signal, a second one
// ends the program at once by its default action.
TEST(WaysOut, WorkStuckInTheSystemHoldsNoEndAndASecondSignalEndsTheProgramAtOnce)
{
    if (standsInForTheProgram()) {
        return;
    }
    {
        SCOPED_TRACE("one SIGTERM");
        EndingProgram ending(Work::stuck);
        ASSERT_TRUE(ending.said("removal under way\n"));
        ASSERT_TRUE(ending.said("scan under way\n"));

        const qint64 took = endAndTime(ending, SIGTERM);

        const QString errors = QString::fromUtf8(ending.program.readAllStandardError());
        EXPECT_LT(took, kPromptEndMilliseconds) << errors.toStdString();
        EXPECT_EQ(ending.program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(ending.program.exitCode(), 0);
        EXPECT_TRUE(errors.contains(QStringLiteral("A removal was still under way"))) << errors.toStdString();
        EXPECT_EQ(ending.route(), QStringLiteral("shredder"));
        EXPECT_EQ(ending.pile().size(), kPileFiles);
    }
    {
        SCOPED_TRACE("two SIGTERMs");
        EndingProgram ending(Work::stuck);
        ASSERT_TRUE(ending.said("removal under way\n"));
        ending.signal(SIGTERM);
        // The socket goes once the end has begun: the first signal was heard.
        test::waitFor([&] { return !ending.socketExists() || ending.program.state() == QProcess::NotRunning; });
        ASSERT_EQ(ending.program.state(), QProcess::Running);

        ending.signal(SIGTERM);

        ASSERT_TRUE(ending.program.waitForFinished(test::kWaitLimitMilliseconds));
        EXPECT_EQ(ending.program.exitStatus(), QProcess::CrashExit) << "the second signal was caught";
        EXPECT_EQ(ending.route(), QStringLiteral("shredder"));
    }
}
