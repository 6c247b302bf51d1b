#include "platform/process/ExitRepair.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harborlite::platform {

namespace {

// Closes every descriptor but `kept`, which must be in ascending order.
void closeAllBut(const std::array<int, 2>& kept)
{
    unsigned int from = 0;
    for (const int fd : kept) {
        if (unsigned(fd) > from) {
            ::close_range(from, unsigned(fd) - 1, 0);
        }
        from = unsigned(fd) + 1;
    }
    ::close_range(from, ~0U, 0);
}

// The forked process's part: only calls that are safe in the child of a
// process with other threads, none of which allocates or locks.
[[noreturn]] void repairOnceGone(int gone, int fd, off_t length, const struct timespec& modified)
{
    // The application is ending: the signals that end it ask nothing of this
    // last step (SIGKILL still ends it).
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        ::sigaction(number, &ignore, nullptr);
    }
    closeAllBut(gone < fd ? std::array<int, 2>{gone, fd} : std::array<int, 2>{fd, gone});
    char byte = 0;
    while (true) {
        const ssize_t got = ::read(gone, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR)) {
            break;
        }
    }
    struct stat now { };
    if (::fstat(fd, &now) == 0 && now.st_size > length) {
        ::ftruncate(fd, length);
    }
    const std::array<struct timespec, 2> times{timespec{0, UTIME_OMIT}, modified};
    ::futimens(fd, times.data());
    ::_exit(0);
}

} // namespace

bool repairAfterExit(int fd, off_t length, const struct timespec& modified)
{
    // The writing end stays open in this process alone (close-on-exec: no
    // program it starts keeps it) until its last thread has ended.
    int gone[2];
    if (::pipe2(gone, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t helper = ::fork();
    if (helper == 0) {
        ::close(gone[1]);
        repairOnceGone(gone[0], fd, length, modified);
    }
    const int error = errno;
    ::close(gone[0]);
    if (helper < 0) {
        ::close(gone[1]);
        errno = error;
        return false;
    }
    return true;
}

} // namespace harborlite::platform
