#include "platform/files/OverwriteReach.h"

#include "platform/PathText.h"
#include "platform/files/FileDescriptor.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <vector>

namespace harborlite::platform {

namespace {

// Not in every kernel's headers.
constexpr std::uint32_t zfsMagic = 0x2fc12fc1;
constexpr std::uint32_t bcachefsMagic = 0xca451a4e;
constexpr std::uint32_t ubifsMagic = 0x24051905;

// The extents asked for at a time.
constexpr std::uint32_t extentsAtOnce = 64;

OverwriteReach::FileSystem fileSystemOf(int fd)
{
    struct statfs fs { };
    if (::fstatfs(fd, &fs) != 0) {
        return OverwriteReach::FileSystem::inPlace;
    }
    switch (std::uint32_t(fs.f_type)) {
    case std::uint32_t(OVERLAYFS_SUPER_MAGIC):
        return OverwriteReach::FileSystem::layered;
    case std::uint32_t(BTRFS_SUPER_MAGIC):
    case zfsMagic:
    case bcachefsMagic:
    case std::uint32_t(F2FS_SUPER_MAGIC):
    case std::uint32_t(NILFS_SUPER_MAGIC):
    case std::uint32_t(JFFS2_SUPER_MAGIC):
    case ubifsMagic:
        return OverwriteReach::FileSystem::elsewhere;
    default:
        return OverwriteReach::FileSystem::inPlace;
    }
}

// The bytes of the file's extents that its file system marks as shared;
// 0 where it does not say (no FIEMAP, or no blocks).
qint64 sharedBytesOf(int fd)
{
    // Whole 64-bit words keep the request aligned for the kernel's structures.
    std::vector<std::uint64_t> buffer(
        (sizeof(struct fiemap) + extentsAtOnce * sizeof(struct fiemap_extent) + sizeof(std::uint64_t) - 1)
        / sizeof(std::uint64_t));
    auto* map = reinterpret_cast<struct fiemap*>(buffer.data());
    qint64 shared = 0;
    for (std::uint64_t start = 0;;) {
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_extent_count = extentsAtOnce;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) {
            return shared;
        }
        for (std::uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
            const struct fiemap_extent& extent = map->fm_extents[i];
            if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0) {
                shared += qint64(extent.fe_length);
            }
            if ((extent.fe_flags & FIEMAP_EXTENT_LAST) != 0) {
                return shared;
            }
            start = extent.fe_logical + extent.fe_length;
        }
    }
}

} // namespace

qint64 OverwriteReach::freedOf(qint64 allocated) const
{
    if (fileSystem == FileSystem::layered) {
        return 0;
    }
    return std::max<qint64>(0, allocated - sharedBytes);
}

OverwriteReach overwriteReachOf(int fd)
{
    OverwriteReach reach;
    reach.fileSystem = fileSystemOf(fd);
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_blocks > 0) {
        reach.sharedBytes = sharedBytesOf(fd);
    }
    return reach;
}

OverwriteReach overwriteReachAt(const QString& location)
{
    const QByteArray path = pathBytes(location);
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        // Nothing there is overwritten: a link, a pipe or a device is removed as itself.
        return {};
    }
    // Opened for reading where it may be, since a file's blocks are asked
    // through such a descriptor; else only looked at, which tells the file
    // system all the same.
    FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen()) {
        fd = FileDescriptor(::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    struct stat opened { };
    if (!fd.isOpen() || ::fstat(fd.get(), &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev) {
        return {};
    }
    return overwriteReachOf(fd.get());
}

} // namespace harborlite::platform
