/*
 * Lists the maintenance tasks and runs one of them by its identifier, each task carrying the tool
 * path from this service's table that it needs. run first checks that this tool is an executable
 * file, then dispatches on the task's id. Most branches build one shell command line, with each
 * path quoted as a single word, and run it with administrator rights through ShellRunner. The
 * file-type database rebuild, the disk verification and the Mail compaction run their tool
 * directly, without a shell, under the time limits held in Limits. Each branch turns the command's
 * outcome into the sentence returned to the user, and an id no branch knows ends in a launch
 * failure.
 */
#include "engine/system/MaintenanceService.h"

#include "engine/commands/ShellQuoting.h"
#include "engine/commands/ShellRunner.h"
#include "platform/machine/KernelRoots.h"
#include "platform/machine/UserId.h"
#include "platform/machine/XdgDataHome.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"

#include <QCoreApplication>

#include <algorithm>

namespace harborlite {

namespace {

// Runs the command line with administrator rights and returns only its standard output. The rest
// of the runner's result, exit status included, is dropped here, so callers that ignore the return
// keep only the command's effect.
QString administrator(const QString& commandLine, const platform::ToolTable& tools)
{
    return ShellRunner::runPrivileged(commandLine, tools).standardOutput;
}

// Strips spaces and tabs from both ends and leaves any other whitespace, such as a carriage
// return, in place. For example "\t ok \t" becomes "ok", and an all-blank line becomes empty.
QString trimmedBlanks(QString text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\t'; };
    while (start < end && blank(start)) {
        ++start;
    }
    // The second loop stops at start, so all-blank text leaves start equal to end and yields an
    // empty string instead of running past the first index.
    while (end > start && blank(end - 1)) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

// Delegates with the default limits: 120 s for the file-type database and for each Mail run, 300 s
// for verification.
MaintenanceService::MaintenanceService(platform::ToolTable tools)
    : MaintenanceService(std::move(tools), Limits{})
{
}

MaintenanceService::MaintenanceService(platform::ToolTable tools, Limits limits)
    : tools_(std::move(tools))
    , limits_(limits)
{
}

// Built afresh on each call, so every title, description and duration passes through the
// translator in the current language. Each entry ends with the tool from this table that
// isAvailable and run check, and repairPermissions and verifyDisk share the diskutil entry.
QList<MaintenanceTask> MaintenanceService::tasks() const
{
    return {
        {"freeRAM", QCoreApplication::translate("MaintenanceService", "Free Up Purgeable Memory"),
         QCoreApplication::translate("MaintenanceService",
                                     "Asks the kernel to release inactive pages and compressed memory."),
         "memorychip", true, QCoreApplication::translate("MaintenanceService", "About 20 seconds"), tools_.sync},
        {"flushDNS", QCoreApplication::translate("MaintenanceService", "Flush DNS Cache"),
         QCoreApplication::translate("MaintenanceService",
                                     "Clears resolved hostnames so sites that moved load correctly."),
         "network", true, QCoreApplication::translate("MaintenanceService", "A few seconds"), tools_.resolvectl},
        {"rebuildSpotlight", QCoreApplication::translate("MaintenanceService", "Reindex Spotlight"),
         QCoreApplication::translate("MaintenanceService",
                                     "Rebuilds the search index. Search stays incomplete until it finishes."),
         "magnifyingglass", true,
         QCoreApplication::translate("MaintenanceService", "Runs in the background for a while"), tools_.mdutil},
        {"rebuildLaunchServices", QCoreApplication::translate("MaintenanceService", "Rebuild Launch Services"),
         QCoreApplication::translate("MaintenanceService",
                                     "Fixes duplicate entries in Open With and wrong file icons."),
         "square.grid.3x3", false, QCoreApplication::translate("MaintenanceService", "About a minute"),
         tools_.updateDesktopDatabase},
        {"repairPermissions", QCoreApplication::translate("MaintenanceService", "Repair Home Permissions"),
         QCoreApplication::translate("MaintenanceService", "Resets ownership and access control on your home folder."),
         "lock.rotation", true, QCoreApplication::translate("MaintenanceService", "One to two minutes"),
         tools_.diskutil},
        {"speedUpMail", QCoreApplication::translate("MaintenanceService", "Speed Up Mail"),
         QCoreApplication::translate("MaintenanceService",
                                     "Compacts the Mail envelope database so the app opens faster."),
         "envelope.badge", false, QCoreApplication::translate("MaintenanceService", "Under a minute"), tools_.sqlite3},
        {"thinSnapshots", QCoreApplication::translate("MaintenanceService", "Thin Time Machine Snapshots"),
         QCoreApplication::translate("MaintenanceService",
                                     "Removes local APFS snapshots that are holding on to disk space."),
         "clock.arrow.2.circlepath", true, QCoreApplication::translate("MaintenanceService", "Under a minute"),
         tools_.tmutil},
        {"verifyDisk", QCoreApplication::translate("MaintenanceService", "Verify Startup Disk"),
         QCoreApplication::translate("MaintenanceService", "Runs a read-only filesystem check and reports any damage."),
         "internaldrive", false, QCoreApplication::translate("MaintenanceService", "One to three minutes"),
         tools_.diskutil},
    };
}

// Judges only the tool path carried inside the task, not this service's table, so a task made from
// another table is checked against its own tool.
bool MaintenanceService::isAvailable(const MaintenanceTask& task)
{
    return platform::isExecutableFile(task.requiredTool);
}

// Does not itself check availability: for a task whose tool is present it still returns the same
// sentence naming that tool.
QString MaintenanceService::missingToolReason(const MaintenanceTask& task)
{
    return QCoreApplication::translate("MaintenanceService", "Needs %1, which is not installed here.")
        .arg(task.requiredTool);
}

MaintenanceResult MaintenanceService::run(const MaintenanceTask& task) const
{
    // Checked before any branch, so a missing tool never reaches the shell, the privileged prompt
    // or a direct run.
    if (!isAvailable(task)) {
        throw ShellRunner::RunError::toolMissing(task.requiredTool);
    }
    const QString& id = task.id;
    // sync runs first and && keeps the write of 3 to drop_caches under the proc root from
    // happening if sync fails. Both run inside one privileged shell, so the redirection into the
    // kernel file also has administrator rights.
    if (id == QLatin1String("freeRAM")) {
        // Written-back pages are the only ones the kernel can drop.
        administrator(ShellQuoting::word(tools_.sync) + QStringLiteral(" && echo 3 > ")
                          + ShellQuoting::word(platform::procRoot().get() + QStringLiteral("/sys/vm/drop_caches")),
                      tools_);
        return QCoreApplication::translate("MaintenanceService", "Inactive memory released.");
    }
    if (id == QLatin1String("flushDNS")) {
        administrator(ShellQuoting::word(tools_.resolvectl) + QStringLiteral(" flush-caches"), tools_);
        return QCoreApplication::translate("MaintenanceService", "DNS cache flushed.");
    }
    if (id == QLatin1String("rebuildSpotlight")) {
        administrator(ShellQuoting::word(tools_.mdutil) + QStringLiteral(" -E / "), tools_);
        return QCoreApplication::translate("MaintenanceService",
                                           "Spotlight is rebuilding its index in the background.");
    }
    // Runs the tool directly, without a shell or administrator rights, on the applications folder
    // under the XDG data home, stopped after limits_.launchServices seconds. A nonzero status
    // turns the tool's standard error into the thrown failure.
    if (id == QLatin1String("rebuildLaunchServices")) {
        const ShellRunner::Output output =
            ShellRunner::run(task.requiredTool, {platform::xdgDataHome().get() + QStringLiteral("/applications")},
                             limits_.launchServices);
        if (output.status != 0) {
            throw ShellRunner::RunError::launchFailed(output.standardError);
        }
        return QCoreApplication::translate("MaintenanceService", "Launch Services database rebuilt.");
    }
    if (id == QLatin1String("repairPermissions")) {
        // The numeric user id of this process follows the volume, so the reset names the current
        // user.
        administrator(ShellQuoting::word(tools_.diskutil) + QStringLiteral(" resetUserPermissions / ")
                          + QString::number(platform::userId().get()),
                      tools_);
        return QCoreApplication::translate("MaintenanceService", "Home folder permissions reset.");
    }
    if (id == QLatin1String("speedUpMail")) {
        return compactMailIndex();
    }
    if (id == QLatin1String("thinSnapshots")) {
        // Counts output lines that contain "Deleted", one per snapshot removed. Three such lines
        // give "Removed 3 local snapshot(s).", and none gives the sentence that nothing needed
        // removing.
        const QStringList lines = ShellRunner::lines(
            administrator(ShellQuoting::word(tools_.tmutil) + QStringLiteral(" deletelocalsnapshots /"), tools_));
        const auto removed = std::count_if(lines.begin(), lines.end(),
                                           [](const QString& line) { return line.contains(QLatin1String("Deleted")); });
        return removed > 0 ? QCoreApplication::translate("MaintenanceService", "Removed %1 local snapshot(s).")
                                 .arg(QString::number(removed))
                           : QCoreApplication::translate("MaintenanceService", "No local snapshots needed removing.");
    }
    if (id == QLatin1String("verifyDisk")) {
        // Runs unprivileged under the verify limit, and its status is not checked. The last output
        // line, trimmed of spaces and tabs, is reported as it stands, and with no output lines a
        // generic finished sentence is returned.
        const ShellRunner::Output output =
            ShellRunner::run(tools_.diskutil, {QStringLiteral("verifyVolume"), QStringLiteral("/")}, limits_.verify);
        const QStringList lines = ShellRunner::lines(output.standardOutput);
        return lines.isEmpty() ? QCoreApplication::translate("MaintenanceService", "Verification finished.")
                               : trimmedBlanks(lines.last());
    }
    // Reached only for an id that no branch matches, after the tool check has already passed.
    throw ShellRunner::RunError::launchFailed(
        QCoreApplication::translate("MaintenanceService", "Unknown task %1.").arg(id));
}

// Vacuums each envelope database found under the Mail folder with sqlite3 and sums the allocated
// space that frees.
MaintenanceResult MaintenanceService::compactMailIndex() const
{
    qint64 reclaimed = 0;
    int compacted = 0;
    // Only non-hidden entries directly under Library/Mail whose last path component starts with
    // 'V' are searched, and only those holding MailData/Envelope Index are compacted.
    for (const QString& folder : FS::children(FS::library() + QStringLiteral("/Mail"), {.includingHidden = false})) {
        if (!FS::lastPathComponent(folder).startsWith(QLatin1Char('V'))) {
            continue;
        }
        const QString database = folder + QStringLiteral("/MailData/Envelope Index");
        if (!FS::exists(database)) {
            continue;
        }
        // Size is taken before the vacuum and again after it. A failed vacuum skips the database
        // and leaves the count unchanged, and growth counts as zero so the total never falls. For
        // example, 40 MB before and 31 MB after adds 9 MB.
        const qint64 before = FS::allocatedSize(database);
        const ShellRunner::Output output =
            ShellRunner::run(tools_.sqlite3, {database, QStringLiteral("vacuum;")}, limits_.mail);
        if (output.status != 0) {
            continue;
        }
        reclaimed += std::max<qint64>(0, before - FS::allocatedSize(database));
        ++compacted;
    }
    // With nothing compacted, the result is built with true as its second field, the case the
    // header describes as having changed nothing.
    if (compacted == 0) {
        return {QCoreApplication::translate("MaintenanceService", "No Mail database found to compact."), true};
    }
    return QCoreApplication::translate("MaintenanceService", "Compacted %1 Mail database(s), reclaiming %2.")
        .arg(QString::number(compacted), Format::byteText(reclaimed));
}

} // namespace harborlite
