/*
 * Tests the reading of the kernel's mountinfo, libmount's utab and fstab into mount entries and
 * option lists, and the queries built on them. readMountTable takes the three paths in that order:
 * the kernel's lines alone decide which entries exist, while utab and fstab only set each entry's
 * trash choice. Seam overrides replace the mount table and the home folder for one scope, so
 * remoteMounts, fileSystemTypeOf and mountPoints see a made-up machine. isNetworkFileSystem,
 * isAutomountPoint and mountPointBelow take plain strings and need no table.
 */
#include "platform/machine/MountTable.h"
#include "platform/machine/HomeFolder.h"
#include "support/FixtureTree.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

using namespace harborlite;
using harborlite::test::FixtureTree;

// The fifth space-separated field is the mount point and the third, "major:minor", becomes the
// device, so 8:17 gives makedev(8, 17); seven lines of text give five entries because the
// truncated line and the blank one are dropped.
TEST(MountTable, ReadsTheFifthFieldWithEscapesDecoded)
{
    // The last mount point holds \9x and \04, which are not full three-digit octal escapes, and is
    // expected back unchanged; the two escaped bytes in the one before are expected to decode
    // together as one character.
    const QByteArray text = "26 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                            "40 26 8:17 / /media/me/My\\040Disk rw,nosuid shared:5 - vfat /dev/sdb1 rw\n"
                            "41 26 8:18 / /mnt/tab\\011and\\134slash rw - ext4 /dev/sdb2 rw\n"
                            "42 26 8:19 / /mnt/caf\\303\\251 rw - ext4 /dev/sdb3 rw\n"
                            "43 26 8:20 / /mnt/odd\\9x\\04 rw - ext4 /dev/sdb4 rw\n"
                            "truncated line\n"
                            "\n";
    const QList<platform::MountEntry> entries = platform::parseMountInfo(text);
    QStringList points;
    for (const platform::MountEntry& entry : entries) {
        points << entry.mountPoint;
    }
    EXPECT_EQ(
        points,
        QStringList({QStringLiteral("/"), QStringLiteral("/media/me/My Disk"), QStringLiteral("/mnt/tab\tand\\slash"),
                     QStringLiteral("/mnt/café"), QStringLiteral("/mnt/odd\\9x\\04")}));
    // Asserted rather than expected, so that entries[1] is never read from a list that came out
    // shorter.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0].fileSystemType, QStringLiteral("ext4"));
    EXPECT_EQ(entries[0].device, makedev(254, 0));
    EXPECT_EQ(entries[1].fileSystemType, QStringLiteral("vfat"));
    EXPECT_EQ(entries[1].device, makedev(8, 17));
}

// Read-only by the mount's own options or by its file system's ("ro" as a
// whole option, never inside another).
TEST(MountTable, ReadOnlyByTheMountsOrItsFileSystemsOptions)
{
    // Reading each line: the second has "ro" among the mount's own options; the third has it among
    // the file system's options after " - "; the fourth holds "ro" only inside "remount-ro" and
    // "dax=root"; the fifth has no file system options at all yet still gives an entry.
    const QByteArray text = "26 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                            "40 26 8:17 / /media/cd ro,nosuid shared:5 - iso9660 /dev/sr0 rw\n"
                            "41 26 8:18 / /mnt/failing rw,relatime - ext4 /dev/sdb2 ro,errors=remount-ro\n"
                            "42 26 8:19 / /mnt/named rw,relatime - ext4 /dev/sdb3 rw,errors=remount-ro,dax=root\n"
                            "43 26 8:20 / /mnt/short rw - ext4\n";
    QList<bool> readOnly;
    for (const platform::MountEntry& entry : platform::parseMountInfo(text)) {
        readOnly << entry.readOnly;
    }
    EXPECT_EQ(readOnly, (QList<bool>{false, true, true, false, false}));
}

// Reads the real table of the machine running the tests, assuming only that "/" is mounted there.
TEST(MountTable, TheRunningSystemHasARoot)
{
    EXPECT_TRUE(platform::mountPoints().contains(QStringLiteral("/")));
}

TEST(MountTable, FileSystemTypeByDevice)
{
    // The override lasts until the end of the test; each entry is given as mount point, type and
    // device.
    platform::Seam<QList<platform::MountEntry>>::Override table(
        platform::mountTable(),
        {{QStringLiteral("/"), QStringLiteral("ext4"), makedev(254, 0)},
         {QStringLiteral("/dev"), QStringLiteral("devtmpfs"), makedev(0, 5)}});
    EXPECT_EQ(platform::fileSystemTypeOf(makedev(0, 5)), QStringLiteral("devtmpfs"));
    EXPECT_EQ(platform::fileSystemTypeOf(makedev(254, 0)), QStringLiteral("ext4"));
    // A device that no entry holds gives a null QString.
    EXPECT_EQ(platform::fileSystemTypeOf(makedev(9, 9)), QString());
    // The points come back in the table's order.
    EXPECT_EQ(platform::mountPoints(), (QStringList{"/", "/dev"}));
}

// libmount's utab: fields in any order, values escaped as in mountinfo.
TEST(MountTable, UtabGivesTheUserOptionsOfEachTarget)
{
    // Only TARGET and OPTS are read, whatever their place; the line with no TARGET and the one
    // with a relative TARGET give nothing, a trailing slash is dropped, and a TARGET with no OPTS
    // gives an empty option list.
    const QByteArray text = "SRC=/dev/sdb1 TARGET=/media/me/My\\040Stick ROOT=/ OPTS=uhelper=udisks2,x-gvfs-trash\n"
                            "ID=71 SRC=me@host: TARGET=/home/me/mnt/server/ ROOT=/ OPTS=x-gvfs-notrash ATTRS=nosuid\n"
                            "TARGET=/mnt/bare\n"
                            "SRC=/dev/sdc1 ROOT=/ OPTS=x-gvfs-trash\n"
                            "TARGET=relative OPTS=x-gvfs-trash\n"
                            "\n";
    EXPECT_EQ(platform::parseUtab(text),
              (QList<platform::MountOptions>{
                  {"/media/me/My Stick", {"uhelper=udisks2", "x-gvfs-trash"}},
                  {"/home/me/mnt/server", {"x-gvfs-notrash"}},
                  {"/mnt/bare", {}},
              }));
}

TEST(MountTable, FstabGivesTheOptionsOfEachEntry)
{
    // Comment lines, indented ones too, and blank lines are skipped; fields may be split by spaces
    // or tabs; a line with no fourth field gives nothing, and "none" for swap is kept as it
    // stands.
    const QByteArray text = "# /etc/fstab: static file system information.\n"
                            "UUID=1234 / ext4 errors=remount-ro 0 1\n"
                            "   # an indented comment /mnt/commented nfs x-gvfs-trash\n"
                            "\n"
                            "server:/export\t/mnt/My\\040Share nfs4\tdefaults,x-gvfs-trash,noauto  0 0\n"
                            "//nas/music /home/me/Music/ cifs x-gvfs-notrash,credentials=/etc/nas\n"
                            "/dev/sdb1 /mnt/tab\\011and\\134slash vfat rw\n"
                            "/dev/sdc1 /mnt/no-options ext4\n"
                            "/swapfile none swap sw 0 0\n";
    EXPECT_EQ(platform::parseFstab(text),
              (QList<platform::MountOptions>{
                  {"/", {"errors=remount-ro"}},
                  {"/mnt/My Share", {"defaults", "x-gvfs-trash", "noauto"}},
                  {"/home/me/Music", {"x-gvfs-notrash", "credentials=/etc/nas"}},
                  {"/mnt/tab\tand\\slash", {"rw"}},
                  {"none", {"sw"}},
              }));
}

// The kernel's table never holds user-space options: utab and fstab give
// them, read with it, each once; x-gvfs-notrash wins over x-gvfs-trash.
TEST(MountTable, TrashChoicesComeFromUtabAndFstabAndMissingFilesGiveNone)
{
    // Five kernel lines, so every result below has five choices, whatever utab and fstab hold.
    FixtureTree tree;
    const QString mountInfo = tree.file("mountinfo",
                                        QByteArray("26 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                                   "40 26 8:17 / /media/me/Stick rw - vfat /dev/sdb1 rw\n"
                                                   "41 26 0:60 / /mnt/share rw - nfs4 server:/export rw\n"
                                                   "42 26 0:61 / /home/me/mnt/server rw - fuse.sshfs me@host: rw\n"
                                                   "43 26 0:62 / /mnt/both rw - cifs //nas/both rw\n"));
    const QString utab = tree.file("utab",
                                   QByteArray("SRC=/dev/sdb1 TARGET=/media/me/Stick OPTS=x-gvfs-trash\n"
                                              "SRC=me@host: TARGET=/home/me/mnt/server OPTS=x-gvfs-notrash\n"
                                              "SRC=//nas/both TARGET=/mnt/both OPTS=x-gvfs-trash\n"));
    const QString fstab = tree.file("fstab",
                                    QByteArray("server:/export /mnt/share nfs4 x-gvfs-trash 0 0\n"
                                               "//nas/both /mnt/both cifs x-gvfs-notrash 0 0\n"));
    // Never created, so reading it fails, standing for a file the system lacks.
    const QString missing = tree.path("missing");
    using platform::TrashChoice;
    const auto choices = [](const QList<platform::MountEntry>& entries) {
        QList<TrashChoice> result;
        for (const platform::MountEntry& entry : entries) {
            result << entry.trash;
        }
        return result;
    };

    // Going line by line: "/" is named nowhere; Stick is asked for by utab; share by fstab; server
    // is refused by utab; both is asked for in utab and refused in fstab, and the refusal wins.
    EXPECT_EQ(choices(platform::readMountTable({mountInfo, utab, fstab})),
              (QList<TrashChoice>{TrashChoice::unsaid, TrashChoice::wanted, TrashChoice::wanted, TrashChoice::never,
                                  TrashChoice::never}));
    // Without utab, Stick and server fall back to unsaid, and both is refused by fstab alone.
    EXPECT_EQ(choices(platform::readMountTable({mountInfo, missing, fstab})),
              (QList<TrashChoice>{TrashChoice::unsaid, TrashChoice::unsaid, TrashChoice::wanted, TrashChoice::unsaid,
                                  TrashChoice::never}));
    // Without fstab, share falls back to unsaid, and both is wanted through utab alone.
    EXPECT_EQ(choices(platform::readMountTable({mountInfo, utab, missing})),
              (QList<TrashChoice>{TrashChoice::unsaid, TrashChoice::wanted, TrashChoice::unsaid, TrashChoice::never,
                                  TrashChoice::wanted}));
    // Five value-initialized choices, one for each kernel line.
    EXPECT_EQ(choices(platform::readMountTable({mountInfo, missing, missing})), QList<TrashChoice>(5));
    // Without the kernel's table there are no entries, even though utab and fstab can be read.
    EXPECT_TRUE(platform::readMountTable({missing, utab, fstab}).isEmpty());
}

// Every network file system (a FUSE one not known to be local among them)
// and every automount point, but those the home lies on: the one holding it
// and any the way to it passes through, its links resolved as the mount
// table's paths are.
TEST(MountTable, RemoteMountsAreNetworkFileSystemsOtherThanTheHomesOwn)
{
    FixtureTree tree;
    const QString home = tree.folder("net/home/me");
    // A link to the home, to check that the home path is resolved before it is compared with the
    // mount points.
    tree.symlink("linked-home", home);
    const QList<platform::MountEntry> table = {
        {"/", "ext4", makedev(254, 0)},
        {tree.path("net"), "nfs4", makedev(0, 60)},
        {tree.path("net/home"), "nfs", makedev(0, 61)},
        {tree.path("net/home/me/mnt/server"), "fuse.sshfs", makedev(0, 62)},
        {tree.path("net/home/me/Music"), "cifs", makedev(0, 63)},
        {tree.path("net/home/me/mnt/usb"), "vfat", makedev(8, 17)},
        {tree.path("net/home/me/mnt/tmp"), "tmpfs", makedev(0, 64)},
        {"/srv/share", "smb3", makedev(0, 65)},
        {"/mnt/nine", "9p", makedev(0, 66)},
        {"/run/user/1000/gvfs", "fuse.gvfsd-fuse", makedev(0, 67)},
        {"/mnt/cloud", "fuse.rclone", makedev(0, 68)},
        {"/mnt/bucket", "fuse.gcsfuse", makedev(0, 69)},
        {"/mnt/unnamed", "fuse", makedev(0, 70)},
        {"/mnt/auto", "autofs", makedev(0, 71)},
        {"/media/me/disk", "fuseblk", makedev(8, 17)},
        {tree.path("net/home/me/Private"), "fuse.gocryptfs", makedev(0, 72)},
    };
    const auto points = [](const QList<platform::MountEntry>& entries) {
        QStringList result;
        for (const platform::MountEntry& entry : entries) {
            result << entry.mountPoint;
        }
        return result;
    };
    const QStringList others = {tree.path("net/home/me/mnt/server"),
                                tree.path("net/home/me/Music"),
                                "/srv/share",
                                "/mnt/nine",
                                "/run/user/1000/gvfs",
                                "/mnt/cloud",
                                "/mnt/bucket",
                                "/mnt/unnamed",
                                "/mnt/auto"};
    // Either way the home lies under net and net/home, so both are left out, while the shares
    // mounted inside the home stay remote; the vfat, tmpfs, fuseblk and gocryptfs mounts and "/"
    // are local and never listed.
    for (const QString& given : {home, tree.path("linked-home")}) {
        SCOPED_TRACE(given.toStdString());
        const platform::Seam<QString>::Override homeFolder(platform::homeFolder(), given);
        EXPECT_EQ(points(platform::remoteMounts(table)), others);
    }
    // A home on a local disk keeps every share away.
    const platform::Seam<QString>::Override localHome(platform::homeFolder(), tree.folder("local/me"));
    // With the home elsewhere, net and net/home count as remote too, and they come first because
    // the table's order is kept.
    EXPECT_EQ(points(platform::remoteMounts(table)), QStringList({tree.path("net"), tree.path("net/home")}) + others);
}

// A FUSE file system names its own type, and most are clients of a server:
// only the few known to keep their files on this machine count as local.
// Automount points are no network file system, though a look at one may
// mount one.
TEST(MountTable, EveryFuseFileSystemNotKnownToBeLocalIsANetworkOne)
{
    struct Case {
        const char* type;
        bool network;
    };
    for (const Case& c :
         {Case{"nfs4", true}, Case{"cifs", true}, Case{"fuse.sshfs", true}, Case{"fuse.gcsfuse", true},
          Case{"fuse.rclone", true}, Case{"fuse.s3fs", true}, Case{"fuse.smbnetfs", true},
          Case{"fuse.some-new-cloud", true}, Case{"fuse", true}, Case{"fuseblk", false}, Case{"fuse.bindfs", false},
          Case{"fuse.gocryptfs", false}, Case{"fuse.portal", false}, Case{"fusectl", false}, Case{"ext4", false},
          Case{"btrfs", false}, Case{"tmpfs", false}, Case{"autofs", false}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(platform::isNetworkFileSystem(c.type), c.network);
        // Only the exact type "autofs" is an automount point; it counts as none of the network
        // types above.
        EXPECT_EQ(platform::isAutomountPoint(c.type), QLatin1String(c.type) == QLatin1String("autofs"));
    }
}

// A mount inside a folder is found by path alone, its own mount point aside;
// a sibling whose name merely starts the same is none.
TEST(MountTable, AMountPointBelowAFolderIsFoundByPathAlone)
{
    // Below "/home/me" three of these points lie, so the order of the list decides which one is
    // returned.
    const QStringList points = {"/", "/home/me/.cache/big", "/home/me/.cache/bigger/mnt", "/home/me/docs/bound"};
    EXPECT_EQ(platform::mountPointBelow(points, "/home/me/docs"), QString("/home/me/docs/bound"));
    // Both .cache/big and docs/bound lie below, and the first in the list is returned.
    EXPECT_EQ(platform::mountPointBelow(points, "/home/me"), QString("/home/me/.cache/big"));
    // The folder's own mount point is no mount below it, and .cache/bigger/mnt is not under
    // .cache/big because paths are compared by whole components.
    EXPECT_EQ(platform::mountPointBelow(points, "/home/me/.cache/big"), std::nullopt);
    EXPECT_EQ(platform::mountPointBelow(points, "/home/me/.cache/bigger"), QString("/home/me/.cache/bigger/mnt"));
    // "/home/me/.cache/bi" only starts the names of .cache/big and .cache/bigger.
    EXPECT_EQ(platform::mountPointBelow(points, "/home/me/.cache/bi"), std::nullopt);
    // A mount point above the folder is not below it.
    EXPECT_EQ(platform::mountPointBelow(points, "/home/me/docs/bound/inside"), std::nullopt);
}
