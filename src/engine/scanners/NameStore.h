#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace harborlite {

// The names the duplicate search's index walk met, kept in large blocks: one
// small allocation per file would cost more than the file's record. A name
// added stays where it is until the store goes.
class NameStore {
public:
    // A copy of `name`, ended by a NUL.
    const char* add(std::string_view name);

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
};

} // namespace harborlite
