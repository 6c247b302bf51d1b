/*
 * Lists the user's existing trash cans on each mounted volume worth looking at, grouped by mount.
 * Mounts that are skipped are dropped first, then each remaining mount's cans are taken from
 * Trash::volumeTrashes, and a can is kept only the first time its file identity is met.
 */
#include "platform/files/VolumeTrashCans.h"

#include "platform/PathText.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/Trash.h"
#include "platform/machine/MountTable.h"

#include <algorithm>
#include <sys/stat.h>

namespace harborlite::platform {

QList<VolumeTrashCans> volumeTrashCans()
{
    QList<VolumeTrashCans> result;
    QList<FileIdentity> seen;
    const QList<MountEntry> mounts = mountTable().get();
    const QList<MountEntry> remote = remoteMounts(mounts);
    for (const MountEntry& mount : mounts) {
        if (mount.readOnly || isPseudoFileSystem(mount.fileSystemType) || mount.trash == TrashChoice::never
            || (remote.contains(mount) && mount.trash != TrashChoice::wanted)) {
            continue;
        }
        VolumeTrashCans volume{lastPathComponent(mount.mountPoint), mount.mountPoint, {}};
        for (const QString& can : Trash::volumeTrashes(mount.mountPoint)) {
            struct stat st { };
            if (::lstat(pathBytes(can).constData(), &st) != 0) {
                continue;
            }
            const FileIdentity identity = identityOf(st);
            // The first mount in table order to reach a can keeps it; a later bind mount of the
            // same file system then finds no new cans and is left out of the result.
            if (!seen.contains(identity)) {
                seen.append(identity);
                volume.cans.append(can);
            }
        }
        if (!volume.cans.isEmpty()) {
            result.append(volume);
        }
    }
    std::sort(result.begin(), result.end(), [](const VolumeTrashCans& a, const VolumeTrashCans& b) {
        return a.name != b.name ? a.name < b.name : a.mountPoint < b.mountPoint;
    });
    return result;
}

} // namespace harborlite::platform
