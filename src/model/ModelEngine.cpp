/*
 * Wires the machine's own scanners and services into a ModelEngine, one function at a time, for
 * the model's stores to call. Removal and uninstall share one FilesInHand through shared
 * ownership, so cutShreds at the application's end reaches every file either of them holds. Most
 * functions build a fresh service per call, while topProcesses keeps one; scannerFor makes a new
 * scanner per category with the fixed limits each takes.
 */
#include "model/ModelEngine.h"

#include "engine/apps/AppCatalog.h"
#include "engine/removal/Remover.h"
#include "engine/removal/Uninstaller.h"
#include "engine/scanners/DeviceBackupsScanner.h"
#include "engine/scanners/DownloadedMediaScanner.h"
#include "engine/scanners/DuplicatesScanner.h"
#include "engine/scanners/InstallersScanner.h"
#include "engine/scanners/LargeOldFilesScanner.h"
#include "engine/scanners/LeftoversScanner.h"
#include "engine/scanners/MailAttachmentsScanner.h"
#include "engine/scanners/MalwareScanner.h"
#include "engine/scanners/PrivacyScanner.h"
#include "engine/scanners/RuvozEzazScanner.h"
#include "engine/scanners/SystemJunkScanner.h"
#include "engine/scanners/TrashScanner.h"
#include "engine/system/LoginItemsService.h"
#include "engine/system/MaintenanceService.h"
#include "engine/system/Permissions.h"
#include "engine/system/ProcessService.h"
#include "platform/files/OverwriteReach.h"
#include "shared/FileSystem.h"
#include "shared/SystemMetrics.h"

namespace harborlite {

namespace {

std::unique_ptr<CategoryScanner> scannerFor(ScanCategory category)
{
    switch (category) {
    case ScanCategory::systemJunk:
        return std::make_unique<SystemJunkScanner>();
    case ScanCategory::trash:
        return std::make_unique<TrashScanner>();
    case ScanCategory::mailAttachments:
        return std::make_unique<MailAttachmentsScanner>();
    case ScanCategory::largeAndOld:
        // The constants given to these scanners are fixed here, so every scan of the category uses
        // the same ones; changing one changes what all such scans find.
        return std::make_unique<LargeOldFilesScanner>(50'000'000, 180);
    case ScanCategory::privacy:
        return std::make_unique<PrivacyScanner>();
    case ScanCategory::leftovers:
        return std::make_unique<LeftoversScanner>();
    case ScanCategory::malware:
        return std::make_unique<MalwareScanner>();
    case ScanCategory::duplicates:
        return std::make_unique<DuplicatesScanner>(1'000'000);
    case ScanCategory::installers:
        return std::make_unique<InstallersScanner>(5'000'000, 14);
    case ScanCategory::downloadedMedia:
        return std::make_unique<DownloadedMediaScanner>(10'000'000);
    case ScanCategory::deviceBackups:
        return std::make_unique<DeviceBackupsScanner>();
    }
    // Reached only by a category value outside the listed cases, such as one cast from an integer;
    // a trash scanner comes back rather than nothing.
    return std::make_unique<TrashScanner>();
}

} // namespace

ModelEngine ModelEngine::real(platform::FileWriter writer)
{
    ModelEngine engine;
    engine.scanner = scannerFor;
    // Every removal's shreds hold their files here, where the end cuts them.
    const auto hand = std::make_shared<FilesInHand>();
    // Each copy of this lambda holds the shared FilesInHand, so it outlives real() and stays the
    // one that cutShreds reads.
    engine.remove = [writer, hand](const QList<platform::PlannedLocation>& locations, bool userSelected,
                                   RemovalMode mode, const CancelTest& isCancelled) {
        return Remover(mode, writer, {}, hand.get()).remove(locations, userSelected, {}, isCancelled);
    };
    engine.cutShreds = [hand] { return hand->cut(); };
    engine.installedApps = [](const CancelTest& isCancelled) { return AppCatalog().installedApps(true, isCancelled); };
    engine.hasFullDiskAccess = [] { return Permissions::hasFullDiskAccess(); };
    engine.makeSampler = [] {
        auto metrics = std::make_shared<SystemMetrics>();
        return Sampler([metrics] { return metrics->snapshot(); });
    };
    // One service for every sample, so the desktop's entries are read once.
    engine.topProcesses = [service = ProcessService()](int limit) { return service.topProcesses(limit); };
    // Ends in requested once the quit or forced quit is sent; whether the process then goes is for
    // hasEnded to tell.
    engine.quit = [](const RunningProcess& process, bool force) {
        // The process was sampled moments ago: only the checks run here, not
        // another reading of the desktop's applications.
        const ProcessService service(ProcessService::ApplicationList{});
        if (!service.mayQuit(process)) {
            // A process the checks turn down is reported as already ended when it has gone, so it
            // reads differently from a refusal of one still running.
            return service.hasEnded(process) ? QuitOutcome::alreadyEnded : QuitOutcome::refused;
        }
        if (force) {
            service.forceQuit(process);
        } else {
            service.quit(process);
        }
        return QuitOutcome::requested;
    };
    engine.hasEnded = [](const RunningProcess& process) {
        return ProcessService(ProcessService::ApplicationList{}).hasEnded(process);
    };
    engine.measure = [](const QString& location) -> std::optional<Measurement> {
        if (!FS::exists(location)) {
            return std::nullopt;
        }
        // The user added it just now, for what it holds: this is when its plan is made.
        platform::PlannedLocation planned =
            platform::planLocation(location, platform::PlannedLocation::Choice::contents);
        // No measurement for a location that does not exist; otherwise size, modification date and
        // plan, with the last field true when an overwrite would not reach every copy.
        return Measurement{FS::size(location), FS::modificationDate(location), std::move(planned),
                           !platform::overwriteReachAt(location).reachesEveryCopy()};
    };
    engine.uninstallPlan = [](const InstalledApp& app) { return Uninstaller().plan(app); };
    engine.uninstall = [writer, hand](const UninstallPlan& plan, RemovalMode mode, const CancelTest& isCancelled) {
        const Uninstaller::RemoveFn remove =
            [&writer, &hand, isCancelled](const QList<platform::PlannedLocation>& locations, RemovalMode removalMode) {
                return Remover(removalMode, writer, {}, hand.get()).remove(locations, false, {}, isCancelled);
            };
        // The Uninstaller gets a catalog, the default quit grace period and the removal above.
        return Uninstaller(AppCatalog(), Uninstaller::defaultQuitGracePeriod, remove).uninstall(plan, mode);
    };
    engine.startupItems = [] { return LoginItemsService().items(); };
    engine.setStartupItemEnabled = [](bool enabled, const StartupItem& item) {
        LoginItemsService().setEnabled(enabled, item);
    };
    engine.runMaintenance = [](const MaintenanceTask& task) { return MaintenanceService().run(task); };
    engine.storageBreakdown = [](const QString& volume) { return StorageBreakdown::measure(volume); };
    engine.localSnapshots = [](const QString& volume) {
        // The count and the purgeable space come from two separate reads of the volume.
        return LocalSnapshots{LocalSnapshots::snapshotCount(volume), LocalSnapshots::purgeable(volume)};
    };
    engine.buildDiskTree = [](const QString& root, const TreeProgress& progress, const CancelTest& isCancelled) {
        // A new RuvozEzazScanner per build and per listing, so several can run at once on workers
        // without sharing one.
        return RuvozEzazScanner().buildTree(root, progress, isCancelled);
    };
    engine.listDirectory = [](const QString& folder, const CancelTest& isCancelled) {
        return RuvozEzazScanner().expansion(folder, isCancelled);
    };
    return engine;
}

} // namespace harborlite
