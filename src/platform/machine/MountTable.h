#pragma once

#include "platform/Seam.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace harborlite::platform {

// What the owner of a mount said of its trash cans, through the user-space
// options GVfs's trash reads.
enum class TrashChoice {
    unsaid, // the file system decides
    never, // x-gvfs-notrash: never looked at, whatever the file system
    wanted, // x-gvfs-trash: looked at even on a network file system
};

// One mounted file system.
struct MountEntry {
    QString mountPoint;
    // As the kernel names it ("ext4", "tmpfs", "devtmpfs"...).
    QString fileSystemType;
    // The device number stat() reports for files on it.
    dev_t device = 0;
    // What is mounted, as the kernel names it: a device ("/dev/vda2"), a
    // server's share ("host:/export"), or a word ("tmpfs", "overlay").
    QString source = {};
    // Mounted read-only, or its file system is.
    bool readOnly = false;
    // From the mount's user-space options, which the kernel never sees.
    TrashChoice trash = TrashChoice::unsaid;

    bool operator==(const MountEntry&) const = default;
};

// The mounted file systems, read afresh on every call (volumes come and go),
// each file once: /proc/self/mountinfo, then the user-space options of the
// mounts libmount made (/run/mount/utab) and of /etc/fstab's entries. This is
// the one reader of the mount table; tests substitute a fixed list.
Seam<QList<MountEntry>>& mountTable();

// The entries of a mountinfo text, with the kernel's octal escapes ("\040" for
// a space) decoded; malformed lines are left out.
QList<MountEntry> parseMountInfo(const QByteArray& text);

// The user-space options given to one mount point outside the kernel's table.
struct MountOptions {
    QString mountPoint;
    QList<QByteArray> options;

    bool operator==(const MountOptions&) const = default;
};

// The lines of libmount's utab ("TARGET=<point> OPTS=<a,b> ...", fields in
// any order, values escaped as in mountinfo); a line without a target is left out.
QList<MountOptions> parseUtab(const QByteArray& text);
// The entries of an fstab text (source, mount point, type, options, each
// escaped as in mountinfo, separated by blanks); comments, blank lines and
// lines without options are left out.
QList<MountOptions> parseFstab(const QByteArray& text);

// Where the mount table is read from.
struct MountTableFiles {
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    QString utab = QStringLiteral("/run/mount/utab");
    QString fstab = QStringLiteral("/etc/fstab");
};

// The entries of `files.mountInfo`, each with the trash choice the options of
// its mount point in utab and fstab make (x-gvfs-notrash over x-gvfs-trash).
// A file that is missing or cannot be read adds nothing.
QList<MountEntry> readMountTable(const MountTableFiles& files);

// The mount of the file system holding the location: the longest mount
// point at or above it (the last one mounted there); none when no mount
// point is. Decided by path alone.
std::optional<MountEntry> mountHolding(const QList<MountEntry>& mounts, const QString& location);

// The first of the mount points that lies below the folder (not at it): a
// mount inside it, which a removal of the folder must not take along. Decided
// by path alone; `folder` is a real path, as the mount table's are.
std::optional<QString> mountPointBelow(const QStringList& points, const QString& folder);

// The mounts of network file systems and the automount points other than
// those the home lies on (homeFolder(), its links resolved: the one holding
// it and any the way to it passes through): a look at one waits for as long
// as its server stays away (a look at an automount point mounts what it
// stands for, often a share first), where the home's own are met by every
// program the user runs.
QList<MountEntry> remoteMounts(const QList<MountEntry>& mounts);

// The mount points of mountTable(), in its order.
QStringList mountPoints();

// The file-system type of the mount with this device number; empty when none has it.
QString fileSystemTypeOf(dev_t device);

// Whether file systems of this type are the kernel's own views (proc, sysfs,
// cgroups...) or an automounter's trigger, holding no files of the user.
bool isPseudoFileSystem(const QString& type);

// Whether files of this type live on another machine, so that any access may
// wait on the network for as long as the server stays away: the kernel's
// network file systems, and every FUSE file system but the few known to keep
// their files here (a FUSE program names its own type, so one not known is
// taken for a network client).
bool isNetworkFileSystem(const QString& type);

// Whether a mount of this type is an automounter's trigger (an
// x-systemd.automount point): the first look below it mounts the file system
// it stands for, waiting for its server if it has one.
bool isAutomountPoint(const QString& type);

} // namespace harborlite::platform
