/*
 * Runs a test's body in a new run of the same test inside a mount namespace of its own, and also a
 * user namespace when not root. inOwnNamespaces forks a child that calls enterOwnNamespaces and
 * then executes the test program again with a marker variable set. The new run sees the marker and
 * runs the body directly. The parent collects the child's output through a pipe, skips on the
 * dedicated exit status and passes every other status to TestRerun::judge.
 */
#include "support/OwnNamespaces.h"

#include "support/TestRerun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harborlite::test {

namespace {

// Set in the child's environment: the test runs its body there.
constexpr char insideVariable[] = "HARBORLITE_TEST_OWN_NAMESPACES";
// The child's exit status when it could not enter the namespaces.
constexpr int kNoNamespaces = 125;

// Writes the whole text to a file of /proc.
bool writeProcFile(const char* path, std::string_view text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A map file of /proc takes its lines in one write, so a short write counts as failure.
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

} // namespace

std::string rootMapping(unsigned id)
{
    // For id 1000 this gives "0 1000 1".
    return "0 " + std::to_string(id) + " 1";
}

NamespaceStep enterOwnNamespaces(bool ownUser, const std::string& userMap, const std::string& groupMap)
{
    if (::unshare(ownUser ? CLONE_NEWUSER | CLONE_NEWNS : CLONE_NEWNS) != 0) {
        return NamespaceStep::unshare;
    }
    // "deny" has to be written to setgroups before gid_map when the process has no rights in the
    // namespace it left, and each map file accepts only one write.
    if (ownUser
        && (!writeProcFile("/proc/self/setgroups", "deny") || !writeProcFile("/proc/self/uid_map", userMap)
            || !writeProcFile("/proc/self/gid_map", groupMap))) {
        return NamespaceStep::userMap;
    }
    // Without this, mounts made in the new namespace could propagate back through mounts shared
    // with the outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return NamespaceStep::privateMounts;
    }
    return NamespaceStep::entered;
}

void inOwnNamespaces(const std::function<void()>& body)
{
    // Only the child's new run finds the marker, so the body runs here only inside the namespaces.
    if (std::getenv(insideVariable) != nullptr) {
        body();
        return;
    }
    const TestRerun rerun({{std::string(insideVariable), std::string("1")}});
    ASSERT_FALSE(rerun.name().empty());
    // Root may unshare a mount namespace directly; anyone else needs a user namespace first to
    // gain that right.
    const bool ownUser = ::geteuid() != 0;
    const std::string userMap = rootMapping(::geteuid());
    const std::string groupMap = rootMapping(::getegid());
    int output[2];
    // dup2 in the child clears close-on-exec on stdout and stderr only, so the new run writes into
    // the pipe while its spare pipe ends close at exec.
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    // Between fork and exec the child only makes system calls.
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        const NamespaceStep entered = enterOwnNamespaces(ownUser, userMap, groupMap);
        if (entered != NamespaceStep::entered) {
            const std::string_view step = entered == NamespaceStep::unshare ? "unshare failed"
                : entered == NamespaceStep::userMap                         ? "mapping root failed"
                                                                            : "making the mounts private failed";
            [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, step.data(), step.size());
            ::_exit(kNoNamespaces);
        }
        ::execve(rerun.program(), rerun.arguments(), rerun.environment());
        ::_exit(127);
    }
    ::close(output[1]);
    // The write end is closed first so that the read ends once the child and the program it
    // executed have closed their copies.
    const std::string said = child > 0 ? readUntilClosed(output[0]) : std::string();
    ::close(output[0]);
    ASSERT_GT(child, 0) << "no child process";
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // The new run's test code does not use 125, so this status means the child never got past
    // enterOwnNamespaces, and `said` holds the failed step.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespaces) {
        GTEST_SKIP() << "no mount namespace of the test's own can be made here: " << said;
    }
    rerun.judge(status, said, "in namespaces of its own");
}

} // namespace harborlite::test
