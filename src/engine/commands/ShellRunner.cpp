/*
 * Starts programs with posix_spawn and collects both output streams in memory while the child
 * runs, with an optional deadline. run makes two pipes and spawns the child in its own process
 * group with the write ends on stdout and stderr. It then loops: reap without blocking, send
 * SIGTERM and later SIGKILL to the group when due, and poll the read ends plus an exit-notice
 * descriptor. After the child is reaped, what remains in the pipes is drained up to a cap and
 * decoded leniently. runPrivileged runs an ElevatedCommand through run with no deadline and turns
 * its outcome into a result or a RunError.
 */
#include "engine/commands/ShellRunner.h"

#include "platform/PathText.h"
#include "platform/commands/ElevatedCommand.h"
#include "platform/commands/SpawnSetup.h"
#include "platform/commands/ToolTable.h"
#include "platform/files/FileDescriptor.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace harborlite::ShellRunner {

namespace {

using Clock = std::chrono::steady_clock;
using platform::FileDescriptor;

// How long a child may take to honour the terminate request before it is killed.
constexpr auto gracePeriod = std::chrono::seconds(2);
// How often the child is checked for having ended when the kernel cannot say so.
constexpr int exitCheckMilliseconds = 50;
// Bytes read from one stream before the deadline is looked at again.
constexpr qsizetype readSlice = 1 << 20;
// Bytes still taken from a stream after the child has ended; a descendant that
// keeps writing must not keep the call going.
constexpr qsizetype finalDrainLimit = 1 << 20;
// Used when waitpid gives no exit code or signal, and as run's starting status.
constexpr int statusUnknown = -1;

// Owns both ends of one output pipe; run keeps the read end and hands the write end to the child.
struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

// O_CLOEXEC keeps these descriptors out of programs started at the same time on other threads; the
// child gets its copies through dup2 actions, which clear that flag. On failure errno lands in
// error for the caller's message.
std::optional<Pipe> makePipe(int& error)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = errno;
        return std::nullopt;
    }
    // Only the read end is ours; the child's end blocks as a pipe normally does.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) & ~O_NONBLOCK);
    return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

// Joins the path and the system's text for an errno or posix_spawn code, as "<path>: <system
// message>".
QString launchReason(const QString& path, int error)
{
    return path + QStringLiteral(": ") + qt_error_string(error);
}

// One pipe's read end and everything read from it so far; once the fd is closed at end-of-file,
// run stops polling it.
struct Stream {
    FileDescriptor fd;
    QByteArray bytes;

    // Reads what is there, up to `limit` bytes; closes the stream at its end.
    void readAvailable(qsizetype limit)
    {
        // The limit is checked only before each read, so a call can take up to one buffer more
        // than limit.
        char buffer[65536];
        qsizetype taken = 0;
        while (fd.isOpen() && taken < limit) {
            const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
            if (count > 0) {
                bytes.append(buffer, count);
                taken += count;
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else if (count < 0 && errno == EAGAIN) {
                return;
            } else {
                // Zero bytes means end-of-file; any other read error also ends the stream.
                fd.reset();
            }
        }
    }
};

// Reaps the child; false when `options` holds WNOHANG and it is still running.
bool reap(pid_t pid, int options, int& status)
{
    // Retries only on EINTR; every other result ends the loop.
    for (;;) {
        int waitStatus = 0;
        const pid_t result = ::waitpid(pid, &waitStatus, options);
        if (result == pid) {
            if (WIFEXITED(waitStatus)) {
                status = WEXITSTATUS(waitStatus);
            } else if (WIFSIGNALED(waitStatus)) {
                // A signal death reports the signal number, so 15 after SIGTERM, 9 after SIGKILL.
                status = WTERMSIG(waitStatus);
            } else {
                status = statusUnknown;
            }
            return true;
        }
        // Returned by waitpid only with WNOHANG while the child still runs.
        if (result == 0) {
            return false;
        }
        if (errno != EINTR) {
            // Someone else reaped it (SIGCHLD ignored): it has ended, how is unknown.
            status = statusUnknown;
            return true;
        }
    }
}

// The child leads its own process group, so descendants that hold the pipes
// are reached too; the child itself is signalled in case it left the group.
void signalChild(pid_t pid, int signal)
{
    ::kill(-pid, signal);
    ::kill(pid, signal);
}

// +infinity means no deadline. Zero, negative values and NaN (which fails timeout > 0) give a
// deadline of now. Finite values are capped at a year so the cast to the clock's duration cannot
// overflow; 2.5 gives now plus 2.5 s.
std::optional<Clock::time_point> deadlineAfter(double timeout)
{
    if (std::isinf(timeout) && timeout > 0) {
        return std::nullopt;
    }
    constexpr double longest = 365.0 * 24 * 3600;
    const double seconds = timeout > 0 ? std::min(timeout, longest) : 0.0;
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int millisecondsUntil(Clock::time_point moment, Clock::time_point now)
{
    // A past moment gives 0, so poll returns at once.
    if (moment <= now) {
        return 0;
    }
    // Rounded up so poll does not wake just before the moment and spin; 1.2 ms left gives 2.
    // Clamped to INT_MAX for poll's int timeout.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(moment - now).count();
    return static_cast<int>(std::min<decltype(wait)>(wait, INT_MAX));
}

// UTF-8 with each ill-formed sequence (its maximal valid prefix, or one stray
// byte) replaced by one U+FFFD, as the Unicode standard recommends. Qt's own
// decoder gives a truncated sequence one replacement per byte.
QString decodeLossy(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            text.append(QChar(lead));
            ++i;
            continue;
        }
        // low and high bound the first continuation byte only; later ones must lie in 80..BF.
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // 80..C1 and F5..FF never start a sequence, keep length 0 and each give one replacement
        // for that one byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 needs A0 or more to rule out overlong forms; ED stops at 9F to keep surrogates
            // out. F0 needs 90 or more, and F4 stops at 8F to stay within U+10FFFF.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        char32_t codePoint = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        qsizetype next = i + 1;
        // next stops at the first byte that does not fit, so that byte starts the next sequence:
        // E2 82 41 gives one U+FFFD for E2 82, then 'A'.
        for (int k = 1; k < length && next < size; ++k, ++next) {
            const unsigned char byte = data[next];
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) {
                break;
            }
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        // The whole consumed prefix becomes a single U+FFFD.
        if (length == 0 || next - i < length) {
            text.append(QChar(QChar::ReplacementCharacter));
        } else if (QChar::requiresSurrogates(codePoint)) {
            text.append(QChar(QChar::highSurrogate(codePoint)));
            text.append(QChar(QChar::lowSurrogate(codePoint)));
        } else {
            text.append(QChar(static_cast<char16_t>(codePoint)));
        }
        i = next;
    }
    return text;
}

} // namespace

// what_ is declared after kind_ and detail_, so both are set before errorDescription reads them.
// Caching the text keeps what()'s pointer valid for the error's lifetime.
RunError::RunError(Kind kind, const QString& detail)
    : kind_(kind)
    , detail_(detail)
    , what_(errorDescription().toUtf8())
{
}

RunError RunError::authorizationFailed(const QString& message)
{
    return {Kind::authorizationFailed, message};
}

RunError RunError::commandFailed(const QString& message)
{
    return {Kind::commandFailed, message};
}

RunError RunError::toolMissing(const QString& path)
{
    return {Kind::toolMissing, path};
}

RunError RunError::launchFailed(const QString& reason)
{
    return {Kind::launchFailed, reason};
}

RunError RunError::cancelled()
{
    return {Kind::cancelled, QString()};
}

// Texts are translated on each call in the "ShellRunner" context. commandFailed shows its message
// unchanged.
QString RunError::errorDescription() const
{
    switch (kind_) {
    case Kind::authorizationFailed:
        return QCoreApplication::translate("ShellRunner", "Administrator authorisation failed: %1").arg(detail_);
    case Kind::commandFailed:
        return detail_;
    case Kind::toolMissing:
        return QCoreApplication::translate("ShellRunner", "This version of macOS does not include %1.").arg(detail_);
    case Kind::launchFailed:
        return QCoreApplication::translate("ShellRunner", "Could not start the task: %1").arg(detail_);
    case Kind::cancelled:
        return QCoreApplication::translate("ShellRunner", "Cancelled.");
    }
    // Reached only for a value outside the listed kinds.
    return detail_;
}

// Points into what_, so it is valid only while this error object lives.
const char* RunError::what() const noexcept
{
    return what_.constData();
}

Output run(const QString& path, const QStringList& arguments, double timeout)
{
    int error = 0;
    std::optional<Pipe> out = makePipe(error);
    // The second pipe is made only if the first succeeded, so error holds the errno of the call
    // that failed.
    std::optional<Pipe> err = out ? makePipe(error) : std::nullopt;
    if (!out || !err) {
        throw RunError::launchFailed(launchReason(path, error));
    }

    // Its own process group, so that the terminate request reaches whatever it started.
    platform::SpawnSetup setup(POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's group id equal its pid, which signalChild's kill(-pid) relies on.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, out->writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, err->writeEnd.get(), STDERR_FILENO);
    // Closes every descriptor from 3 up in the child, so only stdin, stdout and stderr carry over.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    const QByteArray program = platform::pathBytes(path);
    std::vector<QByteArray> encoded;
    encoded.reserve(static_cast<std::size_t>(arguments.size()) + 1);
    // argv[0] is the path itself.
    encoded.push_back(program);
    for (const QString& argument : arguments) {
        encoded.push_back(platform::pathBytes(argument));
    }
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    // argv points into encoded's buffers, so encoded must stay alive and unchanged until
    // posix_spawn returns.
    for (QByteArray& argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    // Taken before spawning, so launch time counts against the limit.
    const auto deadline = deadlineAfter(timeout);
    // posix_spawn returns an error number instead of setting errno, and it does not search PATH.
    error = posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (error != 0) {
        throw RunError::launchFailed(launchReason(path, error));
    }
    // Without these closes the parent would still hold a writer, and the read ends would never
    // report end-of-file.
    out->writeEnd.reset();
    err->writeEnd.reset();

    // Index 0 is stdout and 1 is stderr; the return below depends on this order.
    Stream streams[2] = {{std::move(out->readEnd), {}}, {std::move(err->readEnd), {}}};
    // Readable once the child has ended; without it the child is checked on a timer.
    FileDescriptor exitNotice(platform::openExitNotice(pid));

    int status = statusUnknown;
    std::optional<Clock::time_point> killAt;
    // Each pass reaps without blocking, sends SIGTERM once at the deadline, sends SIGKILL and
    // blocks when the grace period runs out, and otherwise polls until output arrives, the exit
    // notice fires or the next moment is due.
    for (;;) {
        if (reap(pid, WNOHANG, status)) {
            break;
        }
        const Clock::time_point now = Clock::now();
        // Testing !killAt makes the terminate step happen only once.
        if (!killAt && deadline && now >= *deadline) {
            signalChild(pid, SIGTERM);
            // A stopped child would hold the request until it is continued.
            signalChild(pid, SIGCONT);
            killAt = now + gracePeriod;
        }
        if (killAt && now >= *killAt) {
            signalChild(pid, SIGKILL);
            // Blocking wait; a SIGKILLed child ends, so this returns.
            reap(pid, 0, status);
            break;
        }

        // The next due moment sets the poll timeout. With a deadline 10 s away and no exit notice
        // the wait is 50 ms. With no deadline and an exit notice it is -1, meaning wait until
        // something is readable.
        const std::optional<Clock::time_point> next = killAt ? killAt : deadline;
        int waitMilliseconds = next ? millisecondsUntil(*next, now) : -1;
        if (!exitNotice.isOpen()) {
            waitMilliseconds =
                waitMilliseconds < 0 ? exitCheckMilliseconds : std::min(waitMilliseconds, exitCheckMilliseconds);
        }
        // At most two streams plus the exit notice.
        pollfd watched[3];
        nfds_t count = 0;
        for (const Stream& stream : streams) {
            if (stream.fd.isOpen()) {
                watched[count++] = {stream.fd.get(), POLLIN, 0};
            }
        }
        if (exitNotice.isOpen()) {
            watched[count++] = {exitNotice.get(), POLLIN, 0};
        }
        // poll's result only decides whether to read. Each open stream is read until EAGAIN,
        // whichever descriptor fired; EINTR or an error just starts another pass.
        if (::poll(watched, count, waitMilliseconds) > 0) {
            for (Stream& stream : streams) {
                stream.readAvailable(readSlice);
            }
        }
    }
    // Data written just before exit may still sit in the pipes. A descendant holding a pipe open
    // without writing gives EAGAIN, so this does not wait for it, and the cap stops one that keeps
    // writing.
    for (Stream& stream : streams) {
        stream.readAvailable(finalDrainLimit);
    }

    return {status, decodeLossy(streams[0].bytes), decodeLossy(streams[1].bytes)};
}

Output runPrivileged(const QString& commandLine, const platform::ToolTable& tools)
{
    const auto command = platform::ElevatedCommand::make(tools, commandLine);
    // No deadline, since the password prompt may stay up for as long as the user leaves it.
    const Output result = run(command.program, command.arguments, std::numeric_limits<double>::infinity());
    // Built only when a refusal or failure needs the text.
    const auto message = [&result] {
        const QString text = result.standardError.trimmed();
        return text.isEmpty() ? QCoreApplication::translate("ShellRunner", "The task did not complete.") : text;
    };
    switch (platform::ElevatedCommand::outcome(result.status)) {
    case platform::ElevatedCommand::Outcome::succeeded:
        // stderr is dropped on success.
        return {0, result.standardOutput, QString()};
    case platform::ElevatedCommand::Outcome::dismissed:
        throw RunError::cancelled();
    case platform::ElevatedCommand::Outcome::refused:
        // Decided by ElevatedCommand from the stderr text.
        if (platform::ElevatedCommand::hadNoPrompt(result.standardError)) {
            throw RunError::authorizationFailed(QCoreApplication::translate(
                "ShellRunner", "No password prompt is available on this system, so nothing was changed."));
        }
        throw RunError::authorizationFailed(message());
    case platform::ElevatedCommand::Outcome::failed:
        break;
    }
    // Reached for Outcome::failed and for any outcome value not listed above.
    throw RunError::commandFailed(message());
}

QStringList lines(const QString& output)
{
    // Runs of line feeds and a trailing one give no empty entries; a carriage return is kept, so
    // CRLF lines end in \r.
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace harborlite::ShellRunner
