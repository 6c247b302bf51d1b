#include "engine/removal/RemovalRights.h"

#include "platform/files/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace harborlite::RemovalRights {

namespace {

// Whether the folder is immutable or append-only: then not even its owner
// (nor root) may take an entry out of it. The flags are read through the
// descriptor itself, or one opened for reading when it is O_PATH.
bool isSealed(int fd)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        if (errno != EBADF) {
            return false;
        }
        const platform::FileDescriptor readable(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!readable.isOpen() || ::ioctl(readable.get(), FS_IOC_GETFLAGS, &flags) != 0) {
            return false;
        }
    }
    return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

} // namespace

Folder ofFolder(int fd)
{
    Folder folder;
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        // Not known: the act will say.
        return folder;
    }
    // As the acting user, ACLs and capabilities included.
    if (::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        folder.error = errno;
        return folder;
    }
    if (isSealed(fd)) {
        folder.error = EPERM;
        return folder;
    }
    const uid_t user = ::geteuid();
    folder.ownEntriesOnly = (st.st_mode & S_ISVTX) != 0 && st.st_uid != user && user != 0;
    return folder;
}

int ofEntry(const Folder& folder, const struct stat& entry)
{
    if (folder.error != 0) {
        return folder.error;
    }
    return folder.ownEntriesOnly && entry.st_uid != ::geteuid() ? EPERM : 0;
}

} // namespace harborlite::RemovalRights
