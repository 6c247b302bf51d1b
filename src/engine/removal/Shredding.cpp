#include "engine/removal/Shredding.h"

#include "platform/files/MountRoot.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace harborlite::Shredding {

namespace {

constexpr off_t chunkSize = 1 << 20;

// The byte ranges of the file that hold data: the data extents inside its
// length (holes hold nothing to overwrite), then up to its allocated size so
// the whole last block is covered.
std::vector<std::pair<off_t, off_t>> dataRanges(int fd, const struct stat& st)
{
    const off_t logical = st.st_size;
    const off_t allocated = off_t(st.st_blocks) * 512;
    std::vector<std::pair<off_t, off_t>> ranges;
    for (off_t position = 0; position < logical;) {
        const off_t data = ::lseek(fd, position, SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO) {
                // No hole reporting here: every byte may hold data.
                ranges.assign(1, {0, logical});
            }
            break;
        }
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0 || hole > logical) {
            hole = logical;
        }
        ranges.emplace_back(data, hole);
        position = hole;
    }
    if (allocated > logical) {
        if (!ranges.empty() && ranges.back().second == logical) {
            ranges.back().second = allocated;
        } else {
            ranges.emplace_back(logical, allocated);
        }
    }
    return ranges;
}

bool fillRandom(char* buffer, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t n = ::getrandom(buffer + filled, size - filled, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += std::size_t(n);
    }
    return true;
}

bool isExpected(const struct stat& st, const struct stat& expected)
{
    return S_ISREG(st.st_mode) && st.st_ino == expected.st_ino && st.st_dev == expected.st_dev;
}

// Gives the user write access to a read-only file of their own (a git object,
// say). The file is pinned by a descriptor first, so a link put in its place
// never has its target changed.
bool grantWriteAccess(int folderFd, const QByteArray& name, const struct stat& expected)
{
    const platform::FileDescriptor pinned(::openat(folderFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat now { };
    if (pinned.get() < 0 || ::fstat(pinned.get(), &now) != 0 || !isExpected(now, expected)) {
        return false;
    }
    const QByteArray viaDescriptor = "/proc/self/fd/" + QByteArray::number(pinned.get());
    return ::chmod(viaDescriptor.constData(), (now.st_mode & 07777) | S_IWUSR) == 0;
}

platform::FileDescriptor openWritable(int folderFd, const QByteArray& name, const struct stat& expected)
{
    platform::FileDescriptor fd(
        ::openat(folderFd, name.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat opened { };
    if (fd.isOpen() && (::fstat(fd.get(), &opened) != 0 || !isExpected(opened, expected))) {
        fd.reset();
        errno = ESTALE;
    } else if (fd.isOpen() && platform::isMountRoot(folderFd, fd.get())) {
        // A file bound there from elsewhere, perhaps outside the selection:
        // its name cannot be removed either.
        fd.reset();
        errno = EBUSY;
    }
    return fd;
}

} // namespace

platform::FileDescriptor openToOverwrite(int folderFd, const QByteArray& name, const struct stat& expected)
{
    platform::FileDescriptor fd = openWritable(folderFd, name, expected);
    if (fd.isOpen() || (errno != EACCES && errno != EPERM) || expected.st_uid != ::geteuid()) {
        return fd;
    }
    const int error = errno;
    if (!grantWriteAccess(folderFd, name, expected)) {
        errno = error;
        return fd;
    }
    return openWritable(folderFd, name, expected);
}

Overwrite overwrite(int fd, const platform::FileWriter& writer, const std::function<bool()>& isStopped,
                    FilesInHand* hand)
{
    Overwrite result;
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        result.error = errno;
        return result;
    }
    const std::vector<std::pair<off_t, off_t>> ranges = dataRanges(fd, st);
    for (const auto& [begin, end] : ranges) {
        result.total += end - begin;
    }
    FilesInHand::Hold hold(hand, fd, st, result.total);
    const std::array<struct timespec, 2> kept{timespec{0, UTIME_OMIT}, st.st_mtim};
    std::vector<char> chunk;
    for (const auto& [begin, end] : ranges) {
        for (off_t offset = begin; offset < end;) {
            // Between two chunks: a file whose overwrite began gets one at
            // least, so a small file is shredded whole.
            if (result.done > 0 && isStopped && isStopped()) {
                result.stopped = true;
                return result;
            }
            const std::size_t size = std::size_t(std::min(end - offset, chunkSize));
            chunk.resize(size);
            if (!fillRandom(chunk.data(), size)) {
                result.error = errno;
                return result;
            }
            if (!hold.startChunk(qint64(size))) {
                result.stopped = true;
                return result;
            }
            int error = 0;
            std::size_t written = 0;
            while (written < size) {
                const ssize_t n = writer.writeAt(fd, chunk.data() + written, size - written, offset + off_t(written));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    error = n < 0 ? errno : EIO;
                    break;
                }
                written += std::size_t(n);
            }
            // The file keeps its length and its date whatever the chunk did,
            // so a shred stopped or cut here leaves a file that the scanners
            // going by age and size still offer under its name. The slack of
            // the last block lies past the end: it is cut off again once
            // overwritten, never before.
            struct stat now { };
            if (offset + off_t(size) > st.st_size && ::fstat(fd, &now) == 0 && now.st_size > st.st_size) {
                ::ftruncate(fd, st.st_size);
            }
            ::futimens(fd, kept.data());
            hold.chunkDone();
            result.done += qint64(written);
            if (error != 0) {
                result.error = error;
                return result;
            }
            offset += off_t(size);
        }
    }
    if (result.done > 0 && writer.sync(fd) != 0) {
        result.error = errno;
        return result;
    }
    // Cut while it was flushed: the end has said it holds the file, which
    // stays as it is.
    result.stopped = !hold.letGo();
    return result;
}

} // namespace harborlite::Shredding
