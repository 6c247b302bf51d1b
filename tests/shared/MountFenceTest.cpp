#include "shared/MountFence.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "shared/BoundedWalk.h"
#include "shared/FileSystem.h"
#include "shared/TreeWalker.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <sys/sysmacros.h>

using namespace harborlite;
using harborlite::test::FixtureTree;

namespace {

// A home holding a user's sshfs share at mnt/server (with a Samba share
// mounted inside it), a USB stick at mnt/usb, an NFS export deeper down, a
// cloud bucket of a FUSE client nobody listed (mnt/bucket), an automount
// point of a share (mnt/auto, whose first look would mount it) and a disk of
// a local FUSE driver (mnt/ntfs), as the mount table has them; the folders
// themselves are plain ones.
struct SharesBelow {
    FixtureTree tree;
    QString home = tree.folder("home");
    qint64 local = FS::allocatedSize(tree.file("home/local/file", 4096));
    qint64 stick = FS::allocatedSize(tree.file("home/mnt/usb/kept", 8192));
    qint64 disk = FS::allocatedSize(tree.file("home/mnt/ntfs/disk", 12288));
    qint64 remote = FS::allocatedSize(tree.file("home/mnt/server/remote", 40960));
    qint64 nested = FS::allocatedSize(tree.file("home/mnt/server/nested/inner", 20480));
    qint64 export_ = FS::allocatedSize(tree.file("home/deep/er/share/far", 81920));
    qint64 bucket = FS::allocatedSize(tree.file("home/mnt/bucket/object", 16384));
    qint64 automounted = FS::allocatedSize(tree.file("home/mnt/auto/mounted", 24576));
    platform::Seam<QList<platform::MountEntry>>::Override mounts{
        platform::mountTable(),
        {{"/", "ext4", makedev(254, 0)},
         {tree.path("home/mnt/server"), "fuse.sshfs", makedev(0, 60)},
         {tree.path("home/mnt/server/nested"), "cifs", makedev(0, 61)},
         {tree.path("home/mnt/usb"), "vfat", makedev(8, 17)},
         {tree.path("home/mnt/ntfs"), "fuseblk", makedev(8, 18)},
         {tree.path("home/deep/er/share"), "nfs4", makedev(0, 62)},
         {tree.path("home/mnt/bucket"), "fuse.gcsfuse", makedev(0, 63)},
         {tree.path("home/mnt/auto"), "autofs", makedev(0, 64)}}};
};

// Every file an indexing walk of the folder hands over, by name.
QStringList indexed(const QString& root)
{
    std::mutex mutex;
    QStringList names;
    FS::TreeWalker::Indexing indexing;
    indexing.file = [&](int, const FS::FolderTree::Node&, std::string_view name, const struct stat&) {
        const std::lock_guard lock(mutex);
        names << QString::fromUtf8(name.data(), qsizetype(name.size()));
    };
    FS::TreeWalker().index(QFile::encodeName(root), 0, indexing);
    names.sort();
    return names;
}

// Every entry a serial walk of the folder shows, by name.
QStringList walked(const QString& root)
{
    QStringList names;
    FS::BoundedWalk::Visitor visitor;
    visitor.entry = [&](const FS::BoundedWalk::Folder&, const FS::BoundedWalk::Entry& entry) {
        names << QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()));
        return FS::BoundedWalk::Step::go;
    };
    FS::BoundedWalk::run(AT_FDCWD, QFile::encodeName(root).toStdString(), visitor, {.nameOrder = true});
    return names;
}

// The entries of a walk of levels three deep, by path below the root.
QStringList levels(const QString& root)
{
    FS::TreeWalker::Levels levels;
    levels.depth = 3;
    const FS::TreeWalker::Entry top = FS::TreeWalker().levels(QFile::encodeName(root), levels);
    QStringList names;
    const std::function<void(const FS::TreeWalker::Entry&, const QString&)> add =
        [&](const FS::TreeWalker::Entry& entry, const QString& prefix) {
            for (const FS::TreeWalker::Entry& child : entry.children) {
                names << prefix + QString::fromUtf8(child.name);
                add(child, prefix + QString::fromUtf8(child.name) + "/");
            }
        };
    add(top, {});
    names.sort();
    return names;
}

} // namespace

// Whatever walks or lists the home never sees a network file system (any
// FUSE one not known to be local among them) or an automount point below it:
// the mount point is left out of its folder's listing, so no walk counts,
// hands over or even looks at it, and no share is mounted by a look. Other
// file systems are walked.
TEST(MountFence, NoWalkOrListingOfTheHomeEntersANetworkFileSystemBelowIt)
{
    SharesBelow home;
    const QString root = home.home;

    EXPECT_EQ(FS::size(root), home.local + home.stick + home.disk);
    EXPECT_EQ(FS::children(home.tree.path("home/mnt"), {.includingHidden = true}),
              (QStringList{home.tree.path("home/mnt/ntfs"), home.tree.path("home/mnt/usb")}));
    EXPECT_EQ(FS::children(home.tree.path("home/deep/er"), {.includingHidden = true}), QStringList());
    EXPECT_EQ(indexed(root), (QStringList{"disk", "file", "kept"}));
    EXPECT_EQ(walked(root), (QStringList{"deep", "er", "local", "file", "mnt", "ntfs", "disk", "usb", "kept"}));
    EXPECT_EQ(levels(root),
              (QStringList{"deep", "deep/er", "local", "local/file", "mnt", "mnt/ntfs", "mnt/ntfs/disk", "mnt/usb",
                           "mnt/usb/kept"}));
}

// A walk's root is its caller's: a share measured or mapped itself is read,
// though a share mounted inside it is not.
TEST(MountFence, AWalkOfAShareReadsItButNotTheSharesInside)
{
    SharesBelow home;
    const QString share = home.tree.path("home/mnt/server");

    EXPECT_EQ(FS::size(share), home.remote);
    EXPECT_EQ(FS::size(home.tree.path("home/mnt/server/nested")), home.nested);
    EXPECT_EQ(indexed(share), QStringList{"remote"});
    EXPECT_EQ(walked(share), QStringList{"remote"});
    EXPECT_EQ(levels(share), QStringList{"remote"});
}

// The network volume holding the home is the user's own: every program the
// user runs waits on it anyway, so walks go in.
TEST(MountFence, TheNetworkVolumeHoldingTheHomeIsWalked)
{
    SharesBelow home;
    const platform::Seam<QString>::Override onTheShare(platform::homeFolder(), home.tree.folder("home/mnt/server/me"));

    EXPECT_EQ(FS::size(home.home), home.local + home.stick + home.disk + home.remote);
    EXPECT_EQ(indexed(home.home), (QStringList{"disk", "file", "kept", "remote"}));
}

// One fence serves every thread of a walk and every walk of its owner: the
// mount table is read once, at the first folder entry judged.
TEST(MountFence, TheTableIsReadOnceAtTheFirstFolderEntry)
{
    SharesBelow home;
    FS::MountFence fence;
    const int mnt = ::open(QFile::encodeName(home.tree.path("home/mnt")).constData(), O_PATH | O_DIRECTORY);
    ASSERT_GE(mnt, 0);
    EXPECT_TRUE(fence.keepsOut(mnt, "server"));
    EXPECT_FALSE(fence.keepsOut(mnt, "usb"));
    EXPECT_FALSE(fence.keepsOut(mnt, "serve"));
    {
        // Read already: a table changed since does not count for this fence.
        const platform::Seam<QList<platform::MountEntry>>::Override none(platform::mountTable(), {});
        EXPECT_TRUE(fence.keepsOut(mnt, "server"));
        EXPECT_FALSE(FS::MountFence().keepsOut(mnt, "server"));
    }
    ::close(mnt);
}
