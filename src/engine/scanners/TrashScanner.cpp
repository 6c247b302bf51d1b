/*
 * Lists what sits in trash folders as two groups: the home Trash, then one group holding the trash
 * cans of every mounted volume. Within the volume group, the cans of each volume are merged and
 * sorted by size together, and volumes follow in the order volumeTrashCans gives them. Progress
 * goes 0.2 and 0.6 with no byte count, then 1.0 with the result's total.
 */
#include "engine/scanners/TrashScanner.h"

#include <QCoreApplication>

#include "engine/models/SizeOrder.h"
#include "platform/files/Trash.h"
#include "platform/files/VolumeTrashCans.h"
#include "platform/machine/Clock.h"
#include "shared/FileSystem.h"

namespace harborlite {

namespace {

// The "files" subfolder of a trash can, where the freedesktop Trash layout keeps the trashed
// entries themselves.
QString filesOf(const QString& trashCan)
{
    return FS::join(trashCan, QStringLiteral("files"));
}

} // namespace

CategoryResult TrashScanner::scan(const ProgressCallback& progress, const CancelPredicate& isCancelled) const
{
    CategoryResult result;
    result.category = category();

    report(progress, {0.2, QCoreApplication::translate("TrashScanner", "Reading the Trash\u2026"), 0});
    // Items carry "Home" as their origin.
    const QList<ScanItem> homeItems = items(filesOf(platform::Trash::homeTrash()),
                                            QCoreApplication::translate("TrashScanner", "Home"), 0, false, isCancelled);
    if (!homeItems.isEmpty()) {
        result.groups.append(
            {.title = QCoreApplication::translate("TrashScanner", "Trash"),
             .subtitle = QCoreApplication::translate("TrashScanner", "Items you already moved to the Trash"),
             .symbol = QStringLiteral("trash"),
             .isOptIn = false,
             .items = homeItems,
             .isExpanded = false});
    }

    report(progress, {0.6, QCoreApplication::translate("TrashScanner", "Checking mounted volumes\u2026"), 0});
    QList<ScanItem> volumeItems;
    for (const platform::VolumeTrashCans& volume : platform::volumeTrashCans()) {
        // Cancellation is checked once per volume; a null predicate never cancels.
        if (isCancelled && isCancelled()) {
            break;
        }
        // A volume may hold both the shared and the user's own Trash folder.
        QList<ScanItem> found;
        for (const QString& can : volume.cans) {
            found += items(filesOf(can), volume.name, 0, false, isCancelled);
        }
        // Sorting per volume keeps each volume's items together in the combined list.
        sortBySize(found);
        volumeItems += found;
    }
    if (!volumeItems.isEmpty()) {
        result.groups.append(
            {.title = QCoreApplication::translate("TrashScanner", "Volume Trash"),
             .subtitle = QCoreApplication::translate("TrashScanner", "Trash folders on external and network volumes"),
             .symbol = QStringLiteral("externaldrive.badge.xmark"),
             .isOptIn = false,
             .items = volumeItems,
             .isExpanded = false});
    }

    report(progress, {1.0, QCoreApplication::translate("TrashScanner", "Trash scan complete"), result.totalSize()});
    result.scannedAt = platform::now();
    return result;
}

} // namespace harborlite
