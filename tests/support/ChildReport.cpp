/*
 * Runs a function in a forked child and carries the CleanupReport it makes back to the parent
 * through a pipe as text. The two count lines come first, then one tab-separated line per failure
 * and per location that may keep copies. The parent reads to end of file, reaps the child, and
 * decodes only after an exit status of 0. reportAsUser drops every group and switches group and
 * user before the work runs.
 */
#include "support/ChildReport.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harborlite::test {

namespace {

QByteArray flag(bool value)
{
    return value ? "1" : "0";
}

QByteArray encoded(const CleanupReport& report)
{
    // Two positional lines, removed then reclaimed, which decoded reads back by index.
    QByteArray out = QByteArray::number(report.removed) + '\n' + QByteArray::number(report.reclaimed) + '\n';
    for (const CleanupReport::Failure& f : report.failures) {
        out += "failure\t" + f.url.toUtf8() + '\t' + f.reason.toUtf8() + '\t' + QByteArray::number(f.error) + '\t'
            + flag(f.refused) + '\t' + flag(f.partly) + '\n';
    }
    for (const QString& location : report.copiesMayRemain) {
        out += "copies\t" + location.toUtf8() + '\n';
    }
    return out;
}

std::optional<CleanupReport> decoded(const QByteArray& in)
{
    const QList<QByteArray> lines = in.split('\n');
    // Fewer than two lines means the counts never arrived; a trailing empty line after the last
    // newline matches neither kind and is ignored.
    if (lines.size() < 2) {
        return std::nullopt;
    }
    CleanupReport report;
    report.removed = lines[0].toInt();
    report.reclaimed = lines[1].toLongLong();
    for (const QByteArray& line : lines.mid(2)) {
        const QList<QByteArray> fields = line.split('\t');
        // The six fields are tag, url, reason, error, refused and partly, in Failure's member
        // order.
        if (fields.size() == 6 && fields[0] == "failure") {
            report.failures.append({QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2]), fields[3].toInt(),
                                    fields[4] == "1", fields[5] == "1"});
        } else if (fields.size() == 2 && fields[0] == "copies") {
            report.copiesMayRemain << QString::fromUtf8(fields[1]);
        }
    }
    return report;
}

} // namespace

std::optional<CleanupReport> reportFromChild(const std::function<std::optional<CleanupReport>()>& work)
{
    int channel[2];
    // O_CLOEXEC keeps the pipe from leaking into any program the work may run.
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::optional<CleanupReport> report = work();
        if (!report) {
            ::_exit(2);
        }
        const QByteArray out = encoded(*report);
        ::_exit(::write(channel[1], out.constData(), size_t(out.size())) == out.size() ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray in;
    char buffer[4096];
    // Reading to end of file before waitpid keeps a child whose report exceeds the pipe buffer
    // from blocking while the parent waits.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        in.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal or a non-zero status yields nothing, even when some bytes arrived.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return decoded(in);
}

std::optional<CleanupReport> reportAsUser(uid_t user, const std::function<CleanupReport()>& work)
{
    return reportFromChild([&]() -> std::optional<CleanupReport> {
        // setgroups and setgid come before setuid, since they need privileges that setuid gives
        // up; the group number is the user number.
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
            return std::nullopt;
        }
        return work();
    });
}

} // namespace harborlite::test
