#include "engine/removal/Remover.h"

#include "engine/removal/Shredding.h"
#include "engine/safety/SafetyGuard.h"
#include "platform/ErrorDescription.h"
#include "platform/PathText.h"
#include "platform/files/FileWriter.h"
#include "platform/files/PlannedWay.h"
#include "platform/files/Trash.h"
#include "shared/BoundedWalk.h"
#include "shared/FileSystem.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace harborlite {

namespace {

// Why a location was not removed, and the system's error number behind it
// (0 when there is none), which the uninstaller's retry looks at.
struct Problem {
    QString reason;
    int error = 0;
    // The safety guard's refusal, not a failure of the act.
    bool refused = false;
};
using Failure = std::optional<Problem>;
using platform::FileDescriptor;
using platform::PlannedLocation;

Problem couldNotRemove(const QByteArray& name, int error)
{
    return {QCoreApplication::translate("Remover", "Could not remove \u201C%1\u201D: %2")
                .arg(QFile::decodeName(name), platform::errorDescription(error)),
            error};
}

Problem couldNotOverwrite(const QByteArray& name, const QString& why, int error = 0)
{
    return {QCoreApplication::translate("Remover", "Could not overwrite \u201C%1\u201D: %2")
                .arg(QFile::decodeName(name), why),
            error};
}

QString stoppedText()
{
    return QCoreApplication::translate("Remover", "The removal was stopped before it reached this item.");
}

Problem stoppedPartway()
{
    return {QCoreApplication::translate(
                "Remover", "The removal was stopped partway; what is left of this item is still in its place."),
            ECANCELED};
}

Problem changed()
{
    return {platform::locationChangedText()};
}

// The run's stop request, asked between entries. Once it has said yes, the
// run is stopped: it is not asked again.
class StopRequest {
public:
    explicit StopRequest(const Remover::IsCancelled& isCancelled)
        : isCancelled_(isCancelled)
    {
    }

    bool operator()()
    {
        stopped_ = stopped_ || (isCancelled_ && isCancelled_());
        return stopped_;
    }

private:
    const Remover::IsCancelled& isCancelled_;
    bool stopped_ = false;
};

// What a removal reclaims: the allocation of each regular file removed, a
// file with several names once. Removing one name leaves the others with a
// link fewer, so a file once met with several is remembered.
class Reclaimed {
public:
    void add(const struct stat& st)
    {
        const std::pair<dev_t, ino_t> file{st.st_dev, st.st_ino};
        if ((st.st_nlink > 1 || linked_.contains(file)) && !linked_.insert(file).second) {
            return;
        }
        bytes_ += qint64(st.st_blocks) * 512;
    }
    qint64 bytes() const { return bytes_; }

private:
    qint64 bytes_ = 0;
    std::set<std::pair<dev_t, ino_t>> linked_;
};

// Whether the entry `name` of the open folder is the file `held` (an fstat of
// it, or of a descriptor of it taken now): a look right before acting on the
// name, which is all a removal by name can be tied to.
bool bears(int folderFd, const QByteArray& name, const struct stat& held)
{
    struct stat now { };
    return ::fstatat(folderFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && platform::identityOf(now) == platform::identityOf(held);
}

// The same for the file open at `fd`, as it is now: an overlay gives a file
// or folder another inode when it copies it up to be written.
bool bearsOpen(int folderFd, const QByteArray& name, int fd)
{
    struct stat held { };
    return ::fstat(fd, &held) == 0 && bears(folderFd, name, held);
}

// Overwrites the checked regular file `name` of the open folder in place,
// under its own name, through a descriptor compared with `st` (anything
// else opened under that name fails with ESTALE); the descriptor stays open
// in `opened`.
Failure shred(int folderFd, const QByteArray& name, const struct stat& st, const platform::FileWriter& writer,
              FileDescriptor& opened)
{
    if (st.st_nlink > 1) {
        // Its contents are reachable under another name, perhaps outside the selection.
        return couldNotOverwrite(name, QCoreApplication::translate("Remover", "Other hard links share its contents."));
    }
    opened = Shredding::openToOverwrite(folderFd, name, st);
    if (!opened.isOpen()) {
        const int error = errno;
        return error == ESTALE
            ? couldNotOverwrite(name, QCoreApplication::translate("Remover", "It changed while being shredded."), error)
            : couldNotOverwrite(name, platform::errorDescription(error), error);
    }
    if (const int error = Shredding::overwrite(opened.get(), writer)) {
        return couldNotOverwrite(name, platform::errorDescription(error), error);
    }
    return std::nullopt;
}

// Removes one entry that is not a folder from a folder being emptied: a link
// as itself, a regular file shredded first when asked. One gone meanwhile is
// no failure.
Failure removeEntry(int folderFd, const QByteArray& name, unsigned char type, bool shredding,
                    const platform::FileWriter& writer, Reclaimed& reclaimed)
{
    struct stat st { };
    const bool regular =
        type == DT_REG && ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    if (regular && shredding) {
        FileDescriptor opened;
        if (Failure failure = shred(folderFd, name, st, writer, opened)) {
            return failure;
        }
    }
    if (::unlinkat(folderFd, name.constData(), 0) != 0) {
        return errno == ENOENT ? Failure() : couldNotRemove(name, errno);
    }
    if (regular) {
        reclaimed.add(st);
    }
    return std::nullopt;
}

// Empties the checked folder open at `folderFd`, the entry `name` of the open
// folder `parentFd`, bottom up through the shared bounded walk (however deep
// the tree, only a few dozen folders are open at once), and removes it once
// it is empty. The walk starts from that descriptor, never from a name, and
// every entry keeps its own name until its one unlinkat: a run cut at any
// moment leaves the rest where it was. The folder itself is removed by name
// only when that name still bears it; at worst a folder swapped in at that
// moment is met, and rmdir removes nothing but an empty one. Stops at the
// first failure, and between entries once a stop is asked for. The walk
// passes no mount: the root of another mount (another volume, or a folder
// bound there) fails the folder unread, so what is mounted stays whole and
// the folders holding it stay too; nor does it enter another volume below
// the same mount (a btrfs subvolume, with a device of its own).
Failure removeFolder(int parentFd, const QByteArray& name, int folderFd, const struct stat& st, bool shredding,
                     const platform::FileWriter& writer, StopRequest& stop, Reclaimed& reclaimed)
{
    Failure failure;
    bool atTop = true;
    FS::BoundedWalk::Visitor visitor;
    visitor.mount = [&](const FS::BoundedWalk::Folder& folder) {
        failure =
            Problem{QCoreApplication::translate(
                        "Remover",
                        "Another volume or folder is mounted at \u201C%1\u201D; what is mounted there was left whole.")
                        .arg(QFile::decodeName(QByteArray(folder.path.data(), qsizetype(folder.path.size()))))};
        return FS::BoundedWalk::Step::stop;
    };
    visitor.enter = [&](const FS::BoundedWalk::Folder& folder) {
        const QByteArray folderName =
            atTop ? name : QByteArray::fromStdString(std::string(folder.path.substr(folder.path.rfind('/') + 1)));
        atTop = false;
        if (folder.device != st.st_dev) {
            failure = Problem{QCoreApplication::translate(
                                  "Remover", "\u201C%1\u201D is another volume. Refusing to remove an entire volume.")
                                  .arg(QFile::decodeName(folderName))};
            return FS::BoundedWalk::Step::stop;
        }
        if (folder.listingError != 0) {
            failure = couldNotRemove(folderName, folder.listingError);
            return FS::BoundedWalk::Step::stop;
        }
        return FS::BoundedWalk::Step::go;
    };
    visitor.entry = [&](const FS::BoundedWalk::Folder& folder, const FS::BoundedWalk::Entry& entry) {
        if (stop()) {
            failure = stoppedPartway();
            return FS::BoundedWalk::Step::stop;
        }
        if (entry.type == DT_DIR) {
            return FS::BoundedWalk::Step::go;
        }
        failure = removeEntry(folder.fd, QByteArray(entry.name.data(), qsizetype(entry.name.size())), entry.type,
                              shredding, writer, reclaimed);
        return failure ? FS::BoundedWalk::Step::stop : FS::BoundedWalk::Step::skip;
    };
    visitor.openFailed = [&](int, const std::string& folderName, int error) {
        if (!atTop && error == ENOENT) {
            return true;
        }
        failure = couldNotRemove(QByteArray::fromStdString(folderName), error);
        return false;
    };
    visitor.leave = [&](int folderParentFd, const std::string& folderName) {
        const QByteArray left = QByteArray::fromStdString(folderName);
        if (folderParentFd == parentFd && left == name && !bearsOpen(parentFd, name, folderFd)) {
            failure = changed();
            return false;
        }
        if (::unlinkat(folderParentFd, folderName.c_str(), AT_REMOVEDIR) != 0) {
            failure = couldNotRemove(left, errno);
            return false;
        }
        return true;
    };
    if (FS::BoundedWalk::runOpen(folderFd, parentFd, name.toStdString(), visitor, {.nameOrder = true})
        == FS::BoundedWalk::Outcome::lost) {
        return couldNotRemove(name, errno);
    }
    return failure;
}

// Removes the checked item `st`, the entry `name` of the open folder
// `parentFd` (a folder open at `itemFd`, which is -1 for anything else),
// under its own name, and counts what went in `size`: a folder the regular
// files removed below it (also when it stops partway), anything else its own
// allocation. A file or link removed for good takes the look that checked it
// and one unlinkat; a file to shred is opened under its name, compared on
// that descriptor and overwritten, and its name looked at again right before
// the unlinkat; a folder is looked at again before its rmdir.
Failure removeItem(int parentFd, const QByteArray& name, int itemFd, const struct stat& st, bool shredding,
                   const platform::FileWriter& writer, StopRequest& stop, qint64& size)
{
    if (S_ISDIR(st.st_mode)) {
        Reclaimed reclaimed;
        const Failure failure = removeFolder(parentFd, name, itemFd, st, shredding, writer, stop, reclaimed);
        size = reclaimed.bytes();
        return failure;
    }
    if (shredding && S_ISREG(st.st_mode)) {
        FileDescriptor opened;
        if (Failure failure = shred(parentFd, name, st, writer, opened)) {
            // Another file under the item's name is no longer the item.
            return failure->error == ESTALE ? changed() : failure;
        }
        if (!bearsOpen(parentFd, name, opened.get())) {
            return changed();
        }
    }
    if (::unlinkat(parentFd, name.constData(), 0) != 0) {
        return errno == ENOENT ? changed() : couldNotRemove(name, errno);
    }
    size = qint64(st.st_blocks) * 512;
    return std::nullopt;
}

// What the folder open at `folderFd` (checked as `st`) holds, counted as its
// removal counts it and walked one folder at a time: a folder moved to the
// Trash without a size measured when it was planned. Neither another mount
// nor another volume is entered.
qint64 measure(int folderFd, const struct stat& st)
{
    Reclaimed reclaimed;
    FS::BoundedWalk::Visitor visitor;
    visitor.mount = [](const FS::BoundedWalk::Folder&) { return FS::BoundedWalk::Step::skip; };
    visitor.enter = [&](const FS::BoundedWalk::Folder& folder) {
        return folder.device == st.st_dev ? FS::BoundedWalk::Step::go : FS::BoundedWalk::Step::skip;
    };
    visitor.entry = [&](const FS::BoundedWalk::Folder& folder, const FS::BoundedWalk::Entry& entry) {
        struct stat file { };
        if (entry.type == DT_REG && ::fstatat(folder.fd, entry.name.data(), &file, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(file.st_mode)) {
            reclaimed.add(file);
        }
        return entry.type == DT_DIR ? FS::BoundedWalk::Step::go : FS::BoundedWalk::Step::skip;
    };
    visitor.openFailed = [](int, const std::string&, int) { return true; };
    FS::BoundedWalk::runOpen(folderFd, AT_FDCWD, ".", visitor, {});
    return reclaimed.bytes();
}

// Deletes the info file of a Trash entry just removed: the can's `info`
// folder beside the real `files` folder that held it, reached without links.
void removeInfoFile(const platform::PlannedWay& way, const platform::Trash::Mover& trash, const PlannedLocation& entry)
{
    if (!trash.infoFileOf(entry.shown) || !entry.hasParent()) {
        return;
    }
    const FileDescriptor info = way.openFolder(FS::join(FS::parentPath(entry.parent), QStringLiteral("info")));
    if (info.isOpen()) {
        ::unlinkat(info.get(), platform::pathBytes(entry.name + QStringLiteral(".trashinfo")).constData(), 0);
    }
}

// Whether the location was shown where it really was, no link on its way:
// then judging where it really was would ask the guard the same again.
bool shownWhereItIs(const PlannedLocation& planned)
{
    const QStringView shown(planned.shown);
    const qsizetype slash = shown.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 && shown.mid(slash + 1) == planned.name
        && (slash == 0 ? planned.parent == QLatin1String("/") : shown.left(slash) == planned.parent);
}

bool sameEntry(const PlannedLocation& planned, const struct stat& st)
{
    return planned.identity == platform::identityOf(st);
}

// Whether what now bears the planned name is what was planned: the same
// folder; a regular file still (in shred mode the same one, since its
// contents are what the user chose to destroy; otherwise a cache or log its
// program replaced since is still the file to remove); a link still a link,
// removed as itself. Anything else at the name, a link most of all, is not.
bool matchesPlan(const PlannedLocation& planned, const struct stat& st, RemovalMode mode)
{
    switch (planned.kind) {
    case PlannedLocation::Kind::folder:
        return S_ISDIR(st.st_mode) && sameEntry(planned, st);
    case PlannedLocation::Kind::file:
        return S_ISREG(st.st_mode) && (mode != RemovalMode::shred || sameEntry(planned, st));
    case PlannedLocation::Kind::link:
        return S_ISLNK(st.st_mode);
    case PlannedLocation::Kind::other:
        return !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) && sameEntry(planned, st);
    case PlannedLocation::Kind::none:
        return false;
    }
    return false;
}

// The planned entry as found in its checked folder, never followed.
struct FoundItem {
    // Open for a planned folder alone: what is compared and walked.
    FileDescriptor folder;
    struct stat st { };
    // 0 when found.
    int error = 0;
};

// Finds the planned entry of the open folder. A folder is opened once, as a
// folder (anything else at its name fails with ENOTDIR). Anything else is
// only looked at, a link as the link: nothing is walked from it, and the act
// looks at its name again.
FoundItem findItem(int parentFd, const QByteArray& name, PlannedLocation::Kind kind)
{
    FoundItem found;
    if (kind == PlannedLocation::Kind::folder) {
        found.folder =
            FileDescriptor(::openat(parentFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC | O_DIRECTORY));
        if (found.folder.isOpen() && ::fstat(found.folder.get(), &found.st) == 0) {
            return found;
        }
    } else if (::fstatat(parentFd, name.constData(), &found.st, AT_SYMLINK_NOFOLLOW) == 0) {
        return found;
    }
    found.error = errno;
    return found;
}

// How one planned location went.
struct Outcome {
    Failure failure;
    // Removed whole; otherwise nothing at all was there, or it failed.
    bool removed = false;
    // What went: the whole location's bytes when removed, what was freed
    // before a stop when it was stopped partway, else nothing.
    qint64 reclaimed = 0;
};

// One run of Remover::remove, step by step: what it reads once for all its
// items (the guard's context, the trash cans) and the folder of the items in
// hand, opened and checked for the first of them.
class RemovalRun {
public:
    RemovalRun(RemovalMode mode, const platform::FileWriter& writer, const Remover::Checked& checked, bool userSelected,
               StopRequest& stop)
        : mode_(mode)
        , writer_(writer)
        , checked_(checked)
        , userSelected_(userSelected)
        , stop_(stop)
    {
    }

    Outcome remove(const PlannedLocation& planned)
    {
        if (Failure refused = judge(planned)) {
            return {refused};
        }
        const QByteArray name = platform::pathBytes(planned.name);
        if (!planned.hasParent()) {
            return {cameSince(planned.shown, name)};
        }
        Failure failure;
        if (!reachFolder(planned, name, failure)) {
            return {failure};
        }
        const FoundItem item = findItem(folder_.get(), name, planned.kind);
        if (item.error == ENOENT) {
            return {};
        }
        if (item.error == ENOTDIR || item.error == ELOOP) {
            // No folder bears a folder's name now.
            return {changed()};
        }
        if (item.error != 0) {
            return {couldNotRemove(name, item.error)};
        }
        if (!matchesPlan(planned, item.st, mode_)) {
            return {changed()};
        }
        if (checked_) {
            checked_(planned);
            // What ran there may have changed the world: an act by name starts
            // only when the name still bears what was checked. (A move to the
            // Trash checks what it moved, in the can.)
            if (actsByName(planned) && !stillBears(name, item)) {
                return {changed()};
            }
        }
        qint64 size = 0;
        if (Failure failed = act(planned, name, item, size)) {
            return {failed, false, failed->error == ECANCELED ? size : 0};
        }
        removeInfoFile(way_, trash_, planned);
        return {std::nullopt, true, size};
    }

private:
    // Both where the user saw the item and where it really was must pass the
    // guard. It judges where ".." leads; a list of selected items has no
    // business naming one by a detour, so such a location is refused too.
    Failure judge(const PlannedLocation& planned)
    {
        const bool isLink = planned.kind == PlannedLocation::Kind::link;
        SafetyGuard::Verdict verdict = guard_.verdict(planned.shown, userSelected_, isLink);
        if (verdict.allowed && planned.hasParent() && !shownWhereItIs(planned)) {
            verdict = guard_.verdict(planned.resolved(), userSelected_, isLink);
        }
        if (!verdict.allowed) {
            return Problem{verdict.message, 0, true};
        }
        if (SafetyGuard::hasParentStep(planned.shown)) {
            return Problem{QCoreApplication::translate("Remover", "Path contains a parent traversal."), 0, true};
        }
        return std::nullopt;
    }

    // Nothing was there to plan a way to; whatever is there now came since.
    static Failure cameSince(const QString& location, const QByteArray& name)
    {
        struct stat st { };
        if (::lstat(platform::pathBytes(location).constData(), &st) == 0) {
            return changed();
        }
        return errno == ENOENT || errno == ENOTDIR ? Failure() : couldNotRemove(name, errno);
    }

    // The planned folder is opened on its real path without following links
    // and must still be that folder; the items of one folder share it while
    // they follow one another. False, with `failure` set unless the folder is
    // gone already (removed earlier in this list, say), when it is not open.
    bool reachFolder(const PlannedLocation& planned, const QByteArray& name, Failure& failure)
    {
        if (folder_.isOpen() && planned.parent == folderPath_ && planned.parentIdentity == folderIdentity_) {
            return true;
        }
        platform::PlannedWay::Parent parent = way_.openParent(planned);
        if (parent.changed()) {
            failure = changed();
            return false;
        }
        if (!parent.folder.isOpen()) {
            if (parent.error != ENOENT && parent.error != ENOTDIR) {
                failure = couldNotRemove(name, parent.error);
            }
            return false;
        }
        folder_ = std::move(parent.folder);
        folderPath_ = planned.parent;
        folderIdentity_ = planned.parentIdentity;
        return true;
    }

    bool actsByName(const PlannedLocation& planned) const
    {
        return mode_ != RemovalMode::trash || trash_.isInsideTrash(planned.shown);
    }

    bool stillBears(const QByteArray& name, const FoundItem& item) const
    {
        return item.folder.isOpen() ? bearsOpen(folder_.get(), name, item.folder.get())
                                    : bears(folder_.get(), name, item.st);
    }

    // Removes, moves to the Trash or shreds the checked item, and counts what
    // went in `size`.
    Failure act(const PlannedLocation& planned, const QByteArray& name, const FoundItem& item, qint64& size)
    {
        const struct stat& st = item.st;
        switch (mode_) {
        case RemovalMode::trash: {
            // Moving an item out of the Trash into the Trash again would free nothing.
            if (trash_.isInsideTrash(planned.shown)) {
                return removeItem(folder_.get(), name, item.folder.get(), st, false, writer_, stop_, size);
            }
            const platform::Trash::MoveResult moved =
                trash_.move(planned.shown, folder_.get(), planned.parent, platform::identityOf(st));
            if (moved.failure) {
                return Problem{*moved.failure, moved.error};
            }
            // A folder that went to the Trash is not walked again when its
            // plan says what it held.
            if (!S_ISDIR(st.st_mode)) {
                size = qint64(st.st_blocks) * 512;
            } else {
                size = planned.size ? *planned.size : measure(item.folder.get(), st);
            }
            return std::nullopt;
        }
        case RemovalMode::permanent:
            return removeItem(folder_.get(), name, item.folder.get(), st, false, writer_, stop_, size);
        case RemovalMode::shred:
            return removeItem(folder_.get(), name, item.folder.get(), st, true, writer_, stop_, size);
        }
        return std::nullopt;
    }

    RemovalMode mode_;
    const platform::FileWriter& writer_;
    const Remover::Checked& checked_;
    bool userSelected_;
    StopRequest& stop_;
    const platform::PlannedWay way_;
    // Read once for the run: the mount table, the home, the user folders, the
    // trash cans; each folder's way is resolved once for all its items.
    SafetyGuard::Session guard_;
    platform::Trash::Mover trash_;
    FileDescriptor folder_;
    QString folderPath_;
    platform::FileIdentity folderIdentity_;
};

} // namespace

CleanupReport Remover::remove(const QList<PlannedLocation>& locations, bool userSelected, const Progress& progress,
                              const IsCancelled& isCancelled) const
{
    const auto start = std::chrono::steady_clock::now();
    CleanupReport report;
    StopRequest stop(isCancelled);
    RemovalRun run(mode_, writer_, checked_, userSelected, stop);
    const qsizetype count = locations.size();
    for (qsizetype i = 0; i < count; ++i) {
        const PlannedLocation& planned = locations[i];
        if (stop()) {
            for (; i < count; ++i) {
                report.failures.append({locations[i].shown, stoppedText(), ECANCELED});
            }
            break;
        }
        if (progress) {
            progress(double(i) / double(count), planned.shown);
        }
        const Outcome outcome = run.remove(planned);
        if (outcome.failure) {
            report.failures.append(
                {planned.shown, outcome.failure->reason, outcome.failure->error, outcome.failure->refused});
        }
        report.reclaimed += outcome.reclaimed;
        report.removed += outcome.removed ? 1 : 0;
    }
    if (progress) {
        progress(1.0, locations.isEmpty() ? FS::home() : locations.last().shown);
    }
    report.duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

} // namespace harborlite
