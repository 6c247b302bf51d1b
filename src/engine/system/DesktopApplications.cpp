/*
 * Finds which running processes are the user's desktop applications by matching each process's
 * executable against the programs named by desktop entries, with a Flatpak sandbox description as
 * the fallback. relist keeps each entry folder's file list with a Stamp per file and rereads only
 * files whose stamp changed. rebuild turns the folders into two lookup tables, one by resolved
 * program path and one by entry id, and does so only when an entry folder or a search-path folder
 * changed. running holds the mutex across rebuild and every lookup.
 */
#include "engine/system/DesktopApplications.h"

#include "engine/formats/DesktopEntry.h"
#include "platform/PathText.h"
#include "platform/files/FileDescriptor.h"
#include "platform/machine/KernelRoots.h"
#include "platform/machine/UserId.h"
#include "platform/machine/XdgDataHome.h"
#include "platform/readings/ProcessExecutable.h"
#include "platform/readings/ProcessStat.h"
#include "shared/FileSystem.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harborlite {

namespace {

// At most this many bytes of a sandbox description are read; the rest is ignored.
constexpr qint64 kMaxSandboxInfoBytes = 64 * 1024;
// A folder changed less than this long ago may change again within the same
// tick of its clock: it is listed again at the next call.
constexpr qint64 kSettledNanoseconds = 2'000'000'000;

// Seconds and nanoseconds as one count: 3 s and 5 ns give 3,000,000,005.
qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Wall-clock time, comparable with the file times stat reports.
qint64 now()
{
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return nanoseconds(time);
}

// The program file an Exec program names, links resolved; empty when none is there.
QString resolved(const QString& program, const QStringList& searchPath)
{
    if (program.isEmpty()) {
        return {};
    }
    QString candidate = program;
    // A bare name is looked up on the search path, a relative path with a slash is refused, and an
    // absolute path is used as given. canonicalFilePath resolves links and gives an empty string
    // for a missing file, so only canonical paths enter the table.
    if (!program.contains(QLatin1Char('/'))) {
        candidate = QStandardPaths::findExecutable(program, searchPath);
    } else if (!program.startsWith(QLatin1Char('/'))) {
        return {};
    }
    return candidate.isEmpty() ? QString() : QFileInfo(candidate).canonicalFilePath();
}

// The application id of a process inside a Flatpak sandbox, which finds its
// own description at the root of its file system; none outside one.
std::optional<QString> sandboxedApplication(const QString& processFolder)
{
    // The nonblocking open keeps a special file at that path from stalling the call; a failed open
    // means no sandbox.
    const platform::FileDescriptor fd(
        ::open(platform::pathBytes(processFolder + QStringLiteral("/root/.flatpak-info")).constData(),
               O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen()) {
        return std::nullopt;
    }
    QByteArray text(kMaxSandboxInfoBytes, '\0');
    qsizetype filled = 0;
    while (filled < text.size()) {
        // Reads until the buffer is full or the file ends; an interrupted read is retried, and any
        // other error stops with what was read.
        const ssize_t count = ::read(fd.get(), text.data() + filled, std::size_t(text.size() - filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        filled += count;
    }
    text.truncate(filled);
    bool inApplication = false;
    // Only a "name=" line inside the [Application] group counts, and any other group header ends
    // that group: "[Application]" followed by "name=org.example.App" gives "org.example.App".
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inApplication = line == "[Application]";
        } else if (inApplication && line.startsWith("name=")) {
            const QString id = QString::fromUtf8(line.mid(5)).trimmed();
            // An empty name value counts as no sandbox.
            return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        }
    }
    // A description with no application name still marks the process as sandboxed; running turns
    // the empty id into an application with neither name nor id.
    return QString();
}

} // namespace

DesktopApplications::Locations DesktopApplications::Locations::standard()
{
    Locations locations;
    // The user's own entries come first, so they shadow system entries with the same file name.
    locations.entryFolders.append(platform::xdgDataHome().get() + QStringLiteral("/applications"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    // Empty parts and relative folders in XDG_DATA_DIRS are dropped.
    for (const QString& folder : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (folder.startsWith(QLatin1Char('/'))) {
            locations.entryFolders.append(FS::join(FS::path(folder), QStringLiteral("applications")));
        }
    }
    locations.searchPath = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return locations;
}

DesktopApplications::DesktopApplications(Locations locations)
    : locations_(std::move(locations))
{
}

std::optional<DesktopApplications::Stamp> DesktopApplications::stampOf(const QString& path)
{
    struct stat st { };
    // stat follows links, so a link's stamp is its target's; a path stat cannot reach has no
    // stamp.
    if (::stat(platform::pathBytes(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return Stamp{st.st_dev, st.st_ino, qint64(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

bool DesktopApplications::relist(Folder& folder, const QString& path) const
{
    const std::optional<Stamp> stamp = stampOf(path);
    // A folder whose kept stamp still matches keeps its entries untouched; a folder with no kept
    // stamp, or one now missing, is always listed again.
    if (folder.listed && stamp == folder.listed) {
        return false;
    }
    // Index of each known file, so an unchanged file reuses its parsed entry instead of being read
    // again.
    QHash<QString, qsizetype> listedAt;
    for (std::size_t i = 0; i < folder.entries.size(); ++i) {
        listedAt.insert(folder.entries[i].first, qsizetype(i));
    }
    std::vector<std::pair<QString, Entry>> entries;
    // A folder that cannot be stat'ed ends up with no entries.
    if (stamp) {
        for (const QString& child : FS::children(path, {.includingHidden = false})) {
            const QString file = FS::lastPathComponent(child);
            if (!file.endsWith(QLatin1String(".desktop"))) {
                continue;
            }
            const std::optional<Stamp> fileStamp = stampOf(child);
            if (!fileStamp) {
                continue;
            }
            const qsizetype known = listedAt.value(file, -1);
            // An entry is reused only when the file's stamp is identical.
            if (known >= 0 && folder.entries[std::size_t(known)].second.stamp == *fileStamp) {
                entries.emplace_back(file, folder.entries[std::size_t(known)].second);
                continue;
            }
            ++entriesRead_;
            // A file that does not parse, or is no visible application, keeps only its stamp, so
            // it is not read again until it changes.
            Entry made{*fileStamp, std::nullopt, {}};
            // Menus follow a link to an entry (Flatpak exports its entries as links).
            if (const std::optional<DesktopEntry> entry =
                    DesktopEntry::fromFile(child, platform::RegularFile::Links::follow);
                entry && entry->isVisibleApplication()) {
                // chopped(8) drops ".desktop": "org.example.Editor.desktop" falls back to
                // "org.example.Editor" when the entry has no Name.
                made.name = entry->text(QStringLiteral("Name")).value_or(file.chopped(8));
                made.program = entry->program();
            }
            entries.emplace_back(file, std::move(made));
        }
    }
    // Changed means a different sequence of names and stamps; a relisted folder holding the same
    // files gives false.
    const bool changed = !std::equal(
        entries.begin(), entries.end(), folder.entries.begin(), folder.entries.end(),
        [](const auto& a, const auto& b) { return a.first == b.first && a.second.stamp == b.second.stamp; });
    folder.entries = std::move(entries);
    // The folder's stamp is kept only once its newer time is at least two seconds old: a folder
    // changed 1.5 s ago is left unset and listed again at the next call.
    const bool settled = stamp && now() - std::max(stamp->modified, stamp->changed) >= kSettledNanoseconds;
    folder.listed = settled ? stamp : std::nullopt;
    return changed;
}

void DesktopApplications::rebuild() const
{
    // The first call always builds, even when every folder is empty and so reports no change.
    bool changed = !built_;
    folders_.resize(std::size_t(locations_.entryFolders.size()));
    for (qsizetype i = 0; i < locations_.entryFolders.size(); ++i) {
        // relist is on the left of the ||, so it runs for every folder even after a change was
        // found.
        changed = relist(folders_[std::size_t(i)], locations_.entryFolders[i]) || changed;
    }
    // A program put in, taken out or linked elsewhere on the search path
    // changes its folder.
    std::vector<std::optional<Stamp>> searchPath;
    searchPath.reserve(std::size_t(locations_.searchPath.size()));
    for (const QString& folder : locations_.searchPath) {
        searchPath.push_back(stampOf(folder));
    }
    // Comparing the whole vector notices a search-path folder that appears, disappears or changes.
    if (searchPath != searchPathStamps_) {
        searchPathStamps_ = std::move(searchPath);
        changed = true;
    }
    if (!changed) {
        return;
    }
    built_ = true;
    byProgram_.clear();
    nameById_.clear();
    // Ids already seen: a file name in an earlier folder wins even when its entry is hidden, and
    // shadows the same name in later folders.
    QSet<QString> seen;
    for (const Folder& folder : folders_) {
        for (const auto& [file, entry] : folder.entries) {
            const QString id = file.chopped(8);
            if (seen.contains(id)) {
                continue;
            }
            seen.insert(id);
            if (!entry.name) {
                continue;
            }
            nameById_.insert(id, *entry.name);
            const QString program = resolved(entry.program, locations_.searchPath);
            if (!program.isEmpty() && !byProgram_.contains(program)) {
                // Keys are canonical program paths; of two entries running one program, the first
                // keeps it.
                byProgram_.insert(program, {*entry.name, id});
            }
        }
    }
}

int DesktopApplications::entriesRead() const
{
    const QMutexLocker lock(&mutex_);
    return entriesRead_;
}

int DesktopApplications::programsLookedAt() const
{
    const QMutexLocker lock(&mutex_);
    return programsLookedAt_;
}

QList<ProcessService::Application> DesktopApplications::running(QList<qint32> pids) const
{
    const qint32 self = ::getpid();
    // pid 1 and this process are dropped; sorting and removing duplicates gives results in pid
    // order, each pid once.
    pids.removeIf([self](qint32 pid) { return pid <= 1 || pid == self; });
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    if (pids.isEmpty()) {
        return {};
    }
    // The lock covers rebuild and all lookups, since both read and write the mutable tables.
    const QMutexLocker lock(&mutex_);
    rebuild();
    const QString procRoot = platform::procRoot().get();
    const uid_t user = platform::userId().get();
    QList<ProcessService::Application> applications;
    for (const qint32 pid : pids) {
        // Another user's process is no application of this user's, whatever it runs.
        if (platform::processOwner(procRoot, pid) != user) {
            continue;
        }
        // Counted only for processes the user owns.
        ++programsLookedAt_;
        const QString folder = procRoot + QLatin1Char('/') + QString::number(pid);
        // A program replaced on disk while it runs is still the application's.
        const QString executable = platform::processExecutable(folder).path;
        auto program = byProgram_.constFind(executable);
        // The executable path is tried as reported and then in canonical form, matching the
        // canonical keys.
        if (program == byProgram_.constEnd() && !executable.isEmpty()) {
            program = byProgram_.constFind(QFileInfo(executable).canonicalFilePath());
        }
        if (program != byProgram_.constEnd()) {
            applications.append({pid, program->name, program->id});
        } else if (const std::optional<QString> id = sandboxedApplication(folder)) {
            const QString name = nameById_.value(*id);
            applications.append(
                {pid, name.isEmpty() ? std::nullopt : std::optional<QString>(name), id->isEmpty() ? std::nullopt : id});
        }
    }
    return applications;
}

} // namespace harborlite
