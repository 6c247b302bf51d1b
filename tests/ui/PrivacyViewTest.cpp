/*
 * Checks the privacy screen in three ways. Table cases pass hand-built review states through
 * presentSingleCategory with PrivacyView::setup() and compare the scan button, whether the section
 * shows, and the action bar. A live view on a ScreenModel goes through scan, stop, late result,
 * selection and removal. renderScreens then draws it empty and populated. The live test depends on
 * call order: the script holds the privacy scan before the click so the running look can be seen,
 * and only wakeAll and release let that scan end.
 */
#include "ui/cleaning/PrivacyView.h"
#include "model/ScanSession.h"
#include "ui/ScreenFixtures.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/NoticeBlock.h"

#include <gtest/gtest.h>

using namespace harborlite;
using namespace harborlite::test;

TEST(PrivacyViewPresentation, TheBarCountsItems)
{
    const QString detail = QStringLiteral("Clearing these signs you out of websites.");
    // Each case names the state it feeds in, the expected scan button look, whether the section
    // shows, and the bar, where nullopt means no bar at all.
    struct Case {
        const char* name;
        ReviewState state;
        ScanButtonLook scan;
        bool showsSection;
        std::optional<ActionBarLook> bar;
    };
    const ScanButtonLook scan{"Scan", PaletteRole::accent, false};
    const ScanButtonLook stop{"Stop", PaletteRole::danger, true};
    const ScanCategory privacy = ScanCategory::privacy;
    // In these cases the bar appears only once the result holds items. A running scan without a
    // result, or a result without items, shows the section but no bar. The last case selects one
    // item in one group and two in another, all of zero bytes, and expects 3, so the title counts
    // items over every group and never sizes.
    const std::vector<Case> cases = {
        {"before the first scan", reviewState({}), scan, false, std::nullopt},
        {"scanning without a result", reviewState({}, {privacy}), stop, true, std::nullopt},
        {"a result without items", reviewState({result(privacy)}), scan, true, std::nullopt},
        {"nothing selected", reviewState({result(privacy, {group("Safari", {item("a", 10), item("b", 20)})})}), scan,
         true, ActionBarLook{"0 item(s) selected", detail, "Remove", false, false, PaletteRole::accent}},
        {"one selected reads the same way",
         reviewState({result(privacy, {group("Safari", {item("a", 10, true), item("b", 20)})})}), scan, true,
         ActionBarLook{"1 item(s) selected", detail, "Remove", true, false, PaletteRole::accent}},
        {"counted over groups, bytes play no part",
         reviewState({result(
             privacy,
             {group("Safari", {item("a", 0, true)}), group("Firefox", {item("b", 0, true), item("c", 0, true)})})}),
         scan, true, ActionBarLook{"3 item(s) selected", detail, "Remove", true, false, PaletteRole::accent}},
    };
    for (const Case& c : cases) {
        // setup() needs no widget, so the presentation is worked out from the review state alone.
        const SingleCategoryPresentation shown = presentSingleCategory(PrivacyView::setup(), c.state);
        EXPECT_EQ(shown.scan, c.scan) << c.name;
        EXPECT_EQ(shown.showsSection, c.showsSection) << c.name;
        EXPECT_EQ(shown.actionBar, c.bar) << c.name;
    }
}

TEST(PrivacyView, CountsItemsAndRemovesOnlyPrivacy)
{
    ScreenModel fake;
    ScanSession& scans = fake.scans();
    PrivacyView view(scans, fake.feed(), fake.services());
    auto* notice = view.findChild<NoticeBlock*>("notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(),
              "Quit each browser before clearing its data. A running browser rewrites these files as it closes.");
    EXPECT_EQ(notice->tint(), PaletteRole::info);
    EXPECT_EQ(notice->symbol(), "info.circle.fill");
    EXPECT_EQ(view.emptyState()->button()->text(), "Scan Privacy Items");
    EXPECT_FALSE(view.emptyState()->isHidden());

    // Holding the privacy scan keeps it running after the click, so the Stop look and the shown
    // section can be checked before it ends.
    fake.script().hold(ScanCategory::privacy);
    view.scanButton()->click();
    settle();
    EXPECT_EQ(shownScan(*view.scanButton()), (ScanButtonLook{"Stop", PaletteRole::danger, true}));
    EXPECT_FALSE(view.section()->isHidden());
    EXPECT_TRUE(view.emptyState()->isHidden());
    // A second click while running stops the scan; the running set is already empty when click
    // returns, before any settle.
    view.scanButton()->click();
    EXPECT_TRUE(scans.runningCategories().empty());
    // After wakeAll the test waits until a privacy result exists, so the stopped scan still leaves
    // a result behind, and the button goes back to Scan.
    fake.script().wakeAll();
    waitFor([&] { return scans.result(ScanCategory::privacy).has_value(); });
    settle();
    EXPECT_EQ(shownScan(*view.scanButton()).title, "Scan");
    fake.script().release(ScanCategory::privacy);

    // The privacy result has two unselected items. The trash result has a selected one, which must
    // come through the removal below untouched.
    fake.scanned(ScanCategory::privacy, {group("Safari", {item("History.db", 0), item("Cookies", 10)})});
    fake.scanned(ScanCategory::trash, {group("Trash", {item("old", 10, true)})});
    const QString detail = QStringLiteral("Clearing these signs you out of websites.");
    EXPECT_EQ(shownBar(view),
              (ActionBarLook{"0 item(s) selected", detail, "Remove", false, false, PaletteRole::accent}));
    // Selecting the zero-byte History.db makes the title read one item, again counting items
    // rather than bytes.
    scans.toggleItem(scans.result(ScanCategory::privacy)->groups[0].items[0], ScanCategory::privacy);
    settle();
    EXPECT_EQ(shownBar(view),
              (ActionBarLook{"1 item(s) selected", detail, "Remove", true, false, PaletteRole::accent}));
    ASSERT_TRUE(pressBar(view));
    fake.waitCleaned();
    ASSERT_EQ(fake.removals().size(), 1);
    // Only the one selected privacy item's location is in the removal; the selected trash item is
    // not.
    EXPECT_EQ(fake.removals()[0].locations, QStringList{"/fixture/History.db"});
    EXPECT_FALSE(fake.removals()[0].userSelected);
    EXPECT_TRUE(scans.result(ScanCategory::trash).has_value());
    // After removal the privacy result is cleared, so the bar is gone and the empty state shows
    // again, while the trash result stays.
    EXPECT_FALSE(shownBar(view));
    EXPECT_FALSE(view.emptyState()->isHidden());
}

TEST(PrivacyViewLook, RendersEmptyAndPopulated)
{
    ScreenModel fake;
    // Each renderScreens call is expected to yield two images, once for an empty session and once
    // after a privacy result with one selected item is loaded.
    EXPECT_EQ(
        renderScreens([&] { return new PrivacyView(fake.scans(), fake.feed(), fake.services()); }, "privacy-empty")
            .size(),
        2);
    fake.scanned(ScanCategory::privacy,
                 {group("Firefox", {item("cookies.sqlite", 2400000, true), item("places.sqlite", 10500000)})});
    EXPECT_EQ(
        renderScreens([&] { return new PrivacyView(fake.scans(), fake.feed(), fake.services()); }, "privacy-populated")
            .size(),
        2);
}
