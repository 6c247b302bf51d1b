#include "platform/files/EntryMove.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace harborlite::platform {

int renameNoReplace(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    struct stat st { };
    if (::fstatat(toFolder, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromFolder, from.constData(), toFolder, to.constData());
}

EntryMove moveEntry(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to,
                    const FileIdentity& expected)
{
    if (renameNoReplace(fromFolder, from, toFolder, to) != 0) {
        return {EntryMove::Outcome::failed, errno};
    }
    struct stat st { };
    if (::fstatat(toFolder, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && identityOf(st) == expected) {
        return {EntryMove::Outcome::moved, 0};
    }
    if (renameNoReplace(toFolder, to, fromFolder, from) == 0) {
        return {EntryMove::Outcome::otherPutBack, 0};
    }
    return {EntryMove::Outcome::otherLeft, errno};
}

} // namespace harborlite::platform
