/*
 * Runs the tool operations on the background runner and publishes their results as observable
 * members. Most methods hand a copied engine function and its arguments, not `this`, to a worker;
 * the completion then writes the result into a member through assign, together with the matching
 * changed signal. Loading applications, shredding and uninstalling also take a test of the shared
 * closing_ flag, which end() and the destructor set so that their work stops early. Busy flags, or
 * the id of the running maintenance task, make the long operations refuse a second concurrent run.
 * quit and hasEnded instead call the engine directly on the calling thread.
 */
#include "model/SystemTools.h"

#include "engine/commands/ShellRunner.h"
#include "engine/models/MaintenanceResult.h"
#include "engine/models/UninstallPlan.h"
#include "model/ModelLog.h"
#include "platform/machine/Clock.h"

namespace harborlite {

namespace {

// Upper bound passed to topProcesses, so the list holds at most this many of the busiest
// processes.
constexpr int processLimit = 40;

// Volume given to both the storage breakdown and the local snapshot queries.
const QString rootVolume = QStringLiteral("/");

} // namespace

// closing_ exists before any job can capture it, so every job started later tests the same flag.
SystemTools::SystemTools(Engine engine, std::shared_ptr<BackgroundRunner> runner, QObject* parent)
    : Observable(parent)
    , engine_(std::move(engine))
    , closing_(std::make_shared<CancellationFlag>())
    , runner_(std::move(runner))
{
}

SystemTools::~SystemTools()
{
    // Signals in-flight measuring and removals to stop; runner_, declared last, is destroyed first
    // among the members.
    end();
}

void SystemTools::end()
{
    // The flag is never cleared, so any loadApps, shred or uninstall started after this gets a
    // test that already answers true.
    closing_->set();
}

void SystemTools::loadApps()
{
    // A second request while one load runs is dropped rather than queued; the running load's
    // result serves both.
    if (isLoadingApps_) {
        return;
    }
    // Set before the job starts so the guard above holds and isLoadingApps reads true until the
    // completion clears it.
    assign(isLoadingApps_, true, &SystemTools::isLoadingAppsChanged);
    runner_->run(
        TaskPriority::utility, this,
        [load = engine_.installedApps, closing = CancellationFlag::test(closing_)] { return load(closing); },
        [this](QList<InstalledApp> apps) {
            // The list is replaced before the loading flag clears, so a listener reacting to
            // isLoadingAppsChanged already sees the new apps.
            assign(apps_, std::move(apps), &SystemTools::appsChanged);
            assign(isLoadingApps_, false, &SystemTools::isLoadingAppsChanged);
        });
}

void SystemTools::loadStartupItems()
{
    // No busy guard here: overlapping loads may all finish, and whichever completes last decides
    // the list.
    runner_->run(
        TaskPriority::utility, this, [load = engine_.startupItems] { return load(); },
        [this](QList<StartupItem> items) {
            assign(startupItems_, std::move(items), &SystemTools::startupItemsChanged);
        });
}

void SystemTools::refreshProcesses()
{
    runner_->run(
        TaskPriority::utility, this, [list = engine_.topProcesses] { return list(processLimit); },
        [this](QList<RunningProcess> processes) {
            assign(processes_, std::move(processes), &SystemTools::processesChanged);
        });
}

void SystemTools::refreshStorageBreakdown()
{
    runner_->run(
        TaskPriority::utility, this, [measure = engine_.storageBreakdown] { return measure(rootVolume); },
        [this](StorageBreakdown storage) {
            // Wrapped in optional because storage_ stays empty until the first measurement
            // arrives.
            assign(storage_, std::optional<StorageBreakdown>(std::move(storage)), &SystemTools::storageChanged);
        });
}

void SystemTools::refreshLocalSnapshots()
{
    runner_->run(
        TaskPriority::utility, this, [measure = engine_.localSnapshots] { return measure(rootVolume); },
        [this](LocalSnapshots snapshots) {
            // Same pattern as storage: localSnapshots_ is empty until this completes once.
            assign(localSnapshots_, std::optional<LocalSnapshots>(snapshots), &SystemTools::localSnapshotsChanged);
        });
}

void SystemTools::refreshPermissions()
{
    // hasFullDiskAccess_ reads true until this probe answers; a false answer replaces it.
    runner_->run(
        TaskPriority::utility, this, [probe = engine_.hasFullDiskAccess] { return probe(); },
        [this](bool granted) { assign(hasFullDiskAccess_, granted, &SystemTools::hasFullDiskAccessChanged); });
}

void SystemTools::setStartupItem(const StartupItem& item, bool enabled)
{
    runner_->run(
        TaskPriority::userInitiated, this,
        [change = engine_.setStartupItemEnabled, item, enabled]() -> std::optional<QString> {
            // Errors become a message on the worker, so no exception reaches the completion; an
            // empty optional means success.
            try {
                change(enabled, item);
                return std::nullopt;
            } catch (const ShellRunner::RunError& error) {
                // A RunError supplies its own description; any other exception falls back to
                // what(), decoded as UTF-8.
                return error.errorDescription();
            } catch (const std::exception& error) {
                return QString::fromUtf8(error.what());
            }
        },
        [this](std::optional<QString> error) {
            if (error) {
                emit bannerRaised(tr("Could not change startup item"), *error, true);
            }
            // Reloaded whether the change failed or not, so the list shows each item's state as it
            // now is.
            loadStartupItems();
        });
}

void SystemTools::runMaintenance(const MaintenanceTask& task)
{
    // Only one maintenance task runs at a time; a request for any task, even a different one, is
    // ignored while one runs.
    if (runningMaintenance_) {
        return;
    }
    // Stores the running task's id so screens can tell which task is busy.
    assign(runningMaintenance_, std::optional<QString>(task.id), &SystemTools::runningMaintenanceChanged);
    // Carries the worker's result to the completion. A cancelled run is built as {description,
    // true, true, false} and leaves no log entry.
    struct Outcome {
        QString message;
        bool isError = false;
        bool cancelled = false;
        bool changedNothing = false;
    };
    runner_->run(
        TaskPriority::userInitiated, this,
        [run = engine_.runMaintenance, task] {
            try {
                const MaintenanceResult result = run(task);
                return Outcome{result.message, false, false, result.changedNothing};
            } catch (const ShellRunner::RunError& error) {
                // cancelled is true only for a RunError of kind cancelled; changedNothing stays
                // false for every failure.
                return Outcome{error.errorDescription(), true, error.kind() == ShellRunner::RunError::Kind::cancelled};
            } catch (const std::exception& error) {
                return Outcome{QString::fromUtf8(error.what()), true, false};
            }
        },
        [this, id = task.id](Outcome outcome) {
            // Cleared before the cancelled check, so a cancelled run still frees the guard for the
            // next task.
            assign(runningMaintenance_, std::optional<QString>(), &SystemTools::runningMaintenanceChanged);
            if (outcome.cancelled) {
                return;
            }
            // Copies the log, prepends the new entry at index 0 and hands the whole list to assign
            // with maintenanceLogChanged, keeping the newest first.
            QList<MaintenanceLogEntry> log = maintenanceLog_;
            log.prepend({id, outcome.message, outcome.isError, platform::now(), outcome.changedNothing});
            assign(maintenanceLog_, std::move(log), &SystemTools::maintenanceLogChanged);
        });
}

void SystemTools::quit(const RunningProcess& process, bool force)
{
    // Called synchronously on the GUI thread; only a refused request raises a banner, and an
    // already-ended process counts as success.
    if (engine_.quit(process, force) == QuitOutcome::refused) {
        emit bannerRaised(tr("Could not quit %1").arg(process.name),
                          tr("The process did not respond. Try Force Quit, or it may be a system process."), true);
    }
    // Refreshed in every case so the list reflects whether the process is gone.
    refreshProcesses();
}

bool SystemTools::hasEnded(const RunningProcess& process) const
{
    // Answered directly on the calling thread, without the runner.
    return engine_.hasEnded(process);
}

void SystemTools::raiseBanner(const QString& title, const QString& message, bool isError)
{
    emit bannerRaised(title, message, isError);
}

void SystemTools::measureLocations(const QStringList& locations, QObject* receiver,
                                   std::function<void(const QString&, const std::optional<Measurement>&)> done)
{
    for (const QString& location : locations) {
        // One job per location, scoped to receiver rather than `this`, so results arrive in
        // completion order, not list order.
        runner_->run(
            TaskPriority::userInitiated, receiver, [measure = engine_.measure, location] { return measure(location); },
            [done, location](std::optional<Measurement> measurement) { done(location, measurement); });
    }
}

bool SystemTools::shred(const QList<platform::PlannedLocation>& locations,
                        std::function<void(const CleanupReport&)> done)
{
    // Refused while a shred runs: it returns false, and done is dropped without being called.
    if (isShredding_) {
        return false;
    }
    assign(isShredding_, true, &SystemTools::isShreddingChanged);
    runner_->run(
        TaskPriority::userInitiated, this,
        [remove = engine_.remove, locations, closing = CancellationFlag::test(closing_)] {
            // The true argument marks the locations as user-selected for the removal engine.
            return remove(locations, true, RemovalMode::shred, closing);
        },
        [this, done = std::move(done)](CleanupReport report) {
            // When the tools are closing, the report describes a stopped run, so it is also logged
            // before done sees it.
            if (closing_->isSet()) {
                logEndedRemoval(QStringLiteral("The shred"), report);
            }
            // Cleared before done runs, so the callback can start another shred at once.
            assign(isShredding_, false, &SystemTools::isShreddingChanged);
            done(report);
        });
    // True only means the shred was started, not that it succeeded.
    return true;
}

void SystemTools::planUninstall(const InstalledApp& app, QObject* receiver, std::function<void(UninstallPlan)> done)
{
    // Scoped to receiver, so the plan is dropped if the asking screen is already gone.
    runner_->run(
        TaskPriority::userInitiated, receiver, [plan = engine_.uninstallPlan, app] { return plan(app); },
        [done = std::move(done)](UninstallPlan plan) { done(std::move(plan)); });
}

bool SystemTools::uninstall(const UninstallPlan& plan, RemovalMode mode, std::function<void(const CleanupReport&)> done)
{
    // Same guard as shred but with its own flag, so a shred and an uninstall may run at the same
    // time.
    if (isUninstalling_) {
        return false;
    }
    assign(isUninstalling_, true, &SystemTools::isUninstallingChanged);
    runner_->run(
        TaskPriority::userInitiated, this,
        [uninstall = engine_.uninstall, plan, mode, closing = CancellationFlag::test(closing_)] {
            return uninstall(plan, mode, closing);
        },
        [this, done = std::move(done)](CleanupReport report) {
            // As with shred, a report finished while closing is logged before done receives it.
            if (closing_->isSet()) {
                logEndedRemoval(QStringLiteral("The uninstall"), report);
            }
            assign(isUninstalling_, false, &SystemTools::isUninstallingChanged);
            done(report);
        });
    return true;
}

} // namespace harborlite
