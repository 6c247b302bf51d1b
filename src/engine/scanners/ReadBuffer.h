#pragma once

#include "engine/scanners/DuplicatesScanner.h"

#include <cstddef>

namespace harborlite {

// The buffer one piece of the duplicate search's reading work reuses for its
// files: one hash block mapped on first use, of which only the pages a read
// reaches are ever resident, and unmapped, not kept by the allocator, when the
// piece ends. A block allocated for every file would be faulted in again each
// time, and blocks of varying sizes fragment the threads' heaps.
class ReadBuffer {
public:
    ReadBuffer() = default;
    ~ReadBuffer();
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;

    // At least DuplicatesScanner::hashBlock bytes, or null when no memory could be mapped.
    char* get();

private:
    static constexpr std::size_t kLength = std::size_t(DuplicatesScanner::hashBlock);
    char* data_ = nullptr;
};

} // namespace harborlite
