#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <thread>

namespace harborlite::test {

// Holds the renames of a forked child at the kernel's door (seccomp's user
// notification), so that a test changes the world at the very moment a
// rename is asked for rather than racing the machine's load: each rename,
// move or name swap the child asks for waits while `atRename` runs here with
// the folder it moves an entry out of (as the kernel names it), and then goes
// on as asked.
class RenameHold {
public:
    using AtRename = std::function<void(const QString& fromFolder)>;

    // Made before the child is forked.
    explicit RenameHold(AtRename atRename);
    // Here, once the child has ended.
    ~RenameHold();
    RenameHold(const RenameHold&) = delete;
    RenameHold& operator=(const RenameHold&) = delete;

    // In the child (single-threaded, as a forked child is), before it renames
    // anything: from now on each of its renames is held. False when this
    // kernel cannot hold them; nothing is held then.
    bool holdInChild();

    // Here, once the child has ended: why its renames could not be held;
    // nothing when they were.
    std::optional<QString> unavailable();

private:
    void serve();

    AtRename atRename_;
    int channel_[2] = {-1, -1}; // the child hands the kernel's listener over
    int stopper_ = -1;
    std::thread server_;
    std::optional<QString> unavailable_;
};

} // namespace harborlite::test
