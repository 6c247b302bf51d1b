/*
 * Copies each added name, with an ending NUL, into the current 64 KiB block, and opens a fresh
 * block when the name and its NUL would not fit.
 */
#include "engine/scanners/NameStore.h"

#include <cstring>

namespace harborlite {

const char* NameStore::add(std::string_view name)
{
    if (blocks_.empty() || used_ + name.size() + 1 > kBlock) {
        blocks_.emplace_back(new char[kBlock]);
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\0';
    used_ += name.size() + 1;
    return at;
}

} // namespace harborlite
