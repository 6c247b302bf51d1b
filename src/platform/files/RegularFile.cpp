/*
 * Reads a whole regular file into memory under a byte limit. It looks at the file before opening
 * it, checks the opened descriptor again, and checks the limit on every chunk read. Every failure
 * returns a status with empty bytes.
 */
#include "platform/files/RegularFile.h"

#include "platform/PathText.h"
#include "platform/files/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harborlite::platform {

namespace {

RegularFile failed(RegularFile::Status status, int error = 0)
{
    RegularFile result;
    result.status = status;
    result.error = error;
    return result;
}

RegularFile failedWithErrno()
{
    const int error = errno;
    // ENOENT and ENOTDIR mean a step or the file itself is gone; every other error counts as
    // unreadable.
    return failed(error == ENOENT || error == ENOTDIR ? RegularFile::Status::missing : RegularFile::Status::unreadable,
                  error);
}

} // namespace

RegularFile RegularFile::read(const QString& path, qint64 maxBytes, Links links)
{
    const QByteArray bytes = pathBytes(path);
    const bool follow = links == Links::follow;
    // Looked at before it is opened, so no device is ever opened.
    struct stat st { };
    if (path.isEmpty() || (follow ? ::stat(bytes.constData(), &st) : ::lstat(bytes.constData(), &st)) != 0) {
        return path.isEmpty() ? failed(Status::missing, ENOENT) : failedWithErrno();
    }
    if (!S_ISREG(st.st_mode)) {
        return failed(Status::notAFile);
    }
    if (st.st_size > maxBytes) {
        return failed(Status::tooLarge);
    }
    // Non-blocking, so a named pipe put in its place meanwhile cannot stall the open.
    const FileDescriptor fd(
        ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW)));
    if (!fd.isOpen()) {
        // With links not followed, ELOOP means the name is now a link, which counts as not a file.
        return errno == ELOOP && !follow ? failed(Status::notAFile) : failedWithErrno();
    }
    // Checked again on the descriptor, since the name may have been replaced between the first
    // look and the open.
    if (::fstat(fd.get(), &st) != 0) {
        return failed(Status::unreadable, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return failed(Status::notAFile);
    }
    RegularFile result;
    result.status = Status::read;
    char chunk[16384];
    while (true) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return failed(Status::unreadable, errno);
        }
        if (got == 0) {
            return result;
        }
        // Checked while reading: the file may grow after it was opened.
        if (result.bytes.size() + got > maxBytes) {
            return failed(Status::tooLarge);
        }
        result.bytes.append(chunk, qsizetype(got));
    }
}

} // namespace harborlite::platform
