#pragma once

#include "support/FixtureTree.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace harborlite::test {

// A fresh file system of `type` ("btrfs", "ext4"...) made on a sparse image of
// `bytes` in a fixture tree, with the system's mkfs.<type>, and mounted on
// the folder `mountPoint` with the file system's `options` through a loop
// device that the kernel clears once the file system is unmounted. For a
// process in a mount namespace of its own (inOwnNamespaces), which the mount
// goes with; it is unmounted when the object ends, so the image then holds
// all the file system wrote. unavailable() says why when no such volume can
// be made here (no mkfs for the type, no loop device for this user, a kernel
// without the file system).
class LoopVolume {
public:
    LoopVolume(FixtureTree& tree, const QString& type, const QString& mountPoint, qint64 bytes,
               const QByteArray& options = {});
    ~LoopVolume();
    LoopVolume(const LoopVolume&) = delete;
    LoopVolume& operator=(const LoopVolume&) = delete;

    const std::optional<QString>& unavailable() const { return unavailable_; }
    // The image file in the tree, which outlives the object.
    const QString& image() const { return image_; }

private:
    QByteArray mountPoint_;
    QString image_;
    std::optional<QString> unavailable_;
    bool mounted_ = false;
};

} // namespace harborlite::test
