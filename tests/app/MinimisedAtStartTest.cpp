#include "support/EventWait.h"
#include "support/FakeWindowManager.h"
#include "support/FixtureTree.h"
#include "support/ProgramEnvironment.h"
#include "support/VirtualDisplay.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace harborlite;

// The user minimises the window the moment the window manager puts it on
// screen, before the program has heard that it is mapped and while it still
// builds its first screen: the window stays minimised. Nothing of the start
// (the activation asked for as the window was shown, which Qt holds until
// the window is mapped) asks the manager to bring it back.
TEST(MinimisedAtStart, AWindowMinimisedAsItFirstShowsStaysMinimised)
{
    if (!test::VirtualDisplay::isInstalled()) {
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed";
    }
    test::FixtureTree tree;
    test::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    test::FakeWindowManager manager(display.name());
    ASSERT_TRUE(manager.isRunning());

    const QString home = tree.folder(QStringLiteral("home"));
    const QString runtime = tree.privateFolder(QStringLiteral("runtime"));
    tree.file(QStringLiteral("home/.config/Harborlite/defaults.json"),
              QByteArray(R"({"QuorvaneKit.update.automaticallyChecks": false, "monitor.showMenuBar": false})"));
    QProcessEnvironment environment = test::programEnvironment(home, runtime);
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(HARBORLITE_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(test::kWaitLimitMilliseconds));

    const std::optional<std::uint32_t> window = manager.waitForMapRequest(program);
    ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
    manager.map(*window);
    manager.minimise(*window);

    const std::optional<test::FakeWindowManager::Asked> asked = manager.askedUntilAnswered(*window);
    ASSERT_TRUE(asked.has_value()) << "the program never answered";
    EXPECT_FALSE(asked->activation);
    EXPECT_FALSE(asked->map);
    EXPECT_FALSE(manager.isMapped(*window));
    EXPECT_TRUE(manager.isIconic(*window));

    program.kill();
    program.waitForFinished(test::kWaitLimitMilliseconds);
}
