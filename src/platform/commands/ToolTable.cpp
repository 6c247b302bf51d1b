/*
 * Checks a tool path the way a spawn will need it: the path is nonempty, stat succeeds on a
 * regular file, and access grants execute.
 */
#include "platform/commands/ToolTable.h"

#include "platform/PathText.h"

#include <sys/stat.h>
#include <unistd.h>

namespace harborlite::platform {

bool isExecutableFile(const QString& path)
{
    // An empty path is refused before any system call is made.
    if (path.isEmpty()) {
        return false;
    }
    const QByteArray encoded = pathBytes(path);
    struct stat info { };
    return ::stat(encoded.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(encoded.constData(), X_OK) == 0;
}

} // namespace harborlite::platform
