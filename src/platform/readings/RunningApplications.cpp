/*
 * Builds the Linux RunningApplications from /proc. processesOf finds the pids whose executable is
 * a given file, or lies inside a given folder, and pairs each with its start time. The two
 * terminate requests send a signal only after mayBeSignalled confirms that the pid still has that
 * start time. isTerminated compares the start time again; a pid that has gone or become a zombie
 * reads 0, and so it differs. The process's own pid and pids below 2 are left out both when
 * listing and when signalling.
 */
#include "platform/readings/RunningApplications.h"

#include "platform/PathText.h"
#include "platform/files/PlannedLocation.h"
#include "platform/readings/ProcessExecutable.h"
#include "platform/readings/ProcessStat.h"

#include <QDir>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace harborlite::platform {

namespace {

quint64 startTimeOf(pid_t pid)
{
    return processStartTime(QStringLiteral("/proc"), pid);
}

bool mayBeSignalled(const RunningInstance& instance)
{
    // A start time of 0 means none could be read, so an instance holding 0 is never signalled.
    return instance.pid > 1 && instance.pid != ::getpid() && instance.startTime != 0
        && startTimeOf(instance.pid) == instance.startTime;
}

QList<pid_t> otherProcesses()
{
    QList<pid_t> pids;
    // Each numeric folder name is a pid; names such as "self" fail toInt and are skipped.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        if (ok && pid > 1 && pid != ::getpid()) {
            pids.append(pid);
        }
    }
    return pids;
}

ProcessExecutable executableOf(pid_t pid)
{
    return processExecutable(QStringLiteral("/proc/") + QString::number(pid));
}

// Whether the process runs the file at `real` itself, not one removed or
// replaced there since it started.
bool runsFrom(pid_t pid, const QString& real)
{
    const ProcessExecutable executable = executableOf(pid);
    return !executable.replaced && executable.path == real;
}

bool runsInside(pid_t pid, const QString& folder)
{
    const QString executable = executableOf(pid).path;
    return !executable.isEmpty() && isBelow(executable, folder);
}

QList<RunningInstance> processesOf(const QString& bundlePath, const std::optional<FileIdentity>& planned)
{
    QList<RunningInstance> result;
    const QString bundle = path(bundlePath);
    struct stat st { };
    // lstat, so a link placed at the bundle path is seen as a link and not followed.
    if (::lstat(pathBytes(bundle).constData(), &st) != 0) {
        return result;
    }
    const FileIdentity now = identityOf(st);
    if ((!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) || (planned && *planned != now)) {
        // A link or another file put in its place runs nothing of the application.
        return result;
    }
    // The file's real path, as the kernel names an executable.
    const QString real = S_ISREG(st.st_mode) ? realPath(bundle).value_or(bundle) : QString();
    for (const pid_t pid : otherProcesses()) {
        if (!(S_ISREG(st.st_mode) ? runsFrom(pid, real) : runsInside(pid, bundle))) {
            continue;
        }
        // A process that ended between the executable check and this read gives 0 and is not
        // reported.
        if (const quint64 start = startTimeOf(pid); start != 0) {
            result.append({pid, start});
        }
    }
    return result;
}

void signal(const RunningInstance& instance, int signalNumber)
{
    if (mayBeSignalled(instance)) {
        ::kill(instance.pid, signalNumber);
    }
}

} // namespace

RunningApplications runningApplications()
{
    return RunningApplications{
        [](const QString&, const QString& bundlePath, const std::optional<FileIdentity>& planned) {
            return processesOf(bundlePath, planned);
        },
        [](const RunningInstance& instance) { signal(instance, SIGTERM); },
        [](const RunningInstance& instance) { signal(instance, SIGKILL); },
        [](const RunningInstance& instance) { return startTimeOf(instance.pid) != instance.startTime; },
    };
}

} // namespace harborlite::platform
