#pragma once

#include <chrono>

namespace harborlite {

class HarborliteApp;
class JsonFileDefaults;

namespace platform {
class SingleInstance;
}

// How long the end waits for a removal under way to hand in its report: half
// of the two seconds the program has after the request to end, the other half
// left for writing the settings and for the process's own end on a busy
// machine. A shred stops between two chunks of the file in hand, so it
// reports within it unless a write or a flush is held up (a stalled disk).
inline constexpr std::chrono::milliseconds kRemovalStopWait{1000};

// Ends the program once its event loop has returned, however the end was
// asked for (the menu's Quit, the tray's, the last window closed, a
// termination signal), promptly: the window goes at once, every run is asked
// to stop, the settings are written, the single-instance socket is let go (a
// copy started from now on runs), the removals get up to `removalWait` to hand
// in their reports (AppModel::endRuns), then the shreds are cut
// (AppModel::cutShreds: no chunk starts any more, and each file still held is
// said in the log; one cut in the middle of a chunk gets its length and date
// back once the process is gone, platform::repairAfterExit), the settings are
// written again if anything changed meanwhile, and the process ends with
// `status` without running a destructor or an exit handler. A worker may
// still be inside a scan, a stuck removal or a slow system call: nothing it
// touches is destroyed under it, and none holds the end. The program's own
// `removalWait` is kRemovalStopWait.
[[noreturn]] void endProgram(int status, HarborliteApp& app, JsonFileDefaults& defaults,
                             platform::SingleInstance& instance,
                             std::chrono::milliseconds removalWait = kRemovalStopWait);

} // namespace harborlite
