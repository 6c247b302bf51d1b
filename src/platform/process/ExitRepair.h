#pragma once

#include <sys/types.h>

#include <ctime>

namespace harborlite::platform {

// Gives the file open at `fd` its length and modification time back once
// this process has ended: a small process forked now waits until every thread
// of this one has left the kernel (the end of the last one closes the pipe it
// listens to), then cuts the file back to `length` if it is longer and sets
// its modification time to `modified`. So a write still under way as the
// process ends cannot date or lengthen the file after the repair (the kernel
// dates a write when it starts, and a write to a stalled disk may start late
// and end later still), and nothing here waits for the file system: a dead
// network volume holds no end. For the very end of the program, which must
// follow at once. False, with errno set, when the process could not start.
bool repairAfterExit(int fd, off_t length, const struct timespec& modified);

} // namespace harborlite::platform
