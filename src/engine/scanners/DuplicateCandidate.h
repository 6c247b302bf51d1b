#pragma once

#include "engine/scanners/FileDigests.h"
#include "engine/scanners/IndexedFile.h"

namespace harborlite {

// A file of the index that shares its size with another, as the duplicate
// search's passes narrow it down. `digest` holds its signature, then, once it
// is hashed in full, its content hash (a file no larger than one signature
// block is hashed whole by its signature).
struct DuplicateCandidate {
    // What the safety guard said of it, once asked.
    enum class Verdict : unsigned char { unasked, allowed, refused };

    const IndexedFile* entry = nullptr;
    FileDigests::Digest digest{};
    Verdict verdict = Verdict::unasked;
    bool signed_ = false;
    bool hashed = false;
};

} // namespace harborlite
