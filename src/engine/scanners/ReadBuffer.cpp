/*
 * Maps one private anonymous region of hash-block length on the first get() and unmaps it on
 * destruction; after a failed map, get() returns null and tries again on its next call.
 */
#include "engine/scanners/ReadBuffer.h"

#include <sys/mman.h>

namespace harborlite {

ReadBuffer::~ReadBuffer()
{
    if (data_ != nullptr) {
        ::munmap(data_, kLength);
    }
}

char* ReadBuffer::get()
{
    if (data_ == nullptr) {
        void* mapped = ::mmap(nullptr, kLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data_ = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
    }
    return data_;
}

} // namespace harborlite
