/*
 * Asks readlink for the descriptor's link under /proc/self/fd; nothing when that fails or the
 * answer may be cut.
 */
#include "platform/files/DescriptorPath.h"

#include <array>
#include <climits>
#include <unistd.h>

namespace harborlite::platform {

std::optional<QByteArray> descriptorPath(int fd)
{
    std::array<char, PATH_MAX> path{};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), path.data(), path.size());
    // readlink does not end the text with a zero and cuts it at the buffer's size, so a length
    // filling all PATH_MAX bytes counts as no answer.
    if (length <= 0 || std::size_t(length) >= path.size()) {
        return std::nullopt;
    }
    return QByteArray(path.data(), qsizetype(length));
}

} // namespace harborlite::platform
