/*
 * Tests ApplicationsView against a ToolModel fixture that supplies canned applications, leftovers,
 * plans and uninstall reports. A test can hold and release named operations ("apps", "plan:<bundle
 * id>", "uninstall") to control when each one finishes. The Applications struct builds the fixture
 * and a view. Its helpers wait for the list to load, read row names, click rows by name and wait
 * for planning to end. The tests check that loading and uninstalling belong to the tools rather
 * than the screen: a view destroyed and rebuilt mid-operation starts no duplicate, and the result
 * still lands. Each test holds an operation before the click that starts it, checks the in-flight
 * state, then releases it.
 */
#include "ui/applications/ApplicationsView.h"
#include "ToolModel.h"
#include "support/EventWait.h"
#include "support/QtPrinters.h"
#include "ui/applications/AppListModel.h"
#include "ui/applications/UninstallPane.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/PopUpPicker.h"
#include "ui/components/PrimaryActionBar.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenHeader.h"
#include "ui/results/ItemRow.h"

#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::ToolModel;

namespace {

// Builds an appImage entry whose url is "/opt/<name>". Sizes are in bytes and shown in decimal
// megabytes, so 3000000 reads as 3 MB in the bar titles below.
InstalledApp app(const QString& name, const QString& id, qint64 size)
{
    InstalledApp made;
    made.name = name;
    made.bundleID = id;
    made.url = QStringLiteral("/opt/") + name;
    made.version = QStringLiteral("1.0");
    made.size = size;
    made.kind = InstalledApp::Kind::appImage;
    return made;
}

// Builds a leftover under the user's config directory, named and sized as given.
ScanItem leftover(const QString& name, qint64 size)
{
    ScanItem item;
    item.url = QStringLiteral("/home/me/.config/") + name;
    item.displayName = name;
    item.size = size;
    return item;
}

// The view sits in a unique_ptr so a test can reset it and open a fresh one while the ToolModel,
// and any operation it runs, lives on.
struct Applications {
    ToolModel tools;
    std::unique_ptr<ApplicationsView> view;

    Applications()
    {
        // Gamma has size 0 and only Alpha gets leftovers. Alpha's plan therefore totals 3 + 1 + 2
        // = 6 MB ("Removes 6 MB"), while Beta's, with none, is just its 9 MB.
        tools.setApps(
            {app("Alpha", "org.alpha", 3000000), app("Beta", "org.beta", 9000000), app("Gamma", "com.gamma", 0)});
        tools.setLeftovers("org.alpha", {leftover("alpha.conf", 1000000), leftover("alpha-cache", 2000000)});
        // Opening here is the screen's first visit; the list may still arrive on a later loop
        // turn, which is why tests call loaded() before reading rows.
        open();
    }

    void open()
    {
        // Each view is built from the same tools, scans and services, so a reopened view sees
        // whatever loads or uninstalls the previous one left running.
        view = std::make_unique<ApplicationsView>(tools.tools(), tools.scans(), tools.services());
        view->resize(1100, 760);
        view->show();
    }

    void loaded()
    {
        // The list follows the loaded applications on its own turn of the loop.
        test::waitFor([&] {
            // Both conditions are needed: the tools must be done loading and the row model must
            // have caught up with their list, which it does on a later turn.
            return !tools.tools().isLoadingApps() && view->rows()->apps().size() == tools.tools().apps().size();
        });
        test::settleEvents();
    }

    // Returns names in the row model's current order, so it reflects both the search filter and
    // the sort.
    QStringList rows() const
    {
        QStringList names;
        for (const InstalledApp& a : view->rows()->apps()) {
            names << a.name;
        }
        return names;
    }

    // Clicks the centre of the row's visual rectangle in the list's viewport, as a user would. An
    // unknown name records a non-fatal failure so the test carries on.
    void click(const QString& name)
    {
        const QList<InstalledApp>& apps = view->rows()->apps();
        for (int row = 0; row < apps.size(); ++row) {
            if (apps.at(row).name == name) {
                const QRect rect = view->list()->visualRect(view->rows()->index(row));
                QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, rect.center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    void waitPlanned()
    {
        test::waitFor([&] { return !view->isPlanning(); });
    }

    // Returns an empty string when the pane has no action bar, which is the case while a plan is
    // still being made.
    QString barTitle() const
    {
        PrimaryActionBar* bar = view->pane()->actionBar();
        return bar ? bar->titleLabel()->text() : QString();
    }
};

} // namespace

TEST(ApplicationsView, FirstVisitLoadsTheListOnce)
{
    Applications a;
    // The hold keeps the pending load unfinished across the view resets below, so the second open
    // meets a load still in flight.
    a.tools.hold("apps");
    a.view.reset();
    a.open();
    EXPECT_TRUE(a.tools.tools().isLoadingApps());
    EXPECT_EQ(a.view->header()->subtitleLabel()->text(), QStringLiteral("0 installed"));
    EXPECT_FALSE(a.view->loadingRow()->isHidden());
    // Coming back while it loads starts no second load.
    a.view.reset();
    a.open();
    a.tools.release("apps");
    a.loaded();
    EXPECT_EQ(a.tools.appLoads(), 1);
    EXPECT_EQ(a.view->header()->subtitleLabel()->text(), QStringLiteral("3 installed"));
    EXPECT_TRUE(a.view->loadingRow()->isHidden());
    EXPECT_EQ(a.rows(), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(a.view->placeholder()->titleLabel()->text(), QStringLiteral("Select an application"));
    // A loaded list is not loaded again; the screen's state starts afresh.
    a.view->setQuery("Be");
    a.view.reset();
    a.open();
    test::settleEvents();
    EXPECT_EQ(a.tools.appLoads(), 1);
    EXPECT_EQ(a.view->query(), QString());
    EXPECT_EQ(a.rows().size(), 3);
}

// Selection is tied to the bundle id, not to a row. Filtering Alpha out leaves it selected with no
// row marked, and clearing the filter marks its row again. Sort index 1 orders Beta, Alpha, Gamma,
// which for these apps is descending size (9, 3, 0 MB).
TEST(ApplicationsView, SearchAndSortKeepTheSelection)
{
    Applications a;
    a.loaded();
    a.click("Alpha");
    a.waitPlanned();
    // The typed "GAM" matches "Gamma", so matching ignores case.
    QTest::keyClicks(a.view->searchField(), "GAM");
    EXPECT_EQ(a.rows(), QStringList{"Gamma"});
    EXPECT_EQ(a.view->selection()->bundleID, QStringLiteral("org.alpha"));
    EXPECT_FALSE(a.view->rows()->index(0).data(AppListModel::IsSelectedRole).toBool());
    a.view->searchField()->clear();
    EXPECT_TRUE(a.view->rows()->index(0).data(AppListModel::IsSelectedRole).toBool());
    a.view->sortPicker()->setCurrentIndex(1);
    // The signal is emitted directly after setting the index, so the view's handler runs as it
    // would for a user's pick.
    emit a.view->sortPicker()->activated(1);
    EXPECT_EQ(a.rows(), (QStringList{"Beta", "Alpha", "Gamma"}));
    EXPECT_EQ(a.view->selection()->bundleID, QStringLiteral("org.alpha"));
    EXPECT_TRUE(a.view->plan().has_value());
}

// A then B before A's plan arrives: A's plan is dropped and the planning row
// stays until B's.
TEST(ApplicationsView, OnlyThePlanOfTheSelectedApplicationIsApplied)
{
    Applications a;
    a.loaded();
    a.tools.hold("plan:org.alpha");
    a.tools.hold("plan:org.beta");
    a.click("Alpha");
    EXPECT_TRUE(a.view->isPlanning());
    EXPECT_FALSE(a.view->pane()->planningRow()->isHidden());
    EXPECT_EQ(a.view->pane()->actionBar(), nullptr);
    a.click("Beta");
    a.tools.release("plan:org.alpha");
    // Alpha's plan is finished here, yet the view stays planning with no plan because Beta is now
    // selected.
    test::waitFor([&] { return a.tools.plansMade() == 1; });
    test::settleEvents();
    EXPECT_TRUE(a.view->isPlanning());
    EXPECT_FALSE(a.view->plan().has_value());
    a.tools.release("plan:org.beta");
    a.waitPlanned();
    EXPECT_EQ(a.view->plan()->app.bundleID, QStringLiteral("org.beta"));
    EXPECT_TRUE(a.view->pane()->planningRow()->isHidden());
    // 9 MB is Beta's own size; it has no leftovers to add.
    EXPECT_EQ(a.barTitle(), QStringLiteral("Removes 9 MB"));
}

// Alpha plans with both leftovers ticked: 3 + 1 + 2 = 6 MB. Unticking the first leftover
// (alpha.conf, 1 MB) gives 5 MB and one support item. Clicking Alpha again makes a new plan with
// both ticked again.
TEST(ApplicationsView, TogglesMoveTheTotalAndAClickAgainPlansAgain)
{
    Applications a;
    a.loaded();
    a.click("Alpha");
    a.waitPlanned();
    EXPECT_EQ(a.barTitle(), QStringLiteral("Removes 6 MB"));
    ItemRow* row = a.view->pane()->leftoverRows().first();
    // The click targets the row's check box part, which is what toggles the leftover.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->parts().box.center());
    EXPECT_EQ(a.barTitle(), QStringLiteral("Removes 5 MB"));
    EXPECT_EQ(a.view->pane()->actionBar()->detailLabel()->text(), QStringLiteral("The app and 1 support item(s)."));
    a.click("Alpha");
    a.waitPlanned();
    EXPECT_EQ(a.barTitle(), QStringLiteral("Removes 6 MB"));
}

TEST(ApplicationsView, UninstallRunsOnceReloadsAndPostsItsBanner)
{
    Applications a;
    a.loaded();
    a.click("Alpha");
    a.waitPlanned();
    a.tools.hold("uninstall");
    CleanupReport report;
    report.reclaimed = 6000000;
    report.removed = 3;
    a.tools.uninstallReport(report);
    // The mode is set before the click and changed right after it; the recorded uninstall must
    // carry permanent, showing the mode is read at the click.
    a.tools.scans().setCleanupMode(Remover::Mode::permanent);
    GlassCompatButton* button = a.view->pane()->actionBar()->button();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(a.view->isRemoving());
    // The mode is fixed at the click; a second click is refused.
    a.tools.scans().setCleanupMode(Remover::Mode::trash);
    // The direct second call, made while the first run is held, must not add a second entry to
    // uninstalls().
    a.view->uninstall(*a.view->plan());
    // Another selection meanwhile is planned with a busy bar, and cleared at the end.
    a.click("Beta");
    a.waitPlanned();
    EXPECT_FALSE(a.view->pane()->actionBar()->button()->isEnabled());
    a.tools.release("uninstall");
    test::waitFor([&] { return a.tools.model().banner().has_value(); });
    // appLoads reaching 2 is the reload that follows the uninstall's end.
    test::waitFor([&] { return a.tools.appLoads() == 2 && !a.tools.tools().isLoadingApps(); });
    ASSERT_EQ(a.tools.uninstalls().size(), 1);
    EXPECT_EQ(a.tools.uninstalls().first().mode, Remover::Mode::permanent);
    EXPECT_EQ(a.tools.uninstalls().first().plan.app.bundleID, QStringLiteral("org.alpha"));
    EXPECT_FALSE(a.view->isRemoving());
    EXPECT_FALSE(a.view->selection().has_value());
    EXPECT_FALSE(a.view->plan().has_value());
    test::settleEvents();
    EXPECT_EQ(a.view->placeholder()->isVisible(), true);
    const AppModel::Banner banner = *a.tools.model().banner();
    EXPECT_EQ(banner.title, QStringLiteral("Alpha removed"));
    // Both numbers come from the report: reclaimed 6000000 bytes shows as 6 MB, and removed 3 as
    // the item count.
    EXPECT_EQ(banner.message, QStringLiteral("6 MB reclaimed from 3 item(s)."));
    EXPECT_FALSE(banner.isError);
}

TEST(ApplicationsView, AnUninstallThatOutlivesTheScreenStillReloadsAndPostsItsBanner)
{
    Applications a;
    a.loaded();
    a.click("Alpha");
    a.waitPlanned();
    a.tools.hold("uninstall");
    CleanupReport report;
    // The first failure is on Alpha's own url, so its reason alone explains why the app stayed.
    // The second path "/x" is shown by its last component in quotes, as the expected message below
    // shows.
    report.failures = {{"/opt/Alpha", "flatpak: not installed"}, {"/x", "y"}};
    a.tools.uninstallReport(report);
    GlassCompatButton* button = a.view->pane()->actionBar()->button();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Destroying the view before release shows that finishing the run, posting the banner and
    // reloading do not need the screen.
    a.view.reset();
    a.tools.release("uninstall");
    test::waitFor([&] { return a.tools.model().banner().has_value(); });
    test::waitFor([&] { return a.tools.appLoads() == 2 && !a.tools.tools().isLoadingApps(); });
    const AppModel::Banner banner = *a.tools.model().banner();
    // Nothing went: the banner says the application stayed and why, and why
    // the other item was skipped.
    EXPECT_EQ(banner.title, QStringLiteral("Could not remove Alpha"));
    EXPECT_EQ(banner.message, QString::fromUtf8("flatpak: not installed. \u201Cx\u201D: y."));
    EXPECT_TRUE(banner.isError);
}

// The run belongs to the tools: leaving the screen and coming back during an
// uninstall shows it busy, and the same application is not uninstalled twice.
TEST(ApplicationsView, AScreenMadeAnewDuringAnUninstallShowsItBusyAndRunsNoSecond)
{
    // The new view opened mid-run must read the busy state from the tools, so the pane's bar is
    // planned with Uninstall disabled.
    Applications a;
    a.loaded();
    a.click("Alpha");
    a.waitPlanned();
    a.tools.hold("uninstall");
    GlassCompatButton* button = a.view->pane()->actionBar()->button();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    a.view.reset();
    a.open();
    a.loaded();
    EXPECT_TRUE(a.view->isRemoving());
    a.click("Alpha");
    a.waitPlanned();
    ASSERT_NE(a.view->pane()->actionBar(), nullptr);
    EXPECT_FALSE(a.view->pane()->actionBar()->button()->isEnabled());
    a.view->uninstall(*a.view->plan());
    // The tools themselves refuse a second run for the plan while the first is held, returning
    // false.
    EXPECT_FALSE(a.tools.tools().uninstall(*a.view->plan(), Remover::Mode::trash, [](const CleanupReport&) {}));
    a.tools.release("uninstall");
    test::waitFor([&] { return a.tools.model().banner().has_value(); });
    test::settleEvents();
    EXPECT_EQ(a.tools.uninstalls().size(), 1);
    EXPECT_FALSE(a.view->isRemoving());
    EXPECT_FALSE(a.view->selection().has_value());
    EXPECT_TRUE(a.view->placeholder()->isVisible());
}

// A Debian package's application is listed and planned, but Uninstall stays
// disabled.
TEST(ApplicationsView, APackagedApplicationIsProtected)
{
    // The fixture's apps were already loaded by the constructor's view. A loaded list is not
    // loaded again on a visit, so loadApps is called directly to pick up the new list before the
    // view is reopened.
    Applications a;
    InstalledApp vim = app("Vim", "vim", 380000);
    vim.kind = InstalledApp::Kind::debianPackage;
    vim.isSystemScope = true;
    a.tools.setApps({vim});
    a.view.reset();
    a.tools.tools().loadApps();
    a.open();
    a.loaded();
    a.click("Vim");
    a.waitPlanned();
    ASSERT_NE(a.view->pane()->actionBar(), nullptr);
    EXPECT_FALSE(a.view->pane()->actionBar()->button()->isEnabled());
    EXPECT_EQ(a.view->pane()->actionBar()->detailLabel()->text(),
              QStringLiteral("Installed by a package; remove it with the package manager."));
    // The direct call must not start a run for a package-installed app: no removal state and no
    // recorded uninstall.
    a.view->uninstall(*a.view->plan());
    test::settleEvents();
    EXPECT_FALSE(a.view->isRemoving());
    EXPECT_TRUE(a.tools.uninstalls().isEmpty());
}

// The Uninstall bar's surface is as wide as the cards above it, its shadow
// drawn outside it.
TEST(ApplicationsView, TheUninstallBarLinesUpWithTheCards)
{
    // Compares the bar's drawn surface, not its widget rectangle, with the leftovers card. Both
    // are mapped into the view's coordinates.
    Applications a;
    a.loaded();
    a.click("Alpha");
    a.waitPlanned();
    test::settleEvents();
    const PrimaryActionBar* bar = a.view->pane()->actionBar();
    ASSERT_NE(bar, nullptr);
    const auto* card = a.view->pane()->findChild<QWidget*>(QStringLiteral("leftoversCard"));
    ASSERT_NE(card, nullptr);
    const auto area = [&](const QWidget* widget) {
        // Gives a widget's rectangle in the view's coordinates, mapped from the widget's own
        // origin.
        return QRect(widget->mapTo(a.view.get(), QPoint()), widget->size());
    };
    const QRect surface = bar->surfaceRect().toRect().translated(area(bar).topLeft());
    EXPECT_TRUE(bar->isShadowDrawnOutside());
    EXPECT_EQ(surface.left(), area(card).left());
    EXPECT_EQ(surface.right(), area(card).right());
}

// When an uninstall ends the pane gives way to the placeholder, and nothing
// of its Uninstall bar (surface or shadow) stays on screen: the detail pane
// shows what a repaint of all of it shows. The busy bar is on screen before
// the uninstall ends, as it is when removing takes a while.
TEST(ApplicationsView, NothingOfTheUninstallBarStaysOnceTheUninstallEnds)
{
    // Grabs the detail pane from the screen three times: before any selection, while the busy bar
    // shows, and after the uninstall. The last grab must match the first and stay the same after a
    // full repaint, so no painted trace of the bar remains.
    Applications a;
    a.loaded();
    QWidget* window = a.view->window();
    const auto* detail = a.view->findChild<QWidget*>(QStringLiteral("detailPane"));
    ASSERT_NE(detail, nullptr);
    const auto shown = [&] {
        // Delivers pending update requests first so queued paints reach the window before its
        // pixels are grabbed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const QPoint at = detail->mapTo(window, QPoint());
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), detail->width(), detail->height())
            .toImage();
    };
    const QImage empty = shown();
    a.click("Alpha");
    a.waitPlanned();
    test::settleEvents();
    ASSERT_NE(a.view->pane()->actionBar(), nullptr);
    a.tools.hold("uninstall");
    GlassCompatButton* button = a.view->pane()->actionBar()->button();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(a.view->isRemoving());
    test::settleEvents();
    const QImage busy = shown();
    EXPECT_NE(busy, empty);

    a.tools.release("uninstall");
    test::waitFor([&] { return !a.view->isRemoving() && !a.view->selection().has_value(); });
    test::settleEvents();
    ASSERT_TRUE(a.view->placeholder()->isVisible());
    const QImage after = shown();
    // A full repaint redraws everything; if the earlier grab equals the grab after it, nothing
    // stale was left from partial updates.
    window->repaint();
    EXPECT_EQ(after, shown());
    EXPECT_EQ(after, empty);
}
