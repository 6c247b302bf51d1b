/*
 * Moves a folder entry without ever replacing one, then checks by device and inode that what moved
 * is the entry expected. Anything else is moved back by a plain rename, a swap of names, or a move
 * to a free name beside its old one. renameNoReplace is the step every one of these moves takes.
 */
#include "platform/files/EntryMove.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

namespace harborlite::platform {

namespace {

// The name itself is compared, not what a link there points to, so a link cannot pass as its
// target.
bool isAt(int folder, const QByteArray& name, const FileIdentity& expected)
{
    struct stat st { };
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && identityOf(st) == expected;
}

// "name (n)", cut at a character boundary to fit a name's length.
QByteArray besideName(const QByteArray& name, int n)
{
    const QByteArray suffix = " (" + QByteArray::number(n) + ')';
    qsizetype cut = std::min<qsizetype>(name.size(), NAME_MAX - suffix.size());
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that a character is never split: for
    // a 255-byte name and the suffix " (2)", the cut starts at 251.
    while (cut > 0 && cut < name.size() && (uchar(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return name.left(cut) + suffix;
}

// Moves the entry `from` of `fromFolder` to a free visible name beside `name`
// in `folder`; that name, or nothing.
QByteArray moveBeside(int fromFolder, const QByteArray& from, int folder, const QByteArray& name)
{
    constexpr int attempts = 100;
    for (int n = 2; n <= attempts; ++n) {
        const QByteArray beside = besideName(name, n);
        if (renameNoReplace(fromFolder, from, folder, beside) == 0) {
            return beside;
        }
        // Only a taken name is worth trying the next number; any other error would come again for
        // each.
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

} // namespace

int renameNoReplace(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only EINVAL or ENOSYS, where the flag or the call is not supported, lead to the check and a
    // plain rename.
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
        return {EntryMove::Outcome::failed, errno, {}};
    }
    if (isAt(toFolder, to, expected)) {
        return {EntryMove::Outcome::moved, 0, {}};
    }
    // What moved is not the entry expected: it goes back to its first name while that is still
    // free.
    if (renameNoReplace(toFolder, to, fromFolder, from) == 0) {
        return {EntryMove::Outcome::otherPutBack, 0, {}};
    }
    // The first name was taken again: the swap gives the other entry its name back and brings what
    // took the name to `to`, where it is checked.
    if (errno == EEXIST && ::renameat2(toFolder, to.constData(), fromFolder, from.constData(), RENAME_EXCHANGE) == 0
        && isAt(toFolder, to, expected)) {
        // What took the name meanwhile was the entry expected: it has moved after all.
        return {EntryMove::Outcome::moved, 0, {}};
    }
    // Kept here because moveBeside sets errno again.
    const int error = errno;
    QByteArray beside = moveBeside(toFolder, to, fromFolder, from);
    if (beside.isEmpty()) {
        return {EntryMove::Outcome::otherLeft, error, {}};
    }
    return {EntryMove::Outcome::otherBeside, 0, std::move(beside)};
}

} // namespace harborlite::platform
