#include "engine/system/Permissions.h"

#include "platform/PathText.h"
#include "platform/files/FullDiskAccessProbes.h"

#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

namespace harborlite::Permissions {

namespace {

bool canList(const QByteArray& path)
{
    DIR* dir = ::opendir(path.constData());
    if (dir == nullptr) {
        return false;
    }
    ::closedir(dir);
    return true;
}

} // namespace

bool hasFullDiskAccess()
{
    for (const QString& probe : platform::fullDiskAccessProbes().get()) {
        const QByteArray path = platform::pathBytes(probe);
        struct stat st { };
        if (::stat(path.constData(), &st) != 0) {
            // A folder that does not exist (a new home has no data folder
            // yet) hides nothing; one that cannot even be looked at does.
            if (errno == ENOENT || errno == ENOTDIR) {
                continue;
            }
            return false;
        }
        if (!canList(path)) {
            return false;
        }
    }
    return true;
}

} // namespace harborlite::Permissions
