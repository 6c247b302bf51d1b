#pragma once

#include "engine/apps/AppCatalog.h"
#include "engine/models/CleanupReport.h"
#include "engine/models/UninstallPlan.h"
#include "engine/removal/Remover.h"
#include "platform/commands/ToolTable.h"
#include "platform/readings/RunningApplications.h"

#include <chrono>
#include <functional>

namespace harborlite {

// Removes an application with its support files and installer residue. Both
// steps block; callers run them off the GUI thread.
class Uninstaller {
public:
    // Removes the planned locations in the given mode and reports what happened.
    using RemoveFn =
        std::function<CleanupReport(const QList<platform::PlannedLocation>& locations, Remover::Mode mode)>;

    // How long a running application gets to quit unless told otherwise.
    static constexpr std::chrono::milliseconds defaultQuitGracePeriod{1000};

    Uninstaller() = default;
    // The catalogue whose support locations the plan lists, how long a running
    // application gets to quit before it is forced to, the removal step, the
    // programs started (receipt tool, administrator prompt, rm) and the
    // processes an application runs as.
    Uninstaller(AppCatalog catalog, std::chrono::milliseconds quitGracePeriod, RemoveFn remove = {},
                platform::ToolTable tools = {},
                platform::RunningApplications running = platform::runningApplications());

    // Time a Flatpak removal may take, its own password prompt included.
    static constexpr double flatpakTimeoutSeconds = 900;

    // The application's leftovers (support locations, or a Linux form's exact
    // leftovers) and, for bundles, the installer residue and receipts. The
    // application and every item are planned where they lie now
    // (platform::PlannedLocation): a link on the way now, such as a linked
    // ~/.local/bin or ~/.var, is followed as planned when uninstalling.
    UninstallPlan plan(const InstalledApp& app) const;

    // Quits the application, removes the bundle (an AppImage: its file) on
    // its planned way, retries it as administrator when a missing right
    // (EACCES or EPERM) stopped it, then removes the selected items, each on
    // its planned way, and when nothing failed makes the system forget the
    // application's receipts. The selected items go only once the
    // application is gone: one that stays keeps its menu entries, launchers
    // and data, and the report lists them (keptWithApp).
    // The administrator's command acts on the planned bundle only: it enters
    // the bundle's real folder as planned ("cd -P"), checks that folder's and
    // the bundle's device and inode against the plan, then removes
    // "./<name>" without entering another volume mounted inside it; a bundle
    // never planned is not retried. What it removed is deleted for good in
    // every mode, and the report says so (removedPermanentlyAsAdministrator).
    // After the command the bundle is looked at again: the bytes that went
    // are counted, and a bundle it removed in part stays a failure, saying
    // why the rest stayed (partlyRemovedPermanentlyAsAdministrator). A
    // command that never ran (no prompt, authorisation refused) leaves the
    // bundle's reason, followed by "The administrator's removal did not run:
    // <why>".
    // A Flatpak application is removed by
    // "flatpak uninstall --noninteractive --user|--system <id>" first, and
    // its selected leftovers only once that succeeded. A Debian package's
    // application is never removed: the report holds one failure for it,
    // and nothing else goes.
    CleanupReport uninstall(const UninstallPlan& plan, Remover::Mode mode) const;

    // Why a Debian package's application is not removed here, as the report
    // and the screens say it.
    static QString packagedReason();

private:
    static CleanupReport refusedAsPackaged(const UninstallPlan& plan);
    CleanupReport uninstallFlatpak(const UninstallPlan& plan, Remover::Mode mode) const;
    // Removes the selected items into `report` once the application is gone
    // (no failure for it there); lists them as kept when it stayed.
    void removeWhatFollowsApp(const UninstallPlan& plan, Remover::Mode mode, CleanupReport& report) const;
    CleanupReport remove(const QList<platform::PlannedLocation>& locations, Remover::Mode mode) const;
    void retryAsAdministrator(const QString& command, const UninstallPlan& plan, CleanupReport& report) const;
    void quitIfRunning(const UninstallPlan& plan) const;

    AppCatalog catalog_;
    std::chrono::milliseconds quitGracePeriod_ = defaultQuitGracePeriod;
    RemoveFn remove_;
    platform::ToolTable tools_;
    platform::RunningApplications running_ = platform::runningApplications();
};

} // namespace harborlite
