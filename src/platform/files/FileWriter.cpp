/*
 * Builds the production FileWriter, whose two callables hand their arguments straight to pwrite
 * and fsync and return their results unchanged.
 */
#include "platform/files/FileWriter.h"

#include <unistd.h>

namespace harborlite::platform {

FileWriter realFileWriter()
{
    return FileWriter{
        [](int fd, const char* data, std::size_t size, off_t offset) { return ::pwrite(fd, data, size, offset); },
        [](int fd) { return ::fsync(fd); },
    };
}

} // namespace harborlite::platform
