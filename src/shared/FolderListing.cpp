/*
 * Opens folders without following links and lists them entry by entry through getdents64, reusing
 * one buffer for folder after folder. openBelow asks openat2 with RESOLVE_NO_XDEV so the kernel
 * itself says whether a subfolder is another mount's root; once openat2 turns out to be missing or
 * refused, every later call in the process uses plain openat plus platform::isMountRoot. next
 * refills the buffer when its records are used up, skips "." and "..", and asks the MountFence
 * about every folder-like entry. reset must be given an open folder before next is called.
 */
#include "shared/FolderListing.h"

#include "platform/ErrorDescription.h"
#include "platform/files/DescriptorPath.h"
#include "platform/files/MountRoot.h"
#include "shared/MountFence.h"
#include "shared/SharedLog.h"

#include <QByteArray>
#include <QDebug>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace harborlite::FS {

namespace {

// Where an open folder is, for a warning only.
QByteArray whereIs(int fd)
{
    // AT_FDCWD is not a folder of its own, so no prefix is shown and the name, a path then, stands
    // alone.
    if (fd == AT_FDCWD) {
        return {};
    }
    return platform::descriptorPath(fd).value_or(QByteArrayLiteral("?"));
}

} // namespace

FolderListing::FolderListing(MountFence& fence)
    : fence_(fence)
    , buffer_(new char[kBufferSize])
{
}

int FolderListing::open(int parentFd, const char* name)
{
    return ::openat(parentFd, name, kOpenFlags);
}

int FolderListing::openBelow(int parentFd, const char* name, bool& anotherMount)
{
    // openat2 refuses to cross into another mount, bound folders included;
    // where the kernel (before 5.6) or a sandbox has no openat2, the opened
    // folder is asked instead.
    static std::atomic<bool> supported{true};
    // Set first so that every failed open reports true; only a successful openat2 or isMountRoot
    // changes it.
    anotherMount = true;
    if (supported.load(std::memory_order_relaxed)) {
        struct open_how how { };
        how.flags = std::uint64_t(kOpenFlags);
        how.resolve = RESOLVE_NO_XDEV;
        const int fd = int(::syscall(SYS_openat2, parentFd, name, &how, sizeof how));
        if (fd >= 0) {
            anotherMount = false;
            return fd;
        }
        // EXDEV means openat2 refused only because the subfolder roots another mount; plain openat
        // opens it, and anotherMount stays true.
        if (errno == EXDEV) {
            return open(parentFd, name);
        }
        // Any other error belongs to the folder itself, so -1 returns with openat2's errno; only
        // ENOSYS and EPERM turn openat2 off.
        if (errno != ENOSYS && errno != EPERM) {
            return -1;
        }
        supported = false;
    }
    const int fd = open(parentFd, name);
    if (fd >= 0) {
        anotherMount = platform::isMountRoot(parentFd, fd);
    }
    return fd;
}

void FolderListing::reportSkipped(int parentFd, const char* name, int error)
{
    if (error == ENOENT) {
        return;
    }
    QByteArray where = whereIs(parentFd);
    // Joins with one slash, e.g. "/" and "tmp" give "/tmp" rather than "//tmp".
    if (!where.isEmpty() && !where.endsWith('/')) {
        where += '/';
    }
    qCWarning(sharedLog).noquote() << "Passing over" << QString::fromUtf8(where + name) << "-"
                                   << platform::errorDescription(error);
}

void FolderListing::reset(int fd)
{
    fd_ = fd;
    filled_ = 0;
    offset_ = 0;
    error_ = 0;
}

const struct dirent64* FolderListing::next()
{
    for (;;) {
        // offset_ steps record by record through the filled_ bytes of the last read; at their end
        // the next batch is read.
        if (offset_ >= filled_) {
            // fd_ is -1 after the end or an error, so later calls keep returning nullptr without
            // another read.
            if (fd_ < 0) {
                return nullptr;
            }
            const ssize_t n = ::getdents64(fd_, buffer_.get(), kBufferSize);
            // Zero is the folder's end and a negative count a read error; both end the listing,
            // and fd_ is forgotten, not closed.
            if (n <= 0) {
                if (n < 0) {
                    error_ = errno;
                    qCWarning(sharedLog).noquote() << "Passing over the rest of" << QString::fromUtf8(whereIs(fd_))
                                                   << "-" << platform::errorDescription(error_);
                }
                fd_ = -1;
                filled_ = 0;
                offset_ = 0;
                return nullptr;
            }
            filled_ = long(n);
            offset_ = 0;
        }
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer_.get() + offset_);
        // d_reclen covers the whole record with its padding, so this lands on the next record's
        // start.
        offset_ += entry->d_reclen;
        const char* name = entry->d_name;
        // Matches exactly "." and "..", while ".git" or "..x" pass.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        // A network file system is mounted on a folder, whose entry the
        // listing shows as one (or as of no known type).
        if ((entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) && fence_.keepsOut(fd_, name)) {
            continue;
        }
        return entry;
    }
}

} // namespace harborlite::FS
