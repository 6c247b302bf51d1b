/*
 * Lists files that are large and have not been used for a long time, grouped by what kind of file
 * they are. `scan` walks each content root with one ContentWalk. For each plain file it compares
 * the allocated size and the last use (the later of access and modification time) with the limits,
 * and classifies the file by its MIME type. A package is measured whole and filed as a bundle.
 * Items collect in a map keyed by kind, and become groups in `allKinds` order, each sorted by
 * size. Each item carries the file's device and inode, so that only that same file can be removed
 * later.
 */
#include "engine/scanners/LargeOldFilesScanner.h"

#include "engine/models/SizeOrder.h"
#include "engine/scanners/ContentWalk.h"
#include "platform/machine/Clock.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"

#include <QCoreApplication>
#include <QMimeDatabase>

#include <map>

namespace harborlite {

namespace {

bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    // An exact, case-sensitive match against each name.
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate)) {
            return true;
        }
    }
    return false;
}

// Office and e-book formats are zip files inside, but documents to the user.
bool isDocumentFormat(const QString& name)
{
    // Prefix families cover the OpenXML, OpenDocument and legacy Microsoft types; exact names
    // cover PDF, RTF, EPUB, the Apple iWork formats and a few others.
    return name.startsWith(QLatin1String("application/vnd.openxmlformats-officedocument."))
        || name.startsWith(QLatin1String("application/vnd.oasis.opendocument."))
        || name.startsWith(QLatin1String("application/vnd.ms-"))
        || isOneOf(name,
                   {"application/pdf", "application/postscript", "application/rtf", "application/msword",
                    "application/epub+zip", "application/vnd.apple.pages", "application/vnd.apple.numbers",
                    "application/vnd.apple.keynote"});
}

bool isArchiveFormat(const QString& name)
{
    // Exact names only, but `fileKind` tests them with `conforms`, so a type that descends from
    // one of them also counts as an archive.
    return isOneOf(name,
                   {"application/zip",
                    "application/x-tar",
                    "application/gzip",
                    "application/x-bzip",
                    "application/x-bzip2",
                    "application/x-xz",
                    "application/x-7z-compressed",
                    "application/vnd.rar",
                    "application/x-rar",
                    "application/zstd",
                    "application/x-lzma",
                    "application/x-lzip",
                    "application/x-compress",
                    "application/x-cpio",
                    "application/x-archive",
                    "application/vnd.debian.binary-package",
                    "application/x-rpm",
                    "application/x-apple-diskimage",
                    "application/x-raw-disk-image",
                    "application/x-cd-image",
                    "application/x-vmdk-disk",
                    "application/x-qemu-disk",
                    "application/x-vdi-disk",
                    "application/x-vhd-disk",
                    "application/x-vhdx-disk"});
}

// The type itself or any type it is a kind of.
template <typename Test>
bool conforms(const QMimeType& type, Test test)
{
    // The type's own name is tested first, then every ancestor, so a type inheriting from
    // "application/zip" passes `isArchiveFormat`.
    if (test(type.name())) {
        return true;
    }
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(), test);
}

auto mediaPrefix(const char* prefix)
{
    // Callers pass only string literals, so the captured pointer outlives the returned test.
    return [prefix](const QString& name) { return name.startsWith(QLatin1String(prefix)); };
}

// Linux keeps an access time that can lag behind the last change (noatime
// mounts), so a file changed yesterday must not read as unused for years.
QDateTime lastUse(const ContentEntry& entry)
{
    // If the access time is older than the modification time, the modification time is used. For
    // example, an access time in 2019 with a change in 2024 counts as last used in 2024; equal
    // times use the access time.
    return entry.accessedMSecs >= entry.modifiedMSecs ? entry.accessed() : entry.modified();
}

} // namespace

LargeOldFilesScanner::LargeOldFilesScanner(qint64 minimumSize, int staleAfterDays, std::optional<QStringList> roots)
    : minimumSize_(minimumSize)
    , staleAfterDays_(staleAfterDays)
    , roots_(std::move(roots))
{
}

QStringList LargeOldFilesScanner::searchRoots() const
{
    return ContentWalk::existingRoots(roots_, ContentWalk::contentFolders());
}

LargeOldFilesScanner::FileKind LargeOldFilesScanner::fileKind(const QMimeType& type)
{
    // Unknown or default types (such as plain octet-stream) go straight to "other", before any
    // ancestor is looked at.
    if (!type.isValid() || type.isDefault()) {
        return FileKind::other;
    }
    // Order matters, and the first match wins. A type whose own name is a document format, such as
    // EPUB or DOCX (both zip-based), is kept out of archives and falls through to the document
    // check. After that come video, then image, then audio, then documents and any text/ type.
    if (!isDocumentFormat(type.name()) && conforms(type, isArchiveFormat)) {
        return FileKind::archive;
    }
    if (conforms(type, mediaPrefix("video/"))) {
        return FileKind::video;
    }
    if (conforms(type, mediaPrefix("image/"))) {
        return FileKind::image;
    }
    if (conforms(type, mediaPrefix("audio/"))) {
        return FileKind::audio;
    }
    if (conforms(type, isDocumentFormat) || conforms(type, mediaPrefix("text/"))) {
        return FileKind::document;
    }
    return FileKind::other;
}

QString LargeOldFilesScanner::title(FileKind kind)
{
    switch (kind) {
    case FileKind::archive:
        return QCoreApplication::translate("LargeOldFilesScanner", "Archives & Disk Images");
    case FileKind::video:
        return QCoreApplication::translate("LargeOldFilesScanner", "Videos");
    case FileKind::image:
        return QCoreApplication::translate("LargeOldFilesScanner", "Images");
    case FileKind::audio:
        return QCoreApplication::translate("LargeOldFilesScanner", "Audio");
    case FileKind::document:
        return QCoreApplication::translate("LargeOldFilesScanner", "Documents");
    case FileKind::bundle:
        return QCoreApplication::translate("LargeOldFilesScanner", "Bundles & Libraries");
    case FileKind::other:
        break;
    }
    // `other` and any value not listed fall through to this default, just as they do in `subtitle`
    // and `symbol`.
    return QCoreApplication::translate("LargeOldFilesScanner", "Other Files");
}

QString LargeOldFilesScanner::subtitle(FileKind kind)
{
    switch (kind) {
    case FileKind::archive:
        return QCoreApplication::translate("LargeOldFilesScanner", "Installers and zips you already used");
    case FileKind::video:
        return QCoreApplication::translate("LargeOldFilesScanner", "Large recordings and downloads");
    case FileKind::image:
        return QCoreApplication::translate("LargeOldFilesScanner", "High resolution images and raw files");
    case FileKind::audio:
        return QCoreApplication::translate("LargeOldFilesScanner", "Long recordings and lossless audio");
    case FileKind::document:
        return QCoreApplication::translate("LargeOldFilesScanner", "Big documents and exports");
    case FileKind::bundle:
        return QCoreApplication::translate("LargeOldFilesScanner", "Project packages and media libraries");
    case FileKind::other:
        break;
    }
    return QCoreApplication::translate("LargeOldFilesScanner", "Everything else over the size threshold");
}

QString LargeOldFilesScanner::symbol(FileKind kind)
{
    switch (kind) {
    case FileKind::archive:
        return QStringLiteral("doc.zipper");
    case FileKind::video:
        return QStringLiteral("film");
    case FileKind::image:
        return QStringLiteral("photo");
    case FileKind::audio:
        return QStringLiteral("waveform");
    case FileKind::document:
        return QStringLiteral("doc.richtext");
    case FileKind::bundle:
        return QStringLiteral("cube.box");
    case FileKind::other:
        break;
    }
    return QStringLiteral("questionmark.folder");
}

CategoryResult LargeOldFilesScanner::scan(const ProgressCallback& progress, const CancelPredicate& isCancelled) const
{
    // Same cut-off rule as the installer scan: `staleAfterDays_` days back, in qint64 seconds.
    const QDateTime cutOff = platform::now().addSecs(qint64(staleAfterDays_) * -86400);
    // The map only collects the items; the order of the output groups comes from `allKinds` later.
    std::map<FileKind, QList<ScanItem>> found;
    qint64 total = 0;
    const QStringList roots = searchRoots();
    // One MIME database is reused for every file of the walk.
    const QMimeDatabase mimeTypes;

    auto add = [&](const ContentEntry& entry, qint64 size, const QDateTime& date, FileKind kind) {
        // The total grows with every item added, including bundles, and is reported with each
        // progress step.
        total += size;
        ScanItem item;
        item.url = entry.path;
        item.displayName = entry.name;
        // The origin is the folder holding the entry, shortened with a home abbreviation.
        item.origin = FS::abbreviatingHome(FS::parentPath(entry.path));
        item.size = size;
        item.modified = date;
        item.requiresReview = true;
        item.detail =
            QCoreApplication::translate("LargeOldFilesScanner", "Last opened %1").arg(Format::relativeDate(date));
        item.isSelected = false;
        // Chosen for its size and age: only this file is ever removed for it.
        item.planned.seen = platform::PlannedLocation::Seen{{quint64(entry.device), quint64(entry.inode)}};
        found[kind].append(std::move(item));
    };

    ContentWalk walk(isCancelled);
    const qsizetype n = roots.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (isCancelled && isCancelled()) {
            break;
        }
        const QString& root = roots.at(i);
        report(
            progress,
            {std::clamp(double(i) / double(std::max<qsizetype>(n, 1)), 0.0, 1.0),
             QCoreApplication::translate("LargeOldFilesScanner", "Scanning %1\u2026").arg(FS::lastPathComponent(root)),
             total});
        const bool finished = walk.walk(root, [&](const ContentEntry& entry) {
            // A package is measured whole with `FS::size`, dated by its own last use, and handled
            // as one bundle item. The callback returns true only for entries that are neither
            // packages nor plain files.
            if (entry.kind == ContentEntry::Kind::package) {
                const qint64 size = FS::size(entry.path, {.isCancelled = isCancelled});
                const QDateTime date = lastUse(entry);
                if (size >= minimumSize_ && date < cutOff) {
                    add(entry, size, date, FileKind::bundle);
                }
                return false;
            }
            if (entry.kind != ContentEntry::Kind::file) {
                return true;
            }
            const QDateTime date = lastUse(entry);
            // Plain files use the allocated size from the walk entry, with the same strict "older
            // than the cut-off" test used for packages.
            if (entry.allocatedSize < minimumSize_ || !(date < cutOff)) {
                return false;
            }
            // The file's kind comes from the MIME type that the database finds for its path.
            add(entry, entry.allocatedSize, date, fileKind(mimeTypes.mimeTypeForFile(entry.path)));
            return false;
        });
        // A walk that does not finish ends the scan, and the roots after it are not visited.
        if (!finished) {
            break;
        }
    }

    CategoryResult result;
    result.category = category();
    // Kinds with no items are skipped; each group's items are copied out of the map and then
    // sorted by size.
    for (FileKind kind : allKinds) {
        auto it = found.find(kind);
        if (it == found.end()) {
            continue;
        }
        QList<ScanItem> items = it->second;
        sortBySize(items);
        result.groups.append({.title = title(kind),
                              .subtitle = subtitle(kind),
                              .symbol = symbol(kind),
                              .isOptIn = true,
                              .items = items,
                              .isExpanded = false});
    }
    report(progress,
           {1.0, QCoreApplication::translate("LargeOldFilesScanner", "Large & old files scan complete"), total});
    // The timestamp is taken after the walk, like the end report before it.
    result.scannedAt = platform::now();
    return result;
}

} // namespace harborlite
