/*
 * Each hold keeps one list entry under the shared mutex; a shred gates each chunk through it, and
 * cut closes the gate and copies every entry.
 */
#include "engine/removal/FilesInHand.h"

#include "platform/files/DescriptorPath.h"

#include <QFile>

#include <fcntl.h>

namespace harborlite {

FilesInHand::Hold::Hold(FilesInHand* hand, int fd, const struct stat& before, qint64 total)
    : hand_(hand)
{
    if (hand_ != nullptr) {
        const std::lock_guard lock(hand_->mutex_);
        // A std::list iterator stays valid while other holds insert or erase, so the hold keeps
        // reaching its own entry.
        entry_ = hand_->entries_.insert(hand_->entries_.end(), Entry{fd, before, total, 0, 0});
        held_ = true;
    }
}

FilesInHand::Hold::~Hold()
{
    letGo();
}

bool FilesInHand::Hold::letGo()
{
    if (!held_) {
        return true;
    }
    const std::lock_guard lock(hand_->mutex_);
    hand_->entries_.erase(entry_);
    held_ = false;
    // The entry goes either way; false tells the shred that the end cut while it held the file.
    return !hand_->cut_;
}

bool FilesInHand::Hold::startChunk(qint64 size)
{
    if (!held_) {
        return true;
    }
    const std::lock_guard lock(hand_->mutex_);
    // Read under the lock that cut takes to set the flag, so no chunk starts once cut has run.
    if (hand_->cut_) {
        return false;
    }
    entry_->writing = size;
    return true;
}

void FilesInHand::Hold::chunkDone()
{
    if (held_) {
        const std::lock_guard lock(hand_->mutex_);
        // For example, 4096 bytes done plus a 1024-byte chunk gives 5120, and writing returns to
        // 0.
        entry_->overwritten += entry_->writing;
        entry_->writing = 0;
    }
}

std::vector<FilesInHand::Cut> FilesInHand::cut()
{
    std::vector<Cut> held;
    {
        const std::lock_guard lock(mutex_);
        cut_ = true;
        for (const Entry& entry : entries_) {
            // A copy of the descriptor: the shred closes its own once it lets go.
            held.push_back({platform::FileDescriptor(::fcntl(entry.fd, F_DUPFD_CLOEXEC, 0)), QString(),
                            entry.before.st_size, entry.before.st_mtim, entry.overwritten, entry.total, entry.writing});
        }
    }
    for (Cut& file : held) {
        // Paths are looked up outside the lock, through the duplicated descriptors, so shreds
        // waiting at the gate are not held up.
        file.path = QFile::decodeName(platform::descriptorPath(file.file.get()).value_or(QByteArray()));
    }
    return held;
}

} // namespace harborlite
