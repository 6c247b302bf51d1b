#pragma once

#include "engine/scanners/Cancellation.h"
#include "engine/scanners/IndexedFile.h"
#include "engine/scanners/ReadBuffer.h"

#include <array>
#include <optional>

// The digests the duplicate search compares, read from a file of the index in
// its folder (open at `folderFd`). The file is opened never through a link nor
// blocking on a named pipe, and read into `scratch`; any failure gives no
// digest, never one of part of the file.
namespace harborlite::FileDigests {

// SHA-256.
using Digest = std::array<unsigned char, 32>;

// SHA-256 of the first DuplicatesScanner::signatureBlock bytes and, past two
// blocks, of the last block. The file is not checked here: one that is not the
// file indexed, or has changed since it was indexed, is dropped when the sets
// are made.
std::optional<Digest> signature(int folderFd, const IndexedFile& file, ReadBuffer& scratch);

// SHA-256 of the whole file, read in DuplicatesScanner::hashBlock pieces, only
// when it is still the regular file indexed. Every byte of the indexed size
// must be read, and nothing more: a failed read, a shorter or longer file, a
// change during the read or a cancellation gives no hash.
std::optional<Digest> contentHash(int folderFd, const IndexedFile& file, ReadBuffer& scratch, Cancellation& cancelled);

} // namespace harborlite::FileDigests
