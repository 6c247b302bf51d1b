#include "platform/files/VolumeTrashCans.h"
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
};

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
        {"mnt/Backup", "nfs4", false, {".Trash-UID"}},
        {"run/user/tmp", "tmpfs", false, {".Trash-UID"}},
        {"data/empty", "ext4", false, {}},
        {"data/theirs", "ext4", false, {".Trash-9999", ".Trash/9999"}},
        {"proc", "proc", false, {".Trash-UID"}},
        {"auto/share", "autofs", false, {".Trash-UID"}},
        {"iso/Image", "iso9660", true, {".Trash-UID"}},
        // The same file system again at the same place: its can counts once.
        {"srv/data", "ext4", false, {}},
    };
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
        table.append(entry);
    }
    platform::Seam<QList<platform::MountEntry>>::Override mounted(platform::mountTable(), table);

    EXPECT_EQ(platform::volumeTrashCans(),
              (QList<VolumeTrashCans>{
                  {"Backup", tree.path("mnt/Backup"), {tree.path("mnt/Backup/.Trash-" + uid)}},
                  {"Stick",
                   tree.path("media/me/Stick"),
                   {tree.path("media/me/Stick/.Trash/" + uid), tree.path("media/me/Stick/.Trash-" + uid)}},
                  {"data", tree.path("srv/data"), {tree.path("srv/data/.Trash-" + uid)}},
                  {"tmp", tree.path("run/user/tmp"), {tree.path("run/user/tmp/.Trash-" + uid)}},
              }));
    EXPECT_FALSE(QFileInfo::exists(tree.path("data/empty/.Trash-" + uid)));
    EXPECT_FALSE(QFileInfo::exists(tree.path("data/empty/.Trash")));
}
