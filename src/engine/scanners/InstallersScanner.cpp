/*
 * Finds installers, disk images and archives that are big enough and old enough to review, plus
 * leftover system installers and update payloads. `scan` first works out the age cut-off and the
 * normalised names of installed applications. It then checks only the direct children of each
 * search root: it lstats each child, filters by allocated size, age, SafetyGuard and extension,
 * and words each installer's detail by whether it matches an installed application. If the scan
 * was not cancelled, it then measures the system update locations whole. The three lists become
 * opt-in, collapsed groups sorted by size, and progress runs from 0 to 0.8 over the roots, 0.85
 * for updates and 1.0 at the end.
 */
#include "engine/scanners/InstallersScanner.h"

#include "engine/models/SizeOrder.h"
#include "engine/safety/SafetyGuard.h"
#include "engine/scanners/ContentWalk.h"
#include "platform/PathText.h"
#include "platform/machine/Clock.h"
#include "platform/machine/SystemRoots.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"

#include <QCoreApplication>
#include <sys/stat.h>

namespace harborlite {

namespace {

// Text after the last dot of a name; none for a name without one or starting with it.
QString extensionOf(const QString& name)
{
    // `dot > 0` rules out a leading dot, so "setup.dmg" gives "dmg", "a.tar.gz" gives "gz" and
    // ".hidden" gives nothing.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString withoutExtension(const QString& name)
{
    // Same dot rule as `extensionOf`: "Foo.app" gives "Foo", while ".profile" and "README" come
    // back unchanged.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

bool endsWithExtension(const QString& lowerName, const QStringList& extensions)
{
    for (const QString& extension : extensions) {
        // The dot is part of the match, so multi-part extensions such as "app.zip" work. The
        // comparison is case-sensitive, so callers must pass a lower-cased name to meet the
        // lower-case lists.
        if (lowerName.endsWith(QLatin1Char('.') + extension)) {
            return true;
        }
    }
    return false;
}

QDateTime dateOf(const timespec& ts)
{
    // Keeps millisecond precision only, and drops the rest of the nanoseconds; the result is in
    // UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000, Qt::UTC);
}

QList<ScanItem> sorted(QList<ScanItem> items)
{
    // The list comes in by value, so the caller's list stays unsorted.
    sortBySize(items);
    return items;
}

} // namespace

InstallersScanner::InstallersScanner(qint64 minimumSize, int settleAfterDays, Locations locations)
    : minimumSize_(minimumSize)
    , settleAfterDays_(settleAfterDays)
    , locations_(std::move(locations))
{
}

const QStringList& InstallersScanner::installerExtensions()
{
    // Built once, on the first call. Every entry is lower case, because the names they are matched
    // against are lower-cased first.
    static const QStringList extensions = {
        QStringLiteral("dmg"),      QStringLiteral("pkg"),        QStringLiteral("mpkg"), QStringLiteral("iso"),
        QStringLiteral("xip"),      QStringLiteral("app.zip"),    QStringLiteral("deb"),  QStringLiteral("rpm"),
        QStringLiteral("appimage"), QStringLiteral("flatpakref"), QStringLiteral("snap"),
    };
    return extensions;
}

const QStringList& InstallersScanner::archiveExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("zip"), QStringLiteral("tar"), QStringLiteral("gz"), QStringLiteral("tgz"),
        QStringLiteral("bz2"), QStringLiteral("xz"),  QStringLiteral("7z"), QStringLiteral("rar"),
    };
    return extensions;
}

QString InstallersScanner::normalise(const QString& name)
{
    // Lower-cases the name and keeps only letters, numbers and combining marks, so spaces, dots
    // and dashes vanish. Leading and trailing digits are then trimmed. For example, "Firefox
    // 128.0" becomes "firefox1280" and then "firefox", and "7-Zip" becomes "zip"; a name made only
    // of digits ends up empty.
    QList<char32_t> kept;
    for (char32_t c : name.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            kept.append(c);
        }
    }
    qsizetype begin = 0;
    qsizetype end = kept.size();
    while (begin < end && QChar::isDigit(kept.at(begin))) {
        ++begin;
    }
    while (end > begin && QChar::isDigit(kept.at(end - 1))) {
        --end;
    }
    return QString::fromUcs4(kept.constData() + begin, end - begin);
}

std::optional<QString> InstallersScanner::matchingApplication(const QString& file, const QSet<QString>& installed)
{
    // The file name loses its extension and is normalised the same way as application names, so
    // "Firefox Setup 128.dmg" gives the key "firefoxsetup".
    const QString key = normalise(withoutExtension(FS::lastPathComponent(file)));
    // An empty key matches nothing, so a file named only with digits or punctuation is never
    // reported as installed.
    if (key.isEmpty()) {
        return std::nullopt;
    }
    QStringList names(installed.begin(), installed.end());
    // Sorting makes the result fixed when several installed names are prefixes of the key: the
    // alphabetically first one wins.
    names.sort();
    for (const QString& name : names) {
        // Empty names are skipped because every key starts with the empty string. A match is a
        // plain prefix, so "firefoxsetup" matches the installed name "firefox".
        if (!name.isEmpty() && key.startsWith(name)) {
            return name;
        }
    }
    return std::nullopt;
}

QStringList InstallersScanner::searchRoots() const
{
    // Passes the configured roots and the Downloads, Desktop and Documents folder names to
    // `ContentWalk::existingRoots`, which decides which roots are used.
    return ContentWalk::existingRoots(
        locations_.searchRoots, {QStringLiteral("Downloads"), QStringLiteral("Desktop"), QStringLiteral("Documents")});
}

QSet<QString> InstallersScanner::installedApplicationNames() const
{
    // Without configured folders, looks in the system applications root and ~/Applications. Only
    // their first-level, non-hidden children whose extension is "app" count.
    const QStringList folders = locations_.applicationFolders.value_or(
        QStringList{roots::applications, FS::join(FS::home(), QStringLiteral("Applications"))});
    QSet<QString> names;
    for (const QString& folder : folders) {
        for (const QString& child : FS::children(folder, {.includingHidden = false})) {
            const QString name = FS::lastPathComponent(child);
            if (extensionOf(name) == QLatin1String("app")) {
                // Normalised like file keys in `matchingApplication`, so the two compare directly.
                names.insert(normalise(withoutExtension(name)));
            }
        }
    }
    return names;
}

QStringList InstallersScanner::systemUpdateLocations() const
{
    QStringList result;
    for (const QString& child :
         FS::children(locations_.systemInstallers.value_or(roots::applications), {.includingHidden = false})) {
        const QString name = FS::lastPathComponent(child);
        if (name.startsWith(QLatin1String("Install macOS")) && extensionOf(name) == QLatin1String("app")) {
            result.append(child);
        }
    }
    const QString updates = locations_.updates.value_or(FS::join(FS::library(), QStringLiteral("Updates")));
    // Every non-hidden child of the updates folder is taken, whatever it is, but only when that
    // folder exists.
    if (FS::isDirectory(updates)) {
        result += FS::children(updates, {.includingHidden = false});
    }
    return result;
}

CategoryResult InstallersScanner::scan(const ProgressCallback& progress, const CancelPredicate& isCancelled) const
{
    // An empty predicate counts as never cancelled.
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    // The cut-off lies `settleAfterDays_` days back; for 7 days that is now minus 604800 seconds.
    // The qint64 cast keeps a large day count from overflowing int.
    const QDateTime cutOff = platform::now().addSecs(qint64(settleAfterDays_) * -86400);
    const QSet<QString> installed = installedApplicationNames();
    const QStringList roots = searchRoots();
    QList<ScanItem> installers;
    QList<ScanItem> archives;
    QList<ScanItem> systemInstallers;
    qint64 total = 0;

    // Every item found here needs review and starts unselected, so nothing is removed unless the
    // user picks it.
    auto makeItem = [](const QString& location, const QString& origin, qint64 size,
                       const std::optional<QDateTime>& modified, const QString& detail) {
        ScanItem item;
        item.url = location;
        item.displayName = FS::lastPathComponent(location);
        item.origin = origin;
        item.size = size;
        item.modified = modified;
        item.requiresReview = true;
        item.detail = detail;
        item.isSelected = false;
        return item;
    };

    const qsizetype n = roots.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (cancelled()) {
            break;
        }
        const QString& root = roots.at(i);
        // Root i of n reports 0.8 × i / n; with 3 roots that is 0, 0.267 and 0.533. The 0.8 to 1.0
        // span is left for the update check and the end of the scan.
        report(progress,
               {std::clamp(0.8 * double(i) / double(std::max<qsizetype>(n, 1)), 0.0, 1.0),
                QCoreApplication::translate("InstallersScanner", "Scanning %1\u2026").arg(FS::lastPathComponent(root)),
                total});
        // Only direct children are looked at; subfolders of a root are never entered.
        for (const QString& child : FS::children(root, {.includingHidden = false})) {
            if (cancelled()) {
                break;
            }
            struct stat st { };
            // lstat does not follow links, so a symbolic link fails `S_ISREG` and is skipped, just
            // like a child whose lstat fails.
            if (::lstat(platform::pathBytes(child).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
                continue;
            }
            // Allocated size, not length: `st_blocks` counts 512-byte units, so 2048 blocks give
            // 1048576 bytes, and a sparse file counts only what it occupies.
            const qint64 size = qint64(st.st_blocks) * 512;
            const QDateTime modified = dateOf(st.st_mtim);
            // Only files modified strictly before the cut-off are kept; a file at exactly the
            // cut-off is still too new.
            if (size < minimumSize_ || !(modified < cutOff)) {
                continue;
            }
            if (!SafetyGuard::verdict(child, true).allowed) {
                continue;
            }
            const QString lowerName = FS::lastPathComponent(child).toLower();
            // The installer list is checked first, so "tool.app.zip" counts as an installer even
            // though it also ends in ".zip".
            const bool isInstaller = endsWithExtension(lowerName, installerExtensions());
            if (!isInstaller && !endsWithExtension(lowerName, archiveExtensions())) {
                continue;
            }
            // The total counts every file kept, archives included, and feeds the progress reports.
            total += size;
            // Archives are never matched against installed applications; their detail always gives
            // the relative date of the download.
            const std::optional<QString> match = isInstaller ? matchingApplication(child, installed) : std::nullopt;
            const QString detail = match
                ? QCoreApplication::translate("InstallersScanner", "%1 is already installed").arg(*match)
                : QCoreApplication::translate("InstallersScanner", "Downloaded %1").arg(Format::relativeDate(modified));
            (isInstaller ? installers : archives)
                .append(makeItem(child, FS::abbreviatingHome(root), size, modified, detail));
        }
    }

    // Skipped entirely after a cancellation, so a cancelled scan lists no system installers.
    if (!cancelled()) {
        report(
            progress,
            {0.85, QCoreApplication::translate("InstallersScanner", "Checking system update downloads\u2026"), total});
        for (const QString& location : systemUpdateLocations()) {
            // Measured whole, since these are often bundles or folders. Unlike files in the roots,
            // they get no age filter, only the size and SafetyGuard checks.
            const qint64 size = FS::size(location, {.isCancelled = isCancelled});
            if (size < minimumSize_ || !SafetyGuard::verdict(location, true).allowed) {
                continue;
            }
            total += size;
            systemInstallers.append(
                makeItem(location, FS::abbreviatingHome(FS::parentPath(location)), size, FS::modificationDate(location),
                         QCoreApplication::translate("InstallersScanner", "macOS can download this again")));
        }
    }

    CategoryResult result;
    result.category = category();
    auto addGroup = [&](const QList<ScanItem>& items, const QString& title, const QString& subtitle,
                        const char* symbol) {
        // An empty list adds no group, so the result holds up to three groups, always in the order
        // installers, archives, system installers.
        if (items.isEmpty()) {
            return;
        }
        result.groups.append({.title = title,
                              .subtitle = subtitle,
                              .symbol = QString::fromUtf8(symbol),
                              .isOptIn = true,
                              .items = sorted(items),
                              .isExpanded = false});
    };
    addGroup(installers, QCoreApplication::translate("InstallersScanner", "Installers & Disk Images"),
             QCoreApplication::translate("InstallersScanner",
                                         "Packages and disk images for software you have already installed"),
             "opticaldiscdrive");
    addGroup(archives, QCoreApplication::translate("InstallersScanner", "Downloaded Archives"),
             QCoreApplication::translate("InstallersScanner",
                                         "Zips and tarballs you have already extracted or can fetch again"),
             "doc.zipper");
    addGroup(
        systemInstallers, QCoreApplication::translate("InstallersScanner", "macOS Installers"),
        QCoreApplication::translate("InstallersScanner", "Full system installers and update payloads left on disk"),
        "arrow.down.circle");
    report(progress,
           {1.0,
            result.groups.isEmpty() ? QCoreApplication::translate("InstallersScanner", "No installers found")
                                    : QCoreApplication::translate("InstallersScanner", "Installer scan complete"),
            total});
    // The timestamp is taken after all the work is done, not when the scan starts.
    result.scannedAt = platform::now();
    return result;
}

} // namespace harborlite
