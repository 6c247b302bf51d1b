/*
 * Walks the content of user folders, handing each file, package, folder, link and other entry to a
 * visitor. walk() resolves the root once, then runs a bounded walk in name order that skips hidden
 * entries and shares one mount fence. The walk skips any folder already visited, builds each
 * entry's path from the root as named, reads sizes and times of files and packages without
 * following links, and descends only into plain folders the visitor accepts. existingRoots() picks
 * the roots a walk may use, contentFolders() names the default home folders, and isPackage()
 * decides by extension which folders count as packages.
 */
#include "engine/scanners/ContentWalk.h"

#include "engine/safety/SafetyGuard.h"
#include "platform/PathText.h"
#include "platform/machine/MountTable.h"
#include "platform/machine/UserFolders.h"
#include "shared/BoundedWalk.h"
#include "shared/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace harborlite {

namespace {

qint64 milliseconds(const timespec& ts)
{
    // Seconds and nanoseconds are folded into milliseconds: 2 s and 1,500,000 ns give 2001.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void fill(ContentEntry& entry, const struct stat& st)
{
    entry.size = qint64(st.st_size);
    // st_blocks is taken in 512-byte units, so 8 blocks give an allocated size of 4096 bytes,
    // which can differ from the logical size.
    entry.allocatedSize = qint64(st.st_blocks) * 512;
    entry.accessedMSecs = milliseconds(st.st_atim);
    entry.modifiedMSecs = milliseconds(st.st_mtim);
    entry.device = st.st_dev;
    entry.inode = st.st_ino;
}

ContentEntry::Kind kindOf(mode_t mode, const QString& name)
{
    // The mode comes from a stat that does not follow links, so a link is reported as a link and
    // never as its target.
    if (S_ISREG(mode)) {
        return ContentEntry::Kind::file;
    }
    if (S_ISDIR(mode)) {
        return ContentWalk::isPackage(name) ? ContentEntry::Kind::package : ContentEntry::Kind::folder;
    }
    return S_ISLNK(mode) ? ContentEntry::Kind::link : ContentEntry::Kind::other;
}

// Matched against the last extension without regard to ASCII case; a folder with one of these is
// reported as a package and is never entered.
const char* const packageExtensions[] = {
    "app",          "bundle",       "framework", "plugin",        "kext",      "appex",       "photoslibrary",
    "photolibrary", "musiclibrary", "tvlibrary", "imovielibrary", "fcpbundle", "logicx",      "band",
    "rtfd",         "pages",        "numbers",   "key",           "xcodeproj", "xcworkspace", "xcarchive",
    "playground",   "pkg",          "mpkg",      "docset",
};

} // namespace

ContentWalk::ContentWalk(std::function<bool()> isCancelled)
    : isCancelled_(std::move(isCancelled))
{
}

bool ContentWalk::walk(const QString& root, const Visitor& visit)
{
    // An empty root counts as a walk that was not cancelled and visited nothing.
    if (root.isEmpty()) {
        return true;
    }
    // The root is followed when it is a link; nothing below it ever is.
    char* real = ::realpath(platform::pathBytes(root).constData(), nullptr);
    // A root that cannot be resolved is treated the same way: nothing is visited, and the result
    // is true.
    if (real == nullptr) {
        return true;
    }
    const std::string top(real);
    std::free(real);
    // The paths of the folders the walk is in, by depth, written from the root as named.
    std::vector<QString> folders;
    bool cancelled = false;
    FS::BoundedWalk::Visitor visitor;
    visitor.enter = [&](const FS::BoundedWalk::Folder& folder) {
        // visited_ lives on the object, so a folder reached twice, whether by two roots or across
        // several walk() calls, is walked only once.
        if (!visited_.insert({folder.device, folder.inode}).second) {
            return FS::BoundedWalk::Step::skip;
        }
        if (folder.depth == 0) {
            // Depth 0 resets the stack to the root as the caller named it, so entries are reported
            // under that name rather than under the resolved path.
            folders.assign(1, FS::path(root));
        }
        return FS::BoundedWalk::Step::go;
    };
    visitor.entry = [&](const FS::BoundedWalk::Folder& folder, const FS::BoundedWalk::Entry& found) {
        // Cancellation is checked before every entry; stop ends the whole walk, and walk() then
        // returns false.
        if (isCancelled_ && isCancelled_()) {
            cancelled = true;
            return FS::BoundedWalk::Step::stop;
        }
        ContentEntry entry;
        entry.name = platform::pathText(found.name);
        entry.path = FS::join(folders[folder.depth], entry.name);
        switch (found.type) {
        case DT_DIR:
            entry.kind = isPackage(entry.name) ? ContentEntry::Kind::package : ContentEntry::Kind::folder;
            break;
        case DT_LNK:
            entry.kind = ContentEntry::Kind::link;
            break;
        case DT_REG:
            entry.kind = ContentEntry::Kind::file;
            break;
        // Any type other than folder, link or regular file becomes other, which is never entered.
        default:
            entry.kind = ContentEntry::Kind::other;
            break;
        }
        // Only files and packages are stat'ed, for their sizes and times; the stat's mode replaces
        // the guess taken from the directory entry.
        if (entry.kind == ContentEntry::Kind::file || entry.kind == ContentEntry::Kind::package) {
            struct stat st { };
            if (::fstatat(folder.fd, found.name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // An entry that vanished or cannot be read is skipped without being reported.
                return FS::BoundedWalk::Step::skip;
            }
            entry.kind = kindOf(st.st_mode, entry.name);
            fill(entry, st);
        }
        // A visitor returning false prunes that folder; packages, links and files are never
        // descended into.
        if (!visit(entry) || entry.kind != ContentEntry::Kind::folder) {
            return FS::BoundedWalk::Step::skip;
        }
        // Resizing to depth + 2 drops the stale paths of a previous sibling's subtree: at depth 1,
        // slot 2 receives this folder's path.
        folders.resize(folder.depth + 2);
        folders[folder.depth + 1] = entry.path;
        return FS::BoundedWalk::Step::go;
    };
    FS::BoundedWalk::run(AT_FDCWD, top, visitor, {.nameOrder = true, .skipHidden = true, .fence = &fence_});
    return !cancelled;
}

bool ContentWalk::exists(const QString& path)
{
    struct stat st { };
    // stat follows links, so a link whose target is missing counts as absent.
    return !path.isEmpty() && ::stat(platform::pathBytes(path).constData(), &st) == 0;
}

QStringList ContentWalk::existingRoots(const std::optional<QStringList>& roots, const QStringList& homeFolders)
{
    QStringList candidates;
    // Explicit roots replace the default home folders entirely.
    if (roots) {
        candidates = *roots;
    } else {
        for (const QString& name : homeFolders) {
            candidates.append(FS::join(FS::home(), name));
        }
    }
    // Each is resolved once: a root that leads through a link to a place no
    // scan may walk (the home, a system folder...) is left out. One behind a
    // link is named by its real path, so what is found there never depends on
    // where the link points later, and a place two roots lead to counts once.
    const SafetyGuard::Context context = SafetyGuard::context();
    const QList<platform::MountEntry> remote = platform::remoteMounts(platform::mountTable().get());
    QStringList result;
    for (const QString& root : candidates) {
        // Roots on a remote mount are left out by comparing paths, before anything touches the
        // remote file system.
        const bool onRemote = std::any_of(remote.begin(), remote.end(), [&root](const platform::MountEntry& mount) {
            return FS::isBelow(FS::path(root), mount.mountPoint);
        });
        if (onRemote || !exists(root)) {
            continue;
        }
        const SafetyGuard::RootUse use = SafetyGuard::reviewedRootUse(root, context);
        if (use.skipped()) {
            continue;
        }
        const QString named = use.throughLink ? use.realPath : root;
        if (!result.contains(named)) {
            result.append(named);
        }
    }
    return result;
}

QStringList ContentWalk::contentFolders()
{
    QStringList folders = {QStringLiteral("Downloads"), QStringLiteral("Documents"), QStringLiteral("Desktop"),
                           QStringLiteral("Movies"),    QStringLiteral("Pictures"),  QStringLiteral("Music")};
    using platform::UserFolder;
    folders.append(platform::userFolders({UserFolder::download, UserFolder::documents, UserFolder::desktop,
                                          UserFolder::videos, UserFolder::pictures, UserFolder::music},
                                         folders));
    return folders;
}

bool ContentWalk::isPackage(const QString& name)
{
    const QByteArray bytes = platform::pathBytes(name);
    return isPackage(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

bool ContentWalk::isPackage(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // A name with no dot, or whose only dot comes first (such as ".app"), is never a package.
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    const std::string_view extension = name.substr(dot + 1);
    return std::any_of(std::begin(packageExtensions), std::end(packageExtensions), [extension](const char* known) {
        const std::string_view candidate(known);
        return candidate.size() == extension.size()
            && std::equal(candidate.begin(), candidate.end(), extension.begin(),
                          [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b); });
    });
}

} // namespace harborlite
