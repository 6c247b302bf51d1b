#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace harborlite::FS {

// The mount points no walk or listing enters: those of network file systems
// (every FUSE one not known to be local) and the automount points, other than
// the home's own (platform::remoteMounts). Once their server has gone, a look
// there waits in the kernel beyond every signal, even the look at the mount
// point itself, and a look at an automount point mounts its share first, so
// an entry is judged by its path against the mount table, never by looking
// at it. The table is read once, when the first
// folder entry is judged, so listings that meet no folder never read it; the
// threads of a walk judge at once. A walk's root is its caller's choice and
// is never judged: a map of a share reads it, shares mounted inside it aside.
class MountFence {
public:
    // Whether the folder entry `name` of the open folder `folderFd` is the
    // mount point of such a file system.
    bool keepsOut(int folderFd, std::string_view name);

private:
    std::once_flag read_;
    // The mount points' paths, as bytes.
    std::vector<std::string> points_;
};

} // namespace harborlite::FS
