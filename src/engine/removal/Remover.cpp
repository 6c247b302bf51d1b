#include "engine/removal/Remover.h"

#include "engine/removal/RemovalRights.h"
#include "engine/removal/Shredding.h"
#include "engine/safety/SafetyGuard.h"
#include "platform/ErrorDescription.h"
#include "platform/PathText.h"
#include "platform/files/FileWriter.h"
#include "platform/files/OverwriteReach.h"
#include "platform/files/PlannedWay.h"
#include "platform/files/Trash.h"
#include "shared/BoundedWalk.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"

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
#include <vector>

namespace harborlite {

namespace {

// Why a location was not removed, and the system's error number behind it
// (0 when there is none), which the uninstaller's retry looks at.
struct Problem {
    QString reason;
    int error = 0;
    // The safety guard's refusal, not a failure of the act.
    bool refused = false;
    // Something was done to the location before it failed.
    bool partly = false;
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

// What a stop while the file `name` was overwritten left: how much of it
// holds random bytes; empty when nothing was written.
QString stoppedWhileOverwriting(const QByteArray& name, const Shredding::Overwrite& overwrite)
{
    if (overwrite.done == 0) {
        return {};
    }
    if (overwrite.done == overwrite.total) {
        return QCoreApplication::translate("Remover",
                                           "The shred was stopped once \u201C%1\u201D was overwritten with random "
                                           "bytes, before it was removed; it keeps its name, its length and its date.")
            .arg(QFile::decodeName(name));
    }
    return QCoreApplication::translate("Remover",
                                       "The shred was stopped partway through \u201C%1\u201D: %2 of its %3 were "
                                       "overwritten with random bytes and the rest is as it was; it keeps its name, "
                                       "its length and its date.")
        .arg(QFile::decodeName(name), Format::bytes(overwrite.done), Format::bytes(overwrite.total));
}

// A folder left partway; `inHand` says what became of the file being
// shredded when the stop came, if anything.
Problem stoppedPartway(const QString& inHand = {})
{
    const QString left = QCoreApplication::translate(
        "Remover", "The removal was stopped partway; what is left of this item is still in its place.");
    return {inHand.isEmpty() ? left : left + QLatin1Char(' ') + inHand, ECANCELED};
}

Problem changed()
{
    return {platform::locationChangedText()};
}

// A file overwritten whose name then could not be taken away: it stays, its
// contents gone.
Problem overwrittenNotRemoved(const QByteArray& name, const QString& why, int error)
{
    return {QCoreApplication::translate("Remover", "\u201C%1\u201D was overwritten, but could not be removed: %2")
                .arg(QFile::decodeName(name), why),
            error, false, true};
}

// A file of a folder being shredded that something else took the name of
// while it was overwritten (an editor's save, say): what now bears the name
// is not what was overwritten, and stays as it is.
Problem savedMeanwhile(const QByteArray& name)
{
    return {QCoreApplication::translate("Remover",
                                        "\u201C%1\u201D changed while it was being shredded; the file now under its "
                                        "name was left as it is.")
                .arg(QFile::decodeName(name)),
            ESTALE};
}

// A folder emptied whose own name could not be taken away.
Problem contentsRemovedFolderStayed(const QByteArray& name, const QString& why, int error)
{
    return {QCoreApplication::translate("Remover",
                                        "\u201C%1\u201D: its contents were removed, the folder itself could not be: %2")
                .arg(QFile::decodeName(name), why),
            error, false, true};
}

// A folder left partway by a failure below it.
Problem partlyRemoved(const QByteArray& name, const Problem& inner)
{
    return {QCoreApplication::translate("Remover", "\u201C%1\u201D was only partly removed: %2")
                .arg(QFile::decodeName(name), inner.reason),
            inner.error, false, true};
}

// The run's stop request, asked between entries and between the chunks of a
// file being shredded, and where the application's end finds the file being
// shredded (`hand`, which may be null). Once it has said yes, the run is
// stopped: it is not asked again.
class StopRequest {
public:
    StopRequest(const Remover::IsCancelled& isCancelled, FilesInHand* hand)
        : isCancelled_(isCancelled)
        , hand_(hand)
    {
    }

    bool operator()()
    {
        stopped_ = stopped_ || (isCancelled_ && isCancelled_());
        return stopped_;
    }

    FilesInHand* hand() const { return hand_; }

private:
    const Remover::IsCancelled& isCancelled_;
    FilesInHand* hand_;
    bool stopped_ = false;
};

// What a removal reclaims: the allocation of each regular file removed, a
// file with several names once. Removing one name leaves the others with a
// link fewer, so a file once met with several is remembered. A file shredded
// counts only what its removal freed (`reach`): not what other files or
// snapshots share, nothing of an overlay's.
class Reclaimed {
public:
    void add(const struct stat& st, const platform::OverwriteReach& reach = {})
    {
        const std::pair<dev_t, ino_t> file{st.st_dev, st.st_ino};
        if ((st.st_nlink > 1 || linked_.contains(file)) && !linked_.insert(file).second) {
            return;
        }
        bytes_ += reach.freedOf(qint64(st.st_blocks) * 512);
    }
    qint64 bytes() const { return bytes_; }

private:
    qint64 bytes_ = 0;
    std::set<std::pair<dev_t, ino_t>> linked_;
};

// The act on one location as it goes: what it may do, and what it did.
struct Acting {
    bool shredding = false;
    const platform::FileWriter& writer;
    StopRequest& stop;
    Reclaimed reclaimed = {};
    // An entry was removed or a file overwritten, in whole or in part.
    bool done = false;
    // A file was overwritten where its disk may keep earlier copies of it.
    bool copiesMayRemain = false;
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
// in `opened`, and `reach` says what the overwrite reached of the file's
// bytes on its disk, as its blocks were before it. A stop between two chunks
// fails with ECANCELED, its reason saying how much was overwritten (empty
// when nothing was).
Failure shred(int folderFd, const QByteArray& name, const struct stat& st, Acting& acting, FileDescriptor& opened,
              platform::OverwriteReach& reach)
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
    reach = platform::overwriteReachOf(opened.get());
    const Shredding::Overwrite overwritten = Shredding::overwrite(
        opened.get(), acting.writer, [&acting] { return acting.stop(); }, acting.stop.hand());
    const bool wrote = overwritten.done > 0;
    if (wrote) {
        acting.done = true;
        acting.copiesMayRemain = acting.copiesMayRemain || !reach.reachesEveryCopy();
    }
    if (overwritten.stopped) {
        return Problem{stoppedWhileOverwriting(name, overwritten), ECANCELED, false, wrote};
    }
    if (overwritten.error != 0) {
        Problem failed = couldNotOverwrite(name, platform::errorDescription(overwritten.error), overwritten.error);
        failed.partly = wrote;
        return failed;
    }
    return std::nullopt;
}

// Removes one entry that is not a folder from a folder being emptied, which
// allows `rights`: a link as itself, a regular file shredded first when
// asked, and unlinked only while its name still bears the file overwritten
// (a file saved under that name meanwhile stays). One gone meanwhile is no
// failure.
Failure removeEntry(int folderFd, const QByteArray& name, unsigned char type, const RemovalRights::Folder& rights,
                    Acting& acting)
{
    struct stat st { };
    const bool regular =
        type == DT_REG && ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    if (rights.ownEntriesOnly) {
        if (!regular && ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno == ENOENT ? Failure() : couldNotRemove(name, errno);
        }
        if (const int error = RemovalRights::ofEntry(rights, st)) {
            return couldNotRemove(name, error);
        }
    }
    const bool shredded = regular && acting.shredding;
    platform::OverwriteReach reach;
    if (shredded) {
        FileDescriptor opened;
        if (Failure failure = shred(folderFd, name, st, acting, opened, reach)) {
            return failure->error == ECANCELED ? stoppedPartway(failure->reason) : failure;
        }
        if (!bearsOpen(folderFd, name, opened.get())) {
            return savedMeanwhile(name);
        }
    }
    if (::unlinkat(folderFd, name.constData(), 0) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            return std::nullopt;
        }
        return shredded ? overwrittenNotRemoved(name, platform::errorDescription(error), error)
                        : couldNotRemove(name, error);
    }
    acting.done = true;
    if (regular) {
        acting.reclaimed.add(st, reach);
    }
    return std::nullopt;
}

// Why the folder `name` of the open folder, which allows `rights`, may not be
// taken out of it; 0 when it may (as far as can be known before it is
// emptied).
int refusalOfSubfolder(int folderFd, const QByteArray& name, const RemovalRights::Folder& rights)
{
    if (rights.error != 0 || !rights.ownEntriesOnly) {
        return rights.error;
    }
    struct stat st { };
    return ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? RemovalRights::ofEntry(rights, st)
                                                                                : 0;
}

// What each folder of a walk allows, looked at once, before the first of its
// entries is touched: the folders on the way down from the top, one a level.
class FolderRightsOnTheWay {
public:
    const RemovalRights::Folder& of(const FS::BoundedWalk::Folder& folder)
    {
        if (levels_.size() <= folder.depth || levels_[folder.depth].inode != folder.inode
            || levels_[folder.depth].device != folder.device) {
            levels_.resize(folder.depth + 1);
            levels_[folder.depth] = {folder.device, folder.inode, RemovalRights::ofFolder(folder.fd)};
        }
        return levels_[folder.depth].rights;
    }

private:
    struct Level {
        dev_t device = 0;
        ino_t inode = 0;
        RemovalRights::Folder rights;
    };
    std::vector<Level> levels_;
};

// Empties the checked folder open at `folderFd`, the entry `name` of the open
// folder `parentFd`, bottom up through the shared bounded walk (however deep
// the tree, only a few dozen folders are open at once), and removes it once
// it is empty. The walk starts from that descriptor, never from a name, and
// every entry keeps its own name until its one unlinkat: a run cut at any
// moment leaves the rest where it was. The folder itself is removed by name
// only when that name still bears it; at worst a folder swapped in at that
// moment is met, and rmdir removes nothing but an empty one. Before the
// first entry of each folder is touched, what the folder allows is looked
// at, so a folder whose entries cannot go is left whole. Stops at the
// first failure, and between entries once a stop is asked for. The walk
// passes no mount: the root of another mount (another volume, or a folder
// bound there) fails the folder unread, so what is mounted stays whole and
// the folders holding it stay too; nor does it enter another volume below
// the same mount (a btrfs subvolume, with a device of its own).
Failure removeFolder(int parentFd, const QByteArray& name, int folderFd, const struct stat& st, Acting& acting)
{
    Failure failure;
    bool atTop = true;
    // Emptied, and its own name could not be taken away.
    bool itselfStayed = false;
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
    FolderRightsOnTheWay rightsOnTheWay;
    visitor.entry = [&](const FS::BoundedWalk::Folder& folder, const FS::BoundedWalk::Entry& entry) {
        if (acting.stop()) {
            failure = stoppedPartway();
            return FS::BoundedWalk::Step::stop;
        }
        const QByteArray entryName(entry.name.data(), qsizetype(entry.name.size()));
        const RemovalRights::Folder& rights = rightsOnTheWay.of(folder);
        if (entry.type == DT_DIR) {
            // What is below a folder that may not go is left whole too.
            if (const int error = refusalOfSubfolder(folder.fd, entryName, rights)) {
                failure = couldNotRemove(entryName, error);
                return FS::BoundedWalk::Step::stop;
            }
            return FS::BoundedWalk::Step::go;
        }
        if (rights.error != 0) {
            failure = couldNotRemove(entryName, rights.error);
            return FS::BoundedWalk::Step::stop;
        }
        failure = removeEntry(folder.fd, entryName, entry.type, rights, acting);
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
        const bool atItself = folderParentFd == parentFd && left == name;
        if (atItself && !bearsOpen(parentFd, name, folderFd)) {
            itselfStayed = acting.done;
            failure = itselfStayed ? contentsRemovedFolderStayed(name, platform::locationChangedText(), 0) : changed();
            return false;
        }
        if (::unlinkat(folderParentFd, folderName.c_str(), AT_REMOVEDIR) != 0) {
            const int error = errno;
            itselfStayed = atItself && acting.done;
            failure = itselfStayed ? contentsRemovedFolderStayed(name, platform::errorDescription(error), error)
                                   : couldNotRemove(left, error);
            return false;
        }
        acting.done = true;
        return true;
    };
    if (FS::BoundedWalk::runOpen(folderFd, parentFd, name.toStdString(), visitor, {.nameOrder = true})
        == FS::BoundedWalk::Outcome::lost) {
        failure = couldNotRemove(name, errno);
    }
    if (failure && acting.done && !itselfStayed) {
        if (failure->error == ECANCELED) {
            failure->partly = true;
        } else {
            failure = partlyRemoved(name, *failure);
        }
    }
    return failure;
}

// Removes the checked item `st`, the entry `name` of the open folder
// `parentFd` (a folder open at `itemFd`, which is -1 for anything else),
// under its own name, and counts what went in `acting`: a folder the regular
// files removed below it (also when it stops or fails partway), anything
// else what its removal freed. A file or link removed for good takes the
// look that checked it and one unlinkat; a file to shred is opened under its
// name, compared on that descriptor and overwritten, and its name looked at
// again right before the unlinkat; a folder is looked at again before its
// rmdir. A failure after something was done says what was.
Failure removeItem(int parentFd, const QByteArray& name, int itemFd, const struct stat& st, Acting& acting)
{
    if (S_ISDIR(st.st_mode)) {
        return removeFolder(parentFd, name, itemFd, st, acting);
    }
    platform::OverwriteReach reach;
    const bool shredded = acting.shredding && S_ISREG(st.st_mode);
    if (shredded) {
        FileDescriptor opened;
        if (Failure failure = shred(parentFd, name, st, acting, opened, reach)) {
            // Stopped before a byte of it was written: not reached.
            if (failure->error == ECANCELED && failure->reason.isEmpty()) {
                return Problem{Remover::notReachedText(), ECANCELED};
            }
            // Another file under the item's name is no longer the item.
            return failure->error == ESTALE ? changed() : failure;
        }
        if (!bearsOpen(parentFd, name, opened.get())) {
            return overwrittenNotRemoved(name, platform::locationChangedText(), 0);
        }
    }
    if (::unlinkat(parentFd, name.constData(), 0) != 0) {
        const int error = errno;
        if (shredded) {
            return overwrittenNotRemoved(
                name, error == ENOENT ? platform::locationChangedText() : platform::errorDescription(error), error);
        }
        return error == ENOENT ? changed() : couldNotRemove(name, error);
    }
    acting.reclaimed.add(st, reach);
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

// Whether `st` is the entry planned, and, when the scan that chose it saw
// it, the one it saw, at the length and modification time it read.
bool sameEntry(const PlannedLocation& planned, const struct stat& st)
{
    const platform::FileIdentity now = platform::identityOf(st);
    if (planned.identity != now) {
        return false;
    }
    if (!planned.seen) {
        return true;
    }
    const PlannedLocation::Seen& seen = *planned.seen;
    return seen.identity == now && (!seen.size || *seen.size == qint64(st.st_size))
        && (!seen.modifiedNs || *seen.modifiedNs == qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
}

// Whether what now bears the planned name is what was planned: the same
// folder; for an item chosen for what it holds (a duplicate, a large file,
// a file given to the Shredder) the very entry, in every mode; for one
// chosen by its place a regular file still (in shred mode the same one,
// since its contents are what the user chose to destroy; otherwise a cache
// or log its program replaced since is still the file to remove) and a link
// still a link, removed as itself. Anything else at the name, a link most
// of all, is not.
bool matchesPlan(const PlannedLocation& planned, const struct stat& st, RemovalMode mode)
{
    const bool byPlace = planned.choice == PlannedLocation::Choice::place;
    switch (planned.kind) {
    case PlannedLocation::Kind::folder:
        return S_ISDIR(st.st_mode) && sameEntry(planned, st);
    case PlannedLocation::Kind::file:
        return S_ISREG(st.st_mode) && ((byPlace && mode != RemovalMode::shred) || sameEntry(planned, st));
    case PlannedLocation::Kind::link:
        return S_ISLNK(st.st_mode) && (byPlace || sameEntry(planned, st));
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
    // before a stop or a failure when it was left partway, else nothing.
    qint64 reclaimed = 0;
    // A file of it was overwritten where its disk may keep earlier copies.
    bool copiesMayRemain = false;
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
        const bool byName = actsByName(planned);
        // What its folder will not let go is refused before anything is done to it.
        if (byName) {
            if (const int error = RemovalRights::ofEntry(folderRights(), item.st)) {
                return {couldNotRemove(name, error)};
            }
        }
        if (checked_) {
            checked_(planned);
            // What ran there may have changed the world: an act by name starts
            // only when the name still bears what was checked. (A move to the
            // Trash checks what it moved, in the can.)
            if (byName && !stillBears(name, item)) {
                return {changed()};
            }
        }
        Acting acting{mode_ == RemovalMode::shred, writer_, stop_};
        qint64 size = 0;
        Failure failed;
        if (byName) {
            failed = removeItem(folder_.get(), name, item.folder.get(), item.st, acting);
            size = acting.reclaimed.bytes();
        } else {
            failed = moveToTrash(planned, item, size);
        }
        if (!failed) {
            removeInfoFile(way_, trash_, planned);
        }
        return {failed, !failed, size, acting.copiesMayRemain};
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
        folderRights_.reset();
        return true;
    }

    // What the folder in hand allows, looked at once for its items.
    const RemovalRights::Folder& folderRights()
    {
        if (!folderRights_) {
            folderRights_ = RemovalRights::ofFolder(folder_.get());
        }
        return *folderRights_;
    }

    // Whether the item is removed where it lies, by its name: for good,
    // shredded, or, when it is in a Trash already (moving it there again
    // would free nothing), deleted for good in Trash mode too.
    bool actsByName(const PlannedLocation& planned) const
    {
        return mode_ != RemovalMode::trash || trash_.isInsideTrash(planned.shown);
    }

    bool stillBears(const QByteArray& name, const FoundItem& item) const
    {
        return item.folder.isOpen() ? bearsOpen(folder_.get(), name, item.folder.get())
                                    : bears(folder_.get(), name, item.st);
    }

    // Moves the checked item to the Trash, and counts what went in `size`.
    Failure moveToTrash(const PlannedLocation& planned, const FoundItem& item, qint64& size)
    {
        const struct stat& st = item.st;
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
    std::optional<RemovalRights::Folder> folderRights_;
};

} // namespace

QString Remover::notReachedText()
{
    return QCoreApplication::translate("Remover", "The removal was stopped before it reached this item.");
}

CleanupReport Remover::remove(const QList<PlannedLocation>& locations, bool userSelected, const Progress& progress,
                              const IsCancelled& isCancelled) const
{
    const auto start = std::chrono::steady_clock::now();
    CleanupReport report;
    StopRequest stop(isCancelled, hand_);
    RemovalRun run(mode_, writer_, checked_, userSelected, stop);
    const qsizetype count = locations.size();
    for (qsizetype i = 0; i < count; ++i) {
        const PlannedLocation& planned = locations[i];
        if (stop()) {
            for (; i < count; ++i) {
                report.failures.append({locations[i].shown, Remover::notReachedText(), ECANCELED});
            }
            break;
        }
        if (progress) {
            progress(double(i) / double(count), planned.shown);
        }
        const Outcome outcome = run.remove(planned);
        if (outcome.failure) {
            report.failures.append({planned.shown, outcome.failure->reason, outcome.failure->error,
                                    outcome.failure->refused, outcome.failure->partly});
        }
        if (outcome.copiesMayRemain) {
            report.copiesMayRemain << planned.shown;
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
