/*
 * Opens planned folders from a root descriptor taken at construction, without ever following a
 * link: openat2 confined beneath the root where the kernel allows it, otherwise a walk of
 * O_NOFOLLOW steps, each checked to be a folder. openParent then compares the opened folder's
 * device and inode with the plan and reports a mismatch as ESTALE. Failures come back as error
 * numbers, through errno or Parent::error.
 */
#include "platform/files/PlannedWay.h"

#include "platform/PathText.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace harborlite::platform {

namespace {

constexpr int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Opens one step below `folder`, never through a link: a link met there is ELOOP.
FileDescriptor openStep(int folder, const QByteArray& name)
{
    FileDescriptor fd(::openat(folder, name.constData(), folderFlags | O_NOFOLLOW));
    if (!fd.isOpen()) {
        const int error = errno;
        struct stat st { };
        // A link refused by O_NOFOLLOW may fail with some other error, so the entry is looked at
        // again to report every link as ELOOP.
        errno =
            ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) ? ELOOP : error;
        return fd;
    }
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        fd.reset();
        errno = ENOTDIR;
    }
    return fd;
}

FileDescriptor openStepByStep(int start, const QByteArray& relative)
{
    // A duplicate, so each step can replace current without closing the caller's start.
    FileDescriptor current(::fcntl(start, F_DUPFD_CLOEXEC, 0));
    for (const QByteArray& name : relative.split('/')) {
        if (!current.isOpen()) {
            break;
        }
        if (name.isEmpty() || name == ".") {
            continue;
        }
        FileDescriptor next = openStep(current.get(), name);
        // errno is saved across the move, since closing the previous descriptor may change it.
        const int error = errno;
        current = std::move(next);
        errno = error;
    }
    return current;
}

// -1 with ENOSYS where the kernel has no openat2 (EPERM under some filters).
int openWithKernel(int start, const QByteArray& relative)
{
    open_how how{};
    how.flags = folderFlags;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // An empty way opens start itself: openFolder("/") passes an empty way and gets the root.
    const QByteArray way = relative.isEmpty() ? QByteArray(".") : relative;
    while (true) {
        const long fd = ::syscall(SYS_openat2, start, way.constData(), &how, sizeof how);
        // Retried only on EAGAIN and EINTR; any other error is left for openBeneath to judge.
        if (fd >= 0 || (errno != EAGAIN && errno != EINTR)) {
            return int(fd);
        }
    }
}

} // namespace

PlannedWay::PlannedWay(Steps steps)
    : root_(::open("/", folderFlags))
    , steps_(steps)
{
}

FileDescriptor PlannedWay::openBeneath(int start, const QByteArray& relative) const
{
    if (steps_ == Steps::kernel) {
        const int fd = openWithKernel(start, relative);
        // A sandbox's system-call filter may answer EPERM rather than ENOSYS for
        // a call it does not know; opening a folder by path never does. A way
        // longer than PATH_MAX is walked a step at a time.
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != ENAMETOOLONG)) {
            return FileDescriptor(fd);
        }
    }
    return openStepByStep(start, relative);
}

FileDescriptor PlannedWay::openFolder(const QString& realPath) const
{
    if (!realPath.startsWith(QLatin1Char('/')) || !root_.isOpen()) {
        // A relative path gives EINVAL, and a root that failed to open at construction gives
        // EBADF.
        errno = realPath.startsWith(QLatin1Char('/')) ? EBADF : EINVAL;
        return FileDescriptor();
    }
    return openBeneath(root_.get(), pathBytes(realPath.mid(1)));
}

PlannedWay::Parent PlannedWay::openParent(const PlannedLocation& planned) const
{
    Parent result;
    result.name = pathBytes(planned.name);
    if (!planned.hasParent()) {
        result.error = ENOENT;
        return result;
    }
    result.folder = openFolder(planned.parent);
    if (!result.folder.isOpen()) {
        result.error = errno;
        return result;
    }
    struct stat st { };
    if (::fstat(result.folder.get(), &st) != 0) {
        result.error = errno;
        result.folder.reset();
        return result;
    }
    // The same path with a different device or inode means the folder was replaced after the plan
    // was made.
    if (identityOf(st) != planned.parentIdentity) {
        result.error = ESTALE;
        result.folder.reset();
    }
    return result;
}

QString locationChangedText()
{
    return QCoreApplication::translate("PlannedWay", "The location changed since the scan");
}

} // namespace harborlite::platform
