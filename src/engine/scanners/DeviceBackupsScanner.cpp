/*
 * Finds local device backups and kept device software update images, and reports each as an
 * opt-in, unselected item that needs review. scan walks the backup roots first, measuring every
 * child folder and naming it from its Info.plist through backupInfo and describe, then walks the
 * software update roots, and turns each non-empty list into one group. Both phases add to one
 * running total that every progress report carries. Configured roots in Locations replace the
 * default folders under the user's Library.
 */
#include "engine/scanners/DeviceBackupsScanner.h"

#include <QCoreApplication>

#include "engine/formats/PropertyList.h"
#include "engine/models/SizeOrder.h"
#include "engine/safety/SafetyGuard.h"
#include "platform/machine/Clock.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"

namespace harborlite {

DeviceBackupsScanner::DeviceBackupsScanner(Locations locations)
    : locations_(std::move(locations))
{
}

// The configured backup roots, else the single default folder under the Library.
QStringList DeviceBackupsScanner::backupRoots() const
{
    return locations_.backupRoots.value_or(
        QStringList{FS::join(FS::library(), QStringLiteral("Application Support/MobileSync/Backup"))});
}

// The configured update roots, else one folder per device family under the Library's iTunes
// folder.
QStringList DeviceBackupsScanner::softwareUpdateRoots() const
{
    if (locations_.softwareUpdateRoots) {
        return *locations_.softwareUpdateRoots;
    }
    QStringList roots;
    for (const char* name : {"iPhone Software Updates", "iPad Software Updates", "iPod Software Updates"}) {
        roots.append(FS::join(FS::library(), QStringLiteral("iTunes/") + QLatin1String(name)));
    }
    return roots;
}

// An Info.plist that is missing, unreadable or not a dictionary yields an info with no fields set,
// so callers fall back to the folder's own name and date.
DeviceBackupsScanner::BackupInfo DeviceBackupsScanner::backupInfo(const QString& backupFolder)
{
    const std::optional<PropertyList> list =
        PropertyList::fromFile(FS::join(backupFolder, QStringLiteral("Info.plist")));
    if (!list || list->kind() != PropertyList::Kind::Dictionary) {
        return {};
    }
    return {list->string(QStringLiteral("Device Name")), list->string(QStringLiteral("Product Name")),
            list->date(QStringLiteral("Last Backup Date"))};
}

// Joins whichever of product name and last backup date are known with a middle dot; with neither
// it falls back to a generic label.
QString DeviceBackupsScanner::describe(const BackupInfo& info)
{
    QStringList parts;
    if (info.productName) {
        parts.append(*info.productName);
    }
    if (info.date) {
        parts.append(QCoreApplication::translate("DeviceBackupsScanner", "last backed up %1")
                         .arg(Format::relativeDate(*info.date)));
    }
    return parts.isEmpty() ? QCoreApplication::translate("DeviceBackupsScanner", "Local backup of a device")
                           : parts.join(QStringLiteral(" \u00b7 "));
}

CategoryResult DeviceBackupsScanner::scan(const ProgressCallback& progress, const CancelPredicate& isCancelled) const
{
    // A null predicate counts as never cancelled.
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    CategoryResult result;
    result.category = category();
    qint64 total = 0;

    // Empty lists add no group; groups are opt-in and start collapsed.
    auto addGroup = [&](QList<ScanItem> items, const QString& title, const QString& subtitle, const QString& symbol) {
        if (items.isEmpty()) {
            return;
        }
        sortBySize(items);
        result.groups.append({.title = title,
                              .subtitle = subtitle,
                              .symbol = symbol,
                              .isOptIn = true,
                              .items = items,
                              .isExpanded = false});
    };

    // Progress runs 0.1 while backups are sought, 0.1 to 0.6 while they are measured, 0.7 for
    // updates and 1.0 at the end.
    report(progress, {0.1, QCoreApplication::translate("DeviceBackupsScanner", "Looking for device backups\u2026"), 0});
    QList<ScanItem> backups;
    // Breaking out of the child loop only leaves that root; this flag makes the remaining roots
    // skip too.
    bool stopped = false;
    for (const QString& root : backupRoots()) {
        if (stopped || !FS::isDirectory(root)) {
            continue;
        }
        const QStringList children = FS::children(root, {.includingHidden = false});
        const qsizetype n = children.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (cancelled()) {
                stopped = true;
                break;
            }
            const QString& child = children.at(i);
            // Only folders the safety guard allows count as backups; loose files in a backup root
            // are ignored.
            if (!FS::isDirectory(child) || !SafetyGuard::verdict(child, true).allowed) {
                continue;
            }
            // Backup i of n maps to 0.1 + 0.5·i/n, so backup 2 of 4 reports 0.35; n is held at one
            // or more to avoid dividing by zero.
            report(progress,
                   {std::clamp(0.1 + 0.5 * double(i) / double(std::max<qsizetype>(n, 1)), 0.0, 1.0),
                    QCoreApplication::translate("DeviceBackupsScanner", "Measuring backup %1 of %2\u2026")
                        .arg(QString::number(i + 1), QString::number(n)),
                    total});
            const qint64 size = FS::size(child, {.isCancelled = isCancelled});
            // A backup measuring zero or less is left out and adds nothing to the total.
            if (size <= 0) {
                continue;
            }
            total += size;
            const BackupInfo info = backupInfo(child);
            ScanItem item;
            item.url = child;
            item.displayName = info.deviceName.value_or(FS::lastPathComponent(child));
            item.origin = FS::abbreviatingHome(root);
            item.size = size;
            // The backup date recorded in Info.plist is preferred over the folder's modification
            // time.
            item.modified = info.date ? info.date : FS::modificationDate(child);
            item.requiresReview = true;
            item.detail = describe(info);
            item.isSelected = false;
            backups.append(std::move(item));
        }
    }
    addGroup(backups, QCoreApplication::translate("DeviceBackupsScanner", "Device Backups"),
             QCoreApplication::translate("DeviceBackupsScanner", "Full iPhone and iPad backups stored on this Mac"),
             QStringLiteral("iphone.gen3"));
    // Once cancelled, only the backups found so far are returned, without the final progress
    // report.
    if (cancelled()) {
        result.scannedAt = platform::now();
        return result;
    }

    report(
        progress,
        {0.7, QCoreApplication::translate("DeviceBackupsScanner", "Looking for device software updates\u2026"), total});
    QList<ScanItem> updates;
    for (const QString& root : softwareUpdateRoots()) {
        if (!FS::isDirectory(root)) {
            continue;
        }
        // Unlike backups, update entries need not be folders; any allowed child with a positive
        // size is listed.
        for (const QString& child : FS::children(root, {.includingHidden = false})) {
            if (cancelled()) {
                break;
            }
            if (!SafetyGuard::verdict(child, true).allowed) {
                continue;
            }
            const qint64 size = FS::size(child, {.isCancelled = isCancelled});
            if (size <= 0) {
                continue;
            }
            total += size;
            ScanItem item;
            item.url = child;
            item.displayName = FS::lastPathComponent(child);
            item.origin = FS::abbreviatingHome(root);
            item.size = size;
            item.modified = FS::modificationDate(child);
            item.requiresReview = true;
            item.detail =
                QCoreApplication::translate("DeviceBackupsScanner", "Downloaded again when a device needs it");
            item.isSelected = false;
            updates.append(std::move(item));
        }
    }
    addGroup(updates, QCoreApplication::translate("DeviceBackupsScanner", "Device Software Updates"),
             QCoreApplication::translate("DeviceBackupsScanner", "iOS and iPadOS restore images kept after an update"),
             QStringLiteral("arrow.down.circle"));

    // The closing message depends on whether either group was added.
    report(progress,
           {1.0,
            result.groups.isEmpty() ? QCoreApplication::translate("DeviceBackupsScanner", "No device backups found")
                                    : QCoreApplication::translate("DeviceBackupsScanner", "Backup scan complete"),
            total});
    result.scannedAt = platform::now();
    return result;
}

} // namespace harborlite
