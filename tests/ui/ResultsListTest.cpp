/*
 * Checks the results list in two layers. ResultsPresentation is tested as pure functions: what a
 * category section shows for each mix of result, running scan and progress, what a group header
 * shows, and how paging steps through long groups. ResultsList is tested as a widget inside a
 * ScreenFrame, over the scan session of a ReviewModelFixture whose script can hold, release and
 * size scans. Those tests cover clicks on row parts, keys, assistive reading, paging, rescans,
 * wrapping, painting and scrolling, with every list watched by a QAbstractItemModelTester. The
 * last test writes light and dark renderings to PNG files.
 */
#include "PaintRecorder.h"
#include "ResultsSamples.h"
#include "ReviewModelFixture.h"
#include "support/ImageDifference.h"

#include "ui/components/AuroraBackground.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenFrame.h"
#include "ui/components/StatusPill.h"
#include "ui/results/CategorySectionHeader.h"
#include "ui/results/ResultsList.h"
#include "ui/results/ResultsListPainter.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/ResultsPresentation.h"
#include "ui/theme/SoftShadow.h"
#include "ui/theme/Symbols.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace harborlite;
using test::sampleGroup;
using test::sampleItem;
using test::sampleItems;
using test::sampleResult;

namespace {

// A model with scans that return what each test sets, and the reveals the list asked for.
class ResultsListTest : public ::testing::Test {
protected:
    // Declared before model, which binds to the fixture's session, so members are built in this
    // order.
    test::ReviewModelFixture fixture;
    ScanSession& model = fixture.scans();
    // Every path list the list asked to reveal, in the order asked.
    QList<QStringList> revealed;
    // Reveals are recorded rather than carried out, and every file gets an empty icon.
    ScreenServices services{
        .reveal = [this](const QStringList& paths) { revealed.append(paths); },
        .iconForFile = [](const QString&) { return QIcon(); },
        .whenIconsArrive = {},
    };

    // The list inside a screen's scrolling column, as the screens show it.
    ResultsList* makeList(QList<ScanCategory> categories, int width = 900)
    {
        // Each call replaces the frame, destroying any earlier one.
        frame_ = std::make_unique<ScreenFrame>();
        auto* list = new ResultsList(model, std::move(categories), services);
        // The tester checks every signal of the list's model against the item-model rules and, in
        // Fatal mode, aborts the test on the first breach.
        tester_ = std::make_unique<QAbstractItemModelTester>(list->resultsModel(),
                                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
        frame_->addWidget(list);
        frame_->resize(width, 700);
        frame_->show();
        // Settled before returning, so callers see rows laid out at their height.
        settle(*list);
        return list;
    }

    // Lets the list follow the model and the column lay it out at its new height.
    static void settle(ResultsList&) { test::settleLayouts(); }

    // Reads the group straight from the session, so after a click it shows what the session holds,
    // not what the list drew.
    const ScanGroup& groupAt(ScanCategory category, int index) { return model.results().at(category).groups[index]; }

    void click(ResultsList& list, const QModelIndex& index, ResultsList::Target target)
    {
        // targetRect gives the area of one clickable part of a row. An empty rect means the row
        // does not show that part, and a click there would miss.
        const QRect rect = list.targetRect(index, target);
        ASSERT_FALSE(rect.isEmpty());
        // The click goes to the viewport, where rows are painted, at the centre of the part.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
        settle(list);
    }

    void key(ResultsList& list, Qt::Key pressed)
    {
        QTest::keyClick(&list, pressed);
        settle(list);
    }

    // Counts rows of one kind over the model's flat row list, whatever section or group they
    // belong to.
    int rowsOfKind(const ResultsList& list, ResultsModel::Kind kind)
    {
        int count = 0;
        for (int row = 0; row < list.resultsModel()->rowCount(); ++row) {
            count += list.resultsModel()->row(row).kind == kind ? 1 : 0;
        }
        return count;
    }

private:
    // Members are destroyed in reverse order, so the tester goes before the frame.
    std::unique_ptr<ScreenFrame> frame_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

using Kind = ResultsModel::Kind;
using Section = ResultsPresentation::Section;
using State = ScanGroup::SelectionState;

TEST(ResultsPresentation, SectionStatesAndTexts)
{
    // Three trash results: one group with no items, one with three zero-byte items all selected,
    // and one with three 1,000,000-byte items none selected.
    const CategoryResult empty = sampleResult(ScanCategory::trash, {sampleGroup(QStringLiteral("Trash"), {})});
    const CategoryResult zero = sampleResult(
        ScanCategory::trash, {sampleGroup(QStringLiteral("Trash"), sampleItems(QStringLiteral("z"), 3, 0, 3))});
    const CategoryResult full = sampleResult(
        ScanCategory::trash, {sampleGroup(QStringLiteral("Trash"), sampleItems(QStringLiteral("f"), 3, 1000000, 0))});
    // The progress message a scan reports as it starts.
    const ScanProgress starting{0, QString::fromUtf8("Starting\xE2\x80\xA6"), 0};
    struct Case {
        const char* name;
        const CategoryResult* result;
        bool running;
        const ScanProgress* progress;
        Section expected;
    };
    const QString blurbText = blurb(ScanCategory::trash);
    // A result with no items shows Clean with a checkmark and a Rescan button. Three zero-byte
    // items instead show 0 KB and their groups: items, not bytes, decide. While running, the
    // message falls back to the scanning text when there is no progress and no button shows. The
    // body is then nothing before any result, a looking text over an empty result, or the old
    // groups. Only the never-scanned Scan button is prominent.
    const Case cases[] = {
        {"never scanned",
         nullptr,
         false,
         nullptr,
         {Section::Cluster::idle, "", "", PaletteRole::accent, std::nullopt, "Scan", true, Section::Body::text,
          blurbText, false}},
        {"first scan starting",
         nullptr,
         true,
         &starting,
         {Section::Cluster::running, QString::fromUtf8("Starting\xE2\x80\xA6"), "", PaletteRole::accent, std::nullopt,
          "", false, Section::Body::nothing, "", false}},
        {"running without progress",
         nullptr,
         true,
         nullptr,
         {Section::Cluster::running, QString::fromUtf8("Scanning\xE2\x80\xA6"), "", PaletteRole::accent, std::nullopt,
          "", false, Section::Body::nothing, "", false}},
        {"found nothing",
         &empty,
         false,
         nullptr,
         {Section::Cluster::result, "", "Clean", PaletteRole::accent, QString("checkmark"), "Rescan", false,
          Section::Body::text, "Nothing to remove here.", true}},
        {"rescanning nothing",
         &empty,
         true,
         &starting,
         {Section::Cluster::running, QString::fromUtf8("Starting\xE2\x80\xA6"), "", PaletteRole::accent, std::nullopt,
          "", false, Section::Body::text, QString::fromUtf8("Looking\xE2\x80\xA6"), true}},
        {"all sizes zero",
         &zero,
         false,
         nullptr,
         {Section::Cluster::result, "", "0 KB", PaletteRole::accentDeep, std::nullopt, "Rescan", false,
          Section::Body::groups, "", false}},
        {"rescanning a result",
         &full,
         true,
         &starting,
         {Section::Cluster::running, QString::fromUtf8("Starting\xE2\x80\xA6"), "", PaletteRole::accent, std::nullopt,
          "", false, Section::Body::groups, "", false}},
        {"found something",
         &full,
         false,
         nullptr,
         {Section::Cluster::result, "", "3 MB", PaletteRole::accentDeep, std::nullopt, "Rescan", false,
          Section::Body::groups, "", false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultsPresentation::section(ScanCategory::trash, c.result, c.running, c.progress), c.expected)
            << c.name;
    }
}

TEST(ResultsPresentation, GroupHeaders)
{
    // Four 500-byte items with one selected: a partial group totalling 2 KB.
    QList<ScanItem> partial = sampleItems(QStringLiteral("p"), 4, 500, 1);
    struct Case {
        const char* name;
        ScanGroup group;
        ResultsPresentation::GroupHeader expected;
    };
    // Header fields are selection state, whether the review pill shows, item count and total size.
    // The pill shows only for an opt-in group with nothing selected, empty or not, and one
    // selection hides it. The count has no grouping separator, and 1000 one-byte items total 1 KB.
    const Case cases[] = {
        {"empty", sampleGroup(QStringLiteral("g"), {}), {State::none, false, "0", "0 KB"}},
        {"empty opt-in", sampleGroup(QStringLiteral("g"), {}, false, true), {State::none, true, "0", "0 KB"}},
        {"opt-in, none selected",
         sampleGroup(QStringLiteral("g"), sampleItems(QStringLiteral("o"), 2, 1000, 0), false, true),
         {State::none, true, "2", "2 KB"}},
        {"opt-in, one selected",
         sampleGroup(QStringLiteral("g"), partial, false, true),
         {State::partial, false, "4", "2 KB"}},
        {"all selected",
         sampleGroup(QStringLiteral("g"), sampleItems(QStringLiteral("a"), 3, 1000, 3)),
         {State::all, false, "3", "3 KB"}},
        {"sizes zero",
         sampleGroup(QStringLiteral("g"), sampleItems(QStringLiteral("z"), 2, 0, 2)),
         {State::all, false, "2", "0 KB"}},
        {"counts ungrouped",
         sampleGroup(QStringLiteral("g"), sampleItems(QStringLiteral("m"), 1000, 1, 0)),
         {State::none, false, "1000", "1 KB"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultsPresentation::groupHeader(c.group), c.expected) << c.name;
    }
}

TEST(ResultsPresentation, PagingOfAThousandItemsAndTheEdges)
{
    using Paging = ResultsPresentation::Paging;
    // Each case is item count, visible count, expected paging. The remainder is count minus
    // visible, the next step is at most 200 of it, and nothing pages once visible reaches the
    // count. For 1000 with 840 visible, 160 remain and the step shrinks to 160; 41 with 40 visible
    // gives 1 more of 1.
    const std::tuple<int, int, std::optional<Paging>> cases[] = {
        {40, 40, std::nullopt},
        {12, 40, std::nullopt},
        {0, 40, std::nullopt},
        {41, 40, Paging{1, 1, "Show 1 more of 1"}},
        {1000, 40, Paging{200, 960, "Show 200 more of 960"}},
        {1000, 240, Paging{200, 760, "Show 200 more of 760"}},
        {1000, 840, Paging{160, 160, "Show 160 more of 160"}},
        {1000, 1040, std::nullopt},
        {100000, 40, Paging{200, 99960, "Show 200 more of 99960"}},
    };
    for (const auto& [count, visible, expected] : cases) {
        EXPECT_EQ(ResultsPresentation::paging(count, visible), expected) << count << " " << visible;
    }
}

TEST_F(ResultsListTest, NeverScannedSectionsShowTheirBlurbAndScan)
{
    ResultsList* list = makeList({ScanCategory::systemJunk, ScanCategory::trash});
    // Before any scan each section is a header row followed by its blurb row, so two sections make
    // four rows, with the blurbs at 1 and 3.
    ASSERT_EQ(list->resultsModel()->rowCount(), 4);
    EXPECT_EQ(list->resultsModel()->data(list->resultsModel()->index(1)).toString(), blurb(ScanCategory::systemJunk));
    EXPECT_EQ(list->resultsModel()->data(list->resultsModel()->index(3)).toString(), blurb(ScanCategory::trash));
    CategorySectionHeader* header = list->sectionHeader(ScanCategory::trash);
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->visibleButton(), nullptr);
    EXPECT_EQ(header->visibleButton()->text(), "Scan");
    // The never-scanned Scan button is the prominent kind, and no result pill exists until there
    // is a result.
    EXPECT_TRUE(header->visibleButton()->isProminent());
    EXPECT_TRUE(header->visibleButton()->isVisible());
    EXPECT_EQ(header->pill(), nullptr);
}

TEST_F(ResultsListTest, ScanFromASectionRunsThenShowsTheResult)
{
    // The trash scan is held so its running look can be checked, and the script sizes each item it
    // returns at 2,000,000 bytes.
    fixture.script.hold(ScanCategory::trash);
    fixture.script.setItemSize(2000000);
    ResultsList* list = makeList({ScanCategory::trash});
    CategorySectionHeader* header = list->sectionHeader(ScanCategory::trash);
    // Clicking the section header's button starts that category's scan.
    QTest::mouseClick(header->visibleButton(), Qt::LeftButton);
    settle(*list);
    EXPECT_TRUE(model.runningCategories().contains(ScanCategory::trash));
    EXPECT_TRUE(header->isSpinning());
    // While running the header spins and shows the progress message in place of a button.
    EXPECT_EQ(header->visibleButton(), nullptr);
    EXPECT_EQ(header->messageLabel()->text(), QString::fromUtf8("Starting\xE2\x80\xA6"));
    // Nothing below the header while the first scan runs.
    EXPECT_EQ(list->resultsModel()->rowCount(), 1);

    fixture.script.release(ScanCategory::trash);
    test::waitFor([&] { return !model.runningCategories().contains(ScanCategory::trash); });
    settle(*list);
    EXPECT_FALSE(header->isSpinning());
    ASSERT_NE(header->visibleButton(), nullptr);
    // After the result the button becomes a plain Rescan and the pill shows the size found.
    EXPECT_EQ(header->visibleButton()->text(), "Rescan");
    EXPECT_FALSE(header->visibleButton()->isProminent());
    ASSERT_NE(header->pill(), nullptr);
    EXPECT_EQ(header->pill()->text(), "2 MB");
    EXPECT_EQ(rowsOfKind(*list, Kind::groupHeader), 1);
}

TEST_F(ResultsListTest, AnEmptyResultIsCleanAndLooksAgainWhileRescanning)
{
    // A loaded trash result with no groups.
    fixture.load(sampleResult(ScanCategory::trash, {}));
    ResultsList* list = makeList({ScanCategory::trash});
    CategorySectionHeader* header = list->sectionHeader(ScanCategory::trash);
    ASSERT_NE(header->pill(), nullptr);
    EXPECT_EQ(header->pill()->text(), "Clean");
    EXPECT_EQ(header->pill()->symbol(), QString("checkmark"));
    // Row 1 is the body text under the section header.
    EXPECT_EQ(list->resultsModel()->data(list->resultsModel()->index(1)).toString(), "Nothing to remove here.");

    fixture.forget(ScanCategory::trash);
    fixture.script.hold(ScanCategory::trash);
    QTest::mouseClick(header->visibleButton(), Qt::LeftButton);
    settle(*list);
    EXPECT_TRUE(header->isSpinning());
    // Once a rescan of an empty result runs, the pill hides and the body reads the looking text,
    // as the presentation table expects.
    EXPECT_FALSE(header->pill()->isVisible());
    EXPECT_EQ(list->resultsModel()->data(list->resultsModel()->index(1)).toString(),
              QString::fromUtf8("Looking\xE2\x80\xA6"));
}

class ResultsListSelection : public ResultsListTest {
protected:
    void SetUp() override
    {
        // Four groups: Caches expanded with all three selected, Logs collapsed with one of three,
        // Extras opt-in and collapsed with none of two, and Empty opt-in with no items.
        fixture.load(sampleResult(
            ScanCategory::systemJunk,
            {sampleGroup(QStringLiteral("Caches"), sampleItems(QStringLiteral("c"), 3, 1000, 3), true),
             sampleGroup(QStringLiteral("Logs"), sampleItems(QStringLiteral("l"), 3, 1000, 1)),
             sampleGroup(QStringLiteral("Extras"), sampleItems(QStringLiteral("e"), 2, 1000, 0), false, true),
             sampleGroup(QStringLiteral("Empty"), {}, false, true)}));
        list = makeList({ScanCategory::systemJunk});
    }

    QModelIndex group(int index)
    {
        // Finds a group header's row by the group's id.
        return list->groupIndex(ScanCategory::systemJunk, groupAt(ScanCategory::systemJunk, index).id);
    }

    ResultsList* list = nullptr;
};

TEST_F(ResultsListSelection, GroupBoxesSelectAllUnlessAllAreSelected)
{
    struct Case {
        int group;
        State before;
        State after;
    };
    // All → none, partial → all (not none), none → all, empty stays none.
    for (const Case& c : {Case{0, State::all, State::none}, Case{1, State::partial, State::all},
                          Case{2, State::none, State::all}, Case{3, State::none, State::none}}) {
        EXPECT_EQ(groupAt(ScanCategory::systemJunk, c.group).selectionState(), c.before) << c.group;
        // Expansion is read before the click, to compare with it afterwards.
        const bool expanded = groupAt(ScanCategory::systemJunk, c.group).isExpanded;
        click(*list, group(c.group), ResultsList::Target::box);
        EXPECT_EQ(groupAt(ScanCategory::systemJunk, c.group).selectionState(), c.after) << c.group;
        // The box never expands or collapses its group.
        EXPECT_EQ(groupAt(ScanCategory::systemJunk, c.group).isExpanded, expanded) << c.group;
    }
}

TEST_F(ResultsListSelection, ItemBoxesFlipOneItemAndTheReviewPillFollows)
{
    // Opens Extras so its items get rows; as an opt-in group with nothing selected it shows the
    // review pill.
    click(*list, group(2), ResultsList::Target::chevron);
    EXPECT_TRUE(ResultsPresentation::groupHeader(groupAt(ScanCategory::systemJunk, 2)).showsReview);
    const ScanItem first = groupAt(ScanCategory::systemJunk, 2).items[0];
    click(*list, list->itemIndex(ScanCategory::systemJunk, first.id), ResultsList::Target::box);
    EXPECT_TRUE(groupAt(ScanCategory::systemJunk, 2).items[0].isSelected);
    EXPECT_FALSE(groupAt(ScanCategory::systemJunk, 2).items[1].isSelected);
    EXPECT_EQ(groupAt(ScanCategory::systemJunk, 2).selectionState(), State::partial);
    // One selected item makes the group partial and hides the pill; a second click on the same box
    // deselects the item.
    EXPECT_FALSE(ResultsPresentation::groupHeader(groupAt(ScanCategory::systemJunk, 2)).showsReview);
    click(*list, list->itemIndex(ScanCategory::systemJunk, first.id), ResultsList::Target::box);
    EXPECT_FALSE(groupAt(ScanCategory::systemJunk, 2).items[0].isSelected);
}

TEST_F(ResultsListSelection, BoxesEditTheStoredItemsInPlace)
{
    // A copy of the items would cost a click as much as the group is long.
    const auto items = [&](int index) {
        // std::as_const picks the const overload, so taking the pointer does not itself detach the
        // list.
        return std::as_const(groupAt(ScanCategory::systemJunk, index).items).constData();
    };
    // One edit each first, so no list is still shared with what the scan returned.
    for (int index : {0, 1}) {
        const ScanItem item = groupAt(ScanCategory::systemJunk, index).items[0];
        model.toggleItem(item, ScanCategory::systemJunk);
        // Toggling twice leaves the selection as it was.
        model.toggleItem(item, ScanCategory::systemJunk);
    }
    const ScanItem* caches = items(0);
    const ScanItem* logs = items(1);
    // Three edits follow: Caches to none, one Caches item back on, and Logs to all.
    click(*list, group(0), ResultsList::Target::box);
    click(*list, list->itemIndex(ScanCategory::systemJunk, groupAt(ScanCategory::systemJunk, 0).items[1].id),
          ResultsList::Target::box);
    click(*list, group(1), ResultsList::Target::box);
    EXPECT_EQ(groupAt(ScanCategory::systemJunk, 0).selectionState(), State::partial);
    EXPECT_EQ(groupAt(ScanCategory::systemJunk, 1).selectionState(), State::all);
    // Same pointers after the edits, so the stored items were changed in place.
    EXPECT_EQ(items(0), caches);
    EXPECT_EQ(items(1), logs);
}

TEST_F(ResultsListSelection, SelectionChangesRepaintWithoutMovingRows)
{
    // Structural signals; any of these firing would mean rows were moved or rebuilt.
    QSignalSpy inserted(list->resultsModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(list->resultsModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(list->resultsModel(), &QAbstractItemModel::modelReset);
    // Nor are the other rows told to read the model again.
    QSignalSpy changed(list->resultsModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy laidOut(list->resultsModel(), &QAbstractItemModel::layoutChanged);
    const QModelIndex item =
        list->itemIndex(ScanCategory::systemJunk, groupAt(ScanCategory::systemJunk, 0).items[1].id);
    // The current row is set first, so the last check shows it stays on the same row.
    list->setCurrentIndex(item);
    click(*list, item, ResultsList::Target::box);
    // A toggle made on the session directly, not through the list, must also leave the rows alone.
    model.toggleGroup(groupAt(ScanCategory::systemJunk, 1), ScanCategory::systemJunk);
    settle(*list);
    EXPECT_EQ(groupAt(ScanCategory::systemJunk, 1).selectionState(), State::all);
    EXPECT_EQ(inserted.count() + removed.count() + reset.count(), 0);
    EXPECT_EQ(changed.count() + laidOut.count(), 0);
    EXPECT_EQ(list->currentIndex().row(), item.row());
}

TEST_F(ResultsListSelection, HeaderAndChevronEachExpandOnce)
{
    const int before = list->resultsModel()->rowCount();
    QSignalSpy inserted(list->resultsModel(), &QAbstractItemModel::rowsInserted);
    // A header click expands Logs and inserts its three item rows in one rowsInserted signal,
    // whose arguments are parent, first and last, so last - first + 1 = 3.
    click(*list, group(1), ResultsList::Target::header);
    EXPECT_TRUE(groupAt(ScanCategory::systemJunk, 1).isExpanded);
    EXPECT_EQ(list->resultsModel()->rowCount(), before + 3);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][2].toInt() - inserted[0][1].toInt() + 1, 3);

    // The chevron collapses it again, back to the starting row count.
    click(*list, group(1), ResultsList::Target::chevron);
    EXPECT_FALSE(groupAt(ScanCategory::systemJunk, 1).isExpanded);
    EXPECT_EQ(list->resultsModel()->rowCount(), before);
    // An empty group opens onto nothing.
    click(*list, group(3), ResultsList::Target::header);
    EXPECT_TRUE(groupAt(ScanCategory::systemJunk, 3).isExpanded);
    EXPECT_EQ(list->resultsModel()->rowCount(), before);
}

TEST_F(ResultsListSelection, RevealGoesToTheFileManager)
{
    // Item 2 of Caches, which starts selected.
    const ScanItem item = groupAt(ScanCategory::systemJunk, 0).items[2];
    click(*list, list->itemIndex(ScanCategory::systemJunk, item.id), ResultsList::Target::reveal);
    ASSERT_EQ(revealed.size(), 1);
    // The reveal hands over the item's url and leaves its selection as it was.
    EXPECT_EQ(revealed[0], QStringList{item.url});
    EXPECT_TRUE(groupAt(ScanCategory::systemJunk, 0).items[2].isSelected);
    // The tooltip at the centre of the reveal part names the reveal action.
    EXPECT_EQ(
        list->toolTipAt(
            list->targetRect(list->itemIndex(ScanCategory::systemJunk, item.id), ResultsList::Target::reveal).center()),
        "Reveal in Finder");
}

TEST_F(ResultsListSelection, KeyboardMovesTogglesAndExpands)
{
    list->setFocus();
    // Home lands on the first group header, not on the section row.
    key(*list, Qt::Key_Home);
    EXPECT_EQ(list->currentIndex(), group(0));
    // Caches is expanded, so Down reaches its first item; Space then deselects it, and Left goes
    // back to its header.
    key(*list, Qt::Key_Down);
    const QUuid firstItem = groupAt(ScanCategory::systemJunk, 0).items[0].id;
    EXPECT_EQ(list->currentIndex(), list->itemIndex(ScanCategory::systemJunk, firstItem));
    key(*list, Qt::Key_Space);
    EXPECT_FALSE(groupAt(ScanCategory::systemJunk, 0).items[0].isSelected);
    key(*list, Qt::Key_Left);
    EXPECT_EQ(list->currentIndex(), group(0));
    // Return on a group header collapses it, so the next Down reaches Logs' header, where Space
    // selects all and Enter expands.
    key(*list, Qt::Key_Return);
    EXPECT_FALSE(groupAt(ScanCategory::systemJunk, 0).isExpanded);
    key(*list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), group(1));
    key(*list, Qt::Key_Space);
    EXPECT_EQ(groupAt(ScanCategory::systemJunk, 1).selectionState(), State::all);
    key(*list, Qt::Key_Enter);
    EXPECT_TRUE(groupAt(ScanCategory::systemJunk, 1).isExpanded);
    // End lands on Empty's header. Two Ups pass Extras' collapsed header and reach Logs' last
    // item, items[2].
    key(*list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex(), group(3));
    key(*list, Qt::Key_Up);
    key(*list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex(),
              list->itemIndex(ScanCategory::systemJunk, groupAt(ScanCategory::systemJunk, 1).items[2].id));
    // Past the last row the cursor stays.
    key(*list, Qt::Key_End);
    key(*list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), group(3));
}

// The row the arrows made current is marked whole while the list has the
// focus, not only at its box: an item row, an expanded group's header and a
// collapsed one each change across their whole width, the half away from the
// box included, and look as before once the focus goes.
TEST_F(ResultsListSelection, TheCurrentRowIsMarkedWhole)
{
    struct Case {
        const char* name;
        QList<Qt::Key> keys;
    };
    // The window is made active and waited for, so that setFocus gives the list the focus hasFocus
    // reports.
    QApplication::setActiveWindow(list->window());
    test::waitFor([&] { return list->window()->isActiveWindow(); });
    // Copies the row's right half, from its centre to its right edge, scaling the rect by the
    // image's device pixel ratio because the grab is in device pixels.
    const auto farHalf = [&](const QImage& shot, const QRect& row) {
        const QRect half(row.center().x(), row.top(), row.right() - row.center().x(), row.height());
        return shot.copy(QRect(half.topLeft() * shot.devicePixelRatio(), half.size() * shot.devicePixelRatio()));
    };
    // Home then Down reaches a Caches item, Home alone the expanded Caches header, and End the
    // collapsed Empty header.
    for (const Case& c :
         {Case{"an item row", {Qt::Key_Home, Qt::Key_Down}}, Case{"an expanded group's header", {Qt::Key_Home}},
          Case{"a collapsed group's header", {Qt::Key_End}}}) {
        SCOPED_TRACE(c.name);
        list->setFocus(Qt::TabFocusReason);
        for (const Qt::Key pressed : c.keys) {
            key(*list, pressed);
        }
        ASSERT_TRUE(list->hasFocus());
        const QModelIndex current = list->currentIndex();
        ASSERT_TRUE(current.isValid());
        const QRect row = list->visualRect(current);
        const QImage marked = list->viewport()->grab().toImage();
        list->clearFocus();
        settle(*list);
        const QImage plain = list->viewport()->grab().toImage();
        // The right half must differ with focus, so the marking covers the side of the row away
        // from the box.
        EXPECT_GT(test::differenceOf(farHalf(marked, row), farHalf(plain, row)).pixelsOverRounding, 0);
        list->setFocus(Qt::TabFocusReason);
        settle(*list);
        // Giving the focus back yields the very same image, so the marking is all that changed.
        EXPECT_EQ(list->viewport()->grab().toImage(), marked);
        list->clearFocus();
        settle(*list);
    }
}

// What a screen reader reads of the rows: each by its title, the group and
// item rows with their boxes, as they are after a toggle.
TEST_F(ResultsListSelection, AssistiveToolsReadEachRowsTitleAndBox)
{
    // The list's accessible interface must expose a table, whose cells are read by row in column
    // 0.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    QAccessibleTableInterface* table = face->tableInterface();
    ASSERT_NE(table, nullptr);
    const auto cell = [&](const QModelIndex& index) { return table->cellAt(index.row(), 0); };
    const QModelIndex item =
        list->itemIndex(ScanCategory::systemJunk, groupAt(ScanCategory::systemJunk, 0).items[1].id);
    struct Case {
        QModelIndex index;
        QString name;
        bool checkable;
        bool checked;
    };
    // The section row is named by its category title and has no box. Caches and its item are
    // checked because all are selected; Logs, which is partial, and Extras, with none selected,
    // are not. Item names are the sample prefix and index.
    const Case cases[] = {
        {list->sectionIndex(ScanCategory::systemJunk), title(ScanCategory::systemJunk), false, false},
        {group(0), "Caches", true, true},
        {item, "c 1", true, true},
        {group(1), "Logs", true, false},
        {group(2), "Extras", true, false},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* row = cell(c.index);
        ASSERT_NE(row, nullptr) << c.name.toStdString();
        EXPECT_EQ(row->text(QAccessible::Name), c.name);
        EXPECT_EQ(row->state().checkable, c.checkable) << c.name.toStdString();
        EXPECT_EQ(row->state().checked, c.checked) << c.name.toStdString();
    }

    // Deselecting the item makes Caches partial, so both read unchecked. Space on Logs then
    // selects all, and Logs reads checked.
    click(*list, item, ResultsList::Target::box);
    EXPECT_FALSE(cell(item)->state().checked);
    EXPECT_FALSE(cell(group(0))->state().checked);
    list->setFocus();
    list->setCurrentIndex(group(1));
    key(*list, Qt::Key_Space);
    EXPECT_TRUE(cell(group(1))->state().checked);
}

TEST_F(ResultsListTest, TheReviewTriangleExplainsItself)
{
    QList<ScanItem> items = sampleItems(QStringLiteral("r"), 2, 1000, 0);
    // Only the first of the two items is flagged for review.
    items[0].requiresReview = true;
    fixture.load(sampleResult(ScanCategory::largeAndOld, {sampleGroup(QStringLiteral("Big"), items, true)}));
    ResultsList* list = makeList({ScanCategory::largeAndOld});
    const QModelIndex flagged =
        list->itemIndex(ScanCategory::largeAndOld, groupAt(ScanCategory::largeAndOld, 0).items[0].id);
    const QModelIndex plain =
        list->itemIndex(ScanCategory::largeAndOld, groupAt(ScanCategory::largeAndOld, 0).items[1].id);
    const QRect warning = list->targetRect(flagged, ResultsList::Target::warning);
    ASSERT_FALSE(warning.isEmpty());
    EXPECT_EQ(list->toolTipAt(warning.center()), "Check this one before removing it.");
    // An item without the flag has no warning part at all.
    EXPECT_TRUE(list->targetRect(plain, ResultsList::Target::warning).isEmpty());
    // The size column lines up whether or not a row has the triangle.
    EXPECT_EQ(list->targetRect(flagged, ResultsList::Target::reveal).left(),
              list->targetRect(plain, ResultsList::Target::reveal).left());
}

TEST_F(ResultsListTest, PagingShowsFortyThenTwoHundredMoreAndKeepsItsCount)
{
    // One expanded group of 1000 ten-byte items.
    fixture.load(
        sampleResult(ScanCategory::largeAndOld,
                     {sampleGroup(QStringLiteral("Big"), sampleItems(QStringLiteral("b"), 1000, 10, 0), true)}));
    ResultsList* list = makeList({ScanCategory::largeAndOld});
    const QUuid id = groupAt(ScanCategory::largeAndOld, 0).id;
    // An expanded long group starts with 40 item rows and a show-more row below them.
    EXPECT_EQ(rowsOfKind(*list, Kind::item), 40);
    const QModelIndex more = list->showMoreIndex(ScanCategory::largeAndOld, id);
    ASSERT_TRUE(more.isValid());
    EXPECT_EQ(more.data().toString(), "Show 200 more of 960");

    // One step of 200: 240 shown and 760 left.
    click(*list, more, ResultsList::Target::showMore);
    EXPECT_EQ(rowsOfKind(*list, Kind::item), 240);
    EXPECT_EQ(list->showMoreIndex(ScanCategory::largeAndOld, id).data().toString(), "Show 200 more of 760");

    // Collapsing and expanding again keeps the page size.
    click(*list, list->groupIndex(ScanCategory::largeAndOld, id), ResultsList::Target::chevron);
    // Collapsed, there are no item rows; expanded again, the same 240 come back.
    EXPECT_EQ(rowsOfKind(*list, Kind::item), 0);
    click(*list, list->groupIndex(ScanCategory::largeAndOld, id), ResultsList::Target::chevron);
    EXPECT_EQ(rowsOfKind(*list, Kind::item), 240);

    list->setFocus();
    list->setCurrentIndex(list->showMoreIndex(ScanCategory::largeAndOld, id));
    // Three Return presses on the show-more row step 240 to 440, 640 and 840, leaving 160 for a
    // last step.
    for (int page = 0; page < 3; ++page) {
        key(*list, Qt::Key_Return);
    }
    EXPECT_EQ(rowsOfKind(*list, Kind::item), 840);
    EXPECT_EQ(list->showMoreIndex(ScanCategory::largeAndOld, id).data().toString(), "Show 160 more of 160");
    // Space also activates the show-more row: all 1000 show, and the row itself is gone.
    key(*list, Qt::Key_Space);
    EXPECT_EQ(rowsOfKind(*list, Kind::item), 1000);
    EXPECT_FALSE(list->showMoreIndex(ScanCategory::largeAndOld, id).isValid());

    // The group of a new result starts again at 40.
    fixture.load(
        sampleResult(ScanCategory::largeAndOld,
                     {sampleGroup(QStringLiteral("Big"), sampleItems(QStringLiteral("n"), 1000, 10, 0), true)}));
    settle(*list);
    EXPECT_EQ(rowsOfKind(*list, Kind::item), 40);
    // visibleCount for the new result's group is back at 40.
    EXPECT_EQ(list->visibleCount(groupAt(ScanCategory::largeAndOld, 0).id), 40);
}

TEST_F(ResultsListTest, ARescanKeepsTheOldGroupsInteractive)
{
    // Both trash items start selected.
    fixture.load(
        sampleResult(ScanCategory::trash,
                     {sampleGroup(QStringLiteral("Trash"), sampleItems(QStringLiteral("t"), 2, 1000, 2), true)}));
    ResultsList* list = makeList({ScanCategory::trash});
    fixture.forget(ScanCategory::trash);
    fixture.script.hold(ScanCategory::trash);
    // The held rescan keeps the old groups on screen.
    QTest::mouseClick(list->sectionHeader(ScanCategory::trash)->visibleButton(), Qt::LeftButton);
    settle(*list);
    EXPECT_TRUE(list->sectionHeader(ScanCategory::trash)->isSpinning());
    const ScanItem item = groupAt(ScanCategory::trash, 0).items[0];
    // Clicking an old item's box still edits it while the rescan runs.
    click(*list, list->itemIndex(ScanCategory::trash, item.id), ResultsList::Target::box);
    EXPECT_FALSE(groupAt(ScanCategory::trash, 0).items[0].isSelected);
    fixture.script.release(ScanCategory::trash);
    test::waitFor([&] { return !model.runningCategories().contains(ScanCategory::trash); });
    settle(*list);
    // After the rescan the old item has no row, and the list shows the new result's single group.
    EXPECT_FALSE(list->itemIndex(ScanCategory::trash, item.id).isValid());
    EXPECT_EQ(rowsOfKind(*list, Kind::groupHeader), 1);
}

TEST_F(ResultsListTest, LongGroupTitlesWrapAndTheirRowsFollowTheWidth)
{
    const QString longTitle = QStringLiteral("org.example.an-application-with-a-remarkably-long-identifier that "
                                             "goes on past any column width and further still, word after word");
    fixture.load(sampleResult(ScanCategory::leftovers,
                              {sampleGroup(QStringLiteral("Short"), sampleItems(QStringLiteral("s"), 2, 1000, 2)),
                               sampleGroup(longTitle, sampleItems(QStringLiteral("l"), 2, 1000, 2))}));
    // At 520 wide the long title cannot fit on one line.
    ResultsList* list = makeList({ScanCategory::leftovers}, 520);
    const QModelIndex shortRow = list->groupIndex(ScanCategory::leftovers, groupAt(ScanCategory::leftovers, 0).id);
    const QModelIndex longRow = list->groupIndex(ScanCategory::leftovers, groupAt(ScanCategory::leftovers, 1).id);
    // A one-line header's height, the yardstick for the wrapped header.
    const int oneLine = list->visualRect(shortRow).height();
    ASSERT_GT(oneLine, 0);
    // Measured when first painted, then laid out again at their height.
    test::waitFor([&] { return list->visualRect(longRow).height() > oneLine; });
    const int narrow = list->visualRect(longRow).height();
    // The wrapped header is at least two text lines taller than the short one.
    EXPECT_GE(narrow, oneLine + 2 * QFontMetrics(list->font()).height());
    // The list is as tall as its rows, so the screen scrolls over all of them.
    EXPECT_GE(list->sizeHint().height(), list->visualRect(longRow).bottom());

    // Wider, the title takes fewer lines.
    list->window()->resize(1400, 700);
    test::waitFor([&] { return list->visualRect(longRow).height() < narrow; });
    EXPECT_GE(list->visualRect(longRow).height(), oneLine);
}

TEST_F(ResultsListTest, ResultsThatComeWhileAScanRunsReachTheRowsAndTheEndShowsAtOnce)
{
    // Trash scans are held, so a scan is running while results for another category arrive.
    fixture.script.hold(ScanCategory::trash);
    ResultsList* list = makeList({ScanCategory::systemJunk, ScanCategory::trash});
    model.scan(ScanCategory::trash);
    fixture.script.waitStarted(ScanCategory::trash);
    // Three results are loaded in a row. The last, Round 2, has three items in an expanded group,
    // and that is what the rows end up showing.
    for (int round = 0; round < 3; ++round) {
        fixture.load(sampleResult(ScanCategory::systemJunk,
                                  {sampleGroup(QStringLiteral("Round %1").arg(round),
                                               sampleItems(QStringLiteral("r"), round + 1, 1000, 1), true)}));
    }
    // The rows follow a moment later, and show the newest result.
    test::waitFor(
        [&] { return list->groupIndex(ScanCategory::systemJunk, groupAt(ScanCategory::systemJunk, 0).id).isValid(); });
    // Only the newest result's rows remain: one header and its three items.
    EXPECT_EQ(rowsOfKind(*list, Kind::groupHeader), 1);
    EXPECT_EQ(rowsOfKind(*list, Kind::item), 3);

    // When the scan ends, what it found shows on the next turns.
    fixture.script.release(ScanCategory::trash);
    test::waitFor([&] { return !model.runningCategories().contains(ScanCategory::trash); });
    settle(*list);
    EXPECT_TRUE(list->groupIndex(ScanCategory::trash, groupAt(ScanCategory::trash, 0).id).isValid());
    EXPECT_FALSE(list->sectionHeader(ScanCategory::trash)->isSpinning());
}

// Rows far apart repainted together look as after a repaint of everything:
// each part is painted once, the glass under it laid once.
TEST_F(ResultsListTest, RowsRepaintedApartLookAsAFullRepaint)
{
    fixture.load(
        sampleResult(ScanCategory::trash,
                     {sampleGroup(QStringLiteral("Trash"), sampleItems(QStringLiteral("t"), 10, 1000, 10), true)}));
    ResultsList* list = makeList({ScanCategory::trash});
    QWidget* window = list->window();
    // Grabs what the screen shows of the viewport, 400 pixels tall, through its window, so the
    // image holds everything painted under the rows too.
    const auto shot = [&] {
        QScreen* screen = window->screen();
        const QPoint at = list->viewport()->mapTo(window, QPoint(0, 0));
        return screen->grabWindow(window->winId(), at.x(), at.y(), list->viewport()->width(), 400).toImage();
    };
    // A full repaint first, as the baseline image.
    list->viewport()->repaint();
    const QImage whole = shot();
    ASSERT_FALSE(whole.isNull());
    const auto& items = groupAt(ScanCategory::trash, 0).items;
    const QRect first = list->visualRect(list->itemIndex(ScanCategory::trash, items[0].id));
    // Items 0 and 5 have rows between them, so the two update areas are far apart.
    const QRect last = list->visualRect(list->itemIndex(ScanCategory::trash, items[5].id));
    ASSERT_GT(last.top(), first.bottom());
    list->viewport()->update(first);
    list->viewport()->update(last);
    // Flushes the pending update requests so both areas repaint together in one pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    // Pixel for pixel the same as after the full repaint.
    EXPECT_EQ(shot(), whole);
}

// On a screen of ratio 2 the cards' shadow is drawn in the screen's pixels:
// below a card it looks as the shadow drawn directly, no picture reaches the
// screen scaled, and a second paint copies the very pictures the first kept.
TEST_F(ResultsListTest, AtRatioTwoTheCardShadowIsKeptInDevicePixels)
{
    fixture.load(
        sampleResult(ScanCategory::trash,
                     {sampleGroup(QStringLiteral("Trash"), sampleItems(QStringLiteral("t"), 10, 1000, 10), true)}));
    fixture.load(
        sampleResult(ScanCategory::installers,
                     {sampleGroup(QStringLiteral("Disk images"), sampleItems(QStringLiteral("i"), 3, 1000, 3))}));
    // Two sections, so two cards with a gap between them.
    ResultsList* list = makeList({ScanCategory::trash, ScanCategory::installers});
    QWidget* viewport = list->viewport();
    const QSize size = viewport->size();
    // The two sections' cards, and the gap between them where only their shadows show.
    const auto cardOf = [&](int section) {
        const auto [first, count] = list->resultsModel()->sectionRows(section);
        // The first row of a later section spans the spacing above its card, so that card's top is
        // kSectionSpacing below the row's top; the assert below checks the resulting gap.
        const int top = list->visualRect(list->resultsModel()->index(first, 0)).top()
            + (section == 0 ? 0 : ResultsModel::kSectionSpacing);
        const int bottom = list->visualRect(list->resultsModel()->index(first + count - 1, 0)).bottom();
        return QRect(0, top, size.width(), bottom + 1 - top);
    };
    const QRect cards[] = {cardOf(0), cardOf(1)};
    // The gap between the cards in device pixels at ratio 2, with every coordinate doubled.
    const QRect gap(0, (cards[0].bottom() + 1) * 2, size.width() * 2, (cards[1].top() - cards[0].bottom() - 1) * 2);
    ASSERT_EQ(gap.height(), ResultsModel::kSectionSpacing * 2);

    const auto background = [&] {
        // A plain background at ratio 2, twice the viewport's size in pixels.
        QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(236, 244, 240));
        image.setDevicePixelRatio(2);
        return image;
    };
    QImage shown = background();
    viewport->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage direct = background();
    {
        // The cards' shadow: the accent's deep shade at 0.08, blurred by 16;
        // a painter's opacity of just under one draws it directly.
        QPainter painter(&direct);
        painter.setOpacity(0.9999);
        for (const QRect& card : cards) {
            SoftShadow(16, 0.08).paint(painter, QRectF(card), ResultsModel::kCardRadius,
                                       Palette::accentDeep().resolve(Palette::appearance(list)));
        }
    }
    // The directly drawn shadow visibly changes the gap, by more than 3 at its largest, so the
    // next check means something; the rendered gap must then lie within 2 of it.
    EXPECT_GT(test::differenceOf(direct.copy(gap), background().copy(gap)).largest, 3);
    EXPECT_LE(test::differenceOf(shown.copy(gap), direct.copy(gap)).largest, 2);

    // A recording paint device at ratio 2 that notes which pictures are drawn, copied or scaled.
    PaintRecorder screen(size, 2);
    viewport->render(&screen, QPoint(), QRegion(), QWidget::RenderFlags());
    const QList<qint64> first = screen.pictures();
    screen.reset();
    viewport->render(&screen, QPoint(), QRegion(), QWidget::RenderFlags());
    // The second render copies kept pictures, scales none, and uses the same pictures as the first
    // render.
    EXPECT_GT(screen.counts().copies, 0);
    EXPECT_EQ(screen.counts().scaled, 0);
    EXPECT_EQ(screen.pictures(), first);
}

// A group header is placed and its texts (title, subtitle, count, size)
// shaped once for what it shows and its width: a repaint of the rows (a
// scroll step, a click, the backdrop's drift) only draws them.
TEST_F(ResultsListTest, GroupHeadersAreMeasuredOnceNotOnEveryRepaint)
{
    fixture.load(sampleResult(
        ScanCategory::leftovers,
        {sampleGroup(QStringLiteral("Short"), sampleItems(QStringLiteral("s"), 2, 1000, 2)),
         sampleGroup(QStringLiteral("A title long enough to wrap at this width, word after "
                                    "word after word after word"),
                     sampleItems(QStringLiteral("l"), 2, 1000, 2)),
         sampleGroup(QStringLiteral("Opened"), sampleItems(QStringLiteral("o"), 3, 1000, 0), true, true)}));
    ResultsList* list = makeList({ScanCategory::leftovers}, 520);
    // The list's delegate is the painter, which counts how many group headers it has prepared.
    const auto* painter = dynamic_cast<const ResultsListPainter*>(list->itemDelegate());
    ASSERT_NE(painter, nullptr);
    const auto render = [&] {
        QImage image(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(236, 244, 240));
        list->viewport()->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    const QImage first = render();
    const int measured = painter->preparedGroupHeaders();
    // The first render prepares at least one per group header, and there are three groups here.
    EXPECT_GE(measured, 3);
    for (int repaint = 0; repaint < 3; ++repaint) {
        // Identical repaints must leave that count unchanged.
        EXPECT_EQ(render(), first);
    }
    EXPECT_EQ(painter->preparedGroupHeaders(), measured);

    // A header that shows something else is measured again, and only it:
    // the opened group's "Review" pill goes with its first selected item.
    click(*list, list->itemIndex(ScanCategory::leftovers, groupAt(ScanCategory::leftovers, 2).items[0].id),
          ResultsList::Target::box);
    render();
    // Exactly one more: only the header whose pill changed was prepared again.
    EXPECT_EQ(painter->preparedGroupHeaders(), measured + 1);
}

TEST_F(ResultsListTest, KeepsTheScreensScrollPositionWhenASelectionChanges)
{
    // Forty selected items in one expanded group, enough rows to make the screen scroll.
    fixture.load(
        sampleResult(ScanCategory::systemJunk,
                     {sampleGroup(QStringLiteral("Caches"), sampleItems(QStringLiteral("c"), 40, 1000, 40), true)}));
    ScreenFrame frame;
    auto* list = new ResultsList(model, {ScanCategory::systemJunk}, services);
    frame.addWidget(list);
    frame.resize(900, 500);
    frame.show();
    test::settleLayouts();
    // The screen's scroll area does the scrolling, not the list.
    QScrollBar* bar = frame.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    // Scrolled to 300 before clicking a box far down the group.
    bar->setValue(300);
    const ScanItem item = groupAt(ScanCategory::systemJunk, 0).items[20];
    const QModelIndex index = list->itemIndex(ScanCategory::systemJunk, item.id);
    const QPoint box = list->targetRect(index, ResultsList::Target::box).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
    test::settleLayouts();
    EXPECT_FALSE(groupAt(ScanCategory::systemJunk, 0).items[20].isSelected);
    // The click deselected item 20 without moving the screen's scroll position.
    EXPECT_EQ(bar->value(), 300);

    // The list leaves the wheel to the screen around it (the window system
    // passes a wheel event nobody accepted on to the parents).
    QWheelEvent wheel(QPointF(box), list->viewport()->mapToGlobal(QPointF(box)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    // The list's own bar stays at 0, so the list did not scroll itself.
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    // Back at 300 for the keyboard check.
    bar->setValue(300);

    // Keyboard moves bring the current row into view.
    list->setFocus();
    list->setCurrentIndex(index);
    QTest::keyClick(list, Qt::Key_Home);
    test::settleLayouts();
    // Home makes the first row current, and the screen scrolls up to show it.
    EXPECT_LT(bar->value(), 300);
}

} // namespace

namespace {

// A list of several categories in every state, with long names, expanded and
// collapsed groups and all three selection states, drawn in light and dark to
// PNG files in the build tree for a person to look at.
TEST_F(ResultsListTest, RendersAPopulatedListInBothAppearances)
{
    // Icons come from the icon theme. Paths ending in 2 get a folder icon and the rest a text
    // icon, so both kinds show.
    Symbols::useIconTheme();
    services.iconForFile = [](const QString& path) {
        return QIcon::fromTheme(path.endsWith(QLatin1String("2")) ? QStringLiteral("folder")
                                                                  : QStringLiteral("text-x-generic"));
    };
    // 45 items of 1.25 MB with 20 selected, so the group is partial and pages after 40.
    QList<ScanItem> caches = sampleItems(QStringLiteral("cache-entry"), 45, 1250000, 20);
    // The first item has a very long name and origin, the second is flagged for review and carries
    // a detail, and the third is zero bytes with a short origin, so the top rows show each of
    // these.
    caches[0].displayName =
        QStringLiteral("com.example.a-very-long-application-identifier.with.many.parts.and.more.parts.cache.db");
    caches[0].origin =
        QStringLiteral("~/Library/Caches/com.example.a-very-long-application-identifier/with/deep/folders/inside/it");
    caches[1].requiresReview = true;
    caches[1].detail = QStringLiteral("Used 3 days ago");
    caches[2].size = 0;
    caches[2].origin = QStringLiteral("~/.cache");
    fixture.load(sampleResult(
        ScanCategory::systemJunk,
        {sampleGroup(QStringLiteral("User caches"), caches, true),
         sampleGroup(QStringLiteral("Logs"), sampleItems(QStringLiteral("log"), 7, 3000, 7)),
         sampleGroup(QStringLiteral("Language files"), sampleItems(QStringLiteral("lproj"), 3, 1, 0), false, true),
         sampleGroup(QStringLiteral("Empty"), {}, true, true),
         sampleGroup(QStringLiteral("Support files of org.example.an-application-with-a-remarkably-"
                                    "long-identifier-that-goes-on-past-any-column-width"),
                     sampleItems(QStringLiteral("support"), 2, 4096, 2))}));
    // An empty trash result shows the Clean state.
    fixture.load(sampleResult(ScanCategory::trash, {sampleGroup(QStringLiteral("Trash"), {})}));
    // A held installers scan keeps its section spinning during the shots; mail attachments, never
    // scanned, shows its blurb.
    fixture.script.hold(ScanCategory::installers);
    model.scan(ScanCategory::installers);
    fixture.script.waitStarted(ScanCategory::installers);

    // The images go in a look folder beside the test binary.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/look");
    QDir().mkpath(folder);
    for (const auto& [appearance, name] : {std::pair{Appearance::light, QStringLiteral("results-light.png")},
                                           std::pair{Appearance::dark, QStringLiteral("results-dark.png")}}) {
        AuroraBackground root;
        // Each appearance gets its own root, so the two renderings share no widgets.
        Palette::setOwnAppearance(&root, appearance);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* frame = new ScreenFrame;
        layout->addWidget(frame);
        auto* list = new ResultsList(
            model,
            {ScanCategory::systemJunk, ScanCategory::trash, ScanCategory::mailAttachments, ScanCategory::installers},
            services);
        frame->addWidget(list);
        // Tall enough to hold much of the list in one image.
        root.resize(800, 2300);
        root.show();
        test::settleLayouts();
        list->setFocus();
        // Logs' header is made current so the focus marking shows in the images.
        list->setCurrentIndex(list->groupIndex(ScanCategory::systemJunk, groupAt(ScanCategory::systemJunk, 1).id));
        test::settleLayouts();
        const QString path = QDir(folder).filePath(name);
        const QPixmap shot = root.grab();
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        // The first rows at full size, where the details show.
        EXPECT_TRUE(shot.copy(0, 0, 800, 360).save(QDir(folder).filePath(QStringLiteral("top-") + name)));
    }
}

} // namespace
