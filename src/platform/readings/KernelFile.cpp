/*
 * Reads /proc and /sys text through a descriptor that is opened on first use and then kept. Each
 * read starts again at offset 0 and doubles the caller's buffer until the text fits.
 */
#include "platform/readings/KernelFile.h"

#include "platform/PathText.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace harborlite::platform {

namespace {

// 4 MiB, the most a growing read will take.
constexpr std::size_t largestBuffer = std::size_t(4) << 20;
constexpr std::size_t firstBuffer = 4096;

// Bytes read from the start of the file, or -1.
ssize_t readFromStart(int fd, char* data, std::size_t size)
{
    std::size_t total = 0;
    while (total < size) {
        // pread at an explicit offset, so the descriptor's own position never matters and a short
        // read goes on where it stopped.
        const ssize_t count = ::pread(fd, data + total, size - total, off_t(total));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return -1;
        }
        if (count == 0) {
            break;
        }
        total += std::size_t(count);
    }
    return ssize_t(total);
}

} // namespace

KernelFile::KernelFile(const QString& path)
    : path_(pathBytes(path))
{
}

std::string_view KernelFile::read(std::vector<char>& buffer, bool growToFit)
{
    if (path_.isEmpty()) {
        return {};
    }
    if (!fd_.isOpen()) {
        // Opened here rather than in the constructor, so a file that is missing now is tried again
        // at each read.
        fd_.reset(::open(path_.constData(), O_RDONLY | O_CLOEXEC));
        if (!fd_.isOpen()) {
            return {};
        }
    }
    if (buffer.empty()) {
        buffer.resize(firstBuffer);
    }
    for (;;) {
        const ssize_t count = readFromStart(fd_.get(), buffer.data(), buffer.size());
        if (count < 0) {
            // Closed after an error, so that the next read opens the file anew.
            fd_.reset();
            return {};
        }
        // A read that fills the buffer exactly cannot tell whether more follows, so the buffer
        // doubles once more: 4096, 8192 and so on. At 4 MiB the text is returned cut. The grown
        // buffer stays with the caller for the next read.
        if (!growToFit || std::size_t(count) < buffer.size() || buffer.size() >= largestBuffer) {
            return {buffer.data(), std::size_t(count)};
        }
        buffer.resize(buffer.size() * 2);
    }
}

QByteArray readKernelFile(const QString& path)
{
    KernelFile file(path);
    std::vector<char> buffer;
    const std::string_view text = file.read(buffer);
    // Copied into the QByteArray before the local buffer, which the view points into, goes away.
    return {text.data(), qsizetype(text.size())};
}

} // namespace harborlite::platform
