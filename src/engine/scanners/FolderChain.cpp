/*
 * Resolves an absolute folder path to an O_PATH descriptor by reusing the leading steps that
 * matched the previous path and opening only the rest, each step without following links. Up to
 * kMaxSteps steps below the root are kept for reuse; deeper folders are reached through a single
 * descriptor reopened on each call.
 */
#include "engine/scanners/FolderChain.h"

#include <fcntl.h>
#include <utility>

namespace harborlite {

int FolderChain::open(std::string_view path)
{
    deep_.reset();
    std::vector<std::string_view> names;
    // Empty names are skipped, so "//a/b/" yields a and b.
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > at) {
            names.push_back(path.substr(at, end - at));
        }
        at = end + 1;
    }
    if (steps_.empty()) {
        platform::FileDescriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!root.isOpen()) {
            return -1;
        }
        steps_.push_back({{}, std::move(root)});
    }
    std::size_t kept = 1;
    // steps_[k] holds names[k-1]; for example, after /a/b/c, opening /a/x keeps the root and a,
    // and only x is opened.
    while (kept < steps_.size() && kept - 1 < names.size() && steps_[kept].name == names[kept - 1]) {
        ++kept;
    }
    steps_.resize(kept);
    for (std::size_t i = steps_.size() - 1; i < names.size(); ++i) {
        const std::string name(names[i]);
        const int parent = deep_.isOpen() ? deep_.get() : steps_.back().fd.get();
        platform::FileDescriptor fd(::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.isOpen()) {
            deep_.reset();
            return -1;
        }
        // Far down only the last step stays open: a tree thousands of
        // levels deep must not hold thousands of descriptors.
        if (!deep_.isOpen() && steps_.size() <= kMaxSteps) {
            steps_.push_back({name, std::move(fd)});
        } else {
            deep_ = std::move(fd);
        }
    }
    return deep_.isOpen() ? deep_.get() : steps_.back().fd.get();
}

} // namespace harborlite
