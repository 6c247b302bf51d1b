/*
 * Closes the descriptor held before holding another.
 */
#include "platform/files/FileDescriptor.h"

#include <unistd.h>

namespace harborlite::platform {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this check, a move onto itself would close the descriptor it keeps.
    if (this != &other) {
        reset(std::exchange(other.fd_, -1));
    }
    return *this;
}

void FileDescriptor::reset(int fd)
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

} // namespace harborlite::platform
