#pragma once

namespace harborlite {

// What asking a process to quit came to.
enum class QuitOutcome {
    // The request went out; the process may take a moment to end.
    requested,
    // The process had already ended: there was nothing left to quit.
    alreadyEnded,
    // Not a process that may be asked: not an application, another user's,
    // the first process or this one.
    refused,
};

} // namespace harborlite
