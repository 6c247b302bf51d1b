/*
 * Moves items into freedesktop-style trash cans and tells which locations are cans. moveToTrash
 * opens the item's parent through PlannedWay and reads that folder's real path from /proc. It then
 * finds the mount point holding the item and uses the home can when the home can resolves to that
 * same mount. Otherwise it uses a per-user can on the volume: top/.Trash/uid when a sticky shared
 * .Trash exists, else top/.Trash-uid. moveInto claims a free name by creating its .trashinfo
 * exclusively, writes the path and deletion time, then renames the entry without replacing
 * anything, removing the info file when the rename fails. infoFileOf and isInsideTrash recognise
 * cans by their files folder.
 */
#include "platform/Trash.h"

#include "platform/Clock.h"
#include "platform/ErrorDescription.h"
#include "platform/FileReplacement.h"
#include "platform/MountTable.h"
#include "platform/PathText.h"
#include "platform/PlannedWay.h"
#include "platform/UserId.h"
#include "platform/XdgDataHome.h"

#include <QCoreApplication>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harborlite::platform::Trash {

namespace {

constexpr qsizetype infoSuffixLength = 10; // ".trashinfo"

QByteArray encoded(const QString& location)
{
    return pathBytes(location);
}

bool lstatPath(const QString& location, struct stat& st)
{
    return ::lstat(encoded(location).constData(), &st) == 0;
}

MoveResult failed(const QString& location, const QString& why)
{
    // The message names only the last component of the location.
    return {{},
            QCoreApplication::translate("Trash", "Could not move \u201C%1\u201D to the Trash: %2")
                .arg(lastPathComponent(location), why)};
}

MoveResult failedWithError(const QString& location, int error)
{
    MoveResult result = failed(location, errorDescription(error));
    result.error = error;
    return result;
}

// The location with every link resolved; a missing tail is appended as written.
QString resolvedPath(const QString& location)
{
    // The loop walks up until realpath succeeds and re-appends the missing tail. If "/home/u/link"
    // exists but "new/x" below it does not, the result is the real path of the link followed by
    // "/new/x".
    QString existing = path(location);
    QString tail;
    while (true) {
        if (char* real = ::realpath(encoded(existing).constData(), nullptr)) {
            const QString head = pathText(std::string_view(real));
            std::free(real);
            return tail.isEmpty() ? head : join(head, tail);
        }
        // Stops at the root, or at an empty parent for a relative location, returning the trimmed
        // text unresolved.
        if (existing == QLatin1String("/") || existing.isEmpty()) {
            return path(location);
        }
        const QString name = lastPathComponent(existing);
        tail = tail.isEmpty() ? name : name + QLatin1Char('/') + tail;
        existing = parentPath(existing);
    }
}

bool makeFolders(const QString& folder)
{
    struct stat st { };
    // stat follows links, so a link to a folder counts as present, while any existing non-folder
    // fails.
    if (::stat(encoded(folder).constData(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    // Parents are created first by recursion; the root itself must exist.
    if (folder == QLatin1String("/") || !makeFolders(parentPath(folder))) {
        return false;
    }
    // EEXIST is accepted because another process may create the folder between the stat and the
    // mkdir.
    return ::mkdir(encoded(folder).constData(), 0700) == 0 || errno == EEXIST;
}

// A folder of a volume can: a real folder (no link) of the user.
bool isOwnedFolder(const QString& folder, uid_t uid)
{
    struct stat st { };
    // lstat makes a link at this location fail, and the folder must belong to `uid`.
    return lstatPath(folder, st) && S_ISDIR(st.st_mode) && st.st_uid == uid;
}

bool isRealFolder(const QString& folder)
{
    struct stat st { };
    return lstatPath(folder, st) && S_ISDIR(st.st_mode);
}

bool isUsableCan(const QString& can, uid_t uid)
{
    // Only the can itself must be owned by the user; files and info need only be real folders.
    return isOwnedFolder(can, uid) && isRealFolder(join(can, QStringLiteral("files")))
        && isRealFolder(join(can, QStringLiteral("info")));
}

bool prepareFolder(const QString& folder)
{
    // Any existing entry passes here; the checks that follow reject what is not a real, owned
    // folder.
    if (::mkdir(encoded(folder).constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return true;
}

bool prepareVolumeCan(const QString& can, uid_t uid)
{
    // Ownership of the can is checked before anything is created inside it.
    return prepareFolder(can) && isOwnedFolder(can, uid) && prepareFolder(join(can, QStringLiteral("files")))
        && prepareFolder(join(can, QStringLiteral("info"))) && isUsableCan(can, uid);
}

bool hasStickySharedTrash(const QString& top)
{
    struct stat st { };
    // The shared .Trash counts only as a real folder, not a link, with the sticky bit set.
    return lstatPath(join(top, QStringLiteral(".Trash")), st) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
}

QString uidText()
{
    return QString::number(userId().get());
}

bool isTrashCan(const QString& can)
{
    // A can is recognised by text alone: the home can, mount/.Trash-uid, or mount/.Trash/uid,
    // where mount is in mountPoints().
    if (can == path(homeTrash())) {
        return true;
    }
    const QStringList points = mountPoints();
    const QString name = lastPathComponent(can);
    const QString parent = parentPath(can);
    if (name == QStringLiteral(".Trash-") + uidText()) {
        return points.contains(parent);
    }
    return name == uidText() && lastPathComponent(parent) == QLatin1String(".Trash")
        && points.contains(parentPath(parent));
}

// The name the item gets in the can: "name" for the first try, "name.N" after;
// cut at a character boundary when its info file's name would be too long.
QByteArray candidateName(const QByteArray& name, int attempt)
{
    // Attempt 1 gives "name" and attempt 3 gives "name.3".
    const QByteArray suffix = attempt == 1 ? QByteArray() : '.' + QByteArray::number(attempt);
    QByteArray base = name;
    // The room leaves space for ".trashinfo" and the suffix within NAME_MAX. With NAME_MAX 255 and
    // suffix ".12", room is 242.
    const qsizetype room = NAME_MAX - infoSuffixLength - suffix.size();
    if (base.size() > room) {
        qsizetype cut = room;
        // Stepping back over continuation bytes (10xxxxxx) makes the cut land before a lead byte,
        // so no multi-byte character is split.
        while (cut > 0 && (uchar(base[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        base.truncate(cut);
    }
    return base + suffix;
}

// renameat() that never replaces an existing entry of the can.
int renameNoReplace(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL or ENOSYS means the flag or the call is unsupported; any other failure is returned as
    // it is.
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // File systems without the flag: check, then rename.
    struct stat st { };
    // An existing target reports EEXIST, just as the flagged call does.
    if (::fstatat(toFolder, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromFolder, from.constData(), toFolder, to.constData());
}

// The trash can for items on the volume mounted at `top`, created when missing.
std::optional<QString> volumeTrashForMoving(const QString& top)
{
    const uid_t uid = userId().get();
    // The shared .Trash/uid is preferred; .Trash-uid is the fallback when the shared can cannot be
    // prepared.
    if (hasStickySharedTrash(top)) {
        const QString can = join(top, QStringLiteral(".Trash/") + uidText());
        if (prepareVolumeCan(can, uid)) {
            return can;
        }
    }
    const QString own = join(top, QStringLiteral(".Trash-") + uidText());
    if (prepareVolumeCan(own, uid)) {
        return own;
    }
    return std::nullopt;
}

// The mount point holding the location, whose folders are already resolved.
QString topFolderOf(const QString& real)
{
    // The longest mount point containing the location wins: for "/home/u/x" with mounts "/" and
    // "/home" it is "/home". Because isBelow compares text, `real` must already be resolved.
    QString best = QStringLiteral("/");
    for (const QString& point : mountPoints()) {
        if (point.size() > best.size() && isBelow(real, point)) {
            best = point;
        }
    }
    return best;
}

// Where the open folder really is.
std::optional<QString> folderPath(int folder)
{
    char buffer[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(folder);
    // readlink does not add a terminator, so only the n bytes returned are used. An answer that is
    // not an absolute path is refused.
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    if (n <= 0 || buffer[0] != '/') {
        return std::nullopt;
    }
    return pathText(std::string_view(buffer, std::size_t(n)));
}

// Opens one folder of a trash can, never through a link.
FileDescriptor openCanFolder(int can, const char* name)
{
    FileDescriptor fd(::openat(can, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st { };
    // Anything opened that is not a folder is closed, and errno is set for the caller's message.
    if (fd.isOpen() && (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        fd.reset();
        errno = ENOTDIR;
    }
    return fd;
}

// Moves the item `name` of the open folder `parent` into the trash can,
// writing `originalPath` into its info file.
MoveResult moveInto(const QString& item, int parent, const QByteArray& name, const QString& trashCan,
                    const QString& originalPath)
{
    const FileDescriptor can(::open(encoded(trashCan).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!can.isOpen()) {
        return failedWithError(item, errno);
    }
    const FileDescriptor files = openCanFolder(can.get(), "files");
    const FileDescriptor info = openCanFolder(can.get(), "info");
    if (!files.isOpen() || !info.isOpen()) {
        return failedWithError(item, errno);
    }
    // The path is percent-encoded except for '/', so "/home/u/a b" is written as
    // Path=/home/u/a%20b. The date is local time without a zone.
    const QByteArray content = "[Trash Info]\nPath=" + encoded(originalPath).toPercentEncoding("/")
        + "\nDeletionDate=" + now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';

    constexpr int attempts = 10000;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const QByteArray candidate = candidateName(name, attempt);
        struct stat st { };
        // A name already taken in files is skipped without touching info.
        if (::fstatat(files.get(), candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            continue;
        }
        // Reserving the info file first claims the name against other programs.
        const QByteArray infoFile = candidate + ".trashinfo";
        const int fd =
            ::openat(info.get(), infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // EEXIST means another info file already claims this name, so the next one is tried.
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return failedWithError(item, errno);
        }
        const bool written = writeAll(fd, content);
        // errno is saved before close, which may overwrite it.
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            // A failed write is reported over a failed close, and the info file is removed so the
            // name is not left claimed.
            const int error = written ? errno : writeError;
            ::unlinkat(info.get(), infoFile.constData(), 0);
            return failedWithError(item, error);
        }
        // The entry is moved from the folder opened earlier, by its name in that folder.
        if (renameNoReplace(parent, name, files.get(), candidate) == 0) {
            return {join(trashCan, QStringLiteral("files/") + pathText(candidate)), std::nullopt};
        }
        const int error = errno;
        ::unlinkat(info.get(), infoFile.constData(), 0);
        // EEXIST here means the files entry appeared after the check. After removing the info
        // file, the next name is tried.
        if (error != EEXIST) {
            return failedWithError(item, error);
        }
    }
    return failed(item, QCoreApplication::translate("Trash", "The Trash holds too many items of that name."));
}

} // namespace

QString homeTrash()
{
    // The home can is the Trash folder under the path xdgDataHome() gives.
    return join(xdgDataHome().get(), QStringLiteral("Trash"));
}

// Unlike moving, this creates nothing: it lists the usable cans that already exist, the shared one
// first.
QStringList volumeTrashes(const QString& top)
{
    const uid_t uid = userId().get();
    QStringList result;
    if (hasStickySharedTrash(top)) {
        const QString can = join(top, QStringLiteral(".Trash/") + uidText());
        if (isUsableCan(can, uid)) {
            result.append(can);
        }
    }
    const QString own = join(top, QStringLiteral(".Trash-") + uidText());
    if (isUsableCan(own, uid)) {
        result.append(own);
    }
    return result;
}

MoveResult moveToTrash(const PlannedLocation& location)
{
    const PlannedWay::Parent parent = PlannedWay().openParent(location);
    if (parent.changed()) {
        return failed(path(location.shown), locationChangedText());
    }
    if (!parent.folder.isOpen()) {
        // With a planned parent, the open's error is reported; an unplanned location gets the
        // generic refusal.
        return location.hasParent()
            ? failedWithError(path(location.shown), parent.error)
            : failed(path(location.shown), QCoreApplication::translate("Trash", "Not a location that can be moved."));
    }
    return moveToTrash(location.shown, parent.folder.get());
}

MoveResult moveToTrash(const QString& location, int parentFolder)
{
    const QString item = path(location);
    const QString name = lastPathComponent(item);
    // Relative locations, the root, and the names "." and ".." are refused.
    if (!item.startsWith(QLatin1Char('/')) || item == QLatin1String("/") || name == QLatin1String(".")
        || name == QLatin1String("..")) {
        return failed(item, QCoreApplication::translate("Trash", "Not a location that can be moved."));
    }
    const QByteArray entry = encoded(name);
    struct stat st { };
    // The entry is looked up through the parent descriptor without following a link, so a missing
    // item fails early with its errno.
    if (::fstatat(parentFolder, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return failedWithError(item, errno);
    }
    // The folder's real path comes from the descriptor, so the mount lookup uses where the opened
    // folder actually is rather than the shown text.
    const std::optional<QString> folder = folderPath(parentFolder);
    if (!folder) {
        return failedWithError(item, errno);
    }
    const QString real = join(*folder, name);
    const QString top = topFolderOf(real);
    // An item that is itself a mount point is refused.
    if (real == top) {
        return failed(item, QCoreApplication::translate("Trash", "Refusing to remove an entire volume."));
    }
    const QString home = homeTrash();
    QString can;
    QString original;
    // resolvedPath still works when the home can does not exist yet, so the home can's mount is
    // known before creating it.
    if (top == topFolderOf(resolvedPath(home))) {
        if (!makeFolders(join(home, QStringLiteral("files"))) || !makeFolders(join(home, QStringLiteral("info")))) {
            return failed(item, QCoreApplication::translate("Trash", "The Trash folder could not be created."));
        }
        can = home;
        // The home can records the full shown path, while volume cans record it relative to their
        // top folder.
        original = item;
    } else {
        const std::optional<QString> volumeCan = volumeTrashForMoving(top);
        if (!volumeCan) {
            return failed(item, QCoreApplication::translate("Trash", "The volume has no Trash folder you may use."));
        }
        can = *volumeCan;
        // The shown path is used when it lies under the top textually, else the real one. With top
        // "/media/d", "/media/d/x/y" is recorded as "x/y"; with top "/", only the leading slash is
        // dropped.
        const QString planned = isBelow(item, top) ? item : real;
        original = planned.mid(top == QLatin1String("/") ? 1 : top.size() + 1);
    }
    // A folder that contains its own can is refused, as when the can lies somewhere inside the
    // folder being moved.
    if (isBelow(resolvedPath(can), real)) {
        return failed(item, QCoreApplication::translate("Trash", "It holds the Trash itself."));
    }
    return moveInto(item, parentFolder, entry, can, original);
}

std::optional<QString> infoFileOf(const QString& location)
{
    const QString entry = path(location);
    const QString files = parentPath(entry);
    // Only direct children of a files folder have info files. "/can/files/a" maps to
    // "/can/info/a.trashinfo", while "/can/files/dir/x" gives nullopt.
    if (lastPathComponent(files) != QLatin1String("files")) {
        return std::nullopt;
    }
    const QString can = parentPath(files);
    if (!isTrashCan(can)) {
        return std::nullopt;
    }
    return join(can, QStringLiteral("info/") + lastPathComponent(entry) + QStringLiteral(".trashinfo"));
}

bool isInsideTrash(const QString& location)
{
    // The walk starts at the parent, so a can's files folder itself is not inside the Trash, while
    // anything at any depth below it is.
    for (QString folder = parentPath(path(location)); !folder.isEmpty() && folder != QLatin1String("/");
         folder = parentPath(folder)) {
        if (lastPathComponent(folder) == QLatin1String("files") && isTrashCan(parentPath(folder))) {
            return true;
        }
    }
    return false;
}

} // namespace harborlite::platform::Trash
