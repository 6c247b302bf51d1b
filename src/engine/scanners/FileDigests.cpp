#include "engine/scanners/FileDigests.h"

#include "engine/scanners/DuplicatesScanner.h"
#include "platform/files/FileDescriptor.h"

// The direct SHA-256 functions are marked deprecated in OpenSSL 3 in favour
// of the provider interface, but remain part of its interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harborlite::FileDigests {

namespace {

// SHA-256 through libcrypto's direct interface. The provider interface
// (EVP_MD_fetch) loads the configuration and sets up every algorithm of the
// default provider on first use, which costs a small scan milliseconds and
// about 2 MiB of the library's pages; the hashing code is the same.
class Sha256 {
public:
    Sha256() { ok_ = SHA256_Init(&context_) == 1; }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const char* data, size_t length) { ok_ = ok_ && SHA256_Update(&context_, data, length) == 1; }

    std::optional<Digest> finish()
    {
        Digest digest{};
        if (!ok_ || SHA256_Final(digest.data(), &context_) != 1) {
            return std::nullopt;
        }
        return digest;
    }

private:
    SHA256_CTX context_{};
    bool ok_ = false;
};

class OpenedFile {
public:
    // Opens the entry `name` of the folder open at `folderFd` for reading,
    // never through a link nor blocking on a named pipe.
    OpenedFile(int folderFd, const char* name)
        : fd_(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
    {
    }
    // The same, and only if it is still the regular file indexed, of the same size.
    OpenedFile(int folderFd, const IndexedFile& entry)
        : OpenedFile(folderFd, entry.name)
    {
        if (!fd_.isOpen()) {
            return;
        }
        if (::fstat(fd_.get(), &before_) != 0 || !S_ISREG(before_.st_mode) || before_.st_size != entry.size
            || before_.st_dev != entry.device || before_.st_ino != entry.inode) {
            fd_.reset();
        }
    }

    int fd() const { return fd_.get(); }
    bool isOpen() const { return fd_.isOpen(); }

    // Exactly `length` bytes at `offset`, or false.
    bool readAt(char* buffer, qint64 length, qint64 offset) const
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t got = ::pread(fd_.get(), buffer + done, size_t(length - done), off_t(offset + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            done += got;
        }
        return true;
    }

    // Whether the file still has the size and modification time it had when opened.
    bool unchanged() const
    {
        struct stat after { };
        return ::fstat(fd_.get(), &after) == 0 && after.st_size == before_.st_size
            && after.st_mtim.tv_sec == before_.st_mtim.tv_sec && after.st_mtim.tv_nsec == before_.st_mtim.tv_nsec;
    }

private:
    platform::FileDescriptor fd_;
    struct stat before_ { };
};

} // namespace

std::optional<Digest> signature(int folderFd, const IndexedFile& file, ReadBuffer& scratch)
{
    constexpr qint64 block = DuplicatesScanner::signatureBlock;
    const qint64 size = file.size;
    if (size <= 0) {
        return std::nullopt;
    }
    const OpenedFile opened(folderFd, file.name);
    if (!opened.isOpen()) {
        return std::nullopt;
    }
    char* buffer = scratch.get();
    if (buffer == nullptr) {
        return std::nullopt;
    }
    Sha256 sha;
    const qint64 head = std::min(size, block);
    if (!opened.readAt(buffer, head, 0)) {
        return std::nullopt;
    }
    sha.update(buffer, size_t(head));
    if (size > 2 * block) {
        if (!opened.readAt(buffer, block, size - block)) {
            return std::nullopt;
        }
        sha.update(buffer, size_t(block));
    }
    return sha.finish();
}

std::optional<Digest> contentHash(int folderFd, const IndexedFile& file, ReadBuffer& scratch, Cancellation& cancelled)
{
    constexpr qint64 largeFile = 64 * DuplicatesScanner::hashBlock;
    const qint64 size = file.size;
    const OpenedFile opened(folderFd, file);
    if (!opened.isOpen()) {
        return std::nullopt;
    }
    if (size >= DuplicatesScanner::hashBlock) {
        ::posix_fadvise(opened.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    // A file smaller than a block is read one byte past its size, which still
    // shows a file that has grown, and touches no more of the buffer.
    const qint64 capacity = std::min(size + 1, DuplicatesScanner::hashBlock);
    char* buffer = scratch.get();
    if (buffer == nullptr) {
        return std::nullopt;
    }
    Sha256 sha;
    qint64 total = 0;
    bool failed = false;
    while (!failed) {
        if (cancelled()) {
            failed = true;
            break;
        }
        const ssize_t got = ::read(opened.fd(), buffer, size_t(capacity));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failed = true;
        } else if (got == 0) {
            break;
        } else {
            total += got;
            failed = total > size;
            sha.update(buffer, size_t(got));
        }
    }
    // Big files read once should not push everything else out of the page cache.
    if (size >= largeFile) {
        ::posix_fadvise(opened.fd(), 0, 0, POSIX_FADV_DONTNEED);
    }
    if (failed || total != size || !opened.unchanged()) {
        return std::nullopt;
    }
    return sha.finish();
}

} // namespace harborlite::FileDigests
