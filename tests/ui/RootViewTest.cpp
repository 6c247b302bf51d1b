/*
 * Drives RootView, the window's top-level widget, against a model built by test::WindowFixture
 * with fake defaults, probes, a background runner and counters, and checks what the window shows
 * as the model changes. The tests cover screen switching and reuse, saving the route, monitoring
 * and access probes, the access card, error banners for failed reveals and opens, the update
 * banner and sheet, top-bar chips, and layout at the minimum size. Most tests force reduced
 * motion, so geometry is read where widgets come to rest. The last two build their own fixture so
 * they can animate. Any fixture state the model reads must be set before makeRoot builds the
 * model. After each model change, settle() lets queued updates reach the widgets before anything
 * is asserted.
 */
#include "ui/shell/RootView.h"
#include "model/ScanSession.h"
#include "model/SystemTools.h"

#include "WholeWindow.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "ui/components/CapsuleChip.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/PlainSymbolButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/SheetOverlay.h"
#include "ui/dashboard/MonitorControls.h"
#include "ui/dashboard/PlacementChipRow.h"
#include "ui/dashboard/WidgetsView.h"
#include "ui/desktop/FileManagerReveal.h"
#include "ui/monitor/MonitorChip.h"
#include "ui/monitor/TopStatsBar.h"
#include "ui/shell/BannerView.h"
#include "ui/shell/FullDiskAccessCard.h"
#include "ui/shell/Sidebar.h"
#include "ui/shell/SidebarRow.h"
#include "ui/shell/StorageFooter.h"
#include "ui/theme/Motion.h"
#include "ui/updates/UpdateBanner.h"
#include "ui/updates/UpdateSheet.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>

using namespace harborlite;

namespace {

// Shared fixture for the TEST_F cases; each test gets a fresh fixture, model and Motion setting.
class RootViewTest : public testing::Test {
protected:
    // Supplies the model plus the fakes the tests inspect: the defaults store, the sample and
    // probe counters, the access flag, the background runner and the opener tools.
    test::WindowFixture fixture;

    // Geometry is checked where things come to rest.
    RootViewTest() { Motion::setReduceMotion(true); }
    // Resetting to nullopt hands the choice back to Motion's own default instead of forcing motion
    // on, so no test's setting carries into the next.
    ~RootViewTest() override { Motion::setReduceMotion(std::nullopt); }

    // Builds the model only on first use, so a test can first set state the model reads at
    // creation, such as access->store(false) or openerTools. The view holds the model by
    // reference, so the fixture must outlive the returned view, and it does because the member
    // outlives the test body. The 1180×780 size is replaced in the minimum-size test.
    std::unique_ptr<RootView> makeRoot(RootView::Setup setup = test::quietRootSetup())
    {
        if (!fixture.model) {
            fixture.makeModel();
        }
        auto root = std::make_unique<RootView>(*fixture.model, std::move(setup));
        root->resize(1180, 780);
        return root;
    }
};

} // namespace

// A screen survives anything but a route change; the QPointer shows when the old screen is
// destroyed.
TEST_F(RootViewTest, RouteChangeMakesANewScreenAndOtherChangesKeepIt)
{
    auto root = makeRoot();
    AppModel& model = *fixture.model;
    root->show();
    QPointer<QWidget> first = root->screen();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->findChild<RoleLabel*>()->text(), QStringLiteral("Smart Scan"));

    // A new banner, a new cleanup mode and setting the route already shown must all keep the same
    // screen object.
    model.setBanner(AppModel::Banner{QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("B"), false});
    model.scanSession().setCleanupMode(Remover::Mode::permanent);
    model.setRoute(Route::smartScan);
    test::WindowFixture::settle();
    EXPECT_EQ(root->screen(), first.data());

    model.setRoute(Route::maintenance);
    test::WindowFixture::settle();
    EXPECT_EQ(root->screen()->findChild<RoleLabel*>()->text(), QStringLiteral("Maintenance"));
    // The old screen may be destroyed after the switch, so the test polls instead of asserting at
    // once.
    test::waitFor([&] { return first.isNull(); });

    // Leaving and coming back starts the screen over.
    QPointer<QWidget> maintenance = root->screen();
    model.setRoute(Route::widgets);
    test::WindowFixture::settle();
    model.setRoute(Route::maintenance);
    test::WindowFixture::settle();
    // Going away and back builds a fresh Maintenance screen rather than reusing the old one, and
    // the earlier instance is destroyed.
    test::waitFor([&] { return maintenance.isNull(); });
    EXPECT_EQ(root->screen()->findChild<RoleLabel*>()->text(), QStringLiteral("Maintenance"));
}

// Walks every route, placeholders included, checking each screen's labels. Where the screen is an
// EmptyStateView, its title must equal the route's title.
TEST_F(RootViewTest, PlaceholdersNeverSayComingSoon)
{
    auto root = makeRoot();
    for (Route route : Routes::allCases) {
        fixture.model->setRoute(route);
        // refresh() rebuilds the screen at once, so the view need not be shown or settled for each
        // route.
        root->refresh();
        const QList<RoleLabel*> labels = root->screen()->findChildren<RoleLabel*>();
        for (const RoleLabel* label : labels) {
            EXPECT_FALSE(label->text().contains(QStringLiteral("Coming soon"), Qt::CaseInsensitive));
        }
        if (auto* placeholder = qobject_cast<EmptyStateView*>(root->screen())) {
            EXPECT_EQ(placeholder->titleLabel()->text(), title(route));
        }
    }
}

// Routes are saved under Routes::defaultsKey, but only on an actual change: setting the current
// route writes nothing.
TEST_F(RootViewTest, StoresTheRouteWhenItChanges)
{
    auto root = makeRoot();
    AppModel& model = *fixture.model;
    const QString key = QString::fromLatin1(Routes::defaultsKey);
    model.setRoute(Route::smartScan);
    EXPECT_FALSE(fixture.defaults.writes().contains(key));

    model.setRoute(Route::largeFiles);
    EXPECT_EQ(fixture.defaults.values().value(key).toString(), QStringLiteral("largeFiles"));
    model.setRoute(Route::largeFiles);
    model.setRoute(Route::shredder);
    // Two writes: largeFiles once and shredder once; the repeated largeFiles is skipped.
    EXPECT_EQ(fixture.defaults.writes().count(key), 2);
    EXPECT_EQ(fixture.defaults.values().value(key).toString(), QStringLiteral("shredder"));
}

// Creating the view samples nothing; showing it starts one sampling loop and at least one access
// probe.
TEST_F(RootViewTest, StartsMonitoringOnceAndProbesWhenShown)
{
    auto root = makeRoot();
    EXPECT_EQ(*fixture.samples, 0);
    root->show();
    root->hide();
    root->show();
    test::waitFor([&] { return *fixture.samples >= 1 && *fixture.probes >= 1; });
    // Lets queued background work finish so the counts below are final.
    fixture.runner->waitForDone();
    // One loop, however often the view is shown. (The platform may also
    // report the application active once it has a window, which probes too.)
    EXPECT_EQ(*fixture.samples, 1);
    EXPECT_GE(*fixture.probes, 1);
}

// The model starts with access assumed; the card waits for a probe that
// says otherwise and leaves after one that finds access.
TEST_F(RootViewTest, AccessCardFollowsTheProbe)
{
    // Set before the model exists, so the first probe will report no access.
    fixture.access->store(false);
    auto root = makeRoot();
    AppModel& model = *fixture.model;
    // The model assumes access until a probe says otherwise, so a view that has never been shown
    // has no card.
    EXPECT_EQ(root->accessCard(), nullptr);

    root->show();
    test::waitFor([&] { return !model.systemTools().hasFullDiskAccess(); });
    test::WindowFixture::settle();
    ASSERT_NE(root->accessCard(), nullptr);
    // Between the top bar and the screen.
    EXPECT_GT(root->accessCard()->mapTo(root.get(), QPoint()).y(), root->topBar()->mapTo(root.get(), QPoint()).y());
    EXPECT_LT(root->accessCard()->mapTo(root.get(), QPoint()).y(), root->screen()->mapTo(root.get(), QPoint()).y());

    // Checking again while access is still missing must leave the card in place.
    QTest::mouseClick(root->accessCard()->checkAgainButton(), Qt::LeftButton);
    fixture.runner->waitForDone();
    test::WindowFixture::settle();
    ASSERT_NE(root->accessCard(), nullptr);

    // Coming back to the application probes again.
    const int beforeActivation = *fixture.probes;
    // Simulates the application becoming active; that alone must start another probe.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    test::waitFor([&] { return *fixture.probes > beforeActivation; });
    fixture.runner->waitForDone();
    test::WindowFixture::settle();
    ASSERT_NE(root->accessCard(), nullptr);

    // Access is granted now, so the next probe clears the flag and the card leaves.
    fixture.access->store(true);
    const int before = *fixture.probes;
    QTest::mouseClick(root->accessCard()->checkAgainButton(), Qt::LeftButton);
    test::waitFor([&] { return model.systemTools().hasFullDiskAccess(); });
    test::WindowFixture::settle();
    EXPECT_GT(*fixture.probes, before);
    EXPECT_EQ(root->accessCard(), nullptr);
}

// A reveal that showed nothing (no file manager, and no default application
// or one that failed), from the access card as from any screen, says so on
// the window's banner, with why, rather than doing nothing.
TEST_F(RootViewTest, ARevealThatShowsNothingSaysSoOnTheBanner)
{
    // One path yields its file name in curly quotes; several yield a count, here 2.
    EXPECT_EQ(FileManagerReveal::failureTitle({QStringLiteral("/home/me/Docs/report.pdf")}),
              QStringLiteral("Could not reveal \u201Creport.pdf\u201D"));
    EXPECT_EQ(FileManagerReveal::failureTitle({QStringLiteral("/a"), QStringLiteral("/b")}),
              QStringLiteral("Could not reveal 2 items"));
    using Kind = platform::OpenFailure::Kind;
    const QString opener = QStringLiteral("/usr/bin/xdg-open");
    const QString nothing = QStringLiteral("No file manager or default application is available to show it.");
    // Both a start failure with ENOENT and the status 3 get the same "nothing available" text.
    // Statuses 2 and 4 each get their own wording.
    EXPECT_EQ(FileManagerReveal::failureMessage({Kind::notStarted, ENOENT, opener}), nothing);
    EXPECT_EQ(FileManagerReveal::failureMessage({Kind::failed, 3, opener}), nothing);
    EXPECT_EQ(FileManagerReveal::failureMessage({Kind::failed, 2, opener}),
              QStringLiteral("The location does not exist."));
    EXPECT_EQ(FileManagerReveal::failureMessage({Kind::failed, 4, opener}),
              QStringLiteral("The desktop could not open it."));

    // A desktop with nothing to show files with: every reveal fails.
    std::function<void(const QStringList&, const QString&)> failed;
    RootView::Setup setup = test::quietRootSetup();
    setup.services.reveal = [&failed](const QStringList& paths) {
        failed(paths, QStringLiteral("Nothing showed it."));
    };
    setup.services.whenRevealFails = [&failed](QObject*, std::function<void(const QStringList&, const QString&)> told) {
        failed = std::move(told);
    };
    fixture.access->store(false);
    auto root = makeRoot(std::move(setup));
    root->show();
    test::waitFor([&] { return !fixture.model->systemTools().hasFullDiskAccess(); });
    test::WindowFixture::settle();
    ASSERT_NE(root->accessCard(), nullptr);
    // No banner exists before the click, so the one checked below comes from the reveal.
    EXPECT_FALSE(fixture.model->banner().has_value());

    // The card's reveal targets the running executable's path, as the expected title shows.
    QTest::mouseClick(root->accessCard()->revealButton(), Qt::LeftButton);
    test::WindowFixture::settle();
    const std::optional<AppModel::Banner> banner = fixture.model->banner();
    ASSERT_TRUE(banner.has_value());
    EXPECT_EQ(banner->title, FileManagerReveal::failureTitle({QCoreApplication::applicationFilePath()}));
    EXPECT_EQ(banner->message, QStringLiteral("Nothing showed it."));
    EXPECT_TRUE(banner->isError);
    ASSERT_NE(root->bannerView(), nullptr);
    EXPECT_EQ(root->bannerView()->titleLabel()->text(), banner->title);
}

// Download hands the release's location to the desktop's opener; when the
// opener then fails (here it has no application to open web pages with) the
// window's banner says so, with why, rather than the click doing nothing.
TEST_F(RootViewTest, AnOpenThatFailsSaysSoOnTheBanner)
{
    // A fake opener script in a temporary tree that exits with status 3. It must be in openerTools
    // before makeRoot builds the model.
    test::FixtureTree tree;
    platform::ToolTable tools;
    tools.xdgOpen = test::writeFakeTool(tree.root(), QStringLiteral("xdg-open"), "exit 3");
    fixture.openerTools = tools;
    auto root = makeRoot();
    root->show();
    // Making an update available brings up the update banner with its download button.
    fixture.makeAvailable();
    test::WindowFixture::settle();
    ASSERT_NE(root->updateBanner(), nullptr);
    const AppUpdate update = *fixture.model->updates().available();

    QTest::mouseClick(root->updateBanner()->downloadButton(), Qt::LeftButton);
    test::waitFor([&] { return fixture.model->banner().has_value(); });
    test::WindowFixture::settle();
    // The opener receives exactly one argument, the fully encoded download URL.
    EXPECT_EQ(test::recordedArguments(tools.xdgOpen), QStringList{update.downloadUrl.toString(QUrl::FullyEncoded)});
    const AppModel::Banner banner = *fixture.model->banner();
    // The title names the URL's host. Status 3 from the opener reads as "no application", unlike
    // the reveal wording for that status.
    EXPECT_EQ(banner.title, QStringLiteral("Could not open ") + update.downloadUrl.host());
    EXPECT_EQ(banner.message, QStringLiteral("No application is available to open it."));
    EXPECT_TRUE(banner.isError);
    ASSERT_NE(root->bannerView(), nullptr);
    EXPECT_EQ(root->bannerView()->titleLabel()->text(), banner.title);
}

// The banner appears once an update is available and carries that same update. Closing it removes
// it.
TEST_F(RootViewTest, UpdateBannerShowsWhileAReleaseIsAvailable)
{
    auto root = makeRoot();
    root->show();
    EXPECT_EQ(root->updateBanner(), nullptr);

    fixture.makeAvailable();
    test::WindowFixture::settle();
    ASSERT_NE(root->updateBanner(), nullptr);
    EXPECT_EQ(root->updateBanner()->update(), *fixture.model->updates().available());

    QTest::mouseClick(root->updateBanner()->closeButton(), Qt::LeftButton);
    test::WindowFixture::settle();
    EXPECT_EQ(root->updateBanner(), nullptr);
}

// The sheet is shown and hidden purely by the model's showUpdateSheet flag.
TEST_F(RootViewTest, SheetFollowsTheFlagAndEscapeLowersIt)
{
    auto root = makeRoot();
    AppModel& model = *fixture.model;
    root->show();
    model.setShowUpdateSheet(true);
    test::WindowFixture::settle();
    QPointer<UpdateSheet> sheet = root->updateSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());

    // Escape clears the flag at once, before any settle. The widget leaves on the next settle and
    // is destroyed later.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(model.showUpdateSheet());
    test::WindowFixture::settle();
    EXPECT_EQ(root->updateSheet(), nullptr);
    test::waitFor([&] { return sheet.isNull(); });

    // The flag alone, set and cleared, also adds and removes the sheet.
    model.setShowUpdateSheet(true);
    test::WindowFixture::settle();
    ASSERT_NE(root->updateSheet(), nullptr);
    model.setShowUpdateSheet(false);
    test::WindowFixture::settle();
    EXPECT_EQ(root->updateSheet(), nullptr);
}

// The update sheet hangs from the window's top edge inside it, over a veil
// dimming the whole window; Escape closes it and the veil with it.
TEST_F(RootViewTest, TheUpdateSheetIsASheetOfTheWindow)
{
    // The sheet must be a child widget of the window, not a window of its own. Its overlay covers
    // the whole window rect, and its top edge touches y = 0. It is centred to within 1 pixel and
    // holds keyboard focus.
    auto root = makeRoot();
    root->show();
    fixture.model->setShowUpdateSheet(true);
    test::WindowFixture::settle();
    UpdateSheet* sheet = root->updateSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isWindow());
    EXPECT_EQ(sheet->window(), root->window());
    const SheetOverlay* overlay = SheetOverlay::of(sheet);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), root->window()->rect());
    const QRect placed(sheet->mapTo(root->window(), QPoint()), sheet->size());
    EXPECT_EQ(placed.top(), 0);
    EXPECT_NEAR(placed.center().x(), root->window()->rect().center().x(), 1);
    EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == sheet);

    QTest::keyClick(sheet, Qt::Key_Escape);
    test::WindowFixture::settle();
    EXPECT_FALSE(fixture.model->showUpdateSheet());
    EXPECT_EQ(root->updateSheet(), nullptr);
    // The overlay goes after the sheet, so the test polls until no SheetOverlay remains.
    test::waitFor([&] { return root->findChildren<SheetOverlay*>().isEmpty(); });
}

// The settings button changes the route directly, with no settle needed.
TEST_F(RootViewTest, TopBarSettingsOpenTheWidgetsScreen)
{
    auto root = makeRoot();
    root->show();
    QTest::mouseClick(root->topBar()->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(fixture.model->route(), Route::widgets);
}

// A chip tapped on the Widgets screen shows in the top bar at once, its
// chips whole, every time.
TEST_F(RootViewTest, TopBarShowsItsChipsAfterAChipTap)
{
    // Taps topBarRow chips 1, 4 and 1 again. After each tap, every chip in the top bar must be
    // visible and lie vertically inside the bar. Each must also be at least its size hint tall.
    auto root = makeRoot();
    fixture.model->setRoute(Route::widgets);
    root->show();
    test::WindowFixture::settle();
    auto* widgets = qobject_cast<WidgetsView*>(root->screen());
    ASSERT_NE(widgets, nullptr);
    const PlacementChipRow* row = widgets->controls()->topBarRow();

    for (int tap : {1, 4, 1}) {
        row->chips()[static_cast<size_t>(tap)]->click();
        test::WindowFixture::settle();
        const TopStatsBar* bar = root->topBar();
        ASSERT_FALSE(bar->chips().empty());
        for (const MonitorChip* chip : bar->chips()) {
            EXPECT_TRUE(chip->isVisible());
            const QRect shown(chip->mapTo(bar, QPoint()), chip->size());
            EXPECT_GE(shown.top(), 0);
            EXPECT_LE(shown.bottom(), bar->height() - 1);
            EXPECT_GE(chip->height(), chip->sizeHint().height());
        }
    }
}

// At the window's smallest the columns keep their minimums and the detail
// column's parts stack without overlapping.
TEST_F(RootViewTest, NothingOverlapsAtTheMinimumSize)
{
    // Both the access card and the update banner are forced on at 1000×680 to crowd the detail
    // column as much as possible.
    fixture.access->store(false);
    auto root = makeRoot();
    fixture.makeAvailable();
    root->resize(1000, 680);
    root->show();
    test::waitFor([&] { return !fixture.model->systemTools().hasFullDiskAccess(); });
    test::WindowFixture::settle();
    ASSERT_NE(root->accessCard(), nullptr);
    ASSERT_NE(root->updateBanner(), nullptr);

    const Sidebar* sidebar = root->sidebar();
    // The sidebar stays within its width bounds. The detail column keeps its minimums, and
    // together they fit the window width.
    EXPECT_GE(sidebar->width(), Sidebar::kMinimumWidth);
    EXPECT_LE(sidebar->width(), Sidebar::kMaximumWidth);
    EXPECT_GE(root->detailColumn()->width(), RootView::kDetailMinimumWidth);
    EXPECT_GE(root->detailColumn()->height(), RootView::kDetailMinimumHeight);
    EXPECT_LE(sidebar->width() + root->detailColumn()->width(), root->width());

    auto area = [&](const QWidget* widget) { return QRect(widget->mapTo(root.get(), QPoint()), widget->size()); };
    const QRect bar = area(root->topBar());
    const QRect update = area(root->updateBanner());
    const QRect card = area(root->accessCard());
    const QRect screen = area(root->screen());
    // Top to bottom: bar, update banner, access card, screen, each starting at or below where the
    // previous one ends. The screen keeps a nonzero height.
    EXPECT_LE(bar.bottom(), update.top());
    EXPECT_LE(update.bottom(), card.top());
    EXPECT_LE(card.bottom(), screen.top());
    EXPECT_LE(screen.bottom(), root->height() - 1);
    EXPECT_GT(screen.height(), 0);
    for (const QWidget* button : {static_cast<const QWidget*>(root->updateBanner()->downloadButton()),
                                  static_cast<const QWidget*>(root->accessCard()->checkAgainButton())}) {
        // Each button's right edge must stay inside the window.
        EXPECT_LE(area(button).right(), root->width() - 1);
    }
    // Every row of the sidebar shows whole above the storage footer.
    const QRect footer = area(sidebar->footer());
    // Each sidebar row must end within the list's viewport and above the footer's top edge.
    const QRect list = area(sidebar->list()->viewport());
    for (const Route route : Routes::allCases) {
        const QRect row = area(sidebar->row(route));
        EXPECT_LE(row.bottom(), list.bottom()) << rawValue(route).toStdString();
        EXPECT_LT(row.bottom(), footer.top()) << rawValue(route).toStdString();
    }
}

// With motion allowed, the update banner's place opens and closes over the
// move's duration; the banner is gone for the model's purposes at once.
TEST(RootViewMotion, UpdateBannerPlaceOpensAndClosesAnimated)
{
    // A plain TEST with its own fixture, so reduced motion can be turned off here without the
    // TEST_F constructor forcing it on.
    test::WindowFixture fixture;
    fixture.makeModel();
    Motion::setReduceMotion(false);
    RootView root(*fixture.model, test::quietRootSetup());
    root.resize(1180, 780);
    root.show();
    test::WindowFixture::settle();
    fixture.makeAvailable();
    test::WindowFixture::settle();
    ASSERT_NE(root.updateBanner(), nullptr);
    // Finds the slot that holds the banner by its object name "updateSlot". Its maximumHeight
    // reaches QWIDGETSIZE_MAX once the opening move ends.
    QWidget* place = root.findChild<QWidget*>(QStringLiteral("updateSlot"));
    ASSERT_NE(place, nullptr);
    test::waitFor([&] { return place->maximumHeight() == QWIDGETSIZE_MAX; });
    QPointer<UpdateBanner> shown = root.updateBanner();

    fixture.model->updates().remindLater();
    test::WindowFixture::settle();
    // remindLater drops the banner from the view's accessor at once. The widget itself is
    // destroyed only after the closing move, and then the slot is hidden.
    EXPECT_EQ(root.updateBanner(), nullptr);
    test::waitFor([&] { return shown.isNull(); });
    EXPECT_FALSE(place->isVisible());
    Motion::setReduceMotion(std::nullopt);
}

// A banner the model starts with (a settings file it could not read) arrives
// where banners belong, however the window is sized as it comes on screen.
TEST(RootViewMotion, ABannerThereBeforeTheWindowArrivesInItsPlace)
{
    // The banner is set before RootView exists, so the view must place it during construction and
    // first show.
    test::WindowFixture fixture;
    fixture.makeModel();
    Motion::setReduceMotion(false);
    fixture.model->setBanner(AppModel::Banner{QUuid::createUuid(), QStringLiteral("Settings could not be read"),
                                              QStringLiteral("It is not a regular file."), true});
    RootView root(*fixture.model, test::quietRootSetup());
    root.resize(1180, 780);
    root.show();
    BannerView* banner = root.bannerView();
    ASSERT_NE(banner, nullptr);
    // Waits until the banner has no QPropertyAnimation child left, meaning it has come to rest.
    test::waitFor([&] { return banner->findChild<QPropertyAnimation*>() == nullptr; });

    EXPECT_EQ(banner->geometry().center().x(), root.rect().center().x());
    // Resting y is kBannerTop minus surfaceTop(), so the banner's visible surface, not its widget
    // edge, sits at kBannerTop.
    EXPECT_EQ(banner->y(), RootView::kBannerTop - banner->surfaceTop());
    Motion::setReduceMotion(std::nullopt);
}
