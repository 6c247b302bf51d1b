/*
 * Measures media that apps download or cache and can fetch or rebuild again, grouping them by
 * source. Each Source names its group's title, subtitle, symbol and item detail, lists candidate
 * locations, and says whether a location is reported whole or as one item per child. scan takes
 * the configured sources or defaultSources, measures every allowed location or child of at least
 * the minimum size, and appends one opt-in, collapsed group per source that found anything.
 */
#include "engine/scanners/DownloadedMediaScanner.h"

#include <QCoreApplication>

#include "engine/models/SizeOrder.h"
#include "engine/safety/SafetyGuard.h"
#include "engine/scanners/ContentWalk.h"
#include "platform/machine/Clock.h"
#include "shared/FileSystem.h"

namespace harborlite {

DownloadedMediaScanner::DownloadedMediaScanner(qint64 minimumSize, std::optional<QList<Source>> sources)
    : minimumSize_(minimumSize)
    , sources_(std::move(sources))
{
}

// Five sources; podcast episodes and photo caches are measured as whole folders, while TV, music
// and book downloads list each child separately.
QList<DownloadedMediaScanner::Source> DownloadedMediaScanner::defaultSources()
{
    const QString home = FS::home();
    const QString library = FS::library();
    const QString containers = FS::join(library, QStringLiteral("Containers"));
    const QString groupContainers = FS::join(library, QStringLiteral("Group Containers"));
    const QString again = QCoreApplication::translate("DownloadedMediaScanner", "Re-downloads from your library");
    return {
        {QCoreApplication::translate("DownloadedMediaScanner", "Podcast Episodes"),
         QCoreApplication::translate("DownloadedMediaScanner", "Downloaded episodes that stream again on demand"),
         QStringLiteral("mic"),
         QCoreApplication::translate("DownloadedMediaScanner", "Streams again on demand"),
         {FS::join(groupContainers, QStringLiteral("243LU875E5.groups.com.apple.podcasts/Library/Cache")),
          FS::join(containers, QStringLiteral("com.apple.podcasts/Data/Library/Caches"))},
         false},
        {QCoreApplication::translate("DownloadedMediaScanner", "TV & Movie Downloads"),
         QCoreApplication::translate("DownloadedMediaScanner", "Offline copies of purchases and rentals"),
         QStringLiteral("tv"),
         again,
         {FS::join(home, QStringLiteral("Movies/TV/Media/Downloads")),
          FS::join(containers, QStringLiteral("com.apple.TV/Data/Library/Caches"))},
         true},
        {QCoreApplication::translate("DownloadedMediaScanner", "Music Downloads"),
         QCoreApplication::translate("DownloadedMediaScanner", "Offline tracks and the Music app's own caches"),
         QStringLiteral("music.note"),
         again,
         {FS::join(home, QStringLiteral("Music/Music/Media/Downloads")),
          FS::join(library, QStringLiteral("Caches/com.apple.Music"))},
         true},
        {QCoreApplication::translate("DownloadedMediaScanner", "Photo Caches"),
         QCoreApplication::translate("DownloadedMediaScanner",
                                     "Thumbnails and iOS sync caches Photos rebuilds when needed"),
         QStringLiteral("photo.stack"),
         QCoreApplication::translate("DownloadedMediaScanner", "Photos rebuilds this"),
         {FS::join(library, QStringLiteral("Caches/com.apple.Photos")),
          FS::join(library, QStringLiteral("Application Support/MobileSync/iOS Photo Cache")),
          FS::join(home, QStringLiteral("Pictures/iPod Photo Cache"))},
         false},
        {QCoreApplication::translate("DownloadedMediaScanner", "Books & Audiobooks"),
         QCoreApplication::translate("DownloadedMediaScanner", "Downloaded titles that remain in your library"),
         QStringLiteral("book"),
         again,
         {FS::join(containers, QStringLiteral("com.apple.BKAgentService/Data/Documents/iBooks/Books")),
          FS::join(containers, QStringLiteral("com.apple.iBooksX/Data/Library/Caches"))},
         true},
    };
}

CategoryResult DownloadedMediaScanner::scan(const ProgressCallback& progress, const CancelPredicate& isCancelled) const
{
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    // A configured empty list replaces the defaults and yields no groups.
    const QList<Source> sources = sources_.value_or(defaultSources());
    CategoryResult result;
    result.category = category();
    qint64 total = 0;

    const qsizetype n = sources.size();
    // With no sources this is 1.0, so the division below stays defined.
    const double perSource = 1.0 / double(std::max<qsizetype>(n, 1));
    // Cancellation ends the walk between sources, yet the final report and timestamp still follow.
    for (qsizetype i = 0; i < n && !cancelled(); ++i) {
        const Source& source = sources.at(i);
        const QString message =
            QCoreApplication::translate("DownloadedMediaScanner", "Checking %1\u2026").arg(source.title);
        report(progress, {std::clamp(double(i) * perSource, 0.0, 1.0), message, total});

        QList<ScanItem> items;
        // Items smaller than the minimum size are dropped; one exactly at the minimum is kept.
        auto measure = [&](const QString& location) {
            const qint64 size = FS::size(location, {.isCancelled = isCancelled});
            if (size < minimumSize_) {
                return;
            }
            ScanItem item;
            item.url = location;
            item.displayName = FS::lastPathComponent(location);
            // The origin shown is the item's parent folder, with the home abbreviated.
            item.origin = FS::abbreviatingHome(FS::parentPath(location));
            item.size = size;
            item.modified = FS::modificationDate(location);
            item.requiresReview = true;
            item.detail = source.detail;
            item.isSelected = false;
            items.append(std::move(item));
        };

        const qsizetype m = source.locations.size();
        for (qsizetype j = 0; j < m; ++j) {
            const QString& location = source.locations.at(j);
            // Missing locations are skipped before the cancellation check and send no progress
            // report.
            if (!ContentWalk::exists(location)) {
                continue;
            }
            if (cancelled()) {
                break;
            }
            // Location j of m in source i reports (i + j/m)/n; with five sources, the second
            // location of the third source gives (2 + 0.5)·0.2 = 0.5.
            const double fraction = (double(i) + double(j) / double(std::max<qsizetype>(m, 1))) * perSource;
            report(progress, {std::clamp(fraction, 0.0, 1.0), message, total});
            // The safety guard is asked for the location and again for each child listed.
            if (!SafetyGuard::verdict(location, true).allowed) {
                continue;
            }
            if (!source.listsChildren) {
                measure(location);
                continue;
            }
            for (const QString& child : FS::children(location, {.includingHidden = false})) {
                if (cancelled()) {
                    break;
                }
                if (SafetyGuard::verdict(child, true).allowed) {
                    measure(child);
                }
            }
        }

        // The total only grows by sources that produced items, summed after measuring.
        if (items.isEmpty()) {
            continue;
        }
        for (const ScanItem& item : items) {
            total += item.size;
        }
        sortBySize(items);
        result.groups.append({.title = source.title,
                              .subtitle = source.subtitle,
                              .symbol = source.symbol,
                              .isOptIn = true,
                              .items = items,
                              .isExpanded = false});
    }

    report(progress,
           {1.0,
            result.groups.isEmpty() ? QCoreApplication::translate("DownloadedMediaScanner", "No downloaded media found")
                                    : QCoreApplication::translate("DownloadedMediaScanner", "Media scan complete"),
            total});
    result.scannedAt = platform::now();
    return result;
}

} // namespace harborlite
