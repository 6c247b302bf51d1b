#include "platform/files/Trash.h"

#include "platform/ErrorDescription.h"
#include "platform/PathText.h"
#include "platform/files/EntryMove.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/PlannedWay.h"
#include "platform/machine/Clock.h"
#include "platform/machine/MountTable.h"
#include "platform/machine/UserId.h"
#include "platform/machine/XdgDataHome.h"

#include <QCoreApplication>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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
    QString existing = path(location);
    QString tail;
    while (true) {
        if (char* real = ::realpath(encoded(existing).constData(), nullptr)) {
            const QString head = pathText(std::string_view(real));
            std::free(real);
            return tail.isEmpty() ? head : join(head, tail);
        }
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
    if (::stat(encoded(folder).constData(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    if (folder == QLatin1String("/") || !makeFolders(parentPath(folder))) {
        return false;
    }
    return ::mkdir(encoded(folder).constData(), 0700) == 0 || errno == EEXIST;
}

// A folder of a volume can: a real folder (no link) of the user.
bool isOwnedFolder(const QString& folder, uid_t uid)
{
    struct stat st { };
    return lstatPath(folder, st) && S_ISDIR(st.st_mode) && st.st_uid == uid;
}

bool isRealFolder(const QString& folder)
{
    struct stat st { };
    return lstatPath(folder, st) && S_ISDIR(st.st_mode);
}

bool isUsableCan(const QString& can, uid_t uid)
{
    return isOwnedFolder(can, uid) && isRealFolder(join(can, QStringLiteral("files")))
        && isRealFolder(join(can, QStringLiteral("info")));
}

bool prepareFolder(const QString& folder)
{
    if (::mkdir(encoded(folder).constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return true;
}

bool prepareVolumeCan(const QString& can, uid_t uid)
{
    return prepareFolder(can) && isOwnedFolder(can, uid) && prepareFolder(join(can, QStringLiteral("files")))
        && prepareFolder(join(can, QStringLiteral("info"))) && isUsableCan(can, uid);
}

bool hasStickySharedTrash(const QString& top)
{
    struct stat st { };
    return lstatPath(join(top, QStringLiteral(".Trash")), st) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
}

QString uidText()
{
    return QString::number(userId().get());
}

bool isTrashCan(const QString& can, const QStringList& points)
{
    if (can == path(homeTrash())) {
        return true;
    }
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
    const QByteArray suffix = attempt == 1 ? QByteArray() : '.' + QByteArray::number(attempt);
    QByteArray base = name;
    const qsizetype room = NAME_MAX - infoSuffixLength - suffix.size();
    if (base.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (uchar(base[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        base.truncate(cut);
    }
    return base + suffix;
}

// The trash can for items on the volume mounted at `top`, created when missing.
std::optional<QString> volumeTrashForMoving(const QString& top)
{
    const uid_t uid = userId().get();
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
QString topFolderOf(const QString& real, const QStringList& points)
{
    QString best = QStringLiteral("/");
    for (const QString& point : points) {
        if (point.size() > best.size() && isBelow(real, point)) {
            best = point;
        }
    }
    return best;
}

// Opens one folder of a trash can, never through a link.
FileDescriptor openCanFolder(int can, const char* name)
{
    FileDescriptor fd(::openat(can, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st { };
    if (fd.isOpen() && (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        fd.reset();
        errno = ENOTDIR;
    }
    return fd;
}

// Why a rename into the can's `files` folder failed. EXDEV, where the can is
// on the item's own mount, is either a volume of its own below that mount (a
// btrfs subvolume, such as a ~/.cache kept out of the home's snapshots: another
// device than the can's, and no rename crosses between two) or a file system
// that cannot rename the item (an overlay's lower folder).
MoveResult renameFailed(const QString& item, int parent, const QByteArray& name, int files, int error)
{
    struct stat st { };
    struct stat can { };
    if (error != EXDEV || ::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return failedWithError(item, error);
    }
    QString why;
    struct statfs fileSystem { };
    if (::fstat(files, &can) == 0 && can.st_dev != st.st_dev && ::fstatfs(files, &fileSystem) == 0
        && fileSystem.f_type == BTRFS_SUPER_MAGIC) {
        why = QCoreApplication::translate("Trash",
                                          "It lies in another btrfs subvolume than the Trash of its volume, and "
                                          "nothing can be moved from one subvolume to another; remove it "
                                          "permanently instead.");
    } else if (S_ISDIR(st.st_mode)) {
        why = QCoreApplication::translate("Trash",
                                          "This file system cannot move folders to "
                                          "the Trash; remove it permanently instead.");
    } else {
        return failedWithError(item, error);
    }
    MoveResult result = failed(item, why);
    result.error = error;
    return result;
}

// The failure of an item that something else had replaced when it was moved;
// `where` says where that other entry now is, when not back at its name.
MoveResult replaced(const QString& where = {}, bool inTheTrash = false)
{
    QString text = locationChangedText();
    if (!where.isEmpty()) {
        text = (inTheTrash ? QCoreApplication::translate(
                    "Trash", "%1. Something else that took its place is in the Trash as \u201C%2\u201D.")
                           : QCoreApplication::translate(
                               "Trash", "%1. Something else that took its place was left as \u201C%2\u201D."))
                   .arg(text, where);
    }
    return {{}, text, 0};
}

// Moves the item `name` of the open folder `parent` into the trash can's
// `files`, writing `content` into its info file; what moves must be
// `expected`.
MoveResult moveInto(const QString& item, int parent, const QByteArray& name, int files, int info,
                    const QString& trashCan, const QByteArray& content, const FileIdentity& expected)
{
    constexpr int attempts = 10000;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const QByteArray candidate = candidateName(name, attempt);
        struct stat st { };
        if (::fstatat(files, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            continue;
        }
        // Reserving the info file first claims the name against other programs.
        const QByteArray infoFile = candidate + ".trashinfo";
        const int fd = ::openat(info, infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return failedWithError(item, errno);
        }
        const bool written = writeAll(fd, content);
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            const int error = written ? errno : writeError;
            ::unlinkat(info, infoFile.constData(), 0);
            return failedWithError(item, error);
        }
        const QString trashed = join(trashCan, QStringLiteral("files/") + pathText(candidate));
        const EntryMove moved = moveEntry(parent, name, files, candidate, expected);
        switch (moved.outcome) {
        case EntryMove::Outcome::moved:
            return {trashed, std::nullopt};
        case EntryMove::Outcome::otherPutBack:
            ::unlinkat(info, infoFile.constData(), 0);
            return replaced();
        case EntryMove::Outcome::otherBeside:
            ::unlinkat(info, infoFile.constData(), 0);
            return replaced(join(parentPath(item), pathText(moved.beside)));
        case EntryMove::Outcome::otherLeft:
            // It keeps its info file, so that it can be put back from the Trash.
            return replaced(trashed, true);
        case EntryMove::Outcome::failed:
            ::unlinkat(info, infoFile.constData(), 0);
            if (moved.error != EEXIST) {
                return renameFailed(item, parent, name, files, moved.error);
            }
            break;
        }
    }
    return failed(item, QCoreApplication::translate("Trash", "The Trash holds too many items of that name."));
}

} // namespace

QString homeTrash()
{
    return join(xdgDataHome().get(), QStringLiteral("Trash"));
}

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
        return location.hasParent()
            ? failedWithError(path(location.shown), parent.error)
            : failed(path(location.shown), QCoreApplication::translate("Trash", "Not a location that can be moved."));
    }
    struct stat st { };
    if (::fstatat(parent.folder.get(), parent.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return failedWithError(path(location.shown), errno);
    }
    return Mover().move(location.shown, parent.folder.get(), location.parent, identityOf(st));
}

Mover::Mover()
    : mountPoints_(mountPoints())
    , homeTrash_(homeTrash())
    , homeTop_(topFolderOf(resolvedPath(homeTrash_), mountPoints_))
{
}

QString Mover::topOf(const QString& realFolder)
{
    const auto known = tops_.constFind(realFolder);
    if (known != tops_.constEnd()) {
        return *known;
    }
    return *tops_.insert(realFolder, topFolderOf(realFolder, mountPoints_));
}

// The can for items on the volume mounted at `top`, ready and open; null,
// with why in `refusal`, when there is none for the item.
const Mover::Can* Mover::can(const QString& top, const QString& item, MoveResult& refusal)
{
    const auto known = cans_.find(top);
    if (known != cans_.end()) {
        return &known->second;
    }
    QString folder;
    if (top == homeTop_) {
        if (!makeFolders(join(homeTrash_, QStringLiteral("files")))
            || !makeFolders(join(homeTrash_, QStringLiteral("info")))) {
            refusal = failed(item, QCoreApplication::translate("Trash", "The Trash folder could not be created."));
            return nullptr;
        }
        folder = homeTrash_;
    } else {
        const std::optional<QString> volumeCan = volumeTrashForMoving(top);
        if (!volumeCan) {
            refusal = failed(item, QCoreApplication::translate("Trash", "The volume has no Trash folder you may use."));
            return nullptr;
        }
        folder = *volumeCan;
    }
    // The can is opened on its real path, its links resolved once here, with
    // no link followed on the way, and must be a folder of this user's, as
    // the rest of the act goes: a link or a stranger's folder put in its
    // place since it was readied never receives the items.
    const QString real = resolvedPath(folder);
    const FileDescriptor opened = PlannedWay().openFolder(real);
    struct stat st { };
    if (!opened.isOpen() || ::fstat(opened.get(), &st) != 0) {
        refusal = failedWithError(item, errno);
        return nullptr;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != userId().get()) {
        refusal = failed(item, QCoreApplication::translate("Trash", "The volume has no Trash folder you may use."));
        return nullptr;
    }
    Can made{folder, real, openCanFolder(opened.get(), "files"), openCanFolder(opened.get(), "info")};
    if (!made.files.isOpen() || !made.info.isOpen()) {
        refusal = failedWithError(item, errno);
        return nullptr;
    }
    return &cans_.emplace(top, std::move(made)).first->second;
}

MoveResult Mover::move(const QString& location, int parentFolder, const QString& realFolder,
                       const FileIdentity& expected)
{
    const QString item = path(location);
    const QString name = lastPathComponent(item);
    if (!item.startsWith(QLatin1Char('/')) || item == QLatin1String("/") || name == QLatin1String(".")
        || name == QLatin1String("..") || !realFolder.startsWith(QLatin1Char('/'))) {
        return failed(item, QCoreApplication::translate("Trash", "Not a location that can be moved."));
    }
    const QString real = join(realFolder, name);
    if (mountPoints_.contains(real)) {
        return failed(item, QCoreApplication::translate("Trash", "Refusing to remove an entire volume."));
    }
    if (const std::optional<QString> mounted = mountPointBelow(mountPoints_, real)) {
        // The rename would take it along, and emptying the Trash would then
        // empty what is mounted.
        return failed(
            item,
            QCoreApplication::translate(
                "Trash",
                "A volume or folder is mounted inside it, at \u201C%1\u201D, and would go to the Trash with it.")
                .arg(*mounted));
    }
    const QString top = topOf(realFolder);
    MoveResult refusal;
    const Can* trashCan = can(top, item, refusal);
    if (trashCan == nullptr) {
        return refusal;
    }
    if (isBelow(trashCan->real, real)) {
        return failed(item, QCoreApplication::translate("Trash", "It holds the Trash itself."));
    }
    // Home can: the path as planned. Volume can: relative to the volume's top.
    QString original = item;
    if (top != homeTop_) {
        const QString planned = isBelow(item, top) ? item : real;
        original = planned.mid(top == QLatin1String("/") ? 1 : top.size() + 1);
    }
    const QByteArray content =
        "[Trash Info]\nPath=" + encoded(original).toPercentEncoding("/") + "\nDeletionDate=" + deletionDate() + '\n';
    return moveInto(item, parentFolder, encoded(name), trashCan->files.get(), trashCan->info.get(), trashCan->path,
                    content, expected);
}

QByteArray Mover::deletionDate()
{
    const QDateTime moment = now();
    const qint64 second = moment.toSecsSinceEpoch();
    if (second != dateSecond_) {
        dateSecond_ = second;
        dateText_ = moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
    }
    return dateText_;
}

std::optional<QString> Mover::infoFileOf(const QString& location) const
{
    const QString entry = path(location);
    // The removal asks this of every item, and most lie in no `files` folder:
    // that is told without a copy of the path.
    const QStringView view(entry);
    if (!view.left(view.lastIndexOf(QLatin1Char('/'))).endsWith(QLatin1String("/files"))) {
        return std::nullopt;
    }
    const QString can = parentPath(parentPath(entry));
    if (!isTrashCan(can, mountPoints_)) {
        return std::nullopt;
    }
    return join(can, QStringLiteral("info/") + lastPathComponent(entry) + QStringLiteral(".trashinfo"));
}

bool Mover::isInsideTrash(const QString& location) const
{
    for (QString folder = parentPath(path(location)); !folder.isEmpty() && folder != QLatin1String("/");
         folder = parentPath(folder)) {
        if (lastPathComponent(folder) == QLatin1String("files") && isTrashCan(parentPath(folder), mountPoints_)) {
            return true;
        }
    }
    return false;
}

} // namespace harborlite::platform::Trash
