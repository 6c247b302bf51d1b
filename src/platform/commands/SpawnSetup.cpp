/*
 * Wraps the setup of one posix_spawn. The constructor initialises the file actions and attributes,
 * and the destructor destroys both, so they live exactly as long as the object. openExitNotice
 * asks the kernel for a pid file descriptor of a child.
 */
#include "platform/commands/SpawnSetup.h"

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace harborlite::platform {

SpawnSetup::SpawnSetup(short flags)
{
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    // The two signal flags are added to the caller's flags because without them the mask and
    // defaults set below are ignored.
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
}

SpawnSetup::~SpawnSetup()
{
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

int openExitNotice(pid_t pid)
{
    // Called directly: this C library's header does not declare it for C++.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace harborlite::platform
