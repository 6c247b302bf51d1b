#pragma once

#include <QString>
#include <QtGlobal>

namespace harborlite::platform {

// What overwriting a file in place reaches on its disk. Where its file system
// writes new data elsewhere than over the old (btrfs, ZFS, bcachefs, F2FS,
// NILFS and the flash file systems), or the file is an overlay's (a file of
// the lower layer is copied up to be written, and the lower copy stays),
// earlier copies of its bytes may remain on the disk whatever is written;
// so they do where its blocks are shared with another file or a snapshot (a
// reflink), which also keeps those blocks in use once the file is removed.
struct OverwriteReach {
    enum class FileSystem {
        inPlace, // ext4, xfs, tmpfs...: a write lands on the blocks the file holds
        elsewhere, // copy-on-write or log-structured
        layered, // an overlay: removing the file may free nothing at all
    };

    FileSystem fileSystem = FileSystem::inPlace;
    // Bytes of the file's blocks that other files or snapshots share.
    qint64 sharedBytes = 0;

    // Whether the overwrite reaches every copy of the file's bytes on the disk.
    bool reachesEveryCopy() const { return fileSystem == FileSystem::inPlace && sharedBytes == 0; }
    // What removing the file frees of the `allocated` bytes it takes: nothing
    // on an overlay (its lower layer may hold it still), nothing shared.
    qint64 freedOf(qint64 allocated) const;

    bool operator==(const OverwriteReach&) const = default;
};

// The reach of an overwrite of the file open at `fd` (any descriptor; the
// blocks a file shares are read only through one opened for reading or
// writing): its file system (fstatfs) and its shared blocks (FIEMAP).
OverwriteReach overwriteReachOf(int fd);

// The same for the file or folder at `location` itself, a link not followed:
// for a folder only its file system, since what it holds is not walked.
OverwriteReach overwriteReachAt(const QString& location);

} // namespace harborlite::platform
