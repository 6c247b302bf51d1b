/*
 * Checks the review screens' widget kit with GoogleTest under a running Qt application. Pure text
 * and arithmetic helpers are compared against tables of inputs. Widgets are built, shown and
 * settled, then their geometry, text, tint and focus behaviour are read back. Tests that need scan
 * state share a scan session through ReviewModelFixture, whose script can hold a category's scan
 * so a button or picker is seen mid-scan. Any geometry check must come after settleLayouts,
 * because sizes and positions are only final once pending layout events run. The last test draws
 * the kit in light and dark to PNG files in a look folder beside the executable.
 */
#include "ReviewModelFixture.h"
#include "WholeWindow.h"

#include "shared/Formatting.h"
#include "ui/cleaning/RemovalModePicker.h"
#include "ui/cleaning/ScanButton.h"
#include "ui/components/AdaptiveGrid.h"
#include "ui/components/AuroraBackground.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/HeaderRow.h"
#include "ui/components/NoticeBlock.h"
#include "ui/components/PrimaryActionBar.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenFrame.h"
#include "ui/components/ScreenHeader.h"
#include "ui/components/SummaryRow.h"
#include "ui/components/SummaryStat.h"
#include "ui/results/ReviewText.h"
#include "ui/theme/Symbols.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace harborlite;

namespace {

TEST(ReviewText, CountsPercentagesAndSelectionTexts)
{
    // Zero and negative counts are printed as plain numbers, with no grouping separator for large
    // values.
    EXPECT_EQ(ReviewText::count(0), "0");
    EXPECT_EQ(ReviewText::count(1000), "1000");
    EXPECT_EQ(ReviewText::count(-3), "-3");
    // 0.256 gives 26, so the percentage is rounded rather than cut off at 25.
    EXPECT_EQ(ReviewText::percent(0.256), "26%");
    // A NaN fraction falls back to 0% instead of printing an undefined number.
    EXPECT_EQ(ReviewText::percent(std::numeric_limits<double>::quiet_NaN()), "0%");
    EXPECT_EQ(ReviewText::selectedTitle(0), "0 KB selected");
    // A negative byte count is clamped to zero before formatting, giving the same text as zero.
    EXPECT_EQ(ReviewText::selectedTitle(-5), "0 KB selected");
    // 1500000 bytes reads as 1.5 MB, so the byte formatter counts in steps of 1000, not 1024.
    EXPECT_EQ(ReviewText::selectedTitle(1500000), "1.5 MB selected");
    EXPECT_EQ(ReviewText::itemsFound(1), "1 item(s) found");
    EXPECT_EQ(ReviewText::itemsSelected(12000), "12000 item(s) selected");
    EXPECT_EQ(ReviewText::kEllipsis, QChar(0x2026));
    EXPECT_EQ(ReviewText::kMiddleDot, QString::fromUtf8(" \xC2\xB7 "));
}

TEST(SummaryRow, ValuesFollowTheZeroRuleAndAddTheSelectionToFreeSpace)
{
    struct Case {
        qint64 found, selected, diskFree;
        SummaryRow::Values expected;
    };
    // The third expected column is free space plus the selection, for example 1000000 + 1000 =
    // 1001000 bytes, which shows as 1 MB. Zero and negative inputs show 0 KB in every tile. The
    // last row needs the sum with the largest qint64 to show as that largest value, with no wrap
    // to a negative total.
    const Case cases[] = {
        {0, 0, 0, {"0 KB", "0 KB", "0 KB"}},
        {-1, -1, 0, {"0 KB", "0 KB", "0 KB"}},
        {3000000, 1000000, 0, {"3 MB", "1 MB", "1 MB"}},
        {3000000, 0, 5000000000, {"3 MB", "0 KB", "5 GB"}},
        {2000, 1000, 1000000, {"2 KB", "1 KB", "1 MB"}},
        {1,
         1,
         std::numeric_limits<qint64>::max(),
         {"1 byte", "1 byte", Format::bytes(std::numeric_limits<qint64>::max())}},
    };
    for (const Case& c : cases) {
        // Printing found and selected in the failure message tells which table row failed.
        EXPECT_EQ(SummaryRow::values(c.found, c.selected, c.diskFree), c.expected) << c.found << " " << c.selected;
    }
}

TEST(SummaryRow, TilesCarryTheirTitlesSymbolsAndTints)
{
    SummaryRow row(QStringLiteral("Free after clean"));
    row.setValues(3000000, 1000000, 2000000);
    // The third tile shows 2000000 free plus 1000000 selected, so it reads 3 MB and not the raw
    // free space.
    EXPECT_EQ(row.shown(), (SummaryRow::Values{"3 MB", "1 MB", "3 MB"}));
    struct Expected {
        SummaryStat* stat;
        QString title, symbol;
        PaletteRole tint;
    };
    // The third tile takes its title from the constructor argument, while the other two titles are
    // fixed by the row.
    for (const Expected& e :
         {Expected{row.foundStat(), "Found", "magnifyingglass", PaletteRole::accent},
          Expected{row.selectedStat(), "Selected", "checkmark.circle", PaletteRole::accentDeep},
          Expected{row.freeStat(), "Free after clean", "internaldrive", PaletteRole::accentBright}}) {
        EXPECT_EQ(e.stat->title(), e.title);
        EXPECT_EQ(e.stat->symbol(), e.symbol);
        EXPECT_EQ(e.stat->tint(), e.tint);
    }
}

TEST(RemovalModePicker, TitlesComeFromOneTableInModeOrder)
{
    // The picker reads and writes the cleanup mode through the fixture's scan session.
    test::ReviewModelFixture fixture;
    RemovalModePicker picker(fixture.scans());
    const QStringList titles = {"Move to Trash", "Delete permanently", "Shred securely"};
    ASSERT_EQ(picker.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(picker.itemText(i), titles[i]);
        // The combo entry and the static title for the mode at the same index must agree, which
        // ties the item order to Remover::allModes.
        EXPECT_EQ(RemovalModePicker::title(Remover::allModes[static_cast<std::size_t>(i)]), titles[i]);
    }
    // The size hint may grow past kLeastWidth but must never fall below it.
    EXPECT_GE(picker.sizeHint().width(), RemovalModePicker::kLeastWidth);
}

// On Cleanup and on Duplicates & Backups, in the smallest window and a large
// one, every mode's title shows whole at the app's font.
TEST(RemovalModePicker, EveryTitleShowsWholeOnBothScreensAtAnyWindowWidth)
{
    // WholeWindow builds the complete root view over a fixture model, so the picker is measured
    // inside the real screens.
    test::WholeWindow window;
    RootView& root = *window.root;
    // The window's minimum size is the narrowest case, and 1800 by 1000 is a wide one.
    for (const QSize size : {root.minimumSize(), QSize(1800, 1000)}) {
        root.resize(size);
        for (const Route route : {Route::cleanup, Route::reclaim}) {
            // The trace labels any failure with the route and the width it happened at.
            SCOPED_TRACE(QStringLiteral("%1 at %2 wide").arg(rawValue(route)).arg(root.width()).toStdString());
            window.fixture.model->setRoute(route);
            // Settling after the route change lets the screen be built and laid out before
            // findChild looks for the picker.
            test::WindowFixture::settle();
            auto* picker = root.findChild<RemovalModePicker*>(QStringLiteral("removalModePicker"));
            ASSERT_NE(picker, nullptr);
            ASSERT_TRUE(picker->isVisible());
            for (int index = 0; index < picker->count(); ++index) {
                picker->setCurrentIndex(index);
                // shownText is the text as actually drawn. Comparing it with the full item text
                // fails if any title is elided at this width.
                EXPECT_EQ(picker->shownText(), picker->itemText(index));
            }
            // The picker writes its index into the shared model, so it is set back to the first
            // mode before the next screen is checked.
            picker->setCurrentIndex(0);
        }
    }
}

TEST(RemovalModePicker, FollowsTheModelBothWays)
{
    test::ReviewModelFixture fixture;
    ScanSession& model = fixture.scans();
    RemovalModePicker first(model);
    // A second picker on the same model shows that a change made in one reaches the other only
    // through the model.
    RemovalModePicker second(model);
    EXPECT_EQ(first.mode(), Remover::Mode::trash);

    // Index 2 is the shred mode in allModes order, and the picker writes it straight into the
    // model.
    first.setCurrentIndex(2);
    EXPECT_EQ(model.cleanupMode(), Remover::Mode::shred);
    EXPECT_EQ(second.mode(), Remover::Mode::shred);

    // A change made on the model side updates the text of both pickers.
    model.setCleanupMode(Remover::Mode::permanent);
    EXPECT_EQ(first.currentText(), "Delete permanently");
    EXPECT_EQ(second.currentText(), "Delete permanently");
}

// Shared setup for the ScanButton tests: a fixture scan session and the two categories that a
// button is given.
class ScanButtonTest : public ::testing::Test {
protected:
    test::ReviewModelFixture fixture;
    ScanSession& model = fixture.scans();
    const QList<ScanCategory> categories = {ScanCategory::trash, ScanCategory::installers};
};

TEST_F(ScanButtonTest, StartsEveryCategoryAtOnceThenStopsEveryScan)
{
    for (const ScanCategory category : categories) {
        // Holding each category keeps its scan running, so the button can be seen in its busy
        // state before anything finishes.
        fixture.script.hold(category);
    }
    // ScanButton::scanning builds the button's behaviour for these categories, and the lambda
    // supplies the idle title.
    ScanButton button(model, ScanButton::scanning(model, categories, [] { return QStringLiteral("Scan All"); }));
    EXPECT_EQ(button.text(), "Scan All");
    // Only the light variant of each tint is compared.
    EXPECT_EQ(button.tint().light, Palette::accent().light);
    EXPECT_FALSE(button.isBusy());

    QTest::mouseClick(&button, Qt::LeftButton);
    // One click starts every given category at once rather than one after another.
    EXPECT_EQ(model.runningCategories(), (ScanSession::Categories{ScanCategory::trash, ScanCategory::installers}));
    for (const ScanCategory category : categories) {
        // waitStarted blocks until each held scan has begun, so the checks below see the running
        // state.
        fixture.script.waitStarted(category);
    }
    EXPECT_EQ(button.text(), "Stop");
    EXPECT_EQ(button.tint().light, Palette::danger().light);

    // Both scans are still held, so this second click is a stop, and it ends every running scan.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(model.runningCategories().empty());
    EXPECT_EQ(button.text(), "Scan All");
    EXPECT_EQ(button.tint().light, Palette::accent().light);
}

TEST_F(ScanButtonTest, BusyOnlyForItsOwnCategoriesButDecidesAtPressTime)
{
    // The privacy category is not among the button's categories.
    fixture.script.hold(ScanCategory::privacy);
    int titleAsked = 0;
    ScanButton button(model, ScanButton::scanning(model, categories, [&] {
                          ++titleAsked;
                          return QStringLiteral("Scan");
                      }));
    // A scan of a category the button does not own leaves it idle with its normal title.
    model.scan(ScanCategory::privacy);
    EXPECT_EQ(button.text(), "Scan");
    // A positive count shows the title is read through the lambda rather than copied once.
    EXPECT_GT(titleAsked, 0);

    // The screen's state changes without the button hearing of it: the press
    // still goes by the state at that moment.
    fixture.script.hold(ScanCategory::trash);
    model.scan(ScanCategory::trash);
    // Blocking the model's signals keeps the button from hearing that trash started. The click
    // must still ask the model whether it is busy, so it stops instead of starting.
    const QSignalBlocker quiet(&model);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Nothing running afterwards shows the press acted as a stop, decided from the state at the
    // moment of the press.
    EXPECT_TRUE(model.runningCategories().empty());
}

TEST_F(ScanButtonTest, OwnStopAndStopTitle)
{
    bool busy = true;
    int stops = 0;
    // A hand-built Behaviour replaces ScanButton::scanning, so busy state, start, stop and titles
    // come from the test alone.
    ScanButton::Behaviour behaviour;
    behaviour.isBusy = [&] { return busy; };
    behaviour.title = [] { return QStringLiteral("Scan Now"); };
    behaviour.start = [] {};
    behaviour.stop = [&] {
        ++stops;
        busy = false;
    };
    behaviour.stopTitle = QStringLiteral("Stop Scan");
    ScanButton button(model, behaviour);
    // The button is busy from the start, so stopTitle is shown in place of the default Stop text.
    EXPECT_EQ(button.text(), "Stop Scan");
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    // stop cleared busy, so the button returns to the idle title after exactly one stop call.
    EXPECT_EQ(button.text(), "Scan Now");
}

TEST(ScreenFrame, ColumnIsCentredWithinItsWidthAndTheBarHasItsInset)
{
    // With default settings, these numbers show the column capped at 980 wide, the content inset
    // by 26 and the rows spaced by 18.
    ScreenFrame frame;
    frame.resize(1400, 700);
    auto* content = new QWidget;
    // Content taller than the 700-pixel frame gives the scroll area a range to check.
    content->setMinimumHeight(2000);
    frame.addWidget(content);
    frame.show();
    test::settleLayouts();

    ASSERT_NE(frame.scrollArea(), nullptr);
    // The scroll bars are hidden, yet scrolling still works, as the positive maximum below shows.
    EXPECT_EQ(frame.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(frame.scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(frame.scrollArea()->verticalScrollBar()->maximum(), 0);
    const QRect column = frame.columnWidget()->geometry();
    EXPECT_EQ(column.width(), 980);
    // The column is centred: (1400 - 980) / 2 = 210.
    EXPECT_EQ(column.left(), (1400 - 980) / 2);
    EXPECT_EQ(content->geometry().left(), 26);
    EXPECT_EQ(content->geometry().top(), 26);
    EXPECT_EQ(frame.column()->spacing(), 18);

    // This range is kept so the effect of adding and removing the bar can be measured against it.
    const int rangeWithoutBar = frame.scrollArea()->verticalScrollBar()->maximum();
    EXPECT_EQ(frame.bottomInset(), 0);
    auto* bar = new QWidget;
    bar->setFixedHeight(60);
    frame.setBottomBar(bar);
    test::settleLayouts();
    EXPECT_TRUE(bar->isVisible());
    // The bar lines up with the column's content, 18 above the bottom edge.
    const QRect inFrame(bar->mapTo(&frame, QPoint(0, 0)), bar->size());
    EXPECT_EQ(inFrame.left(), column.left() + 26);
    EXPECT_EQ(inFrame.right(), column.right() - 26);
    // QRect::bottom is inclusive, so the gap below the bar is height - bottom - 1, and it must be
    // 18.
    EXPECT_EQ(frame.height() - inFrame.bottom() - 1, 18);
    // The content scrolls behind it, and its range ends above it.
    EXPECT_EQ(frame.scrollArea()->geometry().bottom(), frame.height() - 1);
    // The inset is the 60-pixel bar plus the 18-pixel gap: 60 + 18 = 78.
    EXPECT_EQ(frame.bottomInset(), 78);
    // The scroll range grows by the inset, so the last content can be scrolled clear above the
    // floating bar.
    EXPECT_EQ(frame.scrollArea()->verticalScrollBar()->maximum(), rangeWithoutBar + 78);
    // barRect computed alone: width 700 - 2 * 26 = 648, and top 500 - 18 - 60 = 422.
    EXPECT_EQ(ScreenFrame::barRect({700, 500}, {}, 60), QRect(26, 422, 648, 60));

    // Passing nullptr removes the bar, and the inset and range return to their earlier values.
    frame.setBottomBar(nullptr);
    test::settleLayouts();
    EXPECT_EQ(frame.bottomInset(), 0);
    EXPECT_EQ(frame.scrollArea()->verticalScrollBar()->maximum(), rangeWithoutBar);
}

TEST(ScreenFrame, TheActionBarsShadowIsCastOnTheContentAndLetsThePointerThrough)
{
    ScreenFrame frame;
    frame.resize(800, 600);
    auto* bar = new PrimaryActionBar(QStringLiteral("1 KB selected"), QStringLiteral("Move to Trash"),
                                     QStringLiteral("Clean"), true, false, Palette::accent(), [] {});
    frame.setBottomBar(bar);
    frame.show();
    test::settleLayouts();
    EXPECT_TRUE(bar->isShadowDrawnOutside());
    // The bar's surface fills its whole rect, so its shadow must be drawn by a separate widget.
    EXPECT_EQ(bar->surfaceRect(), QRectF(bar->rect()));
    EXPECT_EQ(bar->geometry().left(), 26);
    // Right edges are inclusive, so the bar ends at 800 - 26 - 1 = 773.
    EXPECT_EQ(bar->geometry().right(), 800 - 26 - 1);
    // The shadow is a separate child of the frame, found by its object name.
    auto* shadow = frame.findChild<QWidget*>(QStringLiteral("bottomBarShadow"));
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The shadow widget covers the bar and spreads past it.
    EXPECT_TRUE(shadow->geometry().contains(bar->geometry()));
    // Above the bar, within the shadow, the pointer reaches the content.
    const QPoint aboveBar(bar->geometry().center().x(), bar->geometry().top() - 4);
    // childAt passes over widgets that are transparent for mouse events, so the point above the
    // bar hits the scrolling content, not the shadow.
    QWidget* under = frame.childAt(aboveBar);
    EXPECT_NE(under, shadow);
    EXPECT_TRUE(frame.scrollArea()->isAncestorOf(under));
    QWidget* onBar = frame.childAt(bar->geometry().center());
    EXPECT_TRUE(onBar == bar || bar->isAncestorOf(onBar));
}

TEST(ScreenFrame, NarrowWindowsAndTheFixedKind)
{
    // At 600 wide the frame is narrower than its 900 column limit, so the column fills the whole
    // frame. The fixed kind builds no scroll area.
    ScreenFrame frame({900, 22, 26}, ScreenFrame::Scrolling::fixed);
    auto* first = new QWidget;
    first->setFixedHeight(40);
    frame.addWidget(first);
    frame.resize(600, 500);
    frame.show();
    test::settleLayouts();
    EXPECT_EQ(frame.scrollArea(), nullptr);
    EXPECT_EQ(frame.columnWidget()->width(), 600);
    // Extra height stays below the elements.
    EXPECT_EQ(first->geometry().top(), 26);
    EXPECT_EQ(first->height(), 40);
}

// The keyboard's place is never under the floating bar: each control the
// Tab key reaches on the page, coming from within the page or from outside
// it, lies in the part of the page that the bar leaves in view. A click
// scrolls nothing, so it acts where it was aimed.
TEST(ScreenFrame, TheKeyboardsFocusComesIntoThePartTheBarLeavesInView)
{
    // A plain window with one button above the frame gives focus a place to come from outside the
    // page.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* outside = new GlassCompatButton(QStringLiteral("Outside"), false);
    layout->addWidget(outside);
    auto* frame = new ScreenFrame({980, 90, 26});
    layout->addWidget(frame, 1);
    QList<QWidget*> controls;
    // Twelve buttons make the page taller than the visible part, so Tab has to scroll.
    for (int i = 0; i < 12; ++i) {
        controls.append(new GlassCompatButton(QStringLiteral("Control %1").arg(i), false));
        frame->addWidget(controls.last());
    }
    frame->setBottomBar(new PrimaryActionBar(QStringLiteral("1 KB selected"), QStringLiteral("Move to Trash"),
                                             QStringLiteral("Clean"), true, false, Palette::accent(), [] {}));
    window.resize(800, 600);
    window.show();
    // Keyboard focus moves only in the active window, so the test waits until the window really is
    // active.
    QApplication::setActiveWindow(&window);
    test::waitFor([&] { return window.isActiveWindow(); });
    test::settleLayouts();
    QScrollBar* scroll = frame->scrollArea()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    const int barTop = frame->bottomBar()->geometry().top();
    // inSight maps the control into frame coordinates. It is in sight only if it lies wholly
    // between the frame's top and the bar's top.
    const auto inSight = [&](const QWidget* control) {
        const QRect rect(control->mapTo(frame, QPoint(0, 0)), control->size());
        return rect.top() >= 0 && rect.bottom() < barTop;
    };
    // press sends the key to whichever widget has focus, then settles so any scroll it caused is
    // applied before checking.
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        test::settleLayouts();
    };

    outside->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < controls.size(); ++i) {
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), controls[i]);
        EXPECT_TRUE(inSight(controls[i])) << "Tab to control " << i;
    }
    // Back from outside the page: the bar's button, then the page's last control.
    scroll->setValue(0);
    outside->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Backtab);
    // Backtab from outside lands on the bar's button first, so the bar comes after all the page's
    // controls in the tab order.
    ASSERT_TRUE(frame->bottomBar()->isAncestorOf(QApplication::focusWidget()));
    for (qsizetype i = controls.size() - 1; i >= 0; --i) {
        press(Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), controls[i]);
        EXPECT_TRUE(inSight(controls[i])) << "Backtab to control " << i;
    }

    // A control whose top shows just above the bar, clicked there.
    QWidget* clicked = controls[6];
    // Content y minus (barTop - 6) as the scroll value puts the control's top 6 pixels above the
    // bar. The rest of it lies under the bar.
    scroll->setValue(clicked->mapTo(frame->scrollArea()->widget(), QPoint(0, 0)).y() - (barTop - 6));
    test::settleLayouts();
    const int before = scroll->value();
    ASSERT_FALSE(inSight(clicked));
    // The click is aimed at y = 3, inside the 6-pixel strip still visible above the bar.
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(clicked->width() / 2, 3));
    test::settleLayouts();
    EXPECT_TRUE(clicked->hasFocus());
    // Focus gained by a click leaves the scroll position unchanged, so the page does not move
    // under the pointer.
    EXPECT_EQ(scroll->value(), before);
}

TEST(HeaderRow, HeaderLeadsAndControlsTrailInOrder)
{
    HeaderRow row(QStringLiteral("Cleanup"), QStringLiteral("Caches, logs, trash and orphaned support files."),
                  QStringLiteral("trash.circle"));
    auto* first = new QWidget;
    first->setFixedSize(158, 24);
    auto* second = new QWidget;
    second->setFixedSize(80, 30);
    row.addControl(first);
    row.addControl(second);
    row.resize(900, 80);
    row.show();
    test::settleLayouts();
    EXPECT_EQ(row.header()->titleLabel()->text(), "Cleanup");
    EXPECT_EQ(row.header()->geometry().left(), 0);
    // The last control ends at the row's inclusive right edge, 900 - 1 = 899.
    EXPECT_EQ(second->geometry().right(), 899);
    // The two controls are spaced exactly 9 pixels apart.
    EXPECT_EQ(second->geometry().left() - first->geometry().right() - 1, 9);
    // The header keeps a gap of at least 12 pixels before the first control.
    EXPECT_GE(first->geometry().left() - row.header()->geometry().right() - 1, 12);
    EXPECT_EQ(row.header()->geometry().top(), 0);
}

TEST(NoticeBlock, ShowsItsTextSymbolAndTint)
{
    NoticeBlock notice(QStringLiteral("info.circle.fill"), PaletteRole::info, QStringLiteral("First"));
    EXPECT_EQ(notice.text(), "First");
    notice.setText(QStringLiteral("Second"));
    EXPECT_EQ(notice.text(), "Second");
    EXPECT_EQ(notice.tint(), PaletteRole::info);
    EXPECT_EQ(notice.cornerRadius(), 14);
}

TEST(AdaptiveGrid, ColumnCountFitsTheWidth)
{
    struct Case {
        int width, minimum, spacing, expected;
    };
    // n columns fit when n * minimum + (n - 1) * spacing is at most the width. For example, 2
    // columns need 250 * 2 + 14 = 514, so 513 gives 1 column. 4 columns need 1042. Width 0 still
    // gives one column.
    for (const Case& c : {Case{0, 250, 14, 1}, Case{249, 250, 14, 1}, Case{513, 250, 14, 1}, Case{514, 250, 14, 2},
                          Case{928, 250, 14, 3}, Case{1042, 250, 14, 4}, Case{900, 300, 12, 2}}) {
        EXPECT_EQ(AdaptiveGrid::columns(c.width, c.minimum, c.spacing), c.expected) << c.width;
    }
}

TEST(AdaptiveGrid, FlowsItemsIntoEqualColumnsRowByRow)
{
    QWidget holder;
    // Given the holder as its parent, the grid becomes the holder's layout.
    auto* grid = new AdaptiveGrid(250, 14, &holder);
    QList<QWidget*> cells;
    for (int i = 0; i < 5; ++i) {
        auto* cell = new QWidget;
        // Cell 1 is taller, so the first row takes its 90-pixel height for every cell in that row.
        cell->setMinimumHeight(i == 1 ? 90 : 60);
        cells.append(cell);
        grid->addWidget(cell);
    }
    holder.resize(800, 400);
    holder.show();
    test::settleLayouts();
    // 800 pixels fits 3 columns (3 * 250 + 2 * 14 = 778, while 4 columns need 1042). Each column
    // is (800 - 28) / 3 = 257 wide.
    const int width = (800 - 2 * 14) / 3;
    EXPECT_EQ(cells[0]->geometry(), QRect(0, 0, width, 90));
    EXPECT_EQ(cells[2]->geometry().left(), 2 * (width + 14));
    // The fourth cell starts the second row, below the 90-pixel row and the 14-pixel gap.
    EXPECT_EQ(cells[3]->geometry(), QRect(0, 90 + 14, width, 60));
    EXPECT_EQ(grid->heightForWidth(800), 90 + 14 + 60);
    // At 200 wide there is one column: five rows, 90 + 4 * 60 pixels high, with 4 gaps of 14
    // between them.
    EXPECT_EQ(grid->heightForWidth(200), 90 + 4 * 60 + 4 * 14);
}

} // namespace

namespace {

// The kit's pieces on one screen frame, drawn in light and dark to PNG files
// in the build tree for a person to look at.
TEST(ReviewKit, RendersItsPiecesInBothAppearances)
{
    // The icon theme is switched on before any widget is built.
    Symbols::useIconTheme();
    test::ReviewModelFixture fixture;
    ScanSession& model = fixture.scans();
    // mkpath creates the look folder beside the test executable if it is missing.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/look");
    QDir().mkpath(folder);
    for (const auto& [appearance, name] : {std::pair{Appearance::light, QStringLiteral("kit-light.png")},
                                           std::pair{Appearance::dark, QStringLiteral("kit-dark.png")}}) {
        AuroraBackground root;
        // The appearance is set on this root alone, so each pass draws its own tree in one
        // appearance.
        Palette::setOwnAppearance(&root, appearance);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* frame = new ScreenFrame;
        layout->addWidget(frame);
        auto* header =
            new HeaderRow(QStringLiteral("Cleanup"), QStringLiteral("Caches, logs, trash and orphaned support files."),
                          QStringLiteral("trash.circle"));
        header->addControl(new RemovalModePicker(model));
        header->addControl(new ScanButton(
            model, ScanButton::scanning(model, {ScanCategory::trash}, [] { return QStringLiteral("Scan All"); })));
        frame->addWidget(header);
        auto* summary = new SummaryRow(QStringLiteral("Free after clean"));
        // The three figures are 3.2 GB found, 1.25 GB selected and 88 GB free.
        summary->setValues(3200000000, 1250000000, 88000000000);
        frame->addWidget(summary);
        frame->addWidget(new NoticeBlock(QStringLiteral("info.circle.fill"), PaletteRole::info,
                                         QString::fromUtf8("Files over 100 MB that you have not opened in a year. "
                                                           "Nothing is selected automatically \xE2\x80\x94 reveal "
                                                           "each one and decide.")));
        auto* tiles = new QWidget;
        // Given the tiles widget as its parent, the grid lays out the five tiles inside it.
        auto* grid = new AdaptiveGrid(250, 14, tiles);
        for (int i = 0; i < 5; ++i) {
            grid->addWidget(new SummaryStat(QStringLiteral("Tile ") + QString::number(i), QStringLiteral("12 MB"),
                                            QStringLiteral("doc"), PaletteRole::accent));
        }
        frame->addWidget(tiles);
        frame->setBottomBar(new PrimaryActionBar(QStringLiteral("1.3 GB selected"),
                                                 RemovalModePicker::title(model.cleanupMode()), QStringLiteral("Clean"),
                                                 true, false, Palette::accent(), [] {}));
        root.resize(1000, 640);
        root.show();
        test::settleLayouts();
        const QString path = QDir(folder).filePath(name);
        // grab renders the shown widget tree, and a failed save reports the path it tried.
        EXPECT_TRUE(root.grab().save(path)) << path.toStdString();
    }
}

} // namespace
