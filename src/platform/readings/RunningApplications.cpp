#include "platform/readings/RunningApplications.h"

#include "platform/PathText.h"
#include "platform/files/PlannedLocation.h"
#include "platform/readings/ProcessStat.h"

#include <QDir>

#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string_view>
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
    return instance.pid > 1 && instance.pid != ::getpid() && instance.startTime != 0
        && startTimeOf(instance.pid) == instance.startTime;
}

QList<pid_t> otherProcesses()
{
    QList<pid_t> pids;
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

// Where the process's executable is, as the kernel names it: the link is read,
// never followed, since following it would look at the executable's file
// system, which may be a network volume whose server went away. A file
// removed or replaced since the start reads "<path> (deleted)".
QString executableOf(pid_t pid)
{
    std::array<char, PATH_MAX> target{};
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
    if (length <= 0 || std::size_t(length) >= target.size()) {
        return {};
    }
    return pathText(std::string_view(target.data(), std::size_t(length)));
}

bool runsInside(pid_t pid, const QString& folder)
{
    const QString executable = executableOf(pid);
    return !executable.isEmpty() && isBelow(executable, folder);
}

QList<RunningInstance> processesOf(const QString& bundlePath, const std::optional<FileIdentity>& planned)
{
    QList<RunningInstance> result;
    const QString bundle = path(bundlePath);
    struct stat st { };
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
        if (!(S_ISREG(st.st_mode) ? executableOf(pid) == real : runsInside(pid, bundle))) {
            continue;
        }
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
