#pragma once

#include <spawn.h>
#include <sys/types.h>

namespace harborlite::platform {

// The attributes and file actions of one posix_spawn, released with it. The
// child starts with an empty signal mask and every signal's default handling,
// whatever the starting thread has, and with the given flags besides
// (POSIX_SPAWN_SETPGROUP, POSIX_SPAWN_SETSID).
class SpawnSetup {
public:
    explicit SpawnSetup(short flags = 0);
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// A descriptor, of the caller's to close, that turns readable when the child
// ends; -1 where the kernel has none (before Linux 5.3).
int openExitNotice(pid_t pid);

} // namespace harborlite::platform
