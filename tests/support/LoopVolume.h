#pragma once

#include "support/FixtureTree.h"

#include <QString>

#include <optional>

namespace harborlite::test {

// A fresh file system of `type` ("btrfs", "ext4"...) made on a sparse image of
// `bytes` in a fixture tree, with the system's mkfs.<type>, and mounted on
// the folder `mountPoint` through a loop device that the kernel clears once
// the file system is unmounted. For a process in a mount namespace of its own
// (inOwnNamespaces), which the mount goes with; it is detached when the
// object ends. unavailable() says why when no such volume can be made here
// (no mkfs for the type, no loop device for this user, a kernel without the
// file system).
class LoopVolume {
public:
    LoopVolume(FixtureTree& tree, const QString& type, const QString& mountPoint, qint64 bytes);
    ~LoopVolume();
    LoopVolume(const LoopVolume&) = delete;
    LoopVolume& operator=(const LoopVolume&) = delete;

    const std::optional<QString>& unavailable() const { return unavailable_; }

private:
    QByteArray mountPoint_;
    std::optional<QString> unavailable_;
    bool mounted_ = false;
};

} // namespace harborlite::test
