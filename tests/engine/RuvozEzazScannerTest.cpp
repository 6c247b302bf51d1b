/*
 * Checks RuvozEzazScanner's disk maps and one-level expansions against small fixture trees. Most
 * tests build files through FixtureTree, run buildTree or expansion, and compare the result
 * through shape(). shape() is a text form that records names, block counts, directory marks and
 * child order. The cases cover folding of small children, largest-first order, hard links counted
 * once, symbolic links that add nothing, pseudo and network mounts left unentered, progress
 * reports in listing order, cancellation that keeps finished work, and names that are not UTF-8.
 * One test swaps the mount table through a seam override held for its scope.
 */
#include "engine/scanners/RuvozEzazScanner.h"
#include "platform/PathText.h"
#include "platform/machine/MountTable.h"
#include "shared/FileSystem.h"
#include "support/FixtureTree.h"
#include "support/Progress.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::CancelAfter;
using harborlite::test::FixtureTree;

namespace {

// Sizes in whole blocks, so allocated and logical sizes agree.
constexpr qint64 U = 8192;
// Passed as the scanner's first argument in the map tests. In the first test every entry under ten
// blocks below the top level is folded: mid's b=4 and c=3 become one "Smaller items"=7, while
// small-file=5 at the top level stays listed.
constexpr qint64 kMinimum = 10 * U;

// Name, size and children of a node, ids left out: "name=size[child,child]".
QString shape(const DiskNode& node)
{
    // Sizes print as whole blocks, so 20*U prints 20, and a trailing "/" marks a directory.
    // Children print in stored order, so one string comparison checks sizes, nesting and sort
    // order together, e.g. "folder=20/[big=20]".
    QString text = node.name + '=' + QString::number(node.size / U) + (node.isDirectory ? "/" : "");
    if (!node.children.empty()) {
        QStringList parts;
        for (const DiskNode& child : node.children) {
            parts << shape(child);
        }
        text += '[' + parts.join(',') + ']';
    }
    return text;
}

// One progress call as recorded; the defaulted == makes list comparison exact on both fraction and
// name.
struct Report {
    double fraction;
    QString name;
    bool operator==(const Report&) const = default;
};

} // namespace

TEST(RuvozEzazScanner, FoldsSmallChildrenBelowTheTopLevelAndSortsLargestFirst)
{
    FixtureTree tree;
    tree.file("root/small-file", 5 * U);
    tree.file("root/folder/big", 20 * U);
    tree.file("root/top/mid/a", 30 * U);
    tree.file("root/top/mid/b", 4 * U);
    tree.file("root/top/mid/c", 3 * U);
    tree.file("root/top/all-small/x", 4 * U);
    tree.file("root/top/all-small/y", 7 * U);
    tree.file("root/top/all-small/deeper/z", 2 * U);
    tree.file("root/.hidden/h", 12 * U);
    // Zero-size entries leave no node: neither empty-file nor empty-folder appears in the expected
    // shape.
    tree.file("root/empty-file");
    tree.folder("root/empty-folder");
    tree.file("root/target/huge", 50 * U);
    // The link points at a 50-block folder yet adds nothing to top: top=50 is mid's 37 plus
    // all-small's 13.
    tree.symlink("root/top/link-to-target", tree.path("root/target"));
    tree.file("root/deep/l2/l3/l4/l5/bottom", 11 * U);
    tree.file("root/deep/l2/l3/l4/beside", 11 * U);

    // With 4 as the second argument the deep chain stops at l4, which still carries the 22 blocks
    // of bottom and beside below it. Root 159 = 50 + 50 + 22 + 20 + 12 + 5; target sorts before
    // top at equal size, and .hidden counts like any folder.
    const DiskNode map = RuvozEzazScanner(kMinimum, 4).buildTree(tree.path("root/"));
    EXPECT_EQ(shape(map),
              "root=159/["
              "target=50/[huge=50],"
              "top=50/[mid=37/[a=30,Smaller items=7/],all-small=13/],"
              "deep=22/[l2=22/[l3=22/[l4=22/]]],"
              "folder=20/[big=20],"
              ".hidden=12/[h=12],"
              "small-file=5]");
    // The map was asked for "root/", but its url carries no trailing slash.
    EXPECT_EQ(map.url, tree.path("root"));
    EXPECT_TRUE(map.isDirectory);
    // children[1] is top, its children[0] is mid, and mid's children[1] is the folded node, which
    // carries mid's path and no children of its own.
    const DiskNode& smaller = map.children[1].children[0].children[1];
    EXPECT_EQ(smaller.url, tree.path("root/top/mid"));
    EXPECT_TRUE(smaller.children.empty());
    // A folder whose children were all folded counts whole.
    EXPECT_EQ(map.children[1].children[1].size, FS::size(tree.path("root/top/all-small")));

    // With 1 as the second argument the map stops one level down, but mid and all-small still
    // carry their whole sizes.
    const DiskNode expansion = RuvozEzazScanner(kMinimum, 1).buildTree(tree.path("root/top"));
    EXPECT_EQ(shape(expansion), "top=50/[mid=37/,all-small=13/]");

    // Two scans of the same tree give the same shape yet compare unequal, so DiskNode equality
    // covers more than shape prints; a copy still equals and hashes like its source.
    const DiskNode again = RuvozEzazScanner(kMinimum, 4).buildTree(tree.path("root"));
    EXPECT_EQ(shape(again), shape(map));
    EXPECT_NE(again, map);
    EXPECT_EQ(map, map);
    EXPECT_EQ(qHash(map), qHash(DiskNode(map)));
}

TEST(RuvozEzazScanner, HardLinksCountOnceInTheWholeMap)
{
    FixtureTree tree;
    const QString file = tree.file("root/a/in-a", 40 * U);
    tree.folder("root/b/deep/er/still");
    // A second name for in-a sits four levels under b. It is counted once, under a, so b holds
    // only own=12, its otherwise empty chain leaves no node, and the root totals 40 + 12 = 52
    // rather than 92.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(tree.path("root/b/deep/er/still/in-b")).constData()),
              0);
    tree.file("root/b/own", 12 * U);
    const DiskNode map = RuvozEzazScanner(kMinimum, 4).buildTree(tree.path("root"));
    EXPECT_EQ(shape(map), "root=52/[a=40/[in-a=40],b=12/[own=12]]");
}

TEST(RuvozEzazScanner, ProgressNamesEachTopLevelEntryThenTheRoot)
{
    FixtureTree tree;
    for (const char* name : {"a", "b", "c", "d"}) {
        // Four one-block files, so each top-level entry is a quarter of the work and the reports
        // run 0, 0.25, 0.5 and 0.75 before the root's 1.0.
        tree.file(QStringLiteral("root/") + name, U);
    }
    // A sibling of root, left empty for the last check.
    tree.folder("empty");
    std::mutex mutex;
    QList<Report> reports;
    // The mutex guards reports because calls may come from threads measuring folders side by side.
    const RuvozEzazScanner::Progress record = [&](double fraction, const QString& name) {
        std::lock_guard lock(mutex);
        reports.append({fraction, name});
    };
    RuvozEzazScanner().buildTree(tree.path("root"), record);
    EXPECT_EQ(reports, (QList<Report>{{0.0, "a"}, {0.25, "b"}, {0.5, "c"}, {0.75, "d"}, {1.0, "root"}}));
    // Folders measured side by side are still told about in listing order.
    for (int i = 0; i < 8; ++i) {
        // Eight chains whose arguments change with i; the reports must still follow listing order
        // f0 to f7, with fraction i/8.
        tree.deepChain(QStringLiteral("folders/f%1").arg(i), 40 - 4 * i, (i + 1) * U);
    }
    reports.clear();
    RuvozEzazScanner().buildTree(tree.path("folders"), record);
    QList<Report> expected;
    for (int i = 0; i < 8; ++i) {
        expected.append({i / 8.0, QStringLiteral("f%1").arg(i)});
    }
    expected.append({1.0, "folders"});
    EXPECT_EQ(reports, expected);
    reports.clear();
    // A folder with no entries reports only the final 1.0 under its own name and maps to a
    // zero-size directory.
    const DiskNode empty = RuvozEzazScanner().buildTree(tree.path("empty"), record);
    EXPECT_EQ(reports, (QList<Report>{{1.0, "empty"}}));
    EXPECT_EQ(shape(empty), "empty=0/");
}

TEST(RuvozEzazScanner, CancellationKeepsWhatWasMeasured)
{
    FixtureTree tree;
    for (int i = 0; i < 6; ++i) {
        tree.file(QStringLiteral("root/f%1").arg(i), (i + 1) * U);
    }
    int calls = 0;
    std::mutex mutex;
    // Answers true once the fourth top-level entry has started.
    int started = 0;
    // Counts progress calls. afterThree reads the same count, so both lambdas share started under
    // one mutex.
    const RuvozEzazScanner::Progress count = [&](double, const QString&) {
        std::lock_guard lock(mutex);
        ++started;
    };
    // Cancellation predicate; it turns true once the fourth report, the one for f3, has come in.
    const auto afterThree = [&] {
        std::lock_guard lock(mutex);
        ++calls;
        return started > 3;
    };
    const DiskNode map = RuvozEzazScanner().buildTree(tree.path("root"), count, afterThree);
    // Only f0 to f2 survive, largest first, totalling 1 + 2 + 3 = 6 blocks; f3 and later entries
    // are dropped.
    EXPECT_EQ(shape(map), "root=6/[f2=3,f1=2,f0=1]");
    EXPECT_GT(calls, 0);

    // Cancels from the first question, so mapping "/" returns a bare node named "/" without
    // walking the disk.
    CancelAfter atOnce(0);
    const DiskNode none = RuvozEzazScanner().buildTree(QStringLiteral("/"), {}, atOnce.predicate());
    EXPECT_EQ(none.name, "/");
    EXPECT_TRUE(none.children.empty());
}

TEST(RuvozEzazScanner, PseudoFileSystemsAreNotEntered)
{
    // Even as the root of the map, /proc yields no size and no children.
    const DiskNode map = RuvozEzazScanner().buildTree(QStringLiteral("/proc"));
    EXPECT_EQ(map.size, 0);
    EXPECT_TRUE(map.children.empty());
}

TEST(RuvozEzazScanner, NetworkFileSystemsAreNotEnteredUnlessTheMapIsOfOne)
{
    FixtureTree tree;
    tree.file("root/local", 20 * U);
    tree.file("root/share/remote", 30 * U);
    tree.file("root/share/nested/deeper", 12 * U);
    tree.file("root/deep/er/mount/remote", 40 * U);
    tree.file("root/deep/er/kept", 11 * U);
    // Three network mounts of kinds nfs4, cifs and fuse.sshfs inside the fixture, plus a local
    // root.
    const platform::Seam<QList<platform::MountEntry>>::Override mounts(
        platform::mountTable(),
        {{"/", "ext4", makedev(254, 0), "/dev/vda1"},
         {tree.path("root/share"), "nfs4", makedev(0, 60), "server:/export"},
         {tree.path("root/share/nested"), "cifs", makedev(0, 61), "//server/nested"},
         {tree.path("root/deep/er/mount"), "fuse.sshfs", makedev(0, 62), "me@host:"}});

    // None of them is entered from root: only local=20 and kept=11 remain, for a total of 31, and
    // er lists kept alone.
    EXPECT_EQ(shape(RuvozEzazScanner(kMinimum, 4).buildTree(tree.path("root"))),
              "root=31/[local=20,deep=11/[er=11/[kept=11]]]");
    // A map of the share itself reads it, but not the share mounted inside it.
    EXPECT_EQ(shape(RuvozEzazScanner(kMinimum, 4).buildTree(tree.path("root/share"))), "share=30/[remote=30]");
    // The cifs mount, mapped on its own, is read in full.
    EXPECT_EQ(shape(RuvozEzazScanner(kMinimum, 4).buildTree(tree.path("root/share/nested"))), "nested=12/[deeper=12]");
}

TEST(RuvozEzazScanner, AnExpansionListsOneLevelLargestFirstWithFoldersMeasuredWhole)
{
    FixtureTree tree;
    tree.file("folder/b-file", 3 * U);
    tree.file("folder/a-file", 3 * U);
    tree.file("folder/.hidden/inside/deep", 9 * U);
    tree.file("folder/sub/x", 2 * U);
    tree.file("folder/sub/y/z", 5 * U);
    tree.file("folder/empty");
    tree.folder("folder/empty-folder");
    // Neither the link to sub nor the hard link x-again adds anything: sub is 2 + 5 = 7 blocks.
    tree.symlink("folder/link", tree.path("folder/sub"));
    ASSERT_EQ(::link(QFile::encodeName(tree.path("folder/sub/x")).constData(),
                     QFile::encodeName(tree.path("folder/sub/y/x-again")).constData()),
              0);

    // One level only: folders come without children yet with their whole sizes, while empty
    // entries and links are left out.
    const std::vector<DiskNode> level = RuvozEzazScanner().expansion(tree.path("folder"));
    QStringList shapes;
    for (const DiskNode& node : level) {
        shapes << shape(node);
        // Each node's url is the folder's path plus the node's own name.
        EXPECT_EQ(node.url, tree.path("folder/" + node.name));
    }
    // Equal sizes keep name order.
    EXPECT_EQ(shapes, (QStringList{".hidden=9/", "sub=7/", "a-file=3", "b-file=3"}));
    // A missing folder gives an empty list.
    EXPECT_TRUE(RuvozEzazScanner().expansion(tree.path("missing")).empty());
    CancelAfter atOnce(0);
    // An expansion cancelled at once gives an empty list.
    EXPECT_TRUE(RuvozEzazScanner().expansion(tree.path("folder"), atOnce.predicate()).empty());
}

// Names that are not UTF-8 are entries like any other: the map's total is
// every byte below the root, as a walk that never looks at names counts it.
TEST(RuvozEzazScanner, NamesThatAreNotUtf8CountInTheMap)
{
    FixtureTree tree;
    tree.file("root/plain/big", 20 * U);
    tree.folder("root/plain/deeper");
    // Raw path bytes, so names containing bytes that are not UTF-8 can be appended and created
    // through POSIX calls.
    const QByteArray root = platform::pathBytes(tree.path("root"));
    // Creates a file of exactly bytes bytes at a raw byte path and fails the test if open or write
    // falls short.
    const auto write = [](const QByteArray& path, qint64 bytes) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path.toStdString();
        ASSERT_EQ(::write(fd, QByteArray(bytes, 'x').constData(), size_t(bytes)), bytes);
        ::close(fd);
    };
    ASSERT_EQ(::mkdir((root + "/dossier-\xe9").constData(), 0755), 0);
    write(root + "/dossier-\xe9/inside", 30 * U);
    write(root + "/top-\xff", 3 * U);
    write(root + "/plain/bad-\xfe", 12 * U);
    write(root + "/plain/deeper/bad-\xfd", 2 * U);

    // Progress and cancellation are both passed explicitly as empty.
    const DiskNode map = RuvozEzazScanner(kMinimum, 4).buildTree(tree.path("root"), {}, {});
    EXPECT_EQ(map.size, FS::size(tree.path("root")));
    // 20 + 30 + 3 + 12 + 2 = 67 blocks, the same as a byte count of the whole tree.
    EXPECT_EQ(map.size, (20 + 30 + 3 + 12 + 2) * U);
    QStringList names;
    for (const DiskNode& child : map.children) {
        names << shape(child);
    }
    // plain is 20 + 12 + 2 = 34: its deeper folder of 2 blocks folds into Smaller items. Names
    // that are not UTF-8 show through pathText.
    EXPECT_EQ(names,
              (QStringList{"plain=34/[big=20,bad-" + platform::pathText(QByteArray("\xfe")) + "=12,Smaller items=2/]",
                           platform::pathText(QByteArray("dossier-\xe9")) + "=30/[inside=30]",
                           platform::pathText(QByteArray("top-\xff")) + "=3"}));
}
