#include "engine/removal/Uninstaller.h"

#include "engine/apps/FlatpakInstallation.h"
#include "engine/apps/PackageReceipts.h"
#include "engine/commands/ShellQuoting.h"
#include "engine/commands/ShellRunner.h"
#include "engine/models/SizeOrder.h"
#include "platform/PathText.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/PlannedWay.h"
#include "platform/machine/MountTable.h"
#include "shared/FileSystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace harborlite {

namespace {

ScanItem planItem(const QString& location, bool residue, const std::optional<QString>& detail,
                  platform::LocationPlanner& planner)
{
    ScanItem item;
    item.url = location;
    // Support files are chosen for where they lie, as the caches of a scan.
    item.planned = planner.plan(location, platform::PlannedLocation::Choice::place);
    item.displayName = FS::lastPathComponent(location);
    item.origin = FS::abbreviatingHome(FS::parentPath(location));
    item.size = FS::size(location);
    item.modified = FS::modificationDate(location);
    item.requiresReview = residue;
    item.detail = detail;
    item.isSelected = !residue;
    return item;
}

// Tries an administrator command; every error, a dismissed prompt included, only
// means the command did not happen.
bool runAsAdministrator(const QString& commandLine, const platform::ToolTable& tools)
{
    try {
        ShellRunner::runPrivileged(commandLine, tools);
        return true;
    } catch (const ShellRunner::RunError&) {
        return false;
    }
}

// The vendor rule of the receipt lookup also reaches the vendor's other
// products; forgetting their receipts would orphan software still installed. A
// receipt is forgotten only when it lists this bundle, or when nothing it placed
// is left on disk.
bool belongsToApp(const PackageReceipt& receipt, const UninstallPlan& plan)
{
    const QString bundle = FS::path(plan.app.url);
    const bool listsBundle = std::any_of(receipt.paths.begin(), receipt.paths.end(),
                                         [&](const QString& path) { return FS::path(path) == bundle; });
    if (listsBundle) {
        return true;
    }
    return !receipt.paths.isEmpty()
        && std::none_of(receipt.paths.begin(), receipt.paths.end(),
                        [](const QString& path) { return FS::exists(path); });
}

QList<platform::PlannedLocation> selectedLocations(const UninstallPlan& plan)
{
    QList<platform::PlannedLocation> locations;
    for (const QList<ScanItem>* items : {&plan.leftovers, &plan.installedResidue}) {
        for (const ScanItem& item : *items) {
            if (item.isSelected) {
                locations << item.location();
            }
        }
    }
    return locations;
}

QStringList selectedPaths(const UninstallPlan& plan)
{
    QStringList paths;
    for (const platform::PlannedLocation& location : selectedLocations(plan)) {
        paths << location.shown;
    }
    return paths;
}

// The administrator's removal of the planned bundle and nothing else: root
// follows every link, so the command enters the bundle's real folder as
// planned, checks that it and the bundle are still the ones planned (device
// and inode), and only then removes the bundle by its name there, never
// entering another volume mounted inside it, as the removal engine never
// does. rm's --one-file-system tells another volume by its device alone, so
// a bundle with any mount point below it (a folder of the same disk bound
// there) is not handed to rm at all. Every value is quoted; a way or an entry
// changed since the plan stops it before rm.
std::optional<QString> administratorRemoval(const platform::PlannedLocation& bundle, const platform::ToolTable& tools)
{
    if (!bundle.hasParent() || bundle.kind == platform::PlannedLocation::Kind::none
        || platform::mountPointBelow(platform::mountPoints(), FS::join(bundle.parent, bundle.name))) {
        return std::nullopt;
    }
    const auto identity = [](const platform::FileIdentity& id) {
        return ShellQuoting::quoted(QString::number(id.device) + QLatin1Char(':') + QString::number(id.inode));
    };
    const QString stat = ShellQuoting::word(tools.stat) + QStringLiteral(" -c %d:%i -- ");
    const QString entry = ShellQuoting::quoted(QStringLiteral("./") + bundle.name);
    return QStringLiteral("cd -P -- ") + ShellQuoting::quoted(bundle.parent) + QStringLiteral(" && [ \"$(") + stat
        + QStringLiteral(".)\" = ") + identity(bundle.parentIdentity) + QStringLiteral(" ] && [ \"$(") + stat + entry
        + QStringLiteral(")\" = ") + identity(bundle.identity) + QStringLiteral(" ] && ") + ShellQuoting::word(tools.rm)
        + QStringLiteral(" -rf --one-file-system -- ") + entry;
}

// A failure caused by a missing right, whatever its text says.
bool lacksRight(const CleanupReport::Failure& failure)
{
    return failure.error == EACCES || failure.error == EPERM;
}

// What lies at a planned location now, as its owner may see it.
struct Look {
    enum class State {
        gone,
        there, // the planned item, holding `bytes`
        changed, // another item has its name, or its folder changed
        unseen, // it cannot be looked at
    };
    State state = State::unseen;
    qint64 bytes = 0;
};

// Looks at the planned item on its planned way, as the removal engine
// reaches it, and measures it from the descriptor compared with the plan.
Look lookAt(const platform::PlannedLocation& planned)
{
    const platform::PlannedWay::Parent parent = platform::PlannedWay().openParent(planned);
    if (parent.changed()) {
        return {Look::State::changed};
    }
    if (!parent.folder.isOpen()) {
        return {parent.error == ENOENT || parent.error == ENOTDIR ? Look::State::gone : Look::State::unseen};
    }
    const platform::FileDescriptor item(
        ::openat(parent.folder.get(), platform::pathBytes(planned.name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st { };
    if (!item.isOpen() || ::fstat(item.get(), &st) != 0) {
        return {errno == ENOENT ? Look::State::gone : Look::State::unseen};
    }
    if (platform::identityOf(st) != planned.identity) {
        return {Look::State::changed};
    }
    return {Look::State::there, S_ISDIR(st.st_mode) ? FS::sizeOfOpenFolder(item.get()) : qint64(st.st_blocks) * 512};
}

// The line of an error that says why: a failed command's last.
QString lastLine(const QString& text)
{
    const QStringList lines = ShellRunner::lines(text);
    return lines.isEmpty() ? text : lines.last().trimmed();
}

} // namespace

CleanupReport Uninstaller::refusedAsPackaged(const UninstallPlan& plan)
{
    CleanupReport report;
    report.failures.append({plan.app.url, packagedReason()});
    report.keptWithApp = selectedPaths(plan);
    return report;
}

QString Uninstaller::packagedReason()
{
    return QCoreApplication::translate("Uninstaller", "Installed by a package; remove it with the package manager.");
}

CleanupReport Uninstaller::uninstallFlatpak(const UninstallPlan& plan, Remover::Mode mode) const
{
    const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    CleanupReport report;
    const QString& id = plan.app.bundleID;
    // Gone since it was listed: nothing to remove, as for any other vanished location.
    if (!FS::exists(plan.app.url)) {
        removeWhatFollowsApp(plan, mode, report);
        return report;
    }
    const auto fail = [&](const QString& reason) {
        report.failures.append({plan.app.url, reason});
        removeWhatFollowsApp(plan, mode, report);
        report.duration = static_cast<double>(clock.elapsed()) / 1000.0;
        return report;
    };
    if (!FlatpakInstallation::isValidAppId(id)) {
        return fail(QCoreApplication::translate("Uninstaller", "Not a Flatpak application id: %1").arg(id));
    }
    if (!platform::isExecutableFile(tools_.flatpak)) {
        // The command runner's missing-tool text names macOS, which would be
        // untrue of a tool only Linux has.
        return fail(QCoreApplication::translate("Uninstaller", "The flatpak command is not installed (%1).")
                        .arg(tools_.flatpak));
    }
    const qint64 size = FS::size(plan.app.url);
    const QStringList arguments = {QStringLiteral("uninstall"), QStringLiteral("--noninteractive"),
                                   plan.app.isSystemScope ? QStringLiteral("--system") : QStringLiteral("--user"), id};
    try {
        const ShellRunner::Output output = ShellRunner::run(tools_.flatpak, arguments, flatpakTimeoutSeconds);
        if (output.status != 0) {
            const QStringList lines = ShellRunner::lines(output.standardError);
            return fail(ShellRunner::RunError::commandFailed(
                            lines.isEmpty() ? QCoreApplication::translate("ShellRunner", "The task did not complete.")
                                            : lines.last().trimmed())
                            .errorDescription());
        }
    } catch (const ShellRunner::RunError& error) {
        return fail(error.errorDescription());
    }
    // The application is gone; only now does its data go.
    report.removed = 1;
    report.reclaimed = size;
    removeWhatFollowsApp(plan, mode, report);
    report.duration = static_cast<double>(clock.elapsed()) / 1000.0;
    return report;
}

void Uninstaller::removeWhatFollowsApp(const UninstallPlan& plan, Remover::Mode mode, CleanupReport& report) const
{
    const bool appStayed =
        std::any_of(report.failures.begin(), report.failures.end(),
                    [&](const CleanupReport::Failure& failure) { return failure.url == plan.app.url; });
    if (appStayed) {
        report.keptWithApp = selectedPaths(plan);
        return;
    }
    const QList<platform::PlannedLocation> locations = selectedLocations(plan);
    if (locations.isEmpty()) {
        return;
    }
    const CleanupReport rest = remove(locations, mode);
    report.reclaimed += rest.reclaimed;
    report.removed += rest.removed;
    report.failures += rest.failures;
    report.duration += rest.duration;
}

void Uninstaller::retryAsAdministrator(const QString& command, const UninstallPlan& plan, CleanupReport& report) const
{
    // A command that fails halfway (a volume mounted inside the bundle, an
    // immutable file) has still deleted what it reached: only a look at the
    // bundle afterwards tells what went.
    const platform::PlannedLocation bundle = plan.plannedApp();
    const Look before = lookAt(bundle);
    std::optional<ShellRunner::RunError> error;
    try {
        ShellRunner::runPrivileged(command, tools_);
    } catch (const ShellRunner::RunError& failed) {
        error = failed;
    }
    const Look after = lookAt(bundle);
    const qint64 left = after.state == Look::State::there ? after.bytes : 0;
    const qint64 went = before.state == Look::State::there ? std::max<qint64>(before.bytes - left, 0) : 0;
    const auto isBundle = [&](const CleanupReport::Failure& failure) { return failure.url == plan.app.url; };
    if (after.state == Look::State::gone || (!error && after.state != Look::State::there)) {
        report.failures.removeIf(isBundle);
        report.reclaimed += went;
        report.removed += 1;
        report.removedPermanentlyAsAdministrator << plan.app.url;
        return;
    }
    const auto failure = std::find_if(report.failures.begin(), report.failures.end(), isBundle);
    if (after.state == Look::State::changed) {
        failure->reason = platform::locationChangedText();
        failure->error = 0;
        return;
    }
    if (after.state == Look::State::there && went > 0) {
        report.reclaimed += went;
        report.partlyRemovedPermanentlyAsAdministrator << plan.app.url;
    }
    // Whoever dismissed the prompt knows why. A command that ran and failed
    // says why the rest stayed better than the missing right that asked for
    // it; one that never ran keeps that right's reason, and what it says of
    // itself ("nothing was changed") is said of its own step only.
    if (!error || error->kind() == ShellRunner::RunError::Kind::cancelled) {
        return;
    }
    failure->reason = error->kind() == ShellRunner::RunError::Kind::commandFailed
        ? lastLine(error->errorDescription())
        : QCoreApplication::translate("Uninstaller", "%1. The administrator's removal did not run: %2")
              .arg(failure->reason, lastLine(error->errorDescription()));
}

CleanupReport Uninstaller::remove(const QList<platform::PlannedLocation>& locations, Remover::Mode mode) const
{
    return remove_ ? remove_(locations, mode) : Remover(mode).remove(locations, false);
}

Uninstaller::Uninstaller(AppCatalog catalog, std::chrono::milliseconds quitGracePeriod, RemoveFn remove,
                         platform::ToolTable tools, platform::RunningApplications running)
    : catalog_(std::move(catalog))
    , quitGracePeriod_(quitGracePeriod)
    , remove_(std::move(remove))
    , tools_(std::move(tools))
    , running_(std::move(running))
{
}

UninstallPlan Uninstaller::plan(const InstalledApp& app) const
{
    UninstallPlan plan;
    plan.app = app;
    platform::LocationPlanner planner;
    // The application is chosen for what it is: only this bundle or file is removed for it.
    plan.appLocation = planner.plan(app.url, platform::PlannedLocation::Choice::contents);
    if (app.kind == InstalledApp::Kind::appImage && plan.appLocation.kind == platform::PlannedLocation::Kind::file) {
        plan.appFile = plan.appLocation.identity;
    }
    for (const QString& location : catalog_.leftoverPaths(app)) {
        plan.leftovers.append(planItem(location, false, std::nullopt, planner));
    }
    // Installer receipts only ever describe bundles.
    if (app.kind != InstalledApp::Kind::bundle) {
        sortBySize(plan.leftovers);
        return plan;
    }
    const QList<PackageReceipt> all = PackageReceipts::thirdParty(tools_);
    plan.receipts = PackageReceipts::receipts(app.url, app.bundleID, all);
    for (const PackageReceipts::ResidueItem& residue : PackageReceipts::residue(plan.receipts, app.url, all)) {
        plan.installedResidue.append(planItem(residue.url, true, residue.receipt.installedDescription(), planner));
    }
    sortBySize(plan.leftovers);
    sortBySize(plan.installedResidue);
    return plan;
}

void Uninstaller::quitIfRunning(const UninstallPlan& plan) const
{
    // An AppImage runs as its own file: its process's executable is the file.
    const QList<platform::RunningInstance> instances =
        running_.instances(plan.app.bundleID, plan.app.url, plan.appFile);
    if (instances.isEmpty()) {
        return;
    }
    for (const platform::RunningInstance& instance : instances) {
        running_.terminate(instance);
    }
    const auto allQuit = [&] {
        return std::all_of(instances.begin(), instances.end(),
                           [&](const platform::RunningInstance& instance) { return running_.isTerminated(instance); });
    };
    // Most applications quit at once; the grace period is only for those that don't.
    const QDeadlineTimer deadline(quitGracePeriod_);
    while (!allQuit() && !deadline.hasExpired()) {
        std::this_thread::sleep_for(
            std::min<std::chrono::nanoseconds>(std::chrono::milliseconds(20), deadline.remainingTimeAsDuration()));
    }
    for (const platform::RunningInstance& instance : instances) {
        if (!running_.isTerminated(instance)) {
            running_.forceTerminate(instance);
        }
    }
}

CleanupReport Uninstaller::uninstall(const UninstallPlan& plan, Remover::Mode mode) const
{
    switch (plan.app.kind) {
    case InstalledApp::Kind::debianPackage:
        return refusedAsPackaged(plan);
    case InstalledApp::Kind::flatpak:
        return uninstallFlatpak(plan, mode);
    case InstalledApp::Kind::bundle:
    case InstalledApp::Kind::appImage:
        break;
    }
    quitIfRunning(plan);

    // The application goes first, alone: what starts it and what it keeps
    // go only once it is gone, so one that stays can still be started.
    CleanupReport report = remove({plan.plannedApp()}, mode);

    const auto isBundle = [&](const CleanupReport::Failure& failure) { return failure.url == plan.app.url; };
    const auto bundleFailure = std::find_if(report.failures.begin(), report.failures.end(), isBundle);
    // The error itself decides, never the reason's text: that names the item.
    const std::optional<QString> command = bundleFailure != report.failures.end() && lacksRight(*bundleFailure)
        ? administratorRemoval(plan.plannedApp(), tools_)
        : std::nullopt;
    if (command) {
        retryAsAdministrator(*command, plan, report);
    }
    removeWhatFollowsApp(plan, mode, report);

    if (report.failures.isEmpty()) {
        for (const PackageReceipt& receipt : plan.receipts) {
            if (receipt.packageID.startsWith(QLatin1String("com.apple.")) || !belongsToApp(receipt, plan)) {
                continue;
            }
            runAsAdministrator(tools_.pkgutil + QStringLiteral(" --forget ") + ShellQuoting::word(receipt.packageID),
                               tools_);
        }
    }
    return report;
}

} // namespace harborlite
