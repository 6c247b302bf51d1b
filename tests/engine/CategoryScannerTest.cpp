/*
 * These tests check CategoryScanner::items, which turns each direct entry of a folder into a
 * ScanItem. The items come out largest first, and the call takes an origin, a least size, a review
 * flag, a cancel predicate, a progress callback and a least interval between reports. Seams
 * replace the home folder and the steady clock. With the clock frozen, reports from inside a
 * measurement are held back and only those made before each entry remain. The ProgressMeter test
 * checks that text built by withEntries splits back into its message and count.
 */
#include "engine/scanners/CategoryScanner.h"
#include "engine/scanners/ProgressMeter.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/SteadyClock.h"
#include "shared/FileSystem.h"
#include "support/FixtureTree.h"
#include "support/Progress.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::CancelAfter;
using harborlite::test::FixtureTree;

namespace {

// The display names keep the list's order, so comparing them checks the sort order.
QStringList names(const QList<ScanItem>& items)
{
    QStringList result;
    for (const ScanItem& item : items) {
        result << item.displayName;
    }
    return result;
}

// This predicate never asks to cancel; it is passed to every call that does not test cancellation.
const CancelPredicate never = [] { return false; };

} // namespace

TEST(ItemCollection, MissingFoldersAndFilesGiveNothingAndNoProgress)
{
    FixtureTree tree;
    const QString file = tree.file("plain", 100);
    int calls = 0;
    const auto count = [&](double, qint64) { ++calls; };
    // A missing path, a regular file and an empty folder all give an empty list and send no
    // report, not even one at fraction 0.
    EXPECT_TRUE(CategoryScanner::items(tree.path("missing"), std::nullopt, 0, false, never, count).isEmpty());
    EXPECT_TRUE(CategoryScanner::items(file, std::nullopt, 0, false, never, count).isEmpty());
    EXPECT_TRUE(CategoryScanner::items(tree.folder("empty"), std::nullopt, 0, false, never, count).isEmpty());
    EXPECT_EQ(calls, 0);
}

TEST(ItemCollection, ListsHiddenEntriesInSizeOrderWithProgressAndSelection)
{
    FixtureTree tree;
    // Pointing the home seam at the fixture makes the scanner judge this tree as the user's home.
    platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    tree.file("home/in/b-equal", 8192);
    tree.file("home/in/a-equal", 8192);
    tree.file("home/in/.hidden", 40000);
    tree.file("home/in/zero", 0);
    tree.file("home/in/folder/inner", 20000);
    // The fixed time is read back at index 2, the position where a-equal ends up after sorting.
    tree.setTimes("home/in/a-equal", QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC));

    // The clock stands still: no report comes from inside a measurement.
    const platform::Seam<std::chrono::steady_clock::time_point>::Override still(platform::steadyClock(), {});
    QList<double> fractions;
    QList<qint64> entries;
    const QList<ScanItem> items = CategoryScanner::items(tree.path("home/in"), QStringLiteral("Home"), 0, false, never,
                                                         [&](double f, qint64 read) {
                                                             fractions << f;
                                                             entries << read;
                                                         });
    // The hidden entry is listed. The folder ranks by the size of its contents (20000). The two
    // equal 8192-byte files come out a-equal first, although b-equal was written first, and the
    // empty file comes last.
    EXPECT_EQ(names(items), (QStringList{".hidden", "folder", "a-equal", "b-equal", "zero"}));
    // Five entries give one report before each, at i/5, so the values run 0, 0.2, 0.4, 0.6, 0.8
    // and no report of 1.0 is sent.
    EXPECT_EQ(fractions, (QList<double>{0.0, 0.2, 0.4, 0.6, 0.8}));
    // Entries read inside the folders measured so far: "folder" and the file in it.
    EXPECT_EQ(entries, (QList<qint64>{0, 0, 0, 0, 2}));
    // With review off, every item is selected. The given origin passes through to each item, and
    // its size matches FS::size of its path.
    for (const ScanItem& item : items) {
        EXPECT_EQ(item.origin, QStringLiteral("Home"));
        EXPECT_TRUE(item.isSelected);
        EXPECT_FALSE(item.requiresReview);
        EXPECT_FALSE(item.detail.has_value());
        EXPECT_EQ(item.size, FS::size(item.url));
    }
    EXPECT_EQ(items.at(2).modified, QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC));

    // The least size of 8192 drops only the empty file and keeps the two 8192-byte files, so an
    // item of exactly the least size is kept. Review mode clears isSelected and sets
    // requiresReview. An absent origin stays absent.
    const QList<ScanItem> review = CategoryScanner::items(tree.path("home/in"), std::nullopt, 8192, true, never);
    EXPECT_EQ(names(review), (QStringList{".hidden", "folder", "a-equal", "b-equal"}));
    for (const ScanItem& item : review) {
        EXPECT_FALSE(item.isSelected);
        EXPECT_TRUE(item.requiresReview);
        EXPECT_FALSE(item.origin.has_value());
    }
}

TEST(ItemCollection, AFolderBeingMeasuredKeepsItsProgressMoving)
{
    FixtureTree tree;
    platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    const platform::Seam<std::chrono::steady_clock::time_point>::Override still(platform::steadyClock(), {});
    constexpr int files = 40;
    for (int i = 0; i < files; ++i) {
        // The names are padded to two digits, f00 to f39.
        tree.file(QStringLiteral("home/in/big/f%1").arg(i, 2, 10, QLatin1Char('0')), 100);
    }
    tree.file("home/in/small", 100);

    // collect runs the scan with the given least interval between reports and returns every
    // (fraction, entries) pair it received.
    const auto collect = [&](std::chrono::milliseconds interval) {
        QList<std::pair<double, qint64>> reports;
        CategoryScanner::items(
            tree.path("home/in"), std::nullopt, 0, false, never,
            [&](double f, qint64 entries) {
                reports.append({f, entries});
            },
            interval);
        return reports;
    };

    // With no least time between reports, every entry read inside "big" (the
    // folder, then each file) sends one: further into its half of the folder
    // each time, never past it.
    constexpr int entriesRead = files + 1;
    const QList<std::pair<double, qint64>> moving = collect(std::chrono::milliseconds(0));
    // The expected count is one report at 0 before "big", one for each of the 41 entries read
    // inside it, and one at 0.5 before "small". With two top-level entries, each one spans half of
    // the progress.
    ASSERT_EQ(moving.size(), 1 + entriesRead + 1);
    EXPECT_EQ(moving.first(), (std::pair<double, qint64>{0.0, 0}));
    for (int i = 1; i <= entriesRead; ++i) {
        EXPECT_EQ(moving[i].second, i);
        EXPECT_GT(moving[i].first, moving[i - 1].first);
        EXPECT_LT(moving[i].first, 0.5);
    }
    EXPECT_EQ(moving.last(), (std::pair<double, qint64>{0.5, entriesRead}));

    // The interval throttles them: a clock that stands still sends none.
    EXPECT_EQ(collect(ProgressMeter::interval), (QList<std::pair<double, qint64>>{{0.0, 0}, {0.5, entriesRead}}));
}

// What withEntries() wrote splits back into the message and its count; any
// other text is all message.
TEST(ProgressMeter, AMessageWithEntriesSplitsBackIntoMessageAndCount)
{
    using Counted = ProgressMeter::Counted;
    const QString caches = QString::fromUtf8("Reading user caches\u2026");
    // Each case pairs a text with the message and optional count it should split into.
    struct Case {
        QString text;
        Counted split;
    };
    // Cases in order: two messages with a count come back whole, including one whose message has
    // its own parentheses. A count of 0 splits back to the bare message with no count. Plain text,
    // a word in parentheses, "(0)", and a count with no message before it are all message.
    for (const Case& c : {
             Case{ProgressMeter::withEntries(caches, 11358), {caches, 11358}},
             Case{ProgressMeter::withEntries(QStringLiteral("Measuring (old) files"), 7),
                  {QStringLiteral("Measuring (old) files"), 7}},
             Case{ProgressMeter::withEntries(caches, 0), {caches, std::nullopt}},
             Case{caches, {caches, std::nullopt}},
             Case{QStringLiteral("Scan (done)"), {QStringLiteral("Scan (done)"), std::nullopt}},
             Case{QStringLiteral("Scan (0)"), {QStringLiteral("Scan (0)"), std::nullopt}},
             Case{QStringLiteral("(12)"), {QStringLiteral("(12)"), std::nullopt}},
         }) {
        EXPECT_EQ(ProgressMeter::splitEntries(c.text), c.split) << c.text.toStdString();
    }
    // The overload that takes text appends it in parentheses after a space.
    EXPECT_EQ(ProgressMeter::withEntries(caches, QStringLiteral("11k")), caches + QStringLiteral(" (11k)"));
}

TEST(ItemCollection, EntriesTheGuardRefusesAreLeftOut)
{
    FixtureTree tree;
    platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    // Listing the home folder itself meets the Library folder, which is pinned.
    tree.file("home/Library/Caches/x", 5000);
    tree.file("home/note.txt", 100);
    // The Library folder is left out entirely, even though at 5000 bytes it is larger than
    // note.txt.
    EXPECT_EQ(names(CategoryScanner::items(tree.path("home"), std::nullopt, 0, false, never)), QStringList{"note.txt"});
}

TEST(ItemCollection, CancellationKeepsWhatWasCollected)
{
    FixtureTree tree;
    platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    for (int i = 0; i < 10; ++i) {
        tree.file(QStringLiteral("home/in/f%1").arg(i), 10000 * (i + 1));
    }
    // A file polls once, before it is reached; measuring it does not poll.
    CancelAfter afterThree(3);
    const QList<ScanItem> items =
        CategoryScanner::items(tree.path("home/in"), std::nullopt, 0, false, afterThree.predicate());
    // Only f0 to f2 are collected before cancellation. They are still returned, sorted by size
    // with f2 (30000 bytes) first, rather than the list being dropped.
    EXPECT_EQ(names(items), (QStringList{"f2", "f1", "f0"}));

    // A measurement cut short still yields its item, with the partial size.
    for (int i = 0; i < 5; ++i) {
        tree.file(QStringLiteral("home/deep/folder/f%1").arg(i), 8192);
    }
    // Here the fourth poll falls while the single folder is being measured. That folder holds five
    // files of 8192 bytes.
    CancelAfter midWalk(4);
    const QList<ScanItem> partial =
        CategoryScanner::items(tree.path("home/deep"), std::nullopt, 0, false, midWalk.predicate());
    ASSERT_EQ(partial.size(), 1);
    EXPECT_GT(partial.first().size, 0);
    // The partial size lies strictly between zero and the folder's full size.
    EXPECT_LT(partial.first().size, FS::size(tree.path("home/deep/folder")));
}
