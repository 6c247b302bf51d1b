/*
 * Drives LeftoversScanner over a FixtureTree home whose Library holds folders named like
 * application identifiers. The home folder and clock seams are overridden, so sizes and "Last
 * changed 2 days ago" texts are fixed. Two rule tests call the static normalize and isOrphan
 * directly. The fixture tests run a full scan and compare the single opt-in group, sorted by size,
 * and the recorded progress reports. The scanner learns what is installed from an AppCatalog over
 * the tree's apps and shared folders, so an entry is claimed only by what a test writes there, and
 * cancelling keeps the folders already checked.
 */
#include "engine/scanners/LeftoversScanner.h"
#include "platform/machine/Clock.h"
#include "platform/machine/HomeFolder.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"
#include "support/FixtureTree.h"
#include "support/ItemRows.h"
#include "support/PlistFixtures.h"
#include "support/Progress.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::CancelAfter;
using harborlite::test::FixtureTree;
using harborlite::test::ProgressRecorder;

namespace {

// The in-progress messages checked below end with this one character, not with three dots.
const QString ellipsis = QString::fromUtf8("\u2026");
// The clock seam returns this fixed instant, so an entry timed two days earlier reads as changed 2
// days ago.
const QDateTime now(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);

// Builds the installed identifiers and names that isOrphan compares against. Every identity built
// here also carries one fixed identifier besides the caller's.
AppCatalog::Identity identity(const QStringList& identifiers, const QStringList& names = {})
{
    AppCatalog::Identity result;
    result.identifiers = QSet<QString>(identifiers.begin(), identifiers.end());
    result.identifiers.insert("com.apple");
    result.names = QSet<QString>(names.begin(), names.end());
    return result;
}

using Row = test::DetailedItemRow;

// Flattens a group into comparable rows and checks that each leftover starts unselected and marked
// as needing review.
QList<Row> rows(const ScanGroup& group)
{
    return test::detailedItemRows(group, [](const ScanItem& item) {
        EXPECT_FALSE(item.isSelected);
        EXPECT_TRUE(item.requiresReview);
    });
}

class LeftoversScannerTest : public ::testing::Test {
protected:
    FixtureTree tree;
    // While this member lives, the home folder seam answers with the tree's home, so the scanner
    // reads only the folders under home/Library.
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    platform::Seam<QDateTime>::Override clock{platform::clock(), now};

    // Builds a fresh scanner on each call. Its catalog finds bundles only under the tree's apps
    // folder, so a test claims an entry by writing a bundle there, as the Editor bundle below
    // does.
    LeftoversScanner scanner() const { return LeftoversScanner(AppCatalog({tree.path("apps")}, tree.path("shared"))); }

    // A folder of the Library holding `blocks` blocks, changed two days ago.
    void entry(const QString& relative, int blocks = 1)
    {
        // The data file sets the folder's size at blocks times 4096 bytes; for example, 3 blocks
        // give 12288, the figure the expected rows use.
        tree.file("home/Library/" + relative + "/data", blocks * 4096);
        // Times are set after the file is written, because adding a file to a folder changes the
        // folder's modification time.
        tree.setTimes("home/Library/" + relative, now.addDays(-2));
    }
};

} // namespace

TEST(LeftoversRules, NormalizeDropsTeamAndGroupPrefixes)
{
    // A leading team prefix is exactly ten uppercase letters or digits and a dot. Lowercase
    // prefixes and prefixes of nine or eleven characters are kept, and Ä counts as uppercase. A
    // bare prefix with no dot stays whole. After that, one group. or groups. prefix is dropped, so
    // group.groups.x keeps groups.x.
    const QList<std::pair<QString, QString>> cases = {
        {"ABCDE12345.com.example.shared", "com.example.shared"},
        {"abcde12345.com.example.shared", "abcde12345.com.example.shared"},
        {"ABCDE1234.com.example.shared", "ABCDE1234.com.example.shared"},
        {"ABCDE123456.com.example.shared", "ABCDE123456.com.example.shared"},
        {"ÄBCDE12345.com.example.shared", "com.example.shared"},
        {"ABCDE12345", "ABCDE12345"},
        {"group.com.example.app", "com.example.app"},
        {"groups.com.example.app", "com.example.app"},
        {"ABCDE12345.group.com.example.app", "com.example.app"},
        {"group.groups.com.example.app", "groups.com.example.app"},
        {"com.example.app", "com.example.app"},
        {"", ""},
    };
    for (const auto& [identifier, normalized] : cases) {
        EXPECT_EQ(LeftoversScanner::normalize(identifier), normalized) << identifier.toStdString();
    }
}

TEST(LeftoversRules, AnEntryIsAnOrphanOnlyWhenNothingClaimsIt)
{
    // Installed here are two identifiers, one of them with capitals, and the name my.writer.app,
    // plus the fixed identifier that identity adds.
    const AppCatalog::Identity installed = identity({"com.example.editor", "Com.Upper.Editor"}, {"my.writer.app"});
    // These kinds of entries are claimed: an installed identifier or its child, the same vendor
    // part, the fixed identifier's prefix, a leading dot, no dot at all, a space and an empty
    // component. com.upper.editor stays an orphan because identifiers match with case, while
    // My.Writer.App is kept. Group and team prefixes are stripped before matching.
    const QList<std::pair<QString, bool>> cases = {
        {"org.example.other", true},
        {"com.example.editor", false},
        {"com.example.editor.agent", false},
        {"com.example.other", false},
        {"com.example", false},
        {"com.exampl.x", false},
        {"com.apple.Safari", false},
        {".com.hidden.thing", false},
        {"crashreporter", false},
        {"BRAVESOFTWARE", false},
        {"org.example.with space", false},
        {"My.Writer.App", false},
        {"com.upper.editor", true},
        {"group.org.example.other", true},
        {"ABCDE12345.org.example.other", true},
        {"org..example", false},
    };
    for (const auto& [identifier, orphan] : cases) {
        EXPECT_EQ(LeftoversScanner::isOrphan(identifier, installed), orphan) << identifier.toStdString();
    }
}

TEST_F(LeftoversScannerTest, ListsUnclaimedEntriesOfTheSevenFoldersInOneOptInGroup)
{
    // The Editor bundle claims com.example.editor, so the helper folder under it stays out of the
    // group. So do the fixed identifier's prefix, the dotless folder and anything under Caches,
    // which is not one of the seven folders.
    ASSERT_TRUE(test::writeBundle(tree.path("apps/Editor.app"), {{"CFBundleIdentifier", "com.example.editor"}}));
    entry("Application Support/org.example.gone", 3);
    entry("Application Support/com.example.editor.helper");
    entry("Application Support/com.apple.sharedfilelist");
    entry("Application Support/Google");
    entry("Containers/org.example.gone.sandboxed", 2);
    entry("Group Containers/ABCDE12345.org.example.shared");
    entry("Saved Application State/org.example.viewer.savedState");
    entry("HTTPStorages/org.example.web");
    entry("Application Scripts/org.example.script");
    entry("WebKit/org.example.kit");
    entry("Caches/org.example.cached");
    // An empty folder and a hidden one are not listed either.
    tree.folder("home/Library/WebKit/org.example.empty");
    tree.file("home/Library/Application Support/.org.example.hidden/data", 4096);
    // A link out of the folder counts as itself; one into a personal folder is refused.
    tree.file("outside/big", 10 * 4096);
    tree.symlink("home/Library/Containers/org.example.link", tree.path("outside"));
    tree.file("home/Documents/report.txt", 4096);
    tree.symlink("home/Library/Containers/org.example.documents", tree.path("home/Documents"));
    // The newline is kept as it stands in the display name.
    entry("HTTPStorages/org.example.new\nline");

    ProgressRecorder recorder;
    // The cancel check never fires here.
    const CategoryResult result = scanner().scan(recorder.callback(), [] { return false; });

    EXPECT_EQ(result.category, ScanCategory::leftovers);
    EXPECT_EQ(result.scannedAt, now);
    ASSERT_EQ(result.groups.size(), 1);
    const ScanGroup& group = result.groups[0];
    EXPECT_EQ(group.title, "Orphaned Support Files");
    EXPECT_EQ(group.subtitle,
              QString::fromUtf8("No installed application claims these folders \u2014 review before removing"));
    EXPECT_EQ(group.symbol, "shippingbox");
    EXPECT_TRUE(group.isOptIn);
    EXPECT_FALSE(group.isExpanded);
    const QString twoDays = "Last changed 2 days ago";
    // This is the link's own allocated size. Some file systems report zero when they keep a short
    // target inside the link, so the link row is expected only when the size is not zero.
    const qint64 link = FS::allocatedSize(tree.path("home/Library/Containers/org.example.link"));
    QList<Row> expected = {
        {"org.example.gone", "Library/Application Support", 3 * 4096, twoDays},
        {"org.example.gone.sandboxed", "Library/Containers", 2 * 4096, twoDays},
        {"ABCDE12345.org.example.shared", "Library/Group Containers", 4096, twoDays},
        {"org.example.viewer", "Library/Saved Application State", 4096, twoDays},
        {"org.example.new\nline", "Library/HTTPStorages", 4096, twoDays},
        {"org.example.web", "Library/HTTPStorages", 4096, twoDays},
        {"org.example.script", "Library/Application Scripts", 4096, twoDays},
        {"org.example.kit", "Library/WebKit", 4096, twoDays},
    };
    if (link > 0) {
        const QString changed =
            Format::relativeDate(*FS::modificationDate(tree.path("home/Library/Containers/org.example.link")));
        // The row goes in after the Containers row, and the stable sort below keeps that place
        // among rows of equal size.
        expected.insert(2, {"org.example.link", "Library/Containers", link, "Last changed " + changed});
    }
    // Largest first. Rows of equal size keep table order, which is the scanner's folder order and,
    // within HTTPStorages, name order.
    std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) { return a.size > b.size; });
    EXPECT_EQ(rows(group), expected);
    for (const ScanItem& item : group.items) {
        // The display name drops the .savedState suffix, but the item still points at the real
        // folder.
        if (item.displayName == "org.example.viewer") {
            EXPECT_EQ(item.url, tree.path("home/Library/Saved Application State/org.example.viewer.savedState"));
        }
    }

    const QList<ScanProgress> reports = recorder.reports();
    // There is one report for listing applications, one before each of the seven folders, and one
    // at completion.
    ASSERT_EQ(reports.size(), 9);
    EXPECT_EQ(reports[0].message, "Listing installed applications" + ellipsis);
    EXPECT_EQ(reports[0].fraction, 0.05);
    EXPECT_EQ(reports[1].message, "Checking Application Support" + ellipsis);
    EXPECT_EQ(reports[1].fraction, 0.1);
    EXPECT_EQ(reports[2].message, "Checking Containers" + ellipsis);
    // The folders share 0.85 of the bar after 0.1, so the second folder starts at 0.1 + 0.85/7,
    // about 0.2214. The bytes so far are the 3-block orphan found in Application Support.
    EXPECT_DOUBLE_EQ(reports[2].fraction, 0.1 + 0.85 / 7);
    EXPECT_EQ(reports[2].bytesFound, 3 * 4096);
    EXPECT_EQ(reports[7].message, "Checking WebKit" + ellipsis);
    EXPECT_EQ(reports[8].message, "Leftovers scan complete");
    EXPECT_EQ(reports[8].fraction, 1.0);
    EXPECT_EQ(reports[8].bytesFound, result.totalSize());
}

TEST_F(LeftoversScannerTest, NothingOrphanedGivesNoGroupsAndStillFinishes)
{
    // The only entry is under a prefix that counts as claimed even with no bundle installed.
    entry("Application Support/com.apple.TextEdit");
    // Containers is a plain file here, and the scan passes over it without failing.
    tree.file("home/Library/Containers", 4096);

    ProgressRecorder recorder;
    const CategoryResult result = scanner().scan(recorder.callback(), [] { return false; });

    EXPECT_TRUE(result.groups.isEmpty());
    EXPECT_EQ(recorder.reports().last().message, "Leftovers scan complete");
    EXPECT_EQ(recorder.reports().last().bytesFound, 0);
}

TEST_F(LeftoversScannerTest, CancellingBetweenFoldersKeepsTheEarlierFolders)
{
    entry("Application Support/org.example.small");
    entry("Application Support/org.example.large", 2);
    entry("Containers/org.example.later", 4);
    bool stop = false;
    ProgressRecorder recorder;
    // The flag latches once the Containers report arrives, so the cancel check that follows stops
    // the scan before that folder's entries are counted.
    const auto progress = [&](const ScanProgress& p) {
        stop = stop || p.message == "Checking Containers" + ellipsis;
        recorder.callback()(p);
    };
    const CategoryResult result = scanner().scan(progress, [&] { return stop; });

    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_TRUE(result.groups[0].isOptIn);
    // These are Application Support's two entries, 2 blocks before 1.
    EXPECT_EQ(rows(result.groups[0]),
              (QList<Row>{{"org.example.large", "Library/Application Support", 2 * 4096, "Last changed 2 days ago"},
                          {"org.example.small", "Library/Application Support", 4096, "Last changed 2 days ago"}}));
    const QList<ScanProgress> reports = recorder.reports();
    // The reports are listing, Application Support, Containers, then completion, whose byte count
    // is 4096 + 2 × 4096 = 12288.
    ASSERT_EQ(reports.size(), 4);
    EXPECT_EQ(reports[3].message, "Leftovers scan complete");
    EXPECT_EQ(reports[3].bytesFound, 3 * 4096);
}
