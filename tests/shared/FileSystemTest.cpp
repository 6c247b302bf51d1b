/*
 * Tests the FS helpers for path text, home paths, disk usage, folder listing, dates and volume
 * capacity against small trees built by FixtureTree. Expected sizes come from allocated(), which
 * reads the space a path occupies through lstat, so totals follow blocks on disk rather than file
 * lengths. The cases cover trailing slashes, links that must not be followed, loops, FIFOs, sparse
 * and deep trees, cancellation, unreadable folders and names that are not UTF-8.
 */
#include "shared/FileSystem.h"
#include "platform/PathText.h"
#include "platform/machine/HomeFolder.h"
#include "support/FixtureTree.h"
#include "support/OrdinaryUser.h"
#include "support/Progress.h"
#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::CancelAfter;
using harborlite::test::FixtureTree;

namespace {

qint64 allocated(const QString& path)
{
    // lstat reports a link's own blocks, not its target's; st_blocks counts 512-byte units, so 16
    // blocks gives 8192 bytes.
    struct stat st { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return qint64(st.st_blocks) * 512;
}

// One row per input path: its trimmed form, its last component and its parent.
struct PathCase {
    const char* input;
    const char* trimmed;
    const char* last;
    const char* parent;
};

} // namespace

TEST(FileSystemPaths, TrimLastComponentAndParent)
{
    // Trailing slashes are trimmed, but the root stays "/" and its last component is "/" itself.
    const PathCase cases[] = {
        {"/a/b/", "/a/b", "b", "/a"}, {"/a/b///", "/a/b", "b", "/a"}, {"/", "/", "/", ""},
        {"//", "/", "/", ""},         {"/top", "/top", "top", "/"},   {"/x/.Trash", "/x/.Trash", ".Trash", "/x"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(FS::path(QString::fromUtf8(c.input)), QString::fromUtf8(c.trimmed));
        EXPECT_EQ(FS::lastPathComponent(QString::fromUtf8(c.input)), QString::fromUtf8(c.last));
        // The root has no parent to compare, so its two rows skip parentPath.
        if (QByteArray(c.input) != "/" && QByteArray(c.input) != "//") {
            EXPECT_EQ(FS::parentPath(QString::fromUtf8(c.input)), QString::fromUtf8(c.parent));
        }
    }
}

TEST(FileSystemPaths, IsBelowNeedsASeparatorAfterTheRoot)
{
    EXPECT_TRUE(FS::isBelow("/usr/bin", "/usr/bin"));
    EXPECT_TRUE(FS::isBelow("/usr/bin/ls", "/usr/bin"));
    // A shared prefix is not enough: /usr/binaries is not below /usr/bin, because the next
    // character is not a separator.
    EXPECT_FALSE(FS::isBelow("/usr/binaries", "/usr/bin"));
    EXPECT_FALSE(FS::isBelow("/usr", "/usr/bin"));
    // Every absolute path counts as below the root.
    EXPECT_TRUE(FS::isBelow("/anything", "/"));
}

TEST(FileSystemPaths, HomeAndLibraryFollowTheHomeFolder)
{
    // The home folder is given with a trailing slash, yet home, homePath and library all come back
    // trimmed.
    platform::Seam<QString>::Override home(platform::homeFolder(), QStringLiteral("/home/al/"));
    EXPECT_EQ(FS::home(), QStringLiteral("/home/al"));
    EXPECT_EQ(FS::homePath(), QStringLiteral("/home/al"));
    EXPECT_EQ(FS::library(), QStringLiteral("/home/al/Library"));
}

TEST(FileSystemPaths, HomeAbbreviationReplacesOnlyALeadingHome)
{
    platform::Seam<QString>::Override home(platform::homeFolder(), QStringLiteral("/home/al"));
    // Only a whole leading home folder is replaced: /home/alice shares the text /home/al but is
    // another folder, and a home path deeper in the string is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/al/Downloads", "~/Downloads"},
        {"/home/al", "~"},
        {"/home/alice/Downloads", "/home/alice/Downloads"},
        {"/backup/home/al/x", "/backup/home/al/x"},
        {"/etc/hosts", "/etc/hosts"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(FS::abbreviatingHome(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
    }
}

TEST(FileSystemSize, CountsAllocatedBytesOfRegularFilesOnly)
{
    FixtureTree tree;
    const QString a = tree.file("top/a.bin", 5000);
    const QString hidden = tree.file("top/.hidden", 70000);
    const QString nested = tree.file("top/sub/deeper/n.bin", 300000);
    // The .app folder is measured like any folder, so its file counts toward top.
    const QString inPackage = tree.file("top/Tool.app/Contents/MacOS/tool", 40000);
    tree.file("big/huge.bin", 2 * 1024 * 1024);
    tree.symlink("top/link-to-big", tree.path("big"));
    tree.symlink("top/loop", tree.path("top"));
    tree.symlink("top/dangling", tree.path("nowhere"));
    ::mkfifo(QFile::encodeName(tree.path("top/pipe")).constData(), 0600);

    // None of the three links adds to the total, not link-to-big with its 2 MiB file and not loop,
    // which points back at top; the FIFO adds nothing either.
    const qint64 expected = allocated(a) + allocated(hidden) + allocated(nested) + allocated(inPackage);
    EXPECT_EQ(FS::size(tree.path("top")), expected);
    // A trailing slash gives the same total.
    EXPECT_EQ(FS::size(tree.path("top/")), expected);
    // A package is walked into like any folder, whether measured inside its parent or by itself.
    EXPECT_EQ(FS::size(tree.path("top/Tool.app")), allocated(inPackage));
}

TEST(FileSystemSize, SingleItemsMissingPathsAndLinks)
{
    FixtureTree tree;
    const QString file = tree.file("f.bin", 12345);
    tree.file("big/huge.bin", 1024 * 1024);
    const QString link = tree.symlink("link", tree.path("big"));
    const QString sparse = tree.sparseFile("sparse.img", 50 * 1000 * 1000);

    // For a single file, size and allocatedSize agree.
    EXPECT_EQ(FS::size(file), FS::allocatedSize(file));
    EXPECT_GT(FS::size(file), 0);
    // A missing path and an empty path both measure 0.
    EXPECT_EQ(FS::size(tree.path("missing")), 0);
    EXPECT_EQ(FS::allocatedSize(tree.path("missing")), 0);
    EXPECT_EQ(FS::size(QString()), 0);
    // A link given as the location counts itself, never its target.
    EXPECT_EQ(FS::size(link), allocated(link));
    EXPECT_LT(FS::size(link), 1024 * 1024);
    // A sparse file counts what it occupies, not its length.
    EXPECT_EQ(FS::size(sparse), allocated(sparse));
    // The file is 50,000,000 bytes long but occupies under 1,000,000 bytes of blocks.
    EXPECT_LT(FS::size(sparse), 1000 * 1000);
}

TEST(FileSystemSize, CancellationReturnsThePartialTotal)
{
    FixtureTree tree;
    // All ten files have the same length, so the last one's allocation stands for each.
    qint64 each = 0;
    for (int i = 0; i < 10; ++i) {
        each = allocated(tree.file(QStringLiteral("flat/f%1").arg(i), 8192));
    }
    // One poll before the walk starts, then one before every entry.
    CancelAfter afterFour(4);
    // The expected three files mean four polls pass (the one before the walk and those before the
    // first three entries) and the fifth, before the fourth entry, stops it. With none passing,
    // the walk stops at its first poll and gives 0.
    EXPECT_EQ(FS::size(tree.path("flat"), {.isCancelled = afterFour.predicate()}), 3 * each);
    CancelAfter atOnce(0);
    EXPECT_EQ(FS::size(tree.path("flat"), {.isCancelled = atOnce.predicate()}), 0);
}

TEST(FileSystemSize, SurvivesATreeTenThousandLevelsDeep)
{
    FixtureTree tree;
    const QString before = tree.file("root/a-before", 4096);
    const QString after = tree.file("root/z-after", 8192);
    // The chain ten thousand folders deep lies between a-before and z-after by name, so the walk
    // must climb back from the bottom and still reach z-after.
    tree.deepChain("root/m", 10000, 20000);
    // The same chain measured from its top: the bottom file is all it holds.
    const qint64 chain = FS::size(tree.path("root/m"));
    EXPECT_GE(chain, 20000);
    // Folders add nothing themselves, so the root total is the chain plus the two files.
    EXPECT_EQ(FS::size(tree.path("root")), chain + allocated(before) + allocated(after));
}

TEST(FileSystemSize, ResumesShallowFoldersAfterADeepExcursion)
{
    FixtureTree tree;
    qint64 expected = 0;
    for (int i = 0; i < 300; ++i) {
        // arg(i, 3, 10, '0') pads the number to three digits, giving f000 to f299; each file is
        // one byte longer than the one before.
        expected += allocated(tree.file(QStringLiteral("wide/f%1").arg(i, 3, 10, QLatin1Char('0')), 1000 + i));
        // At i = 50, 150 and 250 a 200-level chain is placed among the files, so shallow entries
        // must be taken up again after each deep excursion.
        if (i % 100 == 50) {
            tree.deepChain(QStringLiteral("wide/chain%1").arg(i), 200, 5000);
            expected += FS::size(tree.path(QStringLiteral("wide/chain%1").arg(i)));
        }
    }
    EXPECT_EQ(FS::size(tree.path("wide")), expected);
}

TEST(FileSystemSize, DoesNotEnterPseudoFileSystems)
{
    // Pseudo file systems are not entered, so both measure 0.
    EXPECT_EQ(FS::size(QStringLiteral("/proc")), 0);
    EXPECT_EQ(FS::size(QStringLiteral("/sys")), 0);
}

TEST(FileSystemChildren, SortsByBytesAndFiltersHiddenEntries)
{
    FixtureTree tree;
    // Byte order puts ".hidden" (0x2E) first, then capitals, then "_" (0x5F) before lowercase,
    // giving Alpha, Zulu, _under, alpha, beta.
    for (const char* name : {"beta", "Alpha", "alpha", ".hidden", "Zulu", "_under"}) {
        tree.file(QStringLiteral("dir/") + QString::fromUtf8(name), 10);
    }
    const QString dir = tree.path("dir");
    QStringList names;
    for (const QString& child : FS::children(dir, {.includingHidden = false})) {
        names << FS::lastPathComponent(child);
    }
    EXPECT_EQ(names, (QStringList{"Alpha", "Zulu", "_under", "alpha", "beta"}));
    EXPECT_EQ(FS::children(dir, {.includingHidden = true}).first(), dir + QStringLiteral("/.hidden"));
    // A trailing slash on the folder is not doubled in the children's paths.
    EXPECT_EQ(FS::children(dir + QStringLiteral("/"), {.includingHidden = true}).first(),
              dir + QStringLiteral("/.hidden"));
}

TEST(FileSystemChildren, UnreadableOrMissingFoldersListNothing)
{
    FixtureTree tree;
    const QString file = tree.file("plain", 10);
    // A regular file, a missing path and an empty path all list nothing.
    EXPECT_TRUE(FS::children(file, {.includingHidden = true}).isEmpty());
    EXPECT_TRUE(FS::children(tree.path("missing"), {.includingHidden = true}).isEmpty());
    EXPECT_TRUE(FS::children(QString(), {.includingHidden = true}).isEmpty());
}

// A link given as the folder lists the folder it points to, each entry named
// through the link; a folder that cannot be read lists nothing.
TEST(FileSystemChildren, ALinkToAFolderListsItsTargetAndAClosedFolderNothing)
{
    test::asOrdinaryUser([] {
        FixtureTree tree;
        tree.file("real/a", 10);
        tree.file("real/.b", 10);
        const QString link = tree.symlink("link", tree.path("real"));
        // Children keep the link's path as their prefix rather than the resolved one, and stay in
        // byte order with .b first.
        EXPECT_EQ(FS::children(link, {.includingHidden = true}), (QStringList{link + "/.b", link + "/a"}));
        EXPECT_EQ(FS::children(link + "/", {.includingHidden = false}), QStringList{link + "/a"});

        tree.file("closed/c", 10);
        const QByteArray closed = QFile::encodeName(tree.path("closed"));
        // 0300 keeps write and search but drops read, so the folder can be entered but not listed.
        ASSERT_EQ(::chmod(closed.constData(), 0300), 0);
        EXPECT_TRUE(FS::children(tree.path("closed"), {.includingHidden = true}).isEmpty());
        ::chmod(closed.constData(), 0755);
    });
}

TEST(FileSystemChildren, NamesThatAreNotUtf8AreListedByTheirBytes)
{
    FixtureTree tree;
    const QString dir = tree.folder("odd");
    const QString good = tree.file("odd/good", 4096);
    // The name ends in two bytes that are not valid UTF-8; it is built as raw bytes and created
    // with open() directly.
    const QByteArray badName = platform::pathBytes(dir) + "/bad-\xff\xfe";
    const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // 8192 bytes of data, so the file occupies blocks that the size checks can see.
    ASSERT_EQ(::write(fd, QByteArray(8192, 'y').constData(), 8192), 8192);
    ::close(fd);
    struct stat st { };
    ASSERT_EQ(::lstat(badName.constData(), &st), 0);

    const QStringList listed = FS::children(dir, {.includingHidden = true});
    ASSERT_EQ(listed.size(), 2);
    // "bad-" sorts before "good", and the listed text converts back through pathBytes to the exact
    // bytes on disk, so it can be handed to the size and date calls.
    EXPECT_EQ(platform::pathBytes(listed[0]), badName);
    EXPECT_EQ(listed[1], good);
    EXPECT_EQ(FS::allocatedSize(listed[0]), qint64(st.st_blocks) * 512);
    EXPECT_TRUE(FS::modificationDate(listed[0]));
    // The folder total includes the odd-named file, so the size walk reads it by its bytes too.
    EXPECT_EQ(FS::size(dir), allocated(good) + qint64(st.st_blocks) * 512);
}

TEST(FileSystemDates, ReadModificationAndAccessDates)
{
    FixtureTree tree;
    tree.file("f", 10);
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    const QDateTime accessed = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    // Two distinct times, so a mix-up of modification and access time would show.
    tree.setTimes("f", modified, accessed);

    EXPECT_EQ(FS::modificationDate(tree.path("f")), modified);
    EXPECT_EQ(FS::lastAccessDate(tree.path("f")), accessed);
    // A missing path gives no value rather than a default date.
    EXPECT_FALSE(FS::modificationDate(tree.path("missing")).has_value());
    EXPECT_FALSE(FS::lastAccessDate(tree.path("missing")).has_value());
}

TEST(FileSystemVolumes, CapacityOfAReadableAndAMissingLocation)
{
    FixtureTree tree;
    const FS::VolumeCapacity capacity = FS::volumeCapacity(tree.root());
    EXPECT_GT(capacity.total, 0);
    // For a readable location, free space never exceeds the total.
    EXPECT_GE(capacity.total, capacity.free);
    const FS::VolumeCapacity missing = FS::volumeCapacity(tree.path("missing/deeper"));
    // A location that does not exist reports zero for both.
    EXPECT_EQ(missing.free, 0);
    EXPECT_EQ(missing.total, 0);
}
