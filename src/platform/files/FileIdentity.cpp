/*
 * Turns stat results into device and inode pairs, with lstat for a path.
 */
#include "platform/files/FileIdentity.h"

#include "platform/PathText.h"

#include <sys/stat.h>

namespace harborlite::platform {

FileIdentity identityOf(const struct stat& st)
{
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

std::optional<FileIdentity> regularFileIdentity(const QString& location)
{
    struct stat st { };
    // lstat does not follow a final link, so a link to a regular file gives nothing.
    if (::lstat(pathBytes(location).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return identityOf(st);
}

} // namespace harborlite::platform
