/*
 * Drives DuplicatesScanner over files built in a faked home folder and checks the duplicate sets
 * it returns. As the reports show, the scanner indexes each root, compares files that share a
 * size, then verifies possible duplicates, reporting progress as each pass counts down. Each set
 * keeps its oldest copy as the group title and lists the newer ones as items. The fixture's file
 * helper writes bytes below home and backdates them, so age decides which copy is kept, and the
 * scan helper takes optional roots in place of the default folders. Several tests alter files from
 * inside the progress callback to act at a chosen pass.
 */
#include "engine/scanners/DuplicatesScanner.h"
#include "platform/machine/Clock.h"
#include "platform/machine/HomeFolder.h"
#include "shared/FileSystem.h"
#include "support/FixtureTree.h"
#include "support/OrdinaryUser.h"
#include "support/PatternedBytes.h"
#include "support/Progress.h"
#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::CancelAfter;
using harborlite::test::FixtureTree;
using harborlite::test::ProgressRecorder;

namespace {

const QDateTime kNow(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);

QDateTime daysAgo(int days)
{
    return kNow.addDays(-days);
}

QStringList titles(const CategoryResult& result)
{
    QStringList list;
    for (const ScanGroup& group : result.groups) {
        list.append(group.title);
    }
    return list;
}

QStringList names(const ScanGroup& group)
{
    QStringList list;
    for (const ScanItem& item : group.items) {
        list.append(item.displayName);
    }
    return list;
}

class DuplicatesScannerTest : public ::testing::Test {
protected:
    FixtureTree tree;
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    platform::Seam<QDateTime>::Override clock{platform::clock(), kNow};

    // Writes the bytes under home and dates the file ageInDays before kNow, so a larger age means
    // an older copy; returns the absolute path.
    QString file(const QString& relative, const QByteArray& bytes, int ageInDays = 10)
    {
        const QString path = tree.file("home/" + relative, bytes);
        tree.setTimes("home/" + relative, daysAgo(ageInDays));
        return path;
    }

    // Leaving roots empty lets the scanner choose its default folders; a given list replaces them.
    CategoryResult scan(
        qint64 minimumSize, ProgressRecorder& recorder, const CancelPredicate& isCancelled = [] { return false; },
        std::optional<QStringList> roots = std::nullopt)
    {
        return DuplicatesScanner(minimumSize, std::move(roots)).scan(recorder.callback(), isCancelled);
    }
};

} // namespace

TEST_F(DuplicatesScannerTest, TwoCopiesKeepTheOlderAndReportTheNewer)
{
    const QByteArray bytes = test::patternedBytes(40000, 1);
    file("Documents/Report.pdf", bytes, 3);
    const QString older = file("Downloads/Report.pdf", bytes, 30);
    // The Report.pdf pair sits exactly at the 40000 minimum; the smaller pair is one byte short,
    // so it never forms a set.
    file("Downloads/smaller.pdf", bytes.left(39999), 3);
    file("Desktop/smaller copy.pdf", bytes.left(39999), 3);

    ProgressRecorder recorder;
    const CategoryResult result = scan(40000, recorder);

    EXPECT_EQ(result.category, ScanCategory::duplicates);
    EXPECT_EQ(result.scannedAt, kNow);
    ASSERT_EQ(result.groups.size(), 1);
    const ScanGroup& group = result.groups[0];
    // The group is titled after the kept copy, the 30-day-old one in Downloads, and the subtitle
    // counts the extra copies.
    EXPECT_EQ(group.title, "Report.pdf");
    EXPECT_EQ(group.subtitle, QString::fromUtf8("1 extra copy \u00b7 keeping ~/Downloads/Report.pdf"));
    EXPECT_EQ(group.symbol, "doc.on.doc");
    EXPECT_TRUE(group.isOptIn);
    EXPECT_FALSE(group.isExpanded);
    ASSERT_EQ(group.items.size(), 1);
    const ScanItem& item = group.items[0];
    EXPECT_EQ(item.url, tree.path("home/Documents/Report.pdf"));
    EXPECT_EQ(item.displayName, "Report.pdf");
    EXPECT_EQ(item.origin, "~/Documents");
    // Both copies hold the same bytes, so the reported size matches the kept copy's allocated
    // size.
    EXPECT_EQ(item.size, FS::allocatedSize(older));
    EXPECT_EQ(item.modified, daysAgo(3));
    EXPECT_TRUE(item.requiresReview);
    EXPECT_FALSE(item.isSelected);
    EXPECT_EQ(item.detail, "Copy of ~/Downloads/Report.pdf");

    const ScanProgress last = recorder.reports().last();
    EXPECT_EQ(last.fraction, 1.0);
    EXPECT_EQ(last.message, "Duplicate scan complete");
    EXPECT_EQ(last.bytesFound, FS::allocatedSize(older));
}

TEST_F(DuplicatesScannerTest, ThreeCopiesGiveTwoItemsAndGroupsComeLargestFirst)
{
    const QByteArray small = test::patternedBytes(20000, 2);
    file("Downloads/small.bin", small, 40);
    file("Documents/small.bin", small, 20);
    file("Music/small.bin", small, 30);
    const QByteArray large = test::patternedBytes(300000, 3);
    file("Pictures/large.bin", large, 5);
    file("Movies/large.bin", large, 50);

    ProgressRecorder recorder;
    const CategoryResult result = scan(1000, recorder);

    // large.bin comes first although it was written later: groups are ordered by size, largest
    // first.
    ASSERT_EQ(titles(result), (QStringList{"large.bin", "small.bin"}));
    EXPECT_EQ(result.groups[0].subtitle, QString::fromUtf8("1 extra copy \u00b7 keeping ~/Movies/large.bin"));
    // The Downloads copy is 40 days old, the oldest, so it is kept; Music at 30 days and Documents
    // at 20 follow as items.
    EXPECT_EQ(result.groups[1].subtitle, QString::fromUtf8("2 extra copies \u00b7 keeping ~/Downloads/small.bin"));
    // Newer copies follow in date order, oldest first.
    EXPECT_EQ(result.groups[1].items[0].url, tree.path("home/Music/small.bin"));
    EXPECT_EQ(result.groups[1].items[1].url, tree.path("home/Documents/small.bin"));
    const qint64 keptSmall = FS::allocatedSize(tree.path("home/Downloads/small.bin"));
    for (const ScanItem& item : result.groups[1].items) {
        EXPECT_EQ(item.size, keptSmall);
    }
    EXPECT_EQ(recorder.reports().last().bytesFound, result.totalSize());
}

TEST_F(DuplicatesScannerTest, SameHeadAndTailWithDifferentMiddlesAreNotCopies)
{
    const QByteArray bytes = test::patternedBytes(100000, 4);
    QByteArray changed = bytes;
    // Flipping one byte halfway through leaves the start and end alike, so only full verification
    // can tell the files apart.
    changed[50000] = char(changed[50000] ^ 0x5a);
    file("Downloads/a.bin", bytes);
    file("Documents/b.bin", changed);

    ProgressRecorder recorder;
    const CategoryResult result = scan(1000, recorder);

    EXPECT_TRUE(result.groups.isEmpty());
    const QList<ScanProgress> reports = recorder.reports();
    EXPECT_EQ(reports.last().message, "No duplicates found");
    EXPECT_EQ(reports.last().bytesFound, 0);
    // They shared the signature, so they were verified.
    EXPECT_EQ(reports[reports.size() - 2].message, QString::fromUtf8("Verifying 1 possible duplicates\u2026"));
}

TEST_F(DuplicatesScannerTest, EqualDatesKeepTheCopyFoundFirst)
{
    const QByteArray bytes = test::patternedBytes(5000, 5);
    file("Documents/x.bin", bytes, 7);
    file("Downloads/x.bin", bytes, 7);

    ProgressRecorder recorder;
    const CategoryResult result = scan(1000, recorder);

    ASSERT_EQ(result.groups.size(), 1);
    // Downloads is indexed before Documents, so with equal dates its copy is kept and the
    // Documents one is reported.
    EXPECT_EQ(result.groups[0].subtitle, QString::fromUtf8("1 extra copy \u00b7 keeping ~/Downloads/x.bin"));
    EXPECT_EQ(result.groups[0].items[0].url, tree.path("home/Documents/x.bin"));
}

TEST_F(DuplicatesScannerTest, PrunedHiddenPackagedAndLinkedFilesAreNeverSeen)
{
    const QByteArray bytes = test::patternedBytes(5000, 6);
    const QString original = file("Downloads/original.bin", bytes);
    // Every place holds the original's bytes; had any of them been indexed, a set would have
    // formed.
    for (const char* place : {"Documents/app/node_modules/x.bin", "Documents/repo/.git/x.bin",
                              "Documents/DerivedData/x.bin", "Documents/.hidden/x.bin", "Documents/.x.bin",
                              "Documents/Tool.app/Contents/x.bin", "Documents/Shots.photoslibrary/x.bin"}) {
        file(QString::fromUtf8(place), bytes);
    }
    // A symbolic link to the original does not count as a second copy.
    tree.symlink("home/Desktop/link.bin", original);

    ProgressRecorder recorder;
    EXPECT_TRUE(scan(1000, recorder).groups.isEmpty());
}

TEST_F(DuplicatesScannerTest, AFileTheGuardRefusesIsNeitherKeptNorReported)
{
    const QByteArray bytes = test::patternedBytes(5000, 7);
    // The copy in Messages is the oldest and would be kept if the guard let it through; it is a
    // root here all the same.
    file("Library/Messages/oldest.bin", bytes, 90);
    file("Downloads/a.bin", bytes, 20);
    file("Downloads/b.bin", bytes, 10);
    file("Documents/lonely.bin", test::patternedBytes(6000, 8));
    file("Library/Messages/lonely.bin", test::patternedBytes(6000, 8));

    ProgressRecorder recorder;
    const CategoryResult result = scan(
        1000, recorder, [] { return false; },
        QStringList{tree.path("home/Downloads"), tree.path("home/Documents"), tree.path("home/Library/Messages")});

    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(result.groups[0].title, "a.bin");
    EXPECT_EQ(names(result.groups[0]), QStringList{"b.bin"});
    // The refused copy never made its size bucket count.
    const QList<ScanProgress> reports = recorder.reports();
    // Reports 0 to 2 index the three roots; only the 5000-byte size reaches comparison, because
    // lonely.bin in Documents has no indexed partner of 6000 bytes.
    EXPECT_EQ(reports[3].message, QString::fromUtf8("Comparing 1 size matches\u2026"));
}

TEST_F(DuplicatesScannerTest, TwoNamesOfOneFileAreOneFile)
{
    const QByteArray bytes = test::patternedBytes(5000, 9);
    const QString first = file("Downloads/first.bin", bytes, 20);
    const QString second = tree.path("home/Documents/second.bin");
    tree.folder("home/Documents");
    // A hard link: second.bin shares first.bin's inode, so the two names must not form a set.
    ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);

    ProgressRecorder recorder;
    EXPECT_TRUE(scan(1000, recorder).groups.isEmpty());

    // A real copy makes a set: first.bin, 20 days old, is kept over the 5-day-old copy, and the
    // hard link is not listed as a further item.
    file("Music/real copy.bin", bytes, 5);
    const CategoryResult result = scan(1000, recorder);
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(result.groups[0].title, "first.bin");
    EXPECT_EQ(names(result.groups[0]), QStringList{"real copy.bin"});
}

TEST_F(DuplicatesScannerTest, AFolderReachedTwiceCountsOnce)
{
    const QByteArray bytes = test::patternedBytes(5000, 10);
    file("Downloads/sub/a.bin", bytes, 20);
    file("Downloads/sub/b.bin", bytes, 10);
    // A folder linked into itself, and the same folder given again as a root.
    tree.symlink("home/Downloads/sub/loop", tree.path("home/Downloads"));
    tree.symlink("home/Documents", tree.path("home/Downloads"));

    ProgressRecorder recorder;
    // Downloads is reached as a root, through its sub root, through the loop link and through the
    // Documents link, yet a.bin and b.bin each count once.
    const CategoryResult result = scan(
        1000, recorder, [] { return false; },
        QStringList{tree.path("home/Downloads"), tree.path("home/Downloads/sub"), tree.path("home/Documents")});

    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(names(result.groups[0]), QStringList{"b.bin"});
}

TEST_F(DuplicatesScannerTest, FilesThatVanishShrinkOrGrowMidScanAreNeverCopies)
{
    const QByteArray bytes = test::patternedBytes(70000, 11);
    file("Downloads/keep.bin", bytes, 50);
    file("Downloads/copy.bin", bytes, 40);
    const QString vanishing = file("Downloads/vanishing.bin", bytes, 30);
    const QString shrinking = file("Downloads/shrinking.bin", bytes, 20);
    const QString growing = file("Downloads/growing.bin", bytes, 10);

    ProgressRecorder recorder;
    const auto record = recorder.callback();
    const CategoryResult result = DuplicatesScanner(1000).scan(
        [&](const ScanProgress& p) {
            record(p);
            if (p.message.startsWith("Comparing")) {
                QFile::remove(vanishing);
            }
            if (p.message.startsWith("Verifying")) {
                ASSERT_EQ(::truncate(QFile::encodeName(shrinking).constData(), 1000), 0);
                QFile out(growing);
                ASSERT_TRUE(out.open(QIODevice::Append));
                out.write("more");
            }
        },
        [] { return false; });

    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(result.groups[0].title, "keep.bin");
    EXPECT_EQ(names(result.groups[0]), QStringList{"copy.bin"});
}

TEST_F(DuplicatesScannerTest, AnUnreadableFileDropsOut)
{
    // c.bin gets no permissions and the closed folder cannot be read; as the oldest, c.bin would
    // be kept over a.bin if it were read.
    test::asOrdinaryUser([&] {
        const QByteArray bytes = test::patternedBytes(5000, 12);
        file("Downloads/a.bin", bytes, 20);
        file("Downloads/b.bin", bytes, 10);
        const QString locked = file("Downloads/c.bin", bytes, 30);
        ::chmod(QFile::encodeName(locked).constData(), 0);
        tree.file("home/Documents/closed/d.bin", bytes);
        ::chmod(QFile::encodeName(tree.path("home/Documents/closed")).constData(), 0);

        ProgressRecorder recorder;
        const CategoryResult result = scan(1000, recorder);
        ::chmod(QFile::encodeName(tree.path("home/Documents/closed")).constData(), 0755);

        // The folder's mode is restored before any ASSERT, since a failing ASSERT returns from the
        // lambda.
        ASSERT_EQ(result.groups.size(), 1);
        EXPECT_EQ(result.groups[0].title, "a.bin");
        EXPECT_EQ(names(result.groups[0]), QStringList{"b.bin"});
    });
}

TEST_F(DuplicatesScannerTest, SparseFilesThatDifferEarlyAreNeverReadInFull)
{
    // 10 << 30 is 10737418240 bytes, ten gibibytes per file.
    constexpr qint64 tenGigabytes = qint64(10) << 30;
    const QString first = tree.sparseFile("home/Downloads/disk-a.img", tenGigabytes);
    tree.sparseFile("home/Downloads/disk-b.img", tenGigabytes);
    QFile out(first);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    // One byte at the start makes the two sparse files differ early, though they share a size.
    out.write("x");
    out.close();

    ProgressRecorder recorder;
    const CategoryResult result = scan(1000, recorder);

    EXPECT_TRUE(result.groups.isEmpty());
    for (const ScanProgress& p : recorder.reports()) {
        // The difference shows up before verification, so neither file is read in full.
        EXPECT_FALSE(p.message.startsWith("Verifying"));
    }
}

TEST_F(DuplicatesScannerTest, ManyFilesInOneFolder)
{
    tree.folder("home/Downloads/crowd");
    const QByteArray folder = QFile::encodeName(tree.path("home/Downloads/crowd"));
    // Twenty thousand empty files fill one folder; each is under the 1000 minimum, so only the two
    // z- files can pair.
    for (int i = 0; i < 20000; ++i) {
        const QByteArray name = folder + "/f" + QByteArray::number(i);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const QByteArray bytes = test::patternedBytes(5000, 13);
    file("Downloads/crowd/z-a.bin", bytes, 20);
    file("Downloads/crowd/z-b.bin", bytes, 10);

    ProgressRecorder recorder;
    const CategoryResult result = scan(1000, recorder);

    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(names(result.groups[0]), QStringList{"z-b.bin"});
}

TEST_F(DuplicatesScannerTest, ProgressCountsDownThroughEachPass)
{
    for (int size : {3000, 4000, 5000}) {
        const QByteArray bytes = test::patternedBytes(size, size);
        file(QString("Downloads/%1-a.bin").arg(size), bytes, 20);
        file(QString("Documents/%1-b.bin").arg(size), bytes, 10);
    }
    // Same size, different signature: compared, never verified.
    file("Documents/3000-c.bin", test::patternedBytes(3000, 1));

    ProgressRecorder recorder;
    const CategoryResult result = scan(1000, recorder);

    // The 3000-byte size holds three files, yet only two are alike, so each size gives one set.
    EXPECT_EQ(result.groups.size(), 3);
    const QList<ScanProgress> reports = recorder.reports();
    QStringList messages;
    QList<double> fractions;
    for (const ScanProgress& p : reports) {
        messages.append(p.message);
        fractions.append(p.fraction);
        // bytesFound stays 0 until the final report, since sets are counted only at the end.
        if (p.fraction < 1.0) {
            EXPECT_EQ(p.bytesFound, 0);
        }
    }
    EXPECT_EQ(messages,
              (QStringList{QString::fromUtf8("Indexing Downloads\u2026"), QString::fromUtf8("Indexing Documents\u2026"),
                           QString::fromUtf8("Comparing 3 size matches\u2026"),
                           QString::fromUtf8("Comparing 2 size matches\u2026"),
                           QString::fromUtf8("Comparing 1 size matches\u2026"),
                           QString::fromUtf8("Verifying 3 possible duplicates\u2026"),
                           QString::fromUtf8("Verifying 2 possible duplicates\u2026"),
                           QString::fromUtf8("Verifying 1 possible duplicates\u2026"), "Duplicate scan complete"}));
    // With two existing roots, indexing splits 0 to 0.35 in halves; three sizes step through
    // comparison by 0.1 from 0.35, and three possible sets step through verification by 0.1 from
    // 0.65.
    const QList<double> expected = {0.0, 0.175, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 1.0};
    ASSERT_EQ(fractions.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(fractions[i], expected[i], 1e-9) << i;
    }
}

TEST_F(DuplicatesScannerTest, NothingToSearchGivesOnlyTheFinalReport)
{
    ProgressRecorder recorder;
    const CategoryResult result = scan(1000, recorder);

    EXPECT_TRUE(result.groups.isEmpty());
    const QList<ScanProgress> reports = recorder.reports();
    // No default folder exists under the empty home, so no pass reports and only the final message
    // arrives.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].message, "No duplicates found");
    EXPECT_EQ(reports[0].fraction, 1.0);
}

TEST_F(DuplicatesScannerTest, CancellingDuringIndexingGivesNoGroups)
{
    const QByteArray bytes = test::patternedBytes(5000, 14);
    file("Downloads/a.bin", bytes, 20);
    file("Downloads/b.bin", bytes, 10);
    file("Downloads/c.bin", bytes, 5);

    ProgressRecorder recorder;
    CancelAfter cancel(3);
    const CategoryResult result = scan(1000, recorder, cancel.predicate());

    EXPECT_TRUE(result.groups.isEmpty());
    const QList<ScanProgress> reports = recorder.reports();
    // The predicate from CancelAfter(3) turns true while Downloads is still being indexed: only
    // that Indexing report and the final one arrive.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1].message, "No duplicates found");
}

TEST_F(DuplicatesScannerTest, CancellingWhileVerifyingKeepsTheSetsAlreadyHashed)
{
    // Small files are hashed whole by their signatures, before any cancellation.
    for (int size : {3000, 4000}) {
        const QByteArray bytes = test::patternedBytes(size, size);
        file(QString("Downloads/%1-a.bin").arg(size), bytes, 20);
        file(QString("Downloads/%1-b.bin").arg(size), bytes, 10);
    }
    std::atomic<bool> stop = false;
    ProgressRecorder recorder;
    const auto record = recorder.callback();
    const CategoryResult result = DuplicatesScanner(1000).scan(
        [&](const ScanProgress& p) {
            record(p);
            // The trailing space matches only a count of exactly 1, the last possible set; the
            // raised flag leaves one set, 3000-a.bin, and the completion report still comes.
            if (p.message.startsWith("Verifying 1 ")) {
                stop = true;
            }
        },
        [&] { return stop.load(); });

    ASSERT_EQ(titles(result), QStringList{"3000-a.bin"});
    EXPECT_EQ(recorder.reports().last().message, "Duplicate scan complete");
}

TEST_F(DuplicatesScannerTest, CopiesInTheUsersOwnFoldersAreFoundByTheirLocalNames)
{
    // The user-dirs file renames the pictures and videos folders, so the scanner walks ~/Bilder
    // and ~/Filme under those names.
    tree.file("home/.config/user-dirs.dirs",
              QByteArray("XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n"));
    const QByteArray photo = test::patternedBytes(40000, 7);
    const QByteArray clip = test::patternedBytes(50000, 8);
    file("Downloads/IMG_0001.jpg", photo, 30);
    file("Bilder/Sommer/IMG_0001.jpg", photo, 3);
    // ~/Videos is not walked: the desktop keeps the videos in ~/Filme.
    file("Videos/clip.mp4", clip, 30);
    file("Movies/clip.mp4", clip, 3);
    file("Filme/clip copy.mp4", clip, 2);

    ProgressRecorder recorder;
    const CategoryResult result = scan(40000, recorder);
    // The 50000-byte clip set comes before the 40000-byte photo set; the Movies clip, 3 days old,
    // is kept over the 2-day-old copy in Filme.
    ASSERT_EQ(result.groups.size(), 2);
    EXPECT_EQ(result.groups[0].title, "clip.mp4");
    ASSERT_EQ(result.groups[0].items.size(), 1);
    EXPECT_EQ(result.groups[0].items[0].origin, "~/Filme");
    EXPECT_EQ(result.groups[0].items[0].detail, "Copy of ~/Movies/clip.mp4");
    EXPECT_EQ(result.groups[1].title, "IMG_0001.jpg");
    ASSERT_EQ(result.groups[1].items.size(), 1);
    EXPECT_EQ(result.groups[1].items[0].origin, "~/Bilder/Sommer");
}

// However deep a copy lies, the index walk reaches it.
TEST_F(DuplicatesScannerTest, FindsACopyHundredsOfLevelsDown)
{
    const QByteArray bytes = test::patternedBytes(30000, 21);
    file("Downloads/original.bin", bytes, 40);
    QString bottom = "Documents/deep";
    // deepChain nests 400 folders named d, and the loop below rebuilds that path to place the copy
    // at the bottom.
    tree.deepChain("home/" + bottom, 400);
    for (int i = 0; i < 400; ++i) {
        bottom += "/d";
    }
    file(bottom + "/copy.bin", bytes, 10);

    ProgressRecorder recorder;
    const CategoryResult result = scan(1000, recorder);
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(result.groups[0].title, "original.bin");
    ASSERT_EQ(result.groups[0].items.size(), 1);
    EXPECT_EQ(result.groups[0].items[0].url, tree.path("home/" + bottom + "/copy.bin"));
}

// A copy whose path is longer than PATH_MAX is still a copy: the walk and the
// hashing reach it through its folders, and so does the last look before the
// sets are made.
TEST_F(DuplicatesScannerTest, FindsACopyDeeperThanPathMax)
{
    // Each level adds two characters, "/d", so the chain alone is about PATH_MAX + 100 characters
    // long.
    constexpr int depth = PATH_MAX / 2 + 50;
    constexpr qint64 size = 30000;
    // The file f at the bottom of the chain is expected to match this original, as the single set
    // below shows.
    file("Downloads/original.bin", QByteArray(size, 'x'), 40);
    tree.deepChain("home/Documents/deep", depth, size);
    QString copy = tree.path("home/Documents/deep");
    for (int i = 0; i < depth; ++i) {
        copy += "/d";
    }
    copy += "/f";
    // Guards the premise: if the path fit within PATH_MAX, the test would not reach the long-path
    // case.
    ASSERT_GT(copy.size(), PATH_MAX);

    ProgressRecorder recorder;
    const CategoryResult result = scan(1000, recorder);

    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(result.groups[0].title, "original.bin");
    ASSERT_EQ(result.groups[0].items.size(), 1);
    EXPECT_EQ(result.groups[0].items[0].url, copy);
}

// A copy rewritten after its last read is no copy any more. Files no larger
// than one signature block are read once, for their signature, so only the
// last look before the sets are made can see it: by its path, and through its
// folders when the path is longer than PATH_MAX.
TEST_F(DuplicatesScannerTest, ACopyRewrittenAfterItsLastReadIsNoCopy)
{
    constexpr qint64 size = 10000;
    constexpr int depth = PATH_MAX / 2 + 50;
    // Opens a descriptor on the bottom folder of the chain, so its file can be reached as f
    // without the over-long path.
    const auto deepFolder = [&](const QString& root) {
        return FixtureTree::openDeepChain(tree.path(root + "/Documents/deep"), depth);
    };
    struct Case {
        const char* home;
        const char* copy; // below the home; the deep chain's file when empty
    };
    // The same scenario twice: a copy beside the original, and one below a chain longer than
    // PATH_MAX.
    const QList<Case> cases = {{"beside", "Documents/copy.bin"}, {"deeper than PATH_MAX", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home);
        const QString root = c.home;
        // This nested override gives each case its own home and ends with the iteration.
        platform::Seam<QString>::Override caseHome{platform::homeFolder(), tree.path(root)};
        tree.file(root + "/Downloads/original.bin", size);
        tree.setTimes(root + "/Downloads/original.bin", daysAgo(40));
        const bool deep = QString(c.copy).isEmpty();
        if (deep) {
            tree.deepChain(root + "/Documents/deep", depth, size);
            const int folder = deepFolder(root);
            ASSERT_GE(folder, 0);
            // Times are set through the folder descriptor, since the full path is too long; at 30
            // days the deep file is newer than the 40-day original and becomes the reported copy.
            const timespec times[2] = {{daysAgo(30).toSecsSinceEpoch(), 0}, {daysAgo(30).toSecsSinceEpoch(), 0}};
            EXPECT_EQ(::utimensat(folder, "f", times, AT_SYMLINK_NOFOLLOW), 0);
            ::close(folder);
        } else {
            tree.file(root + "/" + c.copy, size);
            tree.setTimes(root + "/" + c.copy, daysAgo(30));
        }
        // The other bytes of the same size, in place: a new date, the same inode.
        const auto rewrite = [&] {
            const QByteArray bytes(size, 'y');
            // The shallow case opens by absolute path from AT_FDCWD, and the deep case by name
            // within the chain's bottom folder.
            const int folder = deep ? deepFolder(root) : AT_FDCWD;
            const QByteArray name = deep ? QByteArray("f") : QFile::encodeName(tree.path(root + "/" + c.copy));
            const int out = ::openat(folder, name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (deep) {
                ::close(folder);
            }
            ASSERT_GE(out, 0);
            EXPECT_EQ(::write(out, bytes.constData(), size_t(bytes.size())), bytes.size());
            ::close(out);
        };

        ProgressRecorder recorder;
        // Untouched, the two files form one set, so an empty result later comes from the rewrite
        // alone.
        ASSERT_EQ(scan(1000, recorder).groups.size(), 1);

        bool rewritten = false;
        const CategoryResult result = DuplicatesScanner(1000).scan(
            [&](const ScanProgress& p) {
                // The rewrite runs once, at the first Verifying report, after the copy's only
                // read; only the scanner's last look can notice it.
                if (p.message.startsWith("Verifying") && !rewritten) {
                    rewritten = true;
                    rewrite();
                }
            },
            [] { return false; });

        EXPECT_TRUE(rewritten);
        // The rewritten copy no longer matches, so no set remains.
        EXPECT_TRUE(result.groups.isEmpty());
    }
}
