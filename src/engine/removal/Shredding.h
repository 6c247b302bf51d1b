#pragma once

#include "platform/files/FileDescriptor.h"
#include "platform/files/FileWriter.h"

#include <QByteArray>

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

// Overwrites the regular file open for writing at `fd` in place, never
// truncated: its data extents (holes stay holes) up to its allocated size, so
// its whole last block is covered, with fresh random bytes in chunks of at
// most 1 MiB, then one flush to the device. Its modification time is set
// back after each chunk, so what a cut run leaves reads as old as it was.
// Writes and the flush go through `writer`. 0, or the errno of the step that
// failed.
int overwrite(int fd, const platform::FileWriter& writer);

} // namespace harborlite::Shredding
