#include "platform/files/VolumeTrashCans.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using platform::VolumeTrashCans;

namespace {

struct Mount {
    const char* folder;
    const char* type;
    bool readOnly;
    // Cans made on it, "UID" standing for the user's id; ".Trash" is made sticky.
    QStringList cans;
    platform::TrashChoice trash = platform::TrashChoice::unsaid;
};

// The mount table of `mounts`, each a folder of the tree with its cans made.
QList<platform::MountEntry> mountTableOf(FixtureTree& tree, const QList<Mount>& mounts)
{
    const QString uid = QString::number(getuid());
    QList<platform::MountEntry> table;
    for (const Mount& mount : mounts) {
        const QString top = tree.folder(mount.folder);
        for (QString can : mount.cans) {
            can.replace("UID", uid);
            tree.folder(QString(mount.folder) + "/" + can + "/files");
            tree.folder(QString(mount.folder) + "/" + can + "/info");
            if (can.startsWith(".Trash/")) {
                ::chmod(QFile::encodeName(top + "/.Trash").constData(), 01777);
            }
        }
        platform::MountEntry entry{top, mount.type, makedev(254, unsigned(table.size()))};
        entry.readOnly = mount.readOnly;
        entry.trash = mount.trash;
        table.append(entry);
    }
    return table;
}

} // namespace

// Every file system of the user that holds one of the user's cans is listed,
// wherever it is mounted; nothing is made where none is.
TEST(VolumeTrashCans, TheUsersCansOnEveryMountedFileSystemInNameOrder)
{
    FixtureTree tree;
    const QString uid = QString::number(getuid());
    const QList<Mount> mounts = {
        {"srv/data", "ext4", false, {".Trash-UID"}},
        {"media/me/Stick", "vfat", false, {".Trash/UID", ".Trash-UID"}},
        {"run/user/tmp", "tmpfs", false, {".Trash-UID"}},
        {"data/empty", "ext4", false, {}},
        {"data/theirs", "ext4", false, {".Trash-9999", ".Trash/9999"}},
        {"proc", "proc", false, {".Trash-UID"}},
        {"auto/share", "autofs", false, {".Trash-UID"}},
        {"iso/Image", "iso9660", true, {".Trash-UID"}},
        // The same file system again at the same place: its can counts once.
        {"srv/data", "ext4", false, {}},
    };
    platform::Seam<QList<platform::MountEntry>>::Override mounted(platform::mountTable(), mountTableOf(tree, mounts));

    EXPECT_EQ(platform::volumeTrashCans(),
              (QList<VolumeTrashCans>{
                  {"Stick",
                   tree.path("media/me/Stick"),
                   {tree.path("media/me/Stick/.Trash/" + uid), tree.path("media/me/Stick/.Trash-" + uid)}},
                  {"data", tree.path("srv/data"), {tree.path("srv/data/.Trash-" + uid)}},
                  {"tmp", tree.path("run/user/tmp"), {tree.path("run/user/tmp/.Trash-" + uid)}},
              }));
    EXPECT_FALSE(QFileInfo::exists(tree.path("data/empty/.Trash-" + uid)));
    EXPECT_FALSE(QFileInfo::exists(tree.path("data/empty/.Trash")));
}

// A can on a network file system is looked for only on the volume holding the
// home, or where the mount's owner asked for it (x-gvfs-trash): even the look
// waits for as long as the server stays away. x-gvfs-notrash keeps any file
// system's cans out of sight.
TEST(VolumeTrashCans, NetworkVolumesOnlyWhenTheyHoldTheHomeOrTheirOwnerAsks)
{
    using platform::TrashChoice;
    FixtureTree tree;
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.folder("net/home/me"));
    const QList<Mount> mounts = {
        {"local/plain", "ext4", false, {".Trash-UID"}},
        {"local/asked", "ext4", false, {".Trash-UID"}, TrashChoice::wanted},
        {"local/refused", "ext4", false, {".Trash-UID"}, TrashChoice::never},
        {"remote/nfs", "nfs4", false, {".Trash-UID"}},
        {"remote/ssh", "fuse.sshfs", false, {".Trash-UID"}},
        {"remote/smb", "cifs", false, {".Trash/UID"}},
        {"remote/asked", "cifs", false, {".Trash-UID"}, TrashChoice::wanted},
        {"remote/askedSsh", "fuse.sshfs", false, {".Trash/UID"}, TrashChoice::wanted},
        {"remote/refused", "nfs4", false, {".Trash-UID"}, TrashChoice::never},
        // The home's own volume, and a share mounted inside the home.
        {"net/home", "nfs4", false, {".Trash-UID"}},
        {"net/home/me/mnt/server", "fuse.sshfs", false, {".Trash-UID"}},
    };
    const platform::Seam<QList<platform::MountEntry>>::Override mounted(platform::mountTable(),
                                                                        mountTableOf(tree, mounts));

    QStringList listed;
    for (const VolumeTrashCans& volume : platform::volumeTrashCans()) {
        listed << volume.mountPoint.mid(tree.root().size() + 1);
    }
    EXPECT_EQ(listed, (QStringList{"local/asked", "remote/asked", "remote/askedSsh", "net/home", "local/plain"}));

    // The home's own volume may refuse too.
    const platform::Seam<QList<platform::MountEntry>>::Override homeRefuses(
        platform::mountTable(), mountTableOf(tree, {{"net/home", "nfs4", false, {}, TrashChoice::never}}));
    EXPECT_TRUE(platform::volumeTrashCans().isEmpty());
}
