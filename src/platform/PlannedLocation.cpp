/*
 * Turns a shown location into a PlannedLocation. Its parent folder is resolved with realpath and
 * tagged with the device/inode identity of that folder opened through PlannedWay. The item's own
 * identity and kind come from lstat, so a final link is not followed. LocationPlanner caches each
 * shown parent's result, so many items of one folder resolve it once; planLocations shares one
 * planner across a list, while planLocation uses a fresh one. A location that is relative, the
 * root, has a "." or ".." step, or whose parent cannot be resolved and opened comes back with only
 * its shown text and name.
 */
#include "platform/PlannedLocation.h"

#include "platform/PathText.h"
#include "platform/PlannedWay.h"

#include <cstdlib>
#include <sys/stat.h>

namespace harborlite::platform {

namespace {

bool hasDotStep(const QString& location)
{
    // Splitting on '/' gives empty parts for doubled or trailing slashes, and these are not dot
    // steps.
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
    // Only reachable because plan uses lstat, which reports a link itself.
    if (S_ISLNK(mode)) {
        return PlannedLocation::Kind::link;
    }
    return PlannedLocation::Kind::other;
}

FileIdentity identityOf(const struct stat& st)
{
    // Device plus inode identify one file system object independently of its path.
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

QString PlannedLocation::resolved() const
{
    // Empty when hasParent() is false, as it is for an unplanned location.
    return hasParent() ? join(parent, name) : QString();
}

PlannedLocation PlannedLocation::unplanned(const QString& shown)
{
    PlannedLocation location;
    location.shown = shown;
    // The name comes from the trimmed text, so "/a/b/" gives "b".
    location.name = lastPathComponent(path(shown));
    return location;
}

std::optional<QString> realPath(const QString& location)
{
    // realpath with a null buffer allocates the result, hence the std::free below. Any missing or
    // unreadable step gives nullopt.
    char* real = ::realpath(pathBytes(location).constData(), nullptr);
    if (real == nullptr) {
        return std::nullopt;
    }
    QString result = pathText(std::string_view(real));
    std::free(real);
    return result;
}

const LocationPlanner::Folder& LocationPlanner::folder(const QString& shownFolder)
{
    // The cache is keyed on the shown text, so one folder written two ways is resolved twice.
    const auto known = folders_.constFind(shownFolder);
    if (known != folders_.constEnd()) {
        return *known;
    }
    Folder result;
    if (const std::optional<QString> real = realPath(shownFolder)) {
        // Kept only when the act can walk there without a link: what it opens
        // then is compared with this folder.
        const FileDescriptor fd = PlannedWay().openFolder(*real);
        struct stat st { };
        // The identity is read from the opened descriptor, not from a second lookup by path.
        if (fd.isOpen() && ::fstat(fd.get(), &st) == 0) {
            result = {*real, identityOf(st)};
        }
    }
    // Failures are cached too, with an empty real path. plan reads the returned entry before any
    // later folder() call can insert again.
    return *folders_.insert(shownFolder, result);
}

PlannedLocation LocationPlanner::plan(const QString& location)
{
    PlannedLocation planned = PlannedLocation::unplanned(location);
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
    // If lstat fails, identity and kind keep their defaults while the parent stays planned.
    if (::lstat(pathBytes(planned.resolved()).constData(), &st) == 0) {
        planned.identity = identityOf(st);
        planned.kind = kindOf(st.st_mode);
    }
    return planned;
}

PlannedLocation planLocation(const QString& location)
{
    return LocationPlanner().plan(location);
}

QList<PlannedLocation> planLocations(const QStringList& locations)
{
    LocationPlanner planner;
    QList<PlannedLocation> planned;
    planned.reserve(locations.size());
    for (const QString& location : locations) {
        planned.append(planner.plan(location));
    }
    return planned;
}

} // namespace harborlite::platform
