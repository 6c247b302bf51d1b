#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace harborlite::platform {

// The trash cans of the user on one mounted file system.
struct VolumeTrashCans {
    QString name; // the last path component of the mount point
    QString mountPoint;
    // As Trash::volumeTrashes finds them: the shared .Trash's, then .Trash-<uid>.
    QStringList cans;

    bool operator==(const VolumeTrashCans&) const = default;
};

// The mounted file systems of mountTable() that hold a trash can of the user,
// wherever they are mounted, since the Trash fills the can of any mount: in
// name order (then mount point), read on every call. Cans are found, never
// made, and a can met again through another mount of its file system (a bind
// mount) counts once. Not looked at: pseudo and read-only file systems, mounts
// marked x-gvfs-notrash, and network file systems other than the home's own
// (remoteMounts) unless marked x-gvfs-trash, since even the look for a can
// there waits for as long as the server stays away.
QList<VolumeTrashCans> volumeTrashCans();

} // namespace harborlite::platform
