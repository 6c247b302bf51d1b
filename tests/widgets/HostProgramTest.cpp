/*
 * Runs the built widget host as a child process and checks it from the outside. It must refuse any
 * file that is not a plug-in of its interface version. Its gallery mode must write light and dark
 * PNGs of the expected sizes without touching the user's placements. A widget dragged just before
 * an ending signal must keep its new position. hostEnvironment gives each child a home inside a
 * FixtureTree and picks offscreen rendering unless an X display is named. runHost starts the host,
 * waits up to two minutes and collects its exit code and both output streams.
 */
#include "support/FixtureTree.h"
#include "support/ProgramEnvironment.h"
#include "support/QtPrinters.h"
#include "support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

// What one finished run of the host left behind; exitCode stays -1 unless the host exited
// normally.
struct HostRun {
    int exitCode = -1;
    QString errors;
    QString output;
};

// The built host's environment: a home of its own, on `display` or offscreen.
QProcessEnvironment hostEnvironment(harborlite::test::FixtureTree& home, const QString& display = {})
{
    // Both the home root and the runtime folder come from the fixture tree, so the host's
    // configuration and runtime files land in the test's own tree.
    const QString runtime = home.privateFolder(QStringLiteral("runtime"));
    QProcessEnvironment environment = harborlite::test::programEnvironment(home.root(), runtime);
    // An empty display means no X server: the offscreen platform lets Qt draw without one,
    // otherwise DISPLAY points the host at the virtual server.
    if (display.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    return environment;
}

// Runs the built host with its own home, offscreen.
HostRun runHost(const QStringList& arguments, harborlite::test::FixtureTree& home)
{
    QProcess host;
    host.setProcessEnvironment(hostEnvironment(home));
    host.start(QStringLiteral(HARBORLITE_WIDGET_HOST), arguments);
    // On a timeout the EXPECT records the failure, but whatever output arrived is still read and
    // returned.
    EXPECT_TRUE(host.waitForFinished(120'000));
    // A crash reports -1 rather than the exit code, so a host killed by a signal can never pass a
    // check for 0.
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
            QString::fromUtf8(host.readAllStandardError()), QString::fromUtf8(host.readAllStandardOutput())};
}

} // namespace

TEST(HostProgram, RefusesWhatIsNotItsPlugIn)
{
    harborlite::test::FixtureTree tree;
    // The file has a library's name but text inside, so the host must judge it by its contents,
    // not by its name.
    const QString text = tree.file(QStringLiteral("HarborliteWidgets.so"), QByteArray("not a library\n"));
    const struct {
        QString plugin;
        QString says;
    } rows[] = {
        {tree.path(QStringLiteral("missing.so")), QStringLiteral("There is no widget plug-in at")},
        {text, QStringLiteral("is not a widget plug-in")},
        {QStringLiteral(HARBORLITE_OTHER_VERSION_PLUGIN),
         QStringLiteral("of interface version 0; this host loads version 1")},
    };
    // Every row must fail with a nonzero exit, and the error text must name both the reason and
    // the path it was given.
    for (const auto& row : rows) {
        const HostRun run = runHost({QStringLiteral("--plugin-file"), row.plugin}, tree);
        EXPECT_NE(run.exitCode, 0) << row.plugin.toStdString();
        EXPECT_TRUE(run.errors.contains(row.says)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(row.plugin)) << run.errors.toStdString();
    }
}

TEST(HostProgram, WritesTheGalleryInLightAndDark)
{
    harborlite::test::FixtureTree home;
    // The gallery folder sits beside the test binary and is cleared first, so images left by an
    // earlier run cannot satisfy the checks.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/widgets-gallery");
    QDir(folder).removeRecursively();
    const HostRun run = runHost(
        {QStringLiteral("--plugin-file"), QStringLiteral(HARBORLITE_WIDGETS_PLUGIN), QStringLiteral("--png"), folder},
        home);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Each appearance gets one whole page plus one image per tile, named by kind, family and
    // appearance.
    for (const char* appearance : {"light", "dark"}) {
        const QImage page(QStringLiteral("%1/widgets-gallery-%2.png").arg(folder, QLatin1String(appearance)));
        EXPECT_GT(page.width(), 900) << appearance;
        EXPECT_GT(page.height(), 700) << appearance;
        const struct {
            const char* kind;
            const char* family;
            QSize size;
        } tiles[] = {
            {"HarborliteSystemMonitor", "systemSmall", {170, 170}},
            {"HarborliteSystemMonitor", "systemMedium", {364, 170}},
            {"HarborliteSystemMonitor", "systemLarge", {364, 382}},
            {"HarborliteStorage", "systemSmall", {170, 170}},
            {"HarborliteStorage", "systemMedium", {364, 170}},
        };
        for (const auto& tile : tiles) {
            // For example folder/HarborliteStorage-systemSmall-dark.png; a missing file loads as a
            // null image of size 0 by 0 and fails the comparison.
            const QImage image(
                QStringLiteral("%1/%2-%3-%4.png")
                    .arg(folder, QLatin1String(tile.kind), QLatin1String(tile.family), QLatin1String(appearance)));
            EXPECT_EQ(image.size(), tile.size) << tile.kind << " " << tile.family << " " << appearance;
        }
    }
    // Nothing of the user's was written: the gallery places no widget.
    EXPECT_FALSE(QFile::exists(home.path(QStringLiteral(".config/harborlite-widget-host/placements.json"))));
}

// A widget dragged to a new place and the host told to end at once, by a
// logout's or a service manager's SIGTERM, a closed terminal's SIGHUP,
// Ctrl+C, or a logout's SIGTERM with the SIGHUP its scope sends right after:
// the host ends in order (its plug-in's requests finished), and the new place
// is in its file.
TEST(HostProgram, ASignalToEndEndsItInOrderWithTheLastPlaceKept)
{
    // The test is skipped rather than failed where the virtual display's tools are absent.
    if (!harborlite::test::VirtualDisplay::isInstalled()) {
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed";
    }
    // One small storage widget stored at 100, 100; after the drag the test expects 160, 140, that
    // is 60 and 40 further on.
    const QByteArray placed = R"({"placements": [{"id": "1b4e28ba-2fa1-11d2-883f-0016d3cca427",
        "kind": "HarborliteStorage", "family": "systemSmall", "x": 100, "y": 100}]})";
    for (const std::vector<int>& sent :
         std::vector<std::vector<int>>{{SIGTERM}, {SIGHUP}, {SIGINT}, {SIGTERM, SIGHUP}}) {
        SCOPED_TRACE(testing::PrintToString(sent));
        harborlite::test::FixtureTree home;
        // The file is written before the host starts, so the host loads this placement and shows
        // its window.
        const QString file = home.file(QStringLiteral(".config/harborlite-widget-host/placements.json"), placed);
        harborlite::test::VirtualDisplay display;
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        QProcess host;
        host.setProcessEnvironment(hostEnvironment(home, display.name()));
        host.start(QStringLiteral(HARBORLITE_WIDGET_HOST),
                   {QStringLiteral("--plugin-file"), QStringLiteral(HARBORLITE_WIDGETS_PLUGIN)});
        const std::optional<std::uint32_t> window = display.waitForWindow(QStringLiteral("Storage"), host);
        ASSERT_TRUE(window) << host.readAllStandardError().toStdString();
        ASSERT_TRUE(display.drag(*window, QPoint(20, 20), QPoint(60, 40)));
        // Signals are sent only once the drag has been made and the ping has succeeded.
        ASSERT_TRUE(display.ping(*window));

        for (const int number : sent) {
            // The signals go out back to back with no wait between, so in the SIGTERM then SIGHUP
            // row the second arrives while the first is still being handled.
            ASSERT_EQ(::kill(static_cast<pid_t>(host.processId()), number), 0);
        }

        ASSERT_TRUE(host.waitForFinished(120'000));
        // A normal exit with code 0 shows the host returned on its own rather than being killed by
        // the signal.
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << host.readAllStandardError().toStdString();
        EXPECT_EQ(host.exitCode(), 0);
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // A missing or unparsable file gives an empty object here, whose x and y read as 0 and
        // fail the checks.
        const QJsonObject placement = QJsonDocument::fromJson(saved.readAll())
                                          .object()
                                          .value(QStringLiteral("placements"))
                                          .toArray()
                                          .at(0)
                                          .toObject();
        EXPECT_EQ(placement.value(QStringLiteral("x")).toInt(), 160);
        EXPECT_EQ(placement.value(QStringLiteral("y")).toInt(), 140);
    }
}
