/*
 * Decides whether an opened entry begins another mount from kernel-held facts only, tried in turn:
 * its mount-root attribute, its mount id against its parent's, then the device numbers.
 */
#include "platform/files/MountRoot.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace harborlite::platform {

namespace {

// What the kernel keeps of the open file without asking its file system.
bool statOpen(int fd, unsigned mask, struct statx& sx)
{
    // An empty name with AT_EMPTY_PATH stats the descriptor itself, and AT_STATX_DONT_SYNC skips
    // asking a remote server.
    return ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, mask, &sx) == 0;
}

} // namespace

bool isMountRoot(int parentFd, int fd)
{
    struct statx own { };
    if (!statOpen(fd, STATX_MNT_ID, own)) {
        return false;
    }
    if ((own.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        return (own.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }
    struct statx parent { };
    if (!statOpen(parentFd, STATX_MNT_ID, parent)) {
        return false;
    }
    if ((own.stx_mask & STATX_MNT_ID) != 0 && (parent.stx_mask & STATX_MNT_ID) != 0) {
        return own.stx_mnt_id != parent.stx_mnt_id;
    }
    return own.stx_dev_major != parent.stx_dev_major || own.stx_dev_minor != parent.stx_dev_minor;
}

} // namespace harborlite::platform
