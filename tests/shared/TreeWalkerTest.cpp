/*
 * Tests FS::TreeWalker's totals, indexing and level listings against independent counts taken from
 * fixture trees. The helpers build trees with hard links, symlinks, a fifo, a wide folder and deep
 * chains. blocksOfRegularFiles gives reference sizes by listing each inode once. Totals are
 * compared across thread counts, under a low descriptor limit and under cancellation. Indexing
 * results are gathered per worker, merged and sorted with FolderTree::before, then compared to a
 * serial BoundedWalk in name order. Level listings are printed as a compact shape string and
 * compared as text.
 */
#include "shared/TreeWalker.h"
#include "platform/machine/MountTable.h"
#include "shared/BoundedWalk.h"
#include "shared/FileSystem.h"
#include "support/FixtureTree.h"
#include "support/OpenFileLimit.h"
#include "support/Progress.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::CancelAfter;
using harborlite::test::FixtureTree;
using harborlite::test::ScopedOpenFileLimit;

namespace {

// 1 << 20 = 1048576 bytes; tests compare allocated sizes against it as a lower bound.
constexpr qint64 MiB = 1 << 20;

void hardLink(const QString& existing, const QString& added)
{
    // link(2) gives the same inode a second name, so a walker meets one inode under several paths;
    // asserting 0 stops the test if the file system refuses hard links.
    ASSERT_EQ(::link(QFile::encodeName(existing).constData(), QFile::encodeName(added).constData()), 0);
}

// A spine `depth` folders deep where every level also holds a side folder
// with one file: each level leaves a sibling waiting, far more than the
// walker keeps open. Built with openat so no path has to fit PATH_MAX.
QString comb(FixtureTree& tree, const QString& relative, int depth)
{
    const QString top = tree.folder(relative);
    // Each pass swaps this descriptor for its spine child, so every mkdirat and openat takes a
    // one-component name; the loop also ends early once an open fails and fd turns negative.
    int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        EXPECT_EQ(::mkdirat(fd, "side", 0755), 0);
        const int side = ::openat(fd, "side", O_RDONLY | O_DIRECTORY);
        const int file = ::openat(side, "f", O_WRONLY | O_CREAT, 0644);
        // Sizes grow by level so the files differ: level 0 writes 100 bytes and level 399 writes
        // 499.
        const QByteArray data(100 + i, 'x');
        EXPECT_EQ(::write(file, data.constData(), size_t(data.size())), data.size());
        ::close(file);
        ::close(side);
        // The spine is made after the side folder, so each level holds both a waiting sibling and
        // the next level.
        EXPECT_EQ(::mkdirat(fd, "spine", 0755), 0);
        const int next = ::openat(fd, "spine", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        // The parent's descriptor is closed only after the child's is open, so at most three are
        // held at once.
        fd = next;
    }
    ::close(fd);
    return top;
}

// An independent count: allocated blocks of the regular files below `root`,
// each inode once, links not followed.
qint64 blocksOfRegularFiles(const QString& root)
{
    // Keyed by (device, inode), so every further name of a hard-linked file is skipped.
    QSet<QPair<quint64, quint64>> seen;
    qint64 total = 0;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st { };
        if (::lstat(QFile::encodeName(it.next()).constData(), &st) == 0 && S_ISREG(st.st_mode)
            && !seen.contains({st.st_dev, st.st_ino})) {
            seen.insert({st.st_dev, st.st_ino});
            // st_blocks counts 512-byte units, so this is allocated space rather than length; a
            // 5000-byte file on 4096-byte blocks usually reports 16 units, 8192 bytes.
            total += qint64(st.st_blocks) * 512;
        }
    }
    return total;
}

// Folders of files, hard links within and across roots, links to folders,
// a fifo, a wide folder and a comb deep enough to exhaust the waiting folders.
struct MixedTree {
    FixtureTree tree;
    std::vector<QByteArray> roots;

    MixedTree()
    {
        // 40 folders of 5 files, 200 in all; d3/f2, for example, gets 1000 * 4 + 2 = 4002 bytes.
        for (int i = 0; i < 40; ++i) {
            for (int j = 0; j < 5; ++j) {
                tree.file(QStringLiteral("a/wide/d%1/f%2").arg(i).arg(j), 1000 * (i + 1) + j);
            }
        }
        // Three 4096-byte blocks, given two more names below: one inside root a and one inside
        // root b.
        const QString shared = tree.file("a/shared", 3 * 4096);
        tree.folder("b");
        hardLink(shared, tree.path("a/wide/d3/shared-again"));
        hardLink(shared, tree.path("b/shared-elsewhere"));
        tree.file("b/own", 5000);
        // Links that cross between a and b: a walker that followed them would count each tree
        // twice.
        tree.symlink("b/to-a", tree.path("a"));
        tree.symlink("a/wide/to-b", tree.path("b"));
        // A fifo is neither a regular file nor a folder, so blocksOfRegularFiles adds nothing for
        // it.
        EXPECT_EQ(::mkfifo(QFile::encodeName(tree.path("b/pipe")).constData(), 0600), 0);
        comb(tree, "c", 400);
        tree.deepChain("c/chain", 300, 7000);
        // The order matters: a comes before b, so root 0 claims the shared inode. The last root is
        // a file that also lies inside root b.
        roots = {QFile::encodeName(tree.path("a")), QFile::encodeName(tree.path("b")),
                 QFile::encodeName(tree.path("c")), QFile::encodeName(tree.path("b/own"))};
    }
};

} // namespace

TEST(TreeWalker, ParallelAndSingleThreadedWalksGiveTheSameTotals)
{
    MixedTree fixture;
    // An empty predicate and one thread: the serial walk that the parallel runs must match.
    const std::vector<qint64> single = FS::TreeWalker({}, 1).totals(fixture.roots);
    for (int threads : {2, 8}) {
        // Three rounds per thread count, since which worker reaches the shared inode first can
        // differ from run to run.
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(FS::TreeWalker({}, threads).totals(fixture.roots), single) << threads << " threads";
        }
    }
    // The shared file belongs to the first root that reaches it; nested roots
    // without hard links count on their own.
    EXPECT_EQ(single[0], blocksOfRegularFiles(fixture.tree.path("a")));
    // Root b loses the shared file's allocation because root a, listed first, already counted it.
    EXPECT_EQ(single[1],
              blocksOfRegularFiles(fixture.tree.path("b")) - FS::allocatedSize(fixture.tree.path("a/shared")));
    EXPECT_EQ(single[2], blocksOfRegularFiles(fixture.tree.path("c")));
    EXPECT_EQ(single[3], FS::allocatedSize(fixture.tree.path("b/own")));
    // FS::size of the whole fixture agrees with the reference, so each inode counts once across
    // all its names.
    EXPECT_EQ(FS::size(fixture.tree.root()), blocksOfRegularFiles(fixture.tree.root()));
}

TEST(TreeWalker, HardLinksCountOncePerWalker)
{
    FixtureTree tree;
    const QString file = tree.file("one/big", MiB);
    tree.folder("two");
    hardLink(file, tree.path("one/big-again"));
    hardLink(file, tree.path("two/big-third"));
    const qint64 once = FS::allocatedSize(file);
    // Guards that the fixture really allocated blocks, so the equalities below do not pass as 0 ==
    // 0.
    EXPECT_GE(once, MiB);
    EXPECT_EQ(FS::size(tree.path("one")), once);
    EXPECT_EQ(FS::size(tree.root()), once);
    // A fresh FS::size call counts the inode again, even when it is reached through its third
    // name.
    EXPECT_EQ(FS::size(tree.path("two/big-third")), once);

    FS::TreeWalker walker;
    // two is listed first and claims the inode; one then gets 0, though it holds two names of it.
    EXPECT_EQ(walker.totals({QFile::encodeName(tree.path("two")), QFile::encodeName(tree.path("one"))}),
              (std::vector<qint64>{once, 0}));
    // Later walks of the same walker do not count it again.
    EXPECT_EQ(walker.total(QFile::encodeName(tree.path("one"))), 0);
}

TEST(TreeWalker, ALinkIsMeasuredAsItselfWithOrWithoutATrailingSlash)
{
    FixtureTree tree;
    tree.file("target/big", MiB);
    const QString link = tree.symlink("link", tree.path("target"));
    // Trailing slashes do not make the link resolve to its target.
    EXPECT_EQ(FS::size(link + "/"), FS::size(link));
    EXPECT_EQ(FS::size(link + "//"), FS::allocatedSize(link));
    // Below MiB, so the target's 1 MiB file was not counted through the link.
    EXPECT_LT(FS::size(link + "/"), MiB);
}

TEST(TreeWalker, StaysWithinALowDescriptorLimit)
{
    MixedTree fixture;
    // Taken before c/deeper exists; the deeper total is subtracted from root 2 below to compare
    // like with like.
    const std::vector<qint64> expected = FS::TreeWalker({}, 1).totals(fixture.roots);
    // A chain of 3000 levels, far more than the 128 descriptors allowed below.
    fixture.tree.deepChain("c/deeper", 3000, 9000);
    const qint64 deeper = FS::TreeWalker({}, 1).total(QFile::encodeName(fixture.tree.path("c/deeper")));
    EXPECT_GE(deeper, 9000);
    // The walk below runs under the 128-descriptor limit this object sets for its scope.
    ScopedOpenFileLimit limit(128);
    std::vector<qint64> measured = FS::TreeWalker().totals(fixture.roots);
    measured[2] -= deeper;
    EXPECT_EQ(measured, expected);
}

TEST(TreeWalker, CancellationStopsEveryThread)
{
    MixedTree fixture;
    const std::vector<qint64> full = FS::TreeWalker().totals(fixture.roots);
    // 0 cancels at the first poll; the larger counts stop the walk part way through.
    for (int after : {0, 1, 50, 500}) {
        CancelAfter cancel(after);
        const std::vector<qint64> partial = FS::TreeWalker(cancel.predicate()).totals(fixture.roots);
        for (std::size_t i = 0; i < full.size(); ++i) {
            // Cancelling only drops work, so no root can exceed its full total.
            EXPECT_LE(partial[i], full[i]) << after;
        }
        if (after == 0) {
            // Only the root that is a file counts: it takes no poll.
            EXPECT_EQ(partial, (std::vector<qint64>{0, 0, 0, full[3]})) << after;
        }
    }
}

TEST(TreeWalker, MissingRootsAndPseudoFileSystemsCountNothing)
{
    FixtureTree tree;
    // A missing path, an empty path, /proc and /sys each give 0, and there is still one slot per
    // root.
    EXPECT_EQ(FS::TreeWalker().totals({QFile::encodeName(tree.path("missing")), QByteArray(), "/proc", "/sys"}),
              (std::vector<qint64>{0, 0, 0, 0}));
}

namespace {

// Every regular file below the root, in the order a serial walk in name order meets them.
QStringList filesInNameOrder(const QString& root, bool skipHidden)
{
    // folders[d] holds the path of the folder at depth d; file and child paths are built from it.
    QStringList files;
    std::vector<QString> folders{root};
    FS::BoundedWalk::Visitor visitor;
    visitor.entry = [&](const FS::BoundedWalk::Folder& folder, const FS::BoundedWalk::Entry& entry) {
        const QString path =
            folders[folder.depth] + '/' + QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()));
        if (entry.type == DT_DIR) {
            // The resize drops stale deeper slots. The paths are right only if the walk reports a
            // folder's entries after the folder itself and before its next sibling.
            folders.resize(folder.depth + 2);
            folders[folder.depth + 1] = path;
        } else if (entry.type == DT_REG) {
            files << path;
        }
        // go continues into every folder, so the serial list covers the whole tree.
        return FS::BoundedWalk::Step::go;
    };
    // nameOrder makes the order fixed; skipHidden is passed through so the reference matches the
    // indexing options.
    FS::BoundedWalk::run(AT_FDCWD, QFile::encodeName(root).toStdString(), visitor,
                         {.nameOrder = true, .skipHidden = skipHidden});
    return files;
}

// One file handed over: the node of its folder plus its own name.
struct Met {
    const FS::FolderTree::Node* folder;
    std::string name;
};

// What an index walk handed over, sorted into walk order, as paths.
QStringList sortedPaths(std::vector<std::vector<Met>>& perWorker)
{
    std::vector<Met> all;
    for (std::vector<Met>& list : perWorker) {
        all.insert(all.end(), list.begin(), list.end());
    }
    // FolderTree::before orders (folder, name) pairs in walk order, so the result no longer
    // depends on which worker got which file.
    std::sort(all.begin(), all.end(),
              [](const Met& a, const Met& b) { return FS::FolderTree::before(*a.folder, a.name, *b.folder, b.name); });
    QStringList paths;
    for (const Met& met : all) {
        paths << QString::fromStdString(FS::FolderTree::path(*met.folder, met.name));
    }
    return paths;
}

} // namespace

// The parallel walk hands every regular file over once, with a folder that
// names it; sorted by walk order they read as a serial walk in name order.
TEST(TreeWalker, IndexingHandsOverEveryFileOnceInAnyThreadCount)
{
    MixedTree fixture;
    const QString a = fixture.tree.path("a");
    const QString c = fixture.tree.path("c");
    // a then c, matching the order 0 then 1 of the index calls below.
    const QStringList expected = filesInNameOrder(a, false) + filesInNameOrder(c, false);
    // a holds 202 regular files (200 wide, plus two names of shared) and the comb 400 more, so 602
    // already pass this bound.
    ASSERT_GT(expected.size(), 600);
    for (int threads : {1, 8}) {
        FS::TreeWalker walker({}, threads);
        // One list per possible worker index, so each worker appends only to its own vector and
        // the callback needs no lock.
        std::vector<std::vector<Met>> perWorker(FS::TreeWalker::kMaxThreads);
        FS::TreeWalker::Indexing indexing;
        indexing.file = [&](int worker, const FS::FolderTree::Node& folder, std::string_view name,
                            const struct stat& st) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            perWorker[std::size_t(worker)].push_back({&folder, std::string(name)});
        };
        EXPECT_TRUE(walker.index(QFile::encodeName(a), 0, indexing));
        EXPECT_TRUE(walker.index(QFile::encodeName(c), 1, indexing));
        // Both names of the shared file appear: indexing hands over every regular file path, not
        // each inode once.
        EXPECT_EQ(sortedPaths(perWorker), expected) << threads << " threads";
    }
}

TEST(TreeWalker, IndexingPassesOverHiddenRefusedAndSetAsideFolders)
{
    FixtureTree tree;
    tree.file("r/.hidden/h", 10);
    tree.file("r/.dot", 10);
    tree.file("r/keep/k", 10);
    tree.file("r/node_modules/n", 10);
    tree.file("r/aside/inner/i", 10);
    tree.file("r/top", 10);
    struct stat aside { };
    ASSERT_EQ(::stat(QFile::encodeName(tree.path("r/aside")).constData(), &aside), 0);

    FS::TreeWalker walker;
    // The folder is identified by device and inode, so the walk of r passes over it whatever its
    // path.
    walker.setAside(aside.st_dev, aside.st_ino);
    std::vector<std::vector<Met>> perWorker(FS::TreeWalker::kMaxThreads);
    FS::TreeWalker::Indexing indexing;
    indexing.skipHidden = true;
    // Refusing node_modules keeps its file n from being handed over.
    indexing.entersFolder = [](std::string_view name) { return name != "node_modules"; };
    indexing.file = [&](int worker, const FS::FolderTree::Node& folder, std::string_view name, const struct stat&) {
        perWorker[std::size_t(worker)].push_back({&folder, std::string(name)});
    };
    const QByteArray root = QFile::encodeName(tree.path("r"));
    ASSERT_TRUE(walker.index(root, 0, indexing));
    // .hidden and .dot are skipped as hidden, node_modules is refused and aside is set aside, so
    // only keep/k and top remain.
    EXPECT_EQ(sortedPaths(perWorker), (QStringList{tree.path("r/keep/k"), tree.path("r/top")}));
    // The folder set aside is walked as a root of its own.
    perWorker.assign(FS::TreeWalker::kMaxThreads, {});
    ASSERT_TRUE(walker.index(QFile::encodeName(tree.path("r/aside")), 1, indexing));
    EXPECT_EQ(sortedPaths(perWorker), QStringList{tree.path("r/aside/inner/i")});
}

namespace {

// "name=bytes" of an entry, "(folded)" after a listed folder's folded bytes,
// children in brackets; in blocks of 4096.
QString levelShape(const FS::TreeWalker::Entry& entry)
{
    // Bytes are shown in 4096-byte blocks: 5 * 4096 prints as 5.
    QString text = QString::fromUtf8(entry.name) + '=' + QString::number(entry.bytes / 4096);
    if (entry.isListed) {
        QStringList parts;
        for (const FS::TreeWalker::Entry& child : entry.children) {
            parts << levelShape(child);
        }
        // The number in brackets is the bytes folded into a listed folder rather than shown as
        // children.
        text += "(" + QString::number(entry.folded / 4096) + ")[" + parts.join(',') + ']';
    } else if (entry.isDirectory) {
        text += '/';
    }
    return text;
}

} // namespace

TEST(TreeWalker, LevelsListTheFirstLevelsEntryByEntryAndCountTheRestWhole)
{
    FixtureTree tree;
    tree.file("root/b-file", 2 * 4096);
    tree.file("root/a/small", 4096);
    tree.file("root/a/large", 5 * 4096);
    tree.file("root/a/deep/x/y", 3 * 4096);
    tree.file("root/a/deep/z", 4096);
    tree.file("root/tiny", 4096);
    tree.file("root/empty");
    tree.symlink("root/link", tree.path("root/a"));
    const QString shared = tree.file("root/c/linked", 4 * 4096);
    hardLink(shared, tree.path("root/a/deep/x/again"));
    hardLink(shared, tree.path("root/c/twice"));

    FS::TreeWalker::Levels levels;
    // With depth 3, the root, a and deep are listed entry by entry; x, one level further down, is
    // counted whole.
    levels.depth = 3;
    // Below level 1, a 4096-byte file such as a/small folds, while the 5 * 4096 a/large is listed.
    levels.smallFile = 2 * 4096;
    for (int threads : {1, 8}) {
        const FS::TreeWalker::Entry root =
            FS::TreeWalker({}, threads).levels(QFile::encodeName(tree.path("root")), levels);
        // Level-1 files stay however small; below it small files fold; the
        // hard-linked file counts once, where listing order first reaches it:
        // a/deep/x, counted whole at the depth limit.
        EXPECT_EQ(levelShape(root).toStdString(),
                  tree.path("root").toStdString()
                      + "=17(0)["
                        "a=14(1)[deep=8(1)[x=7/],large=5],"
                        "b-file=2,"
                        "c=0(0)[linked=0,twice=0],"
                        "empty=0,link=0,tiny=1]")
            << threads << " threads";
        // Root bytes match the independent count, so the hard-linked file counts once in the whole
        // listing.
        EXPECT_EQ(root.bytes, blocksOfRegularFiles(tree.path("root")));
    }
}

// Network file systems mounted below the root are left out of the listings,
// never opened.
TEST(TreeWalker, LevelsTellWhenEachRootEntryIsCountedAndNeverOpenNetworkMounts)
{
    FixtureTree tree;
    for (int i = 0; i < 6; ++i) {
        // Six chains d0 to d5 of 20 to 25 levels, whose files take 1 to 6 blocks.
        tree.deepChain(QStringLiteral("root/d%1").arg(i), 20 + i, 4096 * (i + 1));
    }
    tree.file("root/file", 4096);
    tree.file("root/away/inside", 100 * 4096);
    // 100-block files below both folders that the mount table below marks as network mounts;
    // counting either would show in the total.
    tree.file("root/d0/away/inside", 100 * 4096);

    std::mutex mutex;
    QStringList listed;
    std::vector<std::size_t> finished;
    FS::TreeWalker::Levels levels;
    levels.depth = 2;
    // Callbacks may come from worker threads, hence the mutex. The check shows the listing is
    // reported before any root entry finishes.
    levels.listed = [&](const FS::TreeWalker::Entry& root) {
        std::lock_guard lock(mutex);
        for (const FS::TreeWalker::Entry& entry : root.children) {
            listed << QString::fromUtf8(entry.name);
        }
        EXPECT_TRUE(finished.empty());
    };
    levels.finished = [&](std::size_t index) {
        std::lock_guard lock(mutex);
        finished.push_back(index);
    };
    // Replaces the mount table seen by platform::mountTable() for this scope, marking root/away as
    // sshfs and root/d0/away as nfs4.
    const platform::Seam<QList<platform::MountEntry>>::Override mounts(
        platform::mountTable(),
        {{"/", "ext4", makedev(254, 0)},
         {tree.path("root/away"), "fuse.sshfs", makedev(0, 60)},
         {tree.path("root/d0/away"), "nfs4", makedev(0, 61)}});
    const FS::TreeWalker::Entry root = FS::TreeWalker().levels(QFile::encodeName(tree.path("root")), levels);

    // Neither away folder is listed.
    EXPECT_EQ(listed, (QStringList{"d0", "d1", "d2", "d3", "d4", "d5", "file"}));
    std::sort(finished.begin(), finished.end());
    // One finished call per root entry, indexes 0 to 6; sorted first, since threads finish in any
    // order.
    EXPECT_EQ(finished, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    // 1 + 2 + ... + 6 blocks from the chains plus 1 for file: 22 blocks, with neither 100-block
    // file counted.
    EXPECT_EQ(root.bytes, 4096 * (1 + 2 + 3 + 4 + 5 + 6 + 1));
    EXPECT_EQ(root.children.size(), 7u);
}

TEST(TreeWalker, CancelledLevelsKeepWhatWasCountedAndFinishNothingMore)
{
    MixedTree fixture;
    FS::TreeWalker::Levels levels;
    levels.depth = 2;
    std::atomic<int> finished{0};
    levels.finished = [&](std::size_t) { ++finished; };
    // The uncancelled total that every cancelled walk must stay within.
    const qint64 full = FS::TreeWalker().levels(QFile::encodeName(fixture.tree.root()), levels).bytes;
    EXPECT_GT(finished.load(), 0);
    for (int after : {0, 1, 50, 500}) {
        finished = 0;
        CancelAfter cancel(after);
        const FS::TreeWalker::Entry partial =
            FS::TreeWalker(cancel.predicate()).levels(QFile::encodeName(fixture.tree.root()), levels);
        EXPECT_LE(partial.bytes, full) << after;
        if (after == 0) {
            // Cancelled at the first poll, the walk lists no entries and finishes none.
            EXPECT_TRUE(partial.children.empty());
            EXPECT_EQ(finished.load(), 0);
        }
    }
    // A missing root and the /proc pseudo file system both give an empty listing.
    EXPECT_TRUE(FS::TreeWalker().levels(QFile::encodeName(fixture.tree.path("missing")), levels).children.empty());
    EXPECT_TRUE(FS::TreeWalker().levels("/proc", levels).children.empty());
}
