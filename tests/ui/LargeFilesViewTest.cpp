/*
 * Tests the large-and-old-files cleaning screen in two ways. First, a table of review states goes
 * through the pure presentation function to get the scan button, whether the section shows, and
 * the action bar. Then widget tests drive a ScreenModel fake through several flows: placeholder,
 * scan, review and removal, the found-nothing case, and rendering. The fake's script can hold a
 * category's scan and later release it, so the running look can be checked in between.
 */
#include "ui/cleaning/LargeFilesView.h"
#include "model/ScanSession.h"
#include "ui/ScreenFixtures.h"
#include "ui/cleaning/RemovalModePicker.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/NoticeBlock.h"
#include "ui/components/SummaryRow.h"

#include <gtest/gtest.h>

using namespace harborlite;
using namespace harborlite::test;

TEST(LargeFilesViewPresentation, SectionAndBarFollowTheCategory)
{
    // The detail line every expected action bar carries in this table.
    const QString detail = QStringLiteral("These are your own documents \u2014 check each one before removing it.");
    // One expected presentation per review state; a bar of nullopt means no action bar at all.
    struct Case {
        const char* name;
        ReviewState state;
        ScanButtonLook scan;
        bool showsSection;
        std::optional<ActionBarLook> bar;
    };
    // The idle and running looks of the scan button; the last field is true only while the
    // category's scan runs.
    const ScanButtonLook scan{"Scan", PaletteRole::accent, false};
    const ScanButtonLook stop{"Stop", PaletteRole::danger, true};
    const ScanCategory large = ScanCategory::largeAndOld;
    // Worked numbers: 60000000 + 1500000 selected bytes read "61.5 MB", so sizes use decimal
    // units. A selected zero-byte item still reads "0 KB" yet enables Remove, so enablement
    // follows the selection, not its size.
    const std::vector<Case> cases = {
        {"before the first scan", reviewState({}), scan, false, std::nullopt},
        {"the section shows from the start of the scan", reviewState({}, {large}), stop, true, std::nullopt},
        {"found nothing: section without bar", reviewState({result(large, {group("Movies", {})})}), scan, true,
         std::nullopt},
        {"nothing selected", reviewState({result(large, {group("Movies", {item("a", 60000000)})})}), scan, true,
         ActionBarLook{"0 KB selected", detail, "Remove", false, false, PaletteRole::warning}},
        {"a selected empty file enables Remove",
         reviewState({result(large, {group("Movies", {item("a", 60000000), item("b", 0, true)})})}), scan, true,
         ActionBarLook{"0 KB selected", detail, "Remove", true, false, PaletteRole::warning}},
        {"bytes of the selection, while rescanning",
         reviewState(
             {result(large,
                     {group("Movies", {item("a", 60000000, true)}), group("Music", {item("b", 1500000, true)})})},
             {large}),
         stop, true, ActionBarLook{"61.5 MB selected", detail, "Remove", true, false, PaletteRole::warning}},
        {"another category's scan changes nothing", reviewState({}, {ScanCategory::privacy}), scan, false,
         std::nullopt},
    };
    // Every case uses the screen's own setup; the case name tags each failure.
    for (const Case& c : cases) {
        const SingleCategoryPresentation shown = presentSingleCategory(LargeFilesView::setup(), c.state);
        EXPECT_EQ(shown.scan, c.scan) << c.name;
        EXPECT_EQ(shown.showsSection, c.showsSection) << c.name;
        EXPECT_EQ(shown.actionBar, c.bar) << c.name;
    }
}

namespace {

// A null widget counts as not shown, so a missing child fails the expectation instead of crashing.
bool shown(const QWidget* widget)
{
    return widget && !widget->isHidden();
}

} // namespace

TEST(LargeFilesView, PlaceholderScanReviewAndRemoveFromPersonalFolders)
{
    ScreenModel fake;
    ScanSession& scans = fake.scans();
    LargeFilesView view(scans, fake.feed(), fake.services());
    auto* notice = view.findChild<NoticeBlock*>("notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(),
              QStringLiteral("Everything listed here is a file you created or downloaded. Nothing is "
                             "selected automatically \u2014 reveal anything you are unsure about in "
                             "the Finder first."));
    EXPECT_EQ(notice->tint(), PaletteRole::warning);
    // This screen has neither a removal mode picker nor a summary row.
    EXPECT_FALSE(view.findChild<RemovalModePicker*>());
    EXPECT_FALSE(view.findChild<SummaryRow*>());
    EXPECT_EQ(shownScan(*view.scanButton()), (ScanButtonLook{"Scan", PaletteRole::accent, false}));
    EXPECT_TRUE(shown(view.emptyState()));
    EXPECT_EQ(view.emptyState()->minimumHeight(), 300);
    EXPECT_EQ(view.emptyState()->button()->text(), "Find Large Files");
    EXPECT_FALSE(shown(view.section()));
    EXPECT_FALSE(shownBar(view));

    // "Find Large Files" scans like "Scan"; the section replaces the placeholder at once.
    fake.script().hold(ScanCategory::largeAndOld);
    // The hold comes first so the scan started by the placeholder button stays running while its
    // look is checked.
    view.emptyState()->button()->click();
    EXPECT_TRUE(scans.runningCategories().contains(ScanCategory::largeAndOld));
    // Lets queued refreshes run before the looks are read.
    settle();
    EXPECT_EQ(shownScan(*view.scanButton()), (ScanButtonLook{"Stop", PaletteRole::danger, true}));
    EXPECT_TRUE(shown(view.section()));
    EXPECT_FALSE(shown(view.emptyState()));
    EXPECT_FALSE(shownBar(view));

    // The groups are set before the release so that the finishing scan reports them.
    fake.setGroups(ScanCategory::largeAndOld,
                   {group("Movies", {item("film.mov", 80000000), item("empty.bin", 0, true)})});
    fake.script().release(ScanCategory::largeAndOld);
    waitFor([&] { return scans.runningCategories().empty(); });
    settle();
    const QString detail = QStringLiteral("These are your own documents \u2014 check each one before removing it.");
    // Remove is enabled because empty.bin is preselected, although it adds 0 bytes.
    EXPECT_EQ(shownBar(view), (ActionBarLook{"0 KB selected", detail, "Remove", true, false, PaletteRole::warning}));

    // A non-default mode, set on the session, to check that the removal request carries it.
    scans.setCleanupMode(Remover::Mode::shred);
    ASSERT_TRUE(pressBar(view));
    fake.waitCleaned();
    ASSERT_EQ(fake.removals().size(), 1);
    // Only the selected item is sent; film.mov stays.
    EXPECT_EQ(fake.removals()[0].locations, QStringList{"/fixture/empty.bin"});
    EXPECT_TRUE(fake.removals()[0].userSelected);
    EXPECT_EQ(fake.removals()[0].mode, Remover::Mode::shred);
    // Removing the last selection returns the screen to its placeholder.
    EXPECT_TRUE(shown(view.emptyState()));
    EXPECT_FALSE(shown(view.section()));
    EXPECT_FALSE(shownBar(view));
}

TEST(LargeFilesView, FoundNothingShowsTheSectionWithoutABar)
{
    ScreenModel fake;
    LargeFilesView view(fake.scans(), fake.feed(), fake.services());
    // An empty result still counts as scanned: the section replaces the placeholder, but there is
    // nothing to act on.
    fake.scanned(ScanCategory::largeAndOld, {});
    EXPECT_TRUE(shown(view.section()));
    EXPECT_FALSE(shown(view.emptyState()));
    EXPECT_FALSE(shownBar(view));
    EXPECT_EQ(shownScan(*view.scanButton()).title, "Scan");
}

TEST(LargeFilesViewLook, RendersEmptyAndPopulated)
{
    ScreenModel fake;
    // Each call renders the freshly built screen and returns the files it wrote; two are expected
    // per screen.
    EXPECT_EQ(
        renderScreens([&] { return new LargeFilesView(fake.scans(), fake.feed(), fake.services()); }, "large-empty")
            .size(),
        2);
    // The populated render has one selected item, so its action bar shows a non-zero selection.
    fake.scanned(
        ScanCategory::largeAndOld,
        {group("Movies", {item("Holiday 2019.mov", 2400000000, true), item("Screen recording.mov", 640000000)}),
         group("Downloads", {item("ubuntu.iso", 4700000000)})});
    EXPECT_EQ(
        renderScreens([&] { return new LargeFilesView(fake.scans(), fake.feed(), fake.services()); }, "large-populated")
            .size(),
        2);
}
