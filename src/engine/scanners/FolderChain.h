#pragma once

#include "platform/files/FileDescriptor.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace harborlite {

// Opens folders one step at a time from the steps it opened for the folder
// before, never following a link: folders met in path order share most of
// their steps, so each costs about one lookup rather than one per step.
class FolderChain {
public:
    FolderChain() = default;
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    // The folder at the absolute path, or -1 when it cannot be opened. Valid
    // until the next call.
    int open(std::string_view path);

private:
    struct Step {
        std::string name;
        platform::FileDescriptor fd;
    };
    static constexpr std::size_t kMaxSteps = 64;
    std::vector<Step> steps_; // the root "/" first
    platform::FileDescriptor deep_;
};

} // namespace harborlite
