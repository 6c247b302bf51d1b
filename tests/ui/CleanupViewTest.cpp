/*
 * Tests the cleanup screen, which puts the categories of ScanSession::cleanupCategories under one
 * Scan All button, one summary row and one action bar. A table drives presentCategoryList with
 * hand-built ReviewState values and pins the button, tiles and bar for each case. The fixture
 * tests run a real CleanupView against a ScreenModel fake whose script holds and releases scans
 * and removals. They cover the scan-stop-clean cycle, the shared removal mode, the free-space
 * tile, an empty result, keyboard focus staying above the bottom bar, and screenshots of the empty
 * and filled screen.
 */
#include "ui/cleaning/CleanupView.h"
#include "model/ScanSession.h"
#include "ui/ReviewModelFixture.h"
#include "ui/ScreenFixtures.h"
#include "ui/cleaning/RemovalModePicker.h"
#include "ui/components/ScreenFrame.h"
#include "ui/components/SummaryRow.h"
#include "ui/results/ResultsList.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace harborlite;
using namespace harborlite::test;

namespace {

// Returns a copy of a review state with the removal mode, the latest free-space sample and the
// cleaning flag replaced. The defaults leave diskFree at zero and no removal running.
ReviewState withMode(ReviewState state, Remover::Mode mode, qint64 diskFree = 0, bool isCleaning = false)
{
    state.mode = mode;
    state.diskFree = diskFree;
    state.isCleaning = isCleaning;
    return state;
}

} // namespace

// The Trash mode's detail line gains its warning only when items of the Trash category are among
// the selection. Unselected Trash items, or a mode other than Trash, leave the plain label.
TEST(CleanupViewPresentation, FollowsTheSixCategories)
{
    struct Case {
        const char* name;
        ReviewState state;
        ScanButtonLook scan;
        std::optional<SummaryRow::Values> summary;
        std::optional<ActionBarLook> bar;
    };
    const ScanButtonLook scanAll{"Scan All", PaletteRole::accent, false};
    const ScanButtonLook stop{"Stop", PaletteRole::danger, true};
    // In "selection over two categories", found is 1500 + 2000 + 500 = 4000 bytes, shown as 4 KB,
    // and selected is 1500 + 500 = 2000, shown as 2 KB. Free after is the 10000-byte sample plus
    // the selection, 12000, shown as 12 KB: sizes count in thousands. Categories outside the
    // cleanup set, such as largeAndOld and privacy, affect neither the tiles, the bar nor the Stop
    // look.
    const std::vector<Case> cases = {
        {"before any scan", reviewState({}), scanAll, std::nullopt, std::nullopt},
        {"one category found nothing", reviewState({result(ScanCategory::trash)}), scanAll,
         SummaryRow::Values{"0 KB", "0 KB", "0 KB"},
         ActionBarLook{"0 KB selected", "Move to Trash", "Clean", false, false, PaletteRole::accent}},
        {"selection over two categories, free space added",
         withMode(
             reviewState({result(ScanCategory::systemJunk, {group("Caches", {item("a", 1500, true), item("b", 2000)})}),
                          result(ScanCategory::leftovers, {group("Support", {item("c", 500, true)})})}),
             Remover::Mode::permanent, 10000),
         scanAll, SummaryRow::Values{"4 KB", "2 KB", "12 KB"},
         ActionBarLook{"2 KB selected", "Delete permanently", "Clean", true, false, PaletteRole::accent}},
        {"no sample yet: the free tile is the selection alone",
         reviewState({result(ScanCategory::installers, {group("Disk images", {item("a", 3000000, true)})})}), scanAll,
         SummaryRow::Values{"3 MB", "3 MB", "3 MB"},
         ActionBarLook{"3 MB selected", "Move to Trash", "Clean", true, false, PaletteRole::accent}},
        {"a selected empty file leaves Clean disabled",
         withMode(reviewState({result(ScanCategory::trash, {group("Trash", {item("a", 0, true)})})}),
                  Remover::Mode::shred),
         scanAll, SummaryRow::Values{"0 KB", "0 KB", "0 KB"},
         ActionBarLook{"0 KB selected", "Shred securely", "Clean", false, false, PaletteRole::accent}},
        {"results of other screens do not count",
         reviewState({result(ScanCategory::largeAndOld, {group("Big", {item("a", 9000, true)})})}), scanAll,
         std::nullopt, std::nullopt},
        {"any of the six scanning shows Stop", reviewState({}, {ScanCategory::leftovers}), stop, std::nullopt,
         std::nullopt},
        {"another screen's scan does not", reviewState({}, {ScanCategory::privacy}), scanAll, std::nullopt,
         std::nullopt},
        {"the bar is busy while a removal runs",
         withMode(reviewState({result(ScanCategory::trash, {group("Trash", {item("a", 4000, true)})})}),
                  Remover::Mode::trash, 0, true),
         scanAll, SummaryRow::Values{"4 KB", "4 KB", "4 KB"},
         ActionBarLook{"4 KB selected",
                       QString::fromUtf8("Move to Trash \u00b7 Items already in the Trash are deleted for good."),
                       "Clean", true, true, PaletteRole::accent}},
        {"items of the Trash left unselected can all be put back",
         reviewState({result(ScanCategory::trash, {group("Trash", {item("a", 4000)})}),
                      result(ScanCategory::systemJunk, {group("Caches", {item("b", 2000, true)})})}),
         scanAll, SummaryRow::Values{"6 KB", "2 KB", "2 KB"},
         ActionBarLook{"2 KB selected", "Move to Trash", "Clean", true, false, PaletteRole::accent}},
        {"deleting for good anyway says nothing more",
         withMode(reviewState({result(ScanCategory::trash, {group("Trash", {item("a", 4000, true)})})}),
                  Remover::Mode::permanent),
         scanAll, SummaryRow::Values{"4 KB", "4 KB", "4 KB"},
         ActionBarLook{"4 KB selected", "Delete permanently", "Clean", true, false, PaletteRole::accent}},
    };
    for (const Case& c : cases) {
        // Every case must still show the list, even before any scan.
        const CategoryListPresentation shown = presentCategoryList(CleanupView::setup(), c.state);
        EXPECT_EQ(shown.scan, c.scan) << c.name;
        EXPECT_TRUE(shown.showsList) << c.name;
        EXPECT_EQ(shown.summary, c.summary) << c.name;
        EXPECT_EQ(shown.actionBar, c.bar) << c.name;
    }
}

namespace {

// The cleanup categories as a list, in the order the fake's removal locations are expected to
// come.
const QList<ScanCategory> six(ScanSession::cleanupCategories.begin(), ScanSession::cleanupCategories.end());

// Each test gets a fresh fake and a CleanupView built from its scans, feed and services. The fake
// is declared first, so it is initialised before the view that uses it.
class CleanupViewTest : public ::testing::Test {
protected:
    ScreenModel fake;
    CleanupView view{fake.scans(), fake.feed(), fake.services()};

    AppModel& model() { return fake.model(); }
    // The summary row counts as shown when it is not explicitly hidden.
    bool summaryShown() const { return !view.summaryRow()->isHidden(); }
};

} // namespace

TEST_F(CleanupViewTest, ScanStopResultsAndCleanCycle)
{
    // Before any scan: Scan All, no summary, no bar, but the list is present.
    EXPECT_EQ(shownScan(*view.scanButton()), (ScanButtonLook{"Scan All", PaletteRole::accent, false}));
    EXPECT_FALSE(summaryShown());
    EXPECT_FALSE(shownBar(view));
    EXPECT_FALSE(view.list()->isHidden());

    // Scan All starts the six at once; one of them is held.
    fake.script().hold(ScanCategory::leftovers);
    view.scanButton()->click();
    for (const ScanCategory category : six) {
        fake.script().waitStarted(category);
    }
    // Wait until only the held category is still running, so the other five have results.
    waitFor([&] { return fake.scans().runningCategories() == ScanSession::Categories{ScanCategory::leftovers}; });
    settle();
    EXPECT_EQ(shownScan(*view.scanButton()), (ScanButtonLook{"Stop", PaletteRole::danger, true}));
    EXPECT_TRUE(summaryShown());
    // Equal tiles mean everything found is selected and the free-after tile adds nothing beyond
    // the selection.
    EXPECT_EQ(view.summaryRow()->shown(), (SummaryRow::Values{"5 KB", "5 KB", "5 KB"}));
    // The Trash's own items are among the selection: Trash mode deletes those.
    EXPECT_EQ(shownBar(view),
              (ActionBarLook{"5 KB selected",
                             QString::fromUtf8("Move to Trash \u00b7 Items already in the Trash are deleted for good."),
                             "Clean", true, false, PaletteRole::accent}));

    // Stop cancels every scan, this screen's and the others'.
    fake.script().hold(ScanCategory::privacy);
    // A scan from another screen is started and held, so Stop has something beyond this screen to
    // cancel.
    fake.scans().scan(ScanCategory::privacy);
    view.scanButton()->click();
    // Stop cancels at once: right after the click, no category is reported running.
    EXPECT_TRUE(fake.scans().runningCategories().empty());
    // The released scans then wind down, and settle lets the view catch up before the button is
    // checked.
    fake.script().wakeAll();
    settle();
    EXPECT_EQ(shownScan(*view.scanButton()), (ScanButtonLook{"Scan All", PaletteRole::accent, false}));

    // Clean removes the selection of all six in the shared mode, busy meanwhile.
    waitFor([&] { return fake.scans().result(ScanCategory::leftovers).has_value(); });
    fake.scans().setCleanupMode(Remover::Mode::permanent);
    // Holding removals keeps the run going long enough to see the bar busy and disabled.
    fake.holdRemovals();
    ASSERT_TRUE(pressBar(view));
    settle();
    EXPECT_EQ(shownBar(view)->isBusy, true);
    EXPECT_EQ(shownBar(view)->isEnabled, false);
    fake.releaseRemovals();
    fake.waitCleaned();
    // All six categories go out as a single removal. Their locations follow the order of
    // cleanupCategories, each at the fake's "/fake/" path for its raw value.
    ASSERT_EQ(fake.removals().size(), 1);
    QStringList expected;
    for (const ScanCategory category : six) {
        expected.append("/fake/" + rawValue(category));
    }
    EXPECT_EQ(fake.removals()[0].locations, expected);
    EXPECT_FALSE(fake.removals()[0].userSelected);
    EXPECT_EQ(fake.removals()[0].mode, Remover::Mode::permanent);

    // A finished cleanup posts a banner on the app model.
    ASSERT_TRUE(model().banner());
    EXPECT_EQ(model().banner()->title, "Cleanup complete");

    // All six return to their unscanned state.
    EXPECT_FALSE(summaryShown());
    EXPECT_FALSE(shownBar(view));
    EXPECT_EQ(shownScan(*view.scanButton()).title, "Scan All");
}

TEST_F(CleanupViewTest, PickerAndDetailLineFollowTheSharedMode)
{
    fake.scanned(ScanCategory::trash, {group("Trash", {item("a", 2000, true)})});
    auto* picker = view.findChild<RemovalModePicker*>("removalModePicker");
    ASSERT_NE(picker, nullptr);
    // Index 2 of the picker is shred, and the choice reaches the scans' shared mode before any
    // settle.
    picker->setCurrentIndex(2);
    EXPECT_EQ(fake.scans().cleanupMode(), Remover::Mode::shred);
    settle();
    EXPECT_EQ(shownBar(view)->detail, "Shred securely");
    // The link also runs the other way: setting the mode on the scans moves the picker and the
    // bar's detail.
    fake.scans().setCleanupMode(Remover::Mode::permanent);
    settle();
    EXPECT_EQ(picker->currentText(), "Delete permanently");
    EXPECT_EQ(shownBar(view)->detail, "Delete permanently");
}

TEST_F(CleanupViewTest, FreeAfterCleanAddsTheSelectionToTheLatestSample)
{
    fake.scanned(ScanCategory::trash, {group("Trash", {item("a", 2000, true), item("b", 3000)})});
    // Without a free-space sample, the free-after tile is the 2000 selected bytes alone, while the
    // 3000 unselected bytes count only toward found.
    EXPECT_EQ(view.summaryRow()->shown(), (SummaryRow::Values{"5 KB", "2 KB", "2 KB"}));
    // With a sample of 1,000,000 bytes the tile shows 1,002,000 bytes, rounded to 1 MB.
    fake.setDiskFree(1000000);
    EXPECT_EQ(view.summaryRow()->shown(), (SummaryRow::Values{"5 KB", "2 KB", "1 MB"}));
}

TEST_F(CleanupViewTest, FoundNothingShowsZeroTilesAndADisabledBar)
{
    fake.scanned(ScanCategory::mailAttachments, {});
    EXPECT_TRUE(summaryShown());
    EXPECT_EQ(view.summaryRow()->shown(), (SummaryRow::Values{"0 KB", "0 KB", "0 KB"}));
    EXPECT_EQ(shownBar(view),
              (ActionBarLook{"0 KB selected", "Move to Trash", "Clean", false, false, PaletteRole::accent}));
    // Pressing the disabled bar must not start a cleaning: either the press fails or nothing is
    // cleaning.
    EXPECT_FALSE(pressBar(view) && fake.scans().isCleaning());
}

// The keyboard's place is never under the action bar: each control Tab
// reaches (the picker, Scan All, each card's Rescan, the list), and the
// results list's current row as the arrows move it, lies in the part of the
// page the bar leaves in view.
TEST_F(CleanupViewTest, TheKeyboardsPlaceStaysAboveTheActionBar)
{
    // Three groups per category, each with a selected and an unselected item, make 18 groups over
    // six cards. That is enough content for the page to scroll under the bar.
    for (const ScanCategory category : six) {
        QList<ScanGroup> groups;
        for (int i = 0; i < 3; ++i) {
            groups.append(
                group(QStringLiteral("Group %1").arg(i),
                      {item(QStringLiteral("a%1").arg(i), 1000, true), item(QStringLiteral("b%1").arg(i), 2000)}));
        }
        fake.scanned(category, groups);
    }
    settle();
    view.resize(1000, 700);
    view.show();
    // Tab and arrow keys move focus only in the active window, so wait for activation first.
    QApplication::setActiveWindow(&view);
    waitFor([&] { return view.isActiveWindow(); });
    settleLayouts();
    const QWidget* bar = view.frame()->bottomBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QScrollBar* scroll = view.frame()->scrollArea()->verticalScrollBar();
    // A positive maximum proves the page is taller than the view, so a wrong scroll-into-view
    // would show up below.
    ASSERT_GT(scroll->maximum(), 0);
    auto* list = qobject_cast<ResultsList*>(view.list());
    ASSERT_NE(list, nullptr);
    const QWidget* page = view.frame()->scrollArea()->widget();
    // barTop is in the frame's coordinates, the same space that place maps into.
    const int barTop = bar->geometry().top();
    // Where the keyboard is: a control, or the list's current row.
    const auto place = [&](const QWidget* focused) {
        // For the list, the keyboard's place is the current row's rectangle in viewport
        // coordinates; for any other widget it is the whole widget.
        const QRect rect = focused == list ? list->visualRect(list->currentIndex()) : focused->rect();
        const QWidget* from = focused == list ? list->viewport() : focused;
        return QRect(from->mapTo(view.frame(), rect.topLeft()), rect.size());
    };
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        settleLayouts();
    };

    // Start at Scan All and Tab forward until focus leaves the page, comes back to a widget
    // already reached, or 100 steps pass.
    view.scanButton()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> reached;
    for (int step = 0; step < 100; ++step) {
        press(Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr || reached.contains(focused) || !page->isAncestorOf(focused)) {
            break;
        }
        reached.append(focused);
        const QRect shown = place(focused);
        // Each place must lie between the frame's top and the bar's top.
        EXPECT_GE(shown.top(), 0) << focused->objectName().toStdString() << " " << step;
        EXPECT_LT(shown.bottom(), barTop) << focused->objectName().toStdString() << " " << step;
    }
    // One Rescan button per card, so at least six of them must be among the stops.
    EXPECT_GE(std::count_if(
                  reached.begin(), reached.end(),
                  [](const QWidget* widget) { return widget->objectName() == QStringLiteral("sectionRescanButton"); }),
              6);

    // Reset the scroll, then walk the list with Down until the current row repeats, which happens
    // once the last row is reached.
    scroll->setValue(0);
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(0, 0));
    settleLayouts();
    QList<int> rows;
    for (int step = 0; step < 200; ++step) {
        press(Qt::Key_Down);
        const int row = list->currentIndex().row();
        if (rows.contains(row)) {
            break;
        }
        rows.append(row);
        const QRect shown = place(list);
        EXPECT_GE(shown.top(), 0) << "row " << row;
        EXPECT_LT(shown.bottom(), barTop) << "row " << row;
    }
    // Three groups in each of six categories give 18, and the walk must reach at least that many
    // rows.
    EXPECT_GE(rows.size(), 18);
}

TEST(CleanupViewLook, RendersEmptyAndPopulated)
{
    ScreenModel fake;
    // renderScreens must write two files for each state, empty and populated.
    EXPECT_EQ(
        renderScreens([&] { return new CleanupView(fake.scans(), fake.feed(), fake.services()); }, "cleanup-empty")
            .size(),
        2);
    fake.scanned(ScanCategory::systemJunk,
                 {group("User caches", {item("com.example.cache", 48000000, true), item("thumbnails", 1200000)}),
                  group("Logs", {item("system.log", 320000, true)})});
    fake.scanned(ScanCategory::trash, {});
    fake.setDiskFree(120000000000);
    EXPECT_EQ(
        renderScreens([&] { return new CleanupView(fake.scans(), fake.feed(), fake.services()); }, "cleanup-populated")
            .size(),
        2);
}
