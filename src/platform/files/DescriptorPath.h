#pragma once

#include <QByteArray>

#include <optional>

namespace harborlite::platform {

// Where the file or folder open at `fd` is now, as the kernel keeps its path
// for the descriptor (/proc/self/fd): read without a look at the file system,
// so a network volume whose server went away holds nothing up, its links
// resolved, as the mount table names its mount points. A file removed since
// reads "<path> (deleted)". Nothing when the kernel does not say.
std::optional<QByteArray> descriptorPath(int fd);

} // namespace harborlite::platform
