/*
 * Turns a shown location into a plan: its holding folder is resolved to a real path once per
 * LocationPlanner and kept only if PlannedWay can open it, then the entry itself is looked at with
 * lstat and never followed. realPath uses the C library's realpath and falls back to a descriptor
 * walk only for absolute paths too long for it.
 */
#include "platform/files/PlannedLocation.h"

#include "platform/PathText.h"
#include "platform/files/PlannedWay.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harborlite::platform {

namespace {

// Splits on every slash, so the empty parts from "//" are ignored and only whole "." or ".." steps
// count: "/a/../b" is true, "/a/..b" false.
bool hasDotStep(const QString& location)
{
    for (const QStringView part : QStringView(location).split(QLatin1Char('/'))) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            return true;
        }
    }
    return false;
}

PlannedLocation::Kind kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return PlannedLocation::Kind::folder;
    }
    if (S_ISREG(mode)) {
        return PlannedLocation::Kind::file;
    }
    if (S_ISLNK(mode)) {
        return PlannedLocation::Kind::link;
    }
    return PlannedLocation::Kind::other;
}

} // namespace

QString PlannedLocation::resolved() const
{
    return hasParent() ? join(parent, name) : QString();
}

// Leaves parent empty, identity zero and kind none, so hasParent() is false and
// PlannedWay::openParent reports ENOENT.
PlannedLocation PlannedLocation::unplanned(const QString& shown)
{
    PlannedLocation location;
    location.shown = shown;
    location.name = lastPathComponent(path(shown));
    return location;
}

namespace {

// The kernel gives up with ELOOP after this many symbolic links in one path.
constexpr int maxLinks = 40;

FileDescriptor openStep(int folder, const char* name)
{
    return FileDescriptor(::openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// realpath() for a location too long to hand the kernel at once: walked from
// "/" one step at a time through descriptors, each link read and its target
// put in its place, ".." going back where the walk really is.
std::optional<QString> realPathStepByStep(const QString& location)
{
    QStringList pending = location.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Reversed so that takeLast() yields the next step in order, and a link's target steps can be
    // pushed on top to be taken before the rest.
    std::reverse(pending.begin(), pending.end());
    FileDescriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QString current = QStringLiteral("/");
    int links = 0;
    while (folder.isOpen() && !pending.isEmpty()) {
        const QString part = pending.takeLast();
        if (part == QLatin1String(".")) {
            continue;
        }
        if (part == QLatin1String("..")) {
            // ".." is opened from the folder actually reached, and current drops its last step to
            // match.
            folder = openStep(folder.get(), "..");
            current = parentPath(current);
            continue;
        }
        const QByteArray name = pathBytes(part);
        struct stat st { };
        if (::fstatat(folder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return std::nullopt;
        }
        if (S_ISLNK(st.st_mode)) {
            // One byte more than the link's stated length, so a read that fills the buffer shows
            // the target changed and is refused.
            QByteArray target(qsizetype(st.st_size) + 1, Qt::Uninitialized);
            const ssize_t length =
                ::readlinkat(folder.get(), name.constData(), target.data(), std::size_t(target.size()));
            if (++links > maxLinks || length <= 0 || length >= target.size()) {
                return std::nullopt;
            }
            target.truncate(qsizetype(length));
            // A relative target is walked from the link's own folder, which stays current, while
            // an absolute one restarts at the root. For example, with x still pending, a link to
            // b/c makes the walk take b, then c, then x.
            QStringList steps = pathText(target).split(QLatin1Char('/'), Qt::SkipEmptyParts);
            std::reverse(steps.begin(), steps.end());
            pending.append(steps);
            if (target.startsWith('/')) {
                folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                current = QStringLiteral("/");
            }
            continue;
        }
        // Only steps with more to follow must be folders and are opened; the last is just stat'ed
        // and appended, so it may be a file.
        if (!pending.isEmpty()) {
            if (!S_ISDIR(st.st_mode)) {
                return std::nullopt;
            }
            folder = openStep(folder.get(), name.constData());
        }
        current = join(current, part);
    }
    if (!folder.isOpen()) {
        return std::nullopt;
    }
    return current;
}

} // namespace

std::optional<QString> realPath(const QString& location)
{
    const QByteArray bytes = pathBytes(location);
    char* real = ::realpath(bytes.constData(), nullptr);
    if (real == nullptr) {
        // Only an absolute path can be walked from "/"; any other failure, such as a missing step,
        // gives none.
        if (errno == ENAMETOOLONG && bytes.startsWith('/')) {
            return realPathStepByStep(location);
        }
        return std::nullopt;
    }
    QString result = pathText(std::string_view(real));
    std::free(real);
    return result;
}

const LocationPlanner::Folder& LocationPlanner::folder(const QString& shownFolder)
{
    // Results are cached per shown folder, failures included as an empty real path, so this
    // planner never retries a folder it could not resolve.
    const auto known = folders_.constFind(shownFolder);
    if (known != folders_.constEnd()) {
        return *known;
    }
    Folder result;
    // For example, a shown /home/u/docs that links to /data/docs gives the real path /data/docs,
    // kept with the device and inode PlannedWay opened.
    if (const std::optional<QString> real = realPath(shownFolder)) {
        // Kept only when the act can walk there without a link: what it opens
        // then is compared with this folder.
        const FileDescriptor fd = PlannedWay().openFolder(*real);
        struct stat st { };
        if (fd.isOpen() && ::fstat(fd.get(), &st) == 0) {
            result = {*real, identityOf(st)};
        }
    }
    return *folders_.insert(shownFolder, result);
}

PlannedLocation LocationPlanner::plan(const QString& location, PlannedLocation::Choice choice)
{
    PlannedLocation planned = PlannedLocation::unplanned(location);
    planned.choice = choice;
    const QString item = path(location);
    // A detour through ".." is no plan: the removal refuses such a location.
    if (!item.startsWith(QLatin1Char('/')) || item == QLatin1String("/") || hasDotStep(item)) {
        return planned;
    }
    const Folder& holder = folder(parentPath(item));
    if (holder.real.isEmpty()) {
        return planned;
    }
    planned.parent = holder.real;
    planned.parentIdentity = holder.identity;
    struct stat st { };
    // lstat on the resolved path, so the entry's own name, even a link, is looked at and not
    // followed.
    bool found = ::lstat(pathBytes(planned.resolved()).constData(), &st) == 0;
    if (!found && errno == ENAMETOOLONG) {
        // Past PATH_MAX: looked at in its folder, reached a step at a time.
        const FileDescriptor folder = PlannedWay().openFolder(planned.parent);
        found = folder.isOpen()
            && ::fstatat(folder.get(), pathBytes(planned.name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // When nothing is found, the identity stays zero and the kind none, but the parent is kept.
    if (found) {
        planned.identity = identityOf(st);
        planned.kind = kindOf(st.st_mode);
    }
    return planned;
}

PlannedLocation planLocation(const QString& location, PlannedLocation::Choice choice)
{
    return LocationPlanner().plan(location, choice);
}

QList<PlannedLocation> planLocations(const QStringList& locations, PlannedLocation::Choice choice)
{
    // One planner for the whole list, so items that share a folder resolve it once.
    LocationPlanner planner;
    QList<PlannedLocation> planned;
    planned.reserve(locations.size());
    for (const QString& location : locations) {
        planned.append(planner.plan(location, choice));
    }
    return planned;
}

} // namespace harborlite::platform
