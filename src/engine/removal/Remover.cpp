#include "engine/removal/Remover.h"

#include "engine/safety/SafetyGuard.h"
#include "platform/ErrorDescription.h"
#include "platform/PathText.h"
#include "platform/files/EntryMove.h"
#include "platform/files/FileWriter.h"
#include "platform/files/PlannedWay.h"
#include "platform/files/Trash.h"
#include "shared/BoundedWalk.h"
#include "shared/FileSystem.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace harborlite {

namespace {

constexpr off_t chunkSize = 1 << 20;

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

Problem changed()
{
    return {platform::locationChangedText()};
}

// The byte ranges of the file that hold data: the data extents inside its
// length (holes hold nothing to overwrite), then up to its allocated size so
// the whole last block is covered.
std::vector<std::pair<off_t, off_t>> dataRanges(int fd, const struct stat& st)
{
    const off_t logical = st.st_size;
    const off_t allocated = off_t(st.st_blocks) * 512;
    std::vector<std::pair<off_t, off_t>> ranges;
    for (off_t position = 0; position < logical;) {
        const off_t data = ::lseek(fd, position, SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO) {
                // No hole reporting here: every byte may hold data.
                ranges.assign(1, {0, logical});
            }
            break;
        }
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0 || hole > logical) {
            hole = logical;
        }
        ranges.emplace_back(data, hole);
        position = hole;
    }
    if (allocated > logical) {
        if (!ranges.empty() && ranges.back().second == logical) {
            ranges.back().second = allocated;
        } else {
            ranges.emplace_back(logical, allocated);
        }
    }
    return ranges;
}

bool fillRandom(char* buffer, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t n = ::getrandom(buffer + filled, size - filled, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += std::size_t(n);
    }
    return true;
}

// Gives the user write access to a read-only file of their own (a git object,
// say). The file is pinned by a descriptor first, so a link put in its place
// never has its target changed.
bool grantWriteAccess(int folderFd, const QByteArray& name, const struct stat& st)
{
    const FileDescriptor pinned(::openat(folderFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat now { };
    if (pinned.get() < 0 || ::fstat(pinned.get(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != st.st_ino
        || now.st_dev != st.st_dev) {
        return false;
    }
    const QByteArray viaDescriptor = "/proc/self/fd/" + QByteArray::number(pinned.get());
    return ::chmod(viaDescriptor.constData(), (now.st_mode & 07777) | S_IWUSR) == 0;
}

// Opens the regular file planned for writing. Non-blocking, so a FIFO or device
// put in its place never holds the run up; whatever was opened must still be
// that regular file.
FileDescriptor openWritable(int folderFd, const QByteArray& name, const struct stat& st)
{
    FileDescriptor fd(::openat(folderFd, name.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat opened { };
    if (fd.isOpen()
        && (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino
            || opened.st_dev != st.st_dev)) {
        fd.reset();
        errno = ESTALE;
    }
    return fd;
}

FileDescriptor openForOverwrite(int folderFd, const QByteArray& name, const struct stat& st)
{
    FileDescriptor fd = openWritable(folderFd, name, st);
    if (fd.isOpen() || (errno != EACCES && errno != EPERM) || st.st_uid != ::geteuid()) {
        return fd;
    }
    const int error = errno;
    if (!grantWriteAccess(folderFd, name, st)) {
        errno = error;
        return fd;
    }
    return openWritable(folderFd, name, st);
}

// Overwrites the regular file in place (never truncated, never through a link)
// with random bytes in chunks of at most 1 MiB, then flushes it once. Failures
// name it `shown`.
Failure overwrite(int folderFd, const QByteArray& name, const struct stat& st, const platform::FileWriter& writer,
                  const QByteArray& shown)
{
    if (st.st_nlink > 1) {
        // Its contents are reachable under another name, perhaps outside the selection.
        return couldNotOverwrite(shown, QCoreApplication::translate("Remover", "Other hard links share its contents."));
    }
    const FileDescriptor fd = openForOverwrite(folderFd, name, st);
    struct stat opened { };
    if (fd.get() < 0 && errno == ESTALE) {
        return couldNotOverwrite(shown, QCoreApplication::translate("Remover", "It changed while being shredded."));
    }
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0) {
        const int error = errno;
        return couldNotOverwrite(shown, platform::errorDescription(error), error);
    }
    std::vector<char> chunk;
    bool wrote = false;
    for (const auto& [begin, end] : dataRanges(fd.get(), opened)) {
        for (off_t offset = begin; offset < end;) {
            const std::size_t size = std::size_t(std::min(end - offset, chunkSize));
            chunk.resize(size);
            if (!fillRandom(chunk.data(), size)) {
                const int error = errno;
                return couldNotOverwrite(shown, platform::errorDescription(error), error);
            }
            for (std::size_t done = 0; done < size;) {
                const ssize_t n = writer.writeAt(fd.get(), chunk.data() + done, size - done, offset + off_t(done));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    const int error = n < 0 ? errno : EIO;
                    return couldNotOverwrite(shown, platform::errorDescription(error), error);
                }
                done += std::size_t(n);
            }
            offset += off_t(size);
            wrote = true;
        }
    }
    if (wrote && writer.sync(fd.get()) != 0) {
        const int error = errno;
        return couldNotOverwrite(shown, platform::errorDescription(error), error);
    }
    return std::nullopt;
}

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

// Removes one entry that is not a folder from a folder being emptied: a link
// as itself, a regular file shredded first when asked. One gone meanwhile is
// no failure.
Failure removeEntry(int folderFd, const QByteArray& name, unsigned char type, bool shred,
                    const platform::FileWriter& writer, Reclaimed& reclaimed)
{
    struct stat st { };
    const bool regular =
        type == DT_REG && ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    if (regular && shred) {
        if (Failure failure = overwrite(folderFd, name, st, writer, name)) {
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

// Takes the checked entry `name` of the folder (`st` when checked) aside to a
// name of our own in the same folder, where nothing else reaches it. A
// rename is atomic, so what moves is whatever bears the planned name at that
// moment; that is compared with `st`, and anything else that took the name
// since the check is put back untouched. The name it now has goes to `aside`.
Failure takeAside(int parentFd, const QByteArray& name, const struct stat& st, QByteArray& aside)
{
    const platform::FileIdentity expected = platform::identityOf(st);
    constexpr int attempts = 100;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        aside = ".harborlite-removal-" + QByteArray::number(quint64(st.st_ino));
        if (attempt > 1) {
            aside += '.' + QByteArray::number(attempt);
        }
        const platform::EntryMove moved = platform::moveEntry(parentFd, name, parentFd, aside, expected);
        switch (moved.outcome) {
        case platform::EntryMove::Outcome::moved:
            return std::nullopt;
        case platform::EntryMove::Outcome::otherPutBack:
        case platform::EntryMove::Outcome::otherLeft:
            return changed();
        case platform::EntryMove::Outcome::failed:
            if (moved.error != EEXIST) {
                // Gone since the check: something moved it.
                return moved.error == ENOENT ? changed() : couldNotRemove(name, moved.error);
            }
            break;
        }
    }
    return couldNotRemove(name, EEXIST);
}

// Removes the checked folder open at `folderFd`, taken aside as `aside` in the
// open folder `parentFd`, with everything below it, bottom up, through the
// shared bounded walk: however deep the tree, only a few dozen folders are
// open at once. The walk starts from that descriptor, never from a name.
// Stops at the first failure; a folder on another device than the checked
// one is not entered. Failures name the folder itself `name`.
Failure removeFolder(int parentFd, const QByteArray& aside, const QByteArray& name, int folderFd, const struct stat& st,
                     bool shred, const platform::FileWriter& writer, Reclaimed& reclaimed)
{
    Failure failure;
    bool atTop = true;
    const auto shownName = [&](int folderParentFd, const QByteArray& folderName) {
        return folderParentFd == parentFd && folderName == aside ? name : folderName;
    };
    FS::BoundedWalk::Visitor visitor;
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
        if (entry.type == DT_DIR) {
            return FS::BoundedWalk::Step::go;
        }
        failure = removeEntry(folder.fd, QByteArray(entry.name.data(), qsizetype(entry.name.size())), entry.type, shred,
                              writer, reclaimed);
        return failure ? FS::BoundedWalk::Step::stop : FS::BoundedWalk::Step::skip;
    };
    visitor.openFailed = [&](int folderParentFd, const std::string& folderName, int error) {
        if (!atTop && error == ENOENT) {
            return true;
        }
        failure = couldNotRemove(shownName(folderParentFd, QByteArray::fromStdString(folderName)), error);
        return false;
    };
    visitor.leave = [&](int folderParentFd, const std::string& folderName) {
        if (::unlinkat(folderParentFd, folderName.c_str(), AT_REMOVEDIR) != 0) {
            failure = couldNotRemove(shownName(folderParentFd, QByteArray::fromStdString(folderName)), errno);
            return false;
        }
        return true;
    };
    if (FS::BoundedWalk::runOpen(folderFd, parentFd, aside.toStdString(), visitor, {.nameOrder = true})
        == FS::BoundedWalk::Outcome::lost) {
        return couldNotRemove(name, errno);
    }
    return failure;
}

// Removes the checked item `st`, the entry `name` of the open folder
// `parentFd` (a folder open at `itemFd`, which is -1 for anything else), and
// counts what it held in `size`: a folder the regular files removed below it,
// anything else its own allocation. The item is taken aside first, so that nothing but the item
// checked is ever touched, and put back under its name when it cannot be
// removed whole.
Failure removeItem(int parentFd, const QByteArray& name, int itemFd, const struct stat& st, bool shred,
                   const platform::FileWriter& writer, qint64& size)
{
    QByteArray aside;
    if (Failure failure = takeAside(parentFd, name, st, aside)) {
        return failure;
    }
    Failure failure;
    if (S_ISDIR(st.st_mode)) {
        Reclaimed reclaimed;
        failure = removeFolder(parentFd, aside, name, itemFd, st, shred, writer, reclaimed);
        size = reclaimed.bytes();
    } else {
        if (shred && S_ISREG(st.st_mode)) {
            failure = overwrite(parentFd, aside, st, writer, name);
        }
        if (!failure && ::unlinkat(parentFd, aside.constData(), 0) != 0) {
            failure = couldNotRemove(name, errno);
        }
        size = qint64(st.st_blocks) * 512;
    }
    if (failure) {
        platform::renameNoReplace(parentFd, aside, parentFd, name);
    }
    return failure;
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
// only looked at, a link as the link: nothing is walked from it, and the
// rename that takes it aside compares again whatever it moved.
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

// One run of Remover::remove, step by step: what it reads once for all its
// items (the guard's context, the trash cans) and the folder of the items in
// hand, opened and checked for the first of them.
class RemovalRun {
public:
    RemovalRun(RemovalMode mode, const platform::FileWriter& writer, const Remover::Checked& checked, bool userSelected)
        : mode_(mode)
        , writer_(writer)
        , checked_(checked)
        , userSelected_(userSelected)
    {
    }

    // Removes one planned location: its failure, or nothing with `reclaimed`
    // set when it went, or nothing at all when it was gone already.
    Failure remove(const PlannedLocation& planned, std::optional<qint64>& reclaimed)
    {
        if (Failure refused = judge(planned)) {
            return refused;
        }
        const QByteArray name = platform::pathBytes(planned.name);
        if (!planned.hasParent()) {
            return cameSince(planned.shown, name);
        }
        Failure failure;
        if (!reachFolder(planned, name, failure)) {
            return failure;
        }
        const FoundItem item = findItem(folder_.get(), name, planned.kind);
        if (item.error == ENOENT) {
            return std::nullopt;
        }
        if (item.error == ENOTDIR || item.error == ELOOP) {
            // No folder bears a folder's name now.
            return changed();
        }
        if (item.error != 0) {
            return couldNotRemove(name, item.error);
        }
        if (!matchesPlan(planned, item.st, mode_)) {
            return changed();
        }
        if (checked_) {
            checked_(planned);
        }
        qint64 size = 0;
        if (Failure failed = act(planned, name, item, size)) {
            return failed;
        }
        reclaimed = size;
        removeInfoFile(way_, trash_, planned);
        return std::nullopt;
    }

private:
    // Both where the user saw the item and where it really was must pass the
    // guard. It judges where ".." leads; a list of selected items has no
    // business naming one by a detour, so such a location is refused too.
    Failure judge(const PlannedLocation& planned)
    {
        const bool isLink = planned.kind == PlannedLocation::Kind::link;
        SafetyGuard::Verdict verdict = guard_.verdict(planned.shown, userSelected_, isLink);
        if (verdict.allowed && planned.hasParent()) {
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

    // Removes, moves to the Trash or shreds the checked item, and counts what
    // it held in `size`.
    Failure act(const PlannedLocation& planned, const QByteArray& name, const FoundItem& item, qint64& size)
    {
        const struct stat& st = item.st;
        switch (mode_) {
        case RemovalMode::trash: {
            // Moving an item out of the Trash into the Trash again would free nothing.
            if (trash_.isInsideTrash(planned.shown)) {
                return removeItem(folder_.get(), name, item.folder.get(), st, false, writer_, size);
            }
            const platform::Trash::MoveResult moved =
                trash_.move(planned.shown, folder_.get(), planned.parent, platform::identityOf(st));
            if (moved.failure) {
                return moved.changed ? changed() : Problem{*moved.failure, moved.error};
            }
            size = S_ISDIR(st.st_mode) ? FS::sizeOfOpenFolder(item.folder.get()) : qint64(st.st_blocks) * 512;
            return std::nullopt;
        }
        case RemovalMode::permanent:
            return removeItem(folder_.get(), name, item.folder.get(), st, false, writer_, size);
        case RemovalMode::shred:
            return removeItem(folder_.get(), name, item.folder.get(), st, true, writer_, size);
        }
        return std::nullopt;
    }

    RemovalMode mode_;
    const platform::FileWriter& writer_;
    const Remover::Checked& checked_;
    bool userSelected_;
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
    RemovalRun run(mode_, writer_, checked_, userSelected);
    const qsizetype count = locations.size();
    for (qsizetype i = 0; i < count; ++i) {
        const PlannedLocation& planned = locations[i];
        if (isCancelled && isCancelled()) {
            for (; i < count; ++i) {
                report.failures.append({locations[i].shown, stoppedText(), ECANCELED});
            }
            break;
        }
        if (progress) {
            progress(double(i) / double(count), planned.shown);
        }
        std::optional<qint64> reclaimed;
        if (const Failure failure = run.remove(planned, reclaimed)) {
            report.failures.append({planned.shown, failure->reason, failure->error, failure->refused});
        } else if (reclaimed) {
            report.reclaimed += *reclaimed;
            ++report.removed;
        }
    }
    if (progress) {
        progress(1.0, locations.isEmpty() ? FS::home() : locations.last().shown);
    }
    report.duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

} // namespace harborlite
