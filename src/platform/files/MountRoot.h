#pragma once

namespace harborlite::platform {

// Whether the folder or file open at `fd`, an entry of the open folder
// `parentFd`, is the root of a mount other than that folder's: another file
// system mounted there, or a folder or file of the same one bound there
// again. The kernel says so of the descriptor itself (statx's
// STATX_ATTR_MOUNT_ROOT); where it does not, the two mount ids are compared,
// and where the kernel tells neither, the two devices. Nothing is asked of
// the file system itself, so a network volume's server is never waited for.
// The walkers get the same answer as they open a folder
// (FS::FolderListing::openBelow, which crosses no mount).
bool isMountRoot(int parentFd, int fd);

} // namespace harborlite::platform
