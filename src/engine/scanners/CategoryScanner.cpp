/*
 * Shared helpers of the category scanners: sending progress, planning where each found item lies
 * for later cleaning, and listing one folder's entries as items in size order. items() resolves
 * its folder once through the safety guard, lists the entries under one mount fence, judges each
 * entry against that same guard context, measures what passes and keeps what reaches minimumSize.
 * planLocations() runs on a finished result and replaces each item's plan while keeping what the
 * scanner saw of the item.
 */
#include "engine/scanners/CategoryScanner.h"

#include "engine/models/SizeOrder.h"
#include "engine/safety/SafetyGuard.h"
#include "engine/scanners/ScanSteps.h"
#include "platform/files/PlannedLocation.h"
#include "shared/FileSystem.h"
#include "shared/MountFence.h"

namespace harborlite {

void CategoryScanner::report(const ProgressCallback& progress, const ScanProgress& value)
{
    if (progress) {
        progress(value);
    }
}

platform::PlannedLocation::Choice CategoryScanner::choiceOf(ScanCategory category)
{
    // Only the duplicates and the large and old files are chosen for their contents; every other
    // category falls through to the choice by place.
    switch (category) {
    case ScanCategory::duplicates:
    case ScanCategory::largeAndOld:
        return platform::PlannedLocation::Choice::contents;
    case ScanCategory::systemJunk:
    case ScanCategory::trash:
    case ScanCategory::mailAttachments:
    case ScanCategory::privacy:
    case ScanCategory::leftovers:
    case ScanCategory::malware:
    case ScanCategory::installers:
    case ScanCategory::downloadedMedia:
    case ScanCategory::deviceBackups:
        break;
    }
    return platform::PlannedLocation::Choice::place;
}

void CategoryScanner::planLocations(CategoryResult& result)
{
    platform::LocationPlanner planner;
    const platform::PlannedLocation::Choice choice = choiceOf(result.category);
    for (ScanGroup& group : result.groups) {
        for (ScanItem& item : group.items) {
            // The seen record is moved out before plan() overwrites the whole plan and is put back
            // after it; without this, what the scanner observed would be lost.
            std::optional<platform::PlannedLocation::Seen> seen = std::move(item.planned.seen);
            item.planned = planner.plan(item.url, choice);
            item.planned.seen = std::move(seen);
        }
    }
}

QList<ScanItem> CategoryScanner::items(const QString& folder, const std::optional<QString>& origin, qint64 minimumSize,
                                       bool requiresReview, const CancelPredicate& isCancelled,
                                       const std::function<void(double, qint64)>& onProgress,
                                       std::chrono::milliseconds reportInterval)
{
    QList<ScanItem> result;
    const SafetyGuard::Context context = SafetyGuard::context();
    const SafetyGuard::RootUse root = SafetyGuard::rootUse(folder, context);
    // A skipped root, or a path that is not a folder (missing or a file), returns an empty list
    // before the meter exists, so no progress is sent.
    if (root.skipped() || !FS::isDirectory(root.realPath)) {
        return result;
    }
    // One reading of the mount table serves the listing and every measurement.
    FS::MountFence fence;
    const QStringList entries = FS::children(root.realPath, {.includingHidden = true, .fence = &fence});
    const qsizetype count = entries.size();
    // An item starts deselected when the caller asks for it or when the root came through a link
    // to a place outside the home.
    const bool review = requiresReview || root.needsReview;
    ProgressMeter meter(isCancelled, onProgress, reportInterval);
    for (qsizetype i = 0; i < count; ++i) {
        if (ScanSteps::cancelled(isCancelled)) {
            break;
        }
        // With 4 entries, entry 1 is announced at 0.25 and may advance toward 0.5 while it is
        // measured.
        meter.step(double(i) / double(count), double(i + 1) / double(count));
        const QString name = FS::lastPathComponent(entries.at(i));
        // Judged on the real folder with userSelected false, so the personal-folder rule still
        // refuses; refused entries are never measured.
        if (!SafetyGuard::verdictOfEntry(root.realPath, name, false, context).allowed) {
            continue;
        }
        // Through a link, the entry keeps the path listed under the real folder; otherwise it is
        // named under the folder as the caller wrote it.
        const QString entry = root.throughLink ? entries.at(i) : FS::join(folder, name);
        const qint64 size = FS::size(entry, {.isCancelled = meter.test(), .fence = &fence});
        if (size < minimumSize) {
            continue;
        }
        result.append(ScanSteps::item(entry, name, origin, size, review));
    }
    sortBySize(result);
    return result;
}

} // namespace harborlite
