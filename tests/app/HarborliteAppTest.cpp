/*
 * Tests HarborliteApp as a whole, built on a WindowFixture model, a fake XEmbed tray whose
 * presence each test switches and, where installed, a private D-Bus with a fake StatusNotifierItem
 * watcher. The tests cover the application menu and its look, the update-check action, window size
 * and restoring, when sampling runs, the tray item following the preference and the tray's
 * presence, the theme, and when closing the window quits. makeApp reads the fixture's defaults
 * when called, so each test sets them first.
 */
#include "app/HarborliteApp.h"

#include "model/MonitorSettings.h"
#include "support/FakeStatusNotifierHost.h"
#include "support/FakeXEmbedTray.h"
#include "support/PrivateBus.h"
#include "ui/WindowFixture.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/SwitchToggle.h"
#include "ui/dashboard/MonitorControls.h"
#include "ui/dashboard/WidgetsView.h"
#include "ui/theme/MenuStyle.h"
#include "ui/theme/TypeStyle.h"
#include "ui/tray/MenuBarPanel.h"
#include "ui/updates/UpdateSheet.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace harborlite;
using Framing = test::FeedServer::Response::Framing;

namespace {

class HarborliteAppTest : public testing::Test {
protected:
    test::WindowFixture fixture;
    // Created with false and switched only by setPresent; most tests call setPresent(true) before
    // makeApp to have a tray at all.
    std::shared_ptr<test::FakeXEmbedTray> embedded = std::make_shared<test::FakeXEmbedTray>(false);

    // `bus` is where StatusNotifierItem hosts are looked for; none looks for none.
    std::unique_ptr<HarborliteApp> makeApp(std::optional<QString> bus = std::nullopt)
    {
        HarborliteApp::Setup setup;
        setup.model = fixture.setup();
        // The root view's services are no-op lambdas, and its banner wait never calls back.
        setup.root.services = {[](const QStringList&) {}, [](const QString&) { return QIcon(); }, {}};
        setup.root.bannerWait = [](QObject*, std::function<void()>) {};
        setup.tray = {embedded, std::move(bus)};
        return std::make_unique<HarborliteApp>(fixture.defaults, std::move(setup));
    }
};

} // namespace

TEST_F(HarborliteAppTest, ApplicationMenuHasUpdatesAfterAboutAndNoNewItem)
{
    auto app = makeApp();
    QStringList texts;
    for (const QAction* action : app->applicationMenu()->actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    // Exactly four entries: About, Check for Updates with a real ellipsis (U+2026), a separator
    // written as "-", and Quit.
    EXPECT_EQ(texts, (QStringList{"About Harborlite", QString::fromUtf8("Check for Updates\u2026"), "-", "Quit"}));
    EXPECT_EQ(app->quitAction()->shortcut(), QKeySequence(QKeySequence::Quit));
    // Every action on the menu strip must carry a menu, and no item in any of them may be a New
    // command or use its shortcut.
    for (const QAction* menu : app->window()->menuBar()->actions()) {
        ASSERT_NE(menu->menu(), nullptr);
        for (const QAction* action : menu->menu()->actions()) {
            EXPECT_FALSE(action->text().startsWith(QStringLiteral("New")));
            EXPECT_NE(action->shortcut(), QKeySequence(QKeySequence::New));
        }
    }
}

TEST_F(HarborliteAppTest, TheMenuStripAndItsMenuAreDrawnInTheSystemsLook)
{
    auto app = makeApp();
    EXPECT_NE(qobject_cast<MenuStyle*>(app->window()->menuBar()->style()), nullptr);
    EXPECT_NE(qobject_cast<MenuStyle*>(app->applicationMenu()->style()), nullptr);
    // The menu uses the application's type family as well as its style.
    EXPECT_EQ(app->applicationMenu()->font().family(), TypeStyle::family());
    // The look changes nothing of the commands.
    EXPECT_EQ(app->applicationMenu()->actions().size(), 4);
    EXPECT_EQ(app->quitAction()->shortcut(), QKeySequence(QKeySequence::Quit));
}

TEST_F(HarborliteAppTest, CheckForUpdatesClearsTheOldResultOpensTheSheetAndAsksOnce)
{
    // Automatic checks are off, so every feed request comes from the test itself.
    fixture.defaults.setValue(QStringLiteral("QuorvaneKit.update.automaticallyChecks"), false);
    auto app = makeApp();
    AppModel& model = app->model();
    // The 503 reply gives a first manual check a stored result, which the action must then clear.
    fixture.serve({503, "busy"});
    bool first = false;
    model.updates().checkNow([&] { first = true; });
    test::waitFor([&] { return first; });
    ASSERT_TRUE(model.updates().lastManualResult().has_value());

    // The second reply uses silent framing; the assertions below expect the check to still be
    // running afterwards.
    fixture.serve({200, {}, {}, Framing::silent});
    app->showWindow();
    // Counting from here shows that triggering the action reaches the feed exactly once.
    const qsizetype before = fixture.feed.requests().size();
    app->checkForUpdatesAction()->trigger();
    EXPECT_EQ(model.updates().lastManualResult(), std::nullopt);
    EXPECT_TRUE(model.showUpdateSheet());
    EXPECT_TRUE(model.updates().isChecking());
    test::waitFor([&] { return fixture.feed.requests().size() == before + 1; });
    test::WindowFixture::settle();
    ASSERT_NE(app->rootView()->updateSheet(), nullptr);
    EXPECT_EQ(app->rootView()->updateSheet()->state(), UpdateSheet::State::checking);
}

TEST_F(HarborliteAppTest, WindowOpensAtItsDefaultSizeAndKeepsItsMinimum)
{
    fixture.defaults.setValue(QStringLiteral("QuorvaneKit.update.automaticallyChecks"), false);
    auto app = makeApp();
    app->showWindow();
    const QWidget* content = app->window()->centralWidget();
    EXPECT_EQ(content->size(), QSize(HarborliteApp::kDefaultWidth, HarborliteApp::kDefaultHeight));
    EXPECT_EQ(content->minimumSize(), QSize(HarborliteApp::kMinimumWidth, HarborliteApp::kMinimumHeight));
    // A resize below the minimum must leave the content at least at its minimum size.
    app->window()->resize(400, 300);
    EXPECT_GE(content->width(), HarborliteApp::kMinimumWidth);
    EXPECT_GE(content->height(), HarborliteApp::kMinimumHeight);
    // With automatic checks off, showing the window sends no feed request.
    EXPECT_TRUE(fixture.feed.requests().isEmpty());
}

// A second launch asks the running copy to show its window: one that was
// minimised comes back, in front and active, rather than staying an icon.
TEST_F(HarborliteAppTest, ShowingTheWindowBringsAMinimisedOneBack)
{
    fixture.defaults.setValue(QStringLiteral("QuorvaneKit.update.automaticallyChecks"), false);
    auto app = makeApp();
    app->showWindow();
    QMainWindow* window = app->window();
    // Run twice, so restoring also works on a window that was already restored once.
    for (int time = 0; time < 2; ++time) {
        window->setWindowState(Qt::WindowMinimized);
        test::WindowFixture::settle();
        ASSERT_TRUE(window->isMinimized());
        app->showWindow();
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
        // Activation goes through the window system, so it is awaited before being asserted.
        test::waitFor([&] { return window->isActiveWindow(); });
        EXPECT_TRUE(window->isActiveWindow());
    }
}

// Nothing is sampled for nobody: with the tray monitor off, a window the user
// cannot see takes no sample, and one is taken at once when the window or the
// tray item comes back.
TEST_F(HarborliteAppTest, AWindowOutOfSightSamplesNothingUntilItOrTheTrayComesBack)
{
    fixture.defaults.setValue(QStringLiteral("QuorvaneKit.update.automaticallyChecks"), false);
    fixture.defaults.setValue(QStringLiteral("monitor.showMenuBar"), false);
    embedded->setPresent(true);
    auto app = makeApp();
    QMainWindow* window = app->window();
    // Building the app takes no sample; showing the window takes exactly one.
    EXPECT_EQ(fixture.samplesTaken(), 0);
    app->showWindow();
    EXPECT_EQ(fixture.samplesTaken(), 1);

    // Each way names how the window leaves sight and how it comes back; expectSamplingFollows
    // checks sampling against both steps.
    const test::WindowFixture::ViewerWay outOfSight[] = {
        {"minimised", [&] { window->setWindowState(Qt::WindowMinimized); }, [&] { app->showWindow(); }},
        {"hidden", [&] { window->hide(); }, [&] { app->showWindow(); }},
    };
    for (const auto& way : outOfSight) {
        fixture.expectSamplingFollows(way);
    }

    // With the window minimised, the tray item is the viewer.
    window->setWindowState(Qt::WindowMinimized);
    // Minimised with the tray monitor off, there is no viewer, so no ticks run.
    EXPECT_EQ(fixture.runTicks(), 0);
    MonitorSettings& settings = app->model().settings();
    settings.setShowMenuBarMonitor(true);
    ASSERT_TRUE(app->tray()->isInserted());
    fixture.expectSamplingFollows({"the tray item", [&] { settings.setShowMenuBarMonitor(false); },
                                   [&] { settings.setShowMenuBarMonitor(true); }});
}

// A desktop without a tray shows nothing and leaves the user's choice alone.
TEST_F(HarborliteAppTest, TrayItemFollowsThePreferenceWhereATrayExists)
{
    const QString key = QStringLiteral("monitor.showMenuBar");
    // Preference on but no tray: the item never appears, yet each toggle is still stored. The
    // three writes counted below are this setValue plus the two toggles, and the stored value ends
    // true.
    fixture.defaults.setValue(key, true);
    {
        auto app = makeApp();
        EXPECT_FALSE(app->tray()->isInserted());
        app->model().settings().setShowMenuBarMonitor(false);
        app->model().settings().setShowMenuBarMonitor(true);
        EXPECT_FALSE(app->tray()->isInserted());
        EXPECT_EQ(fixture.defaults.values().value(key), QJsonValue(true));
        EXPECT_EQ(fixture.defaults.writes().count(key), 3);
    }
    embedded->setPresent(true);
    auto app = makeApp();
    EXPECT_TRUE(app->tray()->isInserted());
    app->model().settings().setShowMenuBarMonitor(false);
    EXPECT_FALSE(app->tray()->isInserted());
    // With the monitor off there is no tray item, so closing the window quits.
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());

    bool opened = false;
    app->model().settings().setShowMenuBarMonitor(true);
    ASSERT_TRUE(app->tray()->isInserted());
    // With the item inserted, closing the window no longer quits: the app lives on in the tray.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    QObject::connect(app->tray(), &TrayItem::openWindowRequested, [&] { opened = true; });
    // Activating the icon opens the panel, not the window. Only the panel's open button asks for
    // the window, and pressing it also closes the panel.
    emit app->tray()->icon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(app->tray()->isPanelOpen());
    EXPECT_FALSE(opened);
    app->tray()->panel()->openButton()->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(app->window()->isVisible());
    EXPECT_FALSE(app->tray()->isPanelOpen());
}

TEST_F(HarborliteAppTest, ApplicationAppearanceFollowsTheTheme)
{
    fixture.defaults.setValue(QStringLiteral("QuorvaneKit.update.automaticallyChecks"), false);
    fixture.defaults.setValue(QStringLiteral("appearance.theme"), QStringLiteral("dark"));
    auto app = makeApp();
    app->showWindow();
    // dark and light set that appearance, while system leaves it unset (nullopt).
    EXPECT_EQ(Palette::applicationAppearance(), Appearance::dark);
    app->model().settings().setTheme(AppTheme::light);
    EXPECT_EQ(Palette::applicationAppearance(), Appearance::light);
    app->model().settings().setTheme(AppTheme::system);
    EXPECT_EQ(Palette::applicationAppearance(), std::nullopt);
}

TEST_F(HarborliteAppTest, ClosingTheWindowQuitsWithoutATrayOrWithTheMonitorOff)
{
    fixture.defaults.setValue(QStringLiteral("QuorvaneKit.update.automaticallyChecks"), false);
    embedded->setPresent(true);
    auto app = makeApp();
    app->showWindow();
    // Closing quits unless both hold: a tray is present and the monitor is on. Turning either off
    // switches quitting back on.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    app->model().settings().setShowMenuBarMonitor(false);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    app->model().settings().setShowMenuBarMonitor(true);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    embedded->setPresent(false);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    // The window stayed on screen: nothing else changes.
    EXPECT_TRUE(app->window()->isVisible());
}

// A desktop without a tray has nowhere to show the monitor: the Widgets
// screen says so under the switch, which keeps the user's choice, and closing
// the window quits. A tray of either kind that starts later gets the item and
// the note goes, without a restart; one that ends brings the note back.
TEST_F(HarborliteAppTest, TheWidgetsScreenSaysWhileNoTrayIsRunning)
{
    const QString key = QStringLiteral("monitor.showMenuBar");
    fixture.defaults.setValue(QStringLiteral("QuorvaneKit.update.automaticallyChecks"), false);
    fixture.defaults.setValue(key, true);
    std::unique_ptr<test::PrivateBus> bus;
    std::unique_ptr<test::FakeStatusNotifierHost> watcher;
    // The StatusNotifierItem case needs dbus-daemon. Without it, the XEmbed case runs and the test
    // is then skipped.
    if (test::PrivateBus::isInstalled()) {
        bus = std::make_unique<test::PrivateBus>();
        ASSERT_FALSE(bus->address().isEmpty()) << "the private bus did not start";
        watcher = std::make_unique<test::FakeStatusNotifierHost>(bus->address());
    }
    const struct {
        const char* name;
        bool withBus;
        std::function<void()> start;
        std::function<void()> end;
    } trays[] = {
        {"an XEmbed tray", false, [&] { embedded->setPresent(true); }, [&] { embedded->setPresent(false); }},
        {"a StatusNotifierItem watcher", true, [&] { ASSERT_TRUE(watcher->start()); }, [&] { watcher->stop(); }},
    };
    for (const auto& tray : trays) {
        SCOPED_TRACE(tray.name);
        if (tray.withBus && !bus) {
            GTEST_SKIP() << "dbus-daemon is not installed: no watcher can start";
        }
        // Each case builds its own app; the watcher case passes the private bus so hosts are
        // looked for there.
        auto app = makeApp(tray.withBus ? std::optional<QString>(bus->address()) : std::nullopt);
        app->model().setRoute(Route::widgets);
        app->showWindow();
        test::WindowFixture::settle();
        auto* widgets = qobject_cast<WidgetsView*>(app->rootView()->screen());
        ASSERT_NE(widgets, nullptr);
        const auto* note = widgets->findChild<QLabel*>(QStringLiteral("trayNote"));
        ASSERT_NE(note, nullptr);
        const SwitchToggle* toggle = widgets->controls()->menuBarSwitch();
        // Once the desktop has answered that no tray is there.
        test::waitFor([&] { return !note->isHidden(); });
        // The note's exact wording is checked.
        EXPECT_EQ(note->text(),
                  QStringLiteral("No system tray is running on this desktop, so the monitor has "
                                 "nowhere to appear until one starts."));
        // The switch stays on: the note explains the missing tray without changing the stored
        // choice.
        EXPECT_TRUE(toggle->isOn());
        EXPECT_FALSE(app->tray()->isInserted());
        EXPECT_TRUE(QApplication::quitOnLastWindowClosed());

        tray.start();
        test::waitFor([&] { return app->tray()->isInserted(); });
        test::WindowFixture::settle();
        EXPECT_TRUE(note->isHidden());
        EXPECT_TRUE(toggle->isOn());
        EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

        tray.end();
        test::waitFor([&] { return !app->tray()->isInserted(); });
        test::WindowFixture::settle();
        EXPECT_FALSE(note->isHidden());
        EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
        // Switched off, the screen still says why switching it on shows nothing.
        app->model().settings().setShowMenuBarMonitor(false);
        test::WindowFixture::settle();
        EXPECT_FALSE(toggle->isOn());
        EXPECT_FALSE(note->isHidden());
        app->model().settings().setShowMenuBarMonitor(true);
        // Switching back on leaves the stored value true, the state the next case starts from.
        EXPECT_EQ(fixture.defaults.values().value(key), QJsonValue(true));
    }
}

// The application must stay reachable: with the window closed and the tray
// gone, the window comes back once the panel is dismissed.
TEST_F(HarborliteAppTest, ATrayGoingAwayWhileTheWindowIsClosedBringsTheWindowBack)
{
    fixture.defaults.setValue(QStringLiteral("QuorvaneKit.update.automaticallyChecks"), false);
    embedded->setPresent(true);
    auto app = makeApp();
    app->showWindow();
    // Closing hides the window while the app stays up, since the tray item is present.
    app->window()->close();
    ASSERT_FALSE(app->window()->isVisible());
    app->tray()->togglePanel();
    ASSERT_TRUE(app->tray()->isPanelOpen());

    // Losing the tray while the panel is open removes the item but keeps the panel. The window
    // comes back only when the panel closes, and from then on closing it quits.
    embedded->setPresent(false);
    EXPECT_FALSE(app->tray()->isInserted());
    EXPECT_TRUE(app->tray()->isPanelOpen());
    EXPECT_FALSE(app->window()->isVisible());
    app->tray()->panel()->close();
    EXPECT_TRUE(app->window()->isVisible());
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}
