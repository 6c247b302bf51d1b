#include "support/OwnNamespaces.h"

#include <string_view>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace harborlite::test {

namespace {

// Writes the whole text to a file of /proc.
bool writeProcFile(const char* path, std::string_view text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

} // namespace

std::string rootMapping(unsigned id)
{
    return "0 " + std::to_string(id) + " 1";
}

NamespaceStep enterOwnNamespaces(bool ownUser, const std::string& userMap, const std::string& groupMap)
{
    if (::unshare(ownUser ? CLONE_NEWUSER | CLONE_NEWNS : CLONE_NEWNS) != 0) {
        return NamespaceStep::unshare;
    }
    if (ownUser
        && (!writeProcFile("/proc/self/setgroups", "deny") || !writeProcFile("/proc/self/uid_map", userMap)
            || !writeProcFile("/proc/self/gid_map", groupMap))) {
        return NamespaceStep::userMap;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return NamespaceStep::privateMounts;
    }
    return NamespaceStep::entered;
}

} // namespace harborlite::test
