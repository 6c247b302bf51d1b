#pragma once

#include <functional>
#include <string>

namespace harborlite::test {

// How entering namespaces of one's own went: entered, or the step that failed.
enum class NamespaceStep { entered, unshare, userMap, privateMounts };

// "0 <id> 1": root inside a user namespace is `id` outside it.
std::string rootMapping(unsigned id);

// Makes the calling process (single-threaded, as a forked child is) enter a
// mount namespace of its own whose mounts are all private, and, with
// `ownUser`, a user namespace of its own in which it is root: `userMap` and
// `groupMap` (rootMapping of its user and group) are made beforehand, so
// nothing here allocates and a child may call it between fork and exec. On
// failure errno says why.
NamespaceStep enterOwnNamespaces(bool ownUser, const std::string& userMap, const std::string& groupMap);

// Runs `body` where it may mount what it likes: in a child process that runs
// the current test again (fixture included) in a mount namespace of its own,
// and in a user namespace of its own where it is root when this process is
// not root. Whatever it mounts goes with the child. Here the current test
// fails when the child's run failed, and skips when the child skipped or no
// such namespaces can be made on this machine.
void inOwnNamespaces(const std::function<void()>& body);

} // namespace harborlite::test
