#pragma once

#include "engine/removal/FilesInHand.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FileWriter.h"

#include <QByteArray>

#include <functional>

#include <sys/stat.h>

// Overwriting a file's contents in place before it is unlinked: the file is
// opened under its own name, compared with what was planned on that very
// descriptor, and everything after goes through the descriptor alone.
namespace harborlite::Shredding {

// Opens the regular file `name` of the open folder for writing: never through
// a link, non-blocking (a FIFO or a device put in its place never holds the
// run up), and what was opened must be the file `expected` (type, device,
// inode), else it is closed again with errno ESTALE; a file bound there from
// elsewhere (the root of a mount) is closed with EBUSY. A read-only file of the
// user's own gets write access back first. Not open, with errno set, when it
// cannot be opened.
platform::FileDescriptor openToOverwrite(int folderFd, const QByteArray& name, const struct stat& expected);

// How an overwrite went.
struct Overwrite {
    // The errno of the step that failed; 0 when none did.
    int error = 0;
    // A stop came before a chunk: nothing more was written.
    bool stopped = false;
    // Bytes of fresh random bytes written, of `total` to write: whole chunks,
    // and what a chunk that failed wrote before it did. A stop comes only
    // between chunks.
    qint64 done = 0;
    qint64 total = 0;
};

// Overwrites the regular file open for writing at `fd` in place, never
// truncated: its data extents (holes stay holes) up to its allocated size, so
// its whole last block is covered, with fresh random bytes in chunks of at
// most 1 MiB, then one flush to the device. After each chunk, written or
// failed, the file gets its length and modification time back (the slack of
// its last block lies past its end, and the kernel dates every write), so
// wherever a run stops the file keeps its name, length and date, and reads
// as old as it was. `isStopped` is asked between two chunks (a file of one
// chunk is overwritten whole); once it says yes, or once the application's
// end has cut (`hand`, which holds the file while it is overwritten, before
// any chunk too), no chunk starts and nothing is flushed. Writes and the
// flush go through `writer`.
Overwrite overwrite(int fd, const platform::FileWriter& writer, const std::function<bool()>& isStopped = {},
                    FilesInHand* hand = nullptr);

} // namespace harborlite::Shredding
