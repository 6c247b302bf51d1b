#pragma once

#include "engine/models/CleanupReport.h"

#include <functional>
#include <optional>

#include <sys/types.h>

namespace harborlite::test {

// Runs `work` in a forked child process (where only the calling thread goes
// on, so it may change its user or enter namespaces of its own) and hands back
// the report the child made; nothing when the child made none (`work`
// returned nothing, or the child ended before it could send one).
std::optional<CleanupReport> reportFromChild(const std::function<std::optional<CleanupReport>()>& work);

// The same, the child acting as `user` (the group of the same number, no
// other groups): a world made as root is met with an ordinary user's rights.
// Nothing when the child cannot become that user.
std::optional<CleanupReport> reportAsUser(uid_t user, const std::function<CleanupReport()>& work);

} // namespace harborlite::test
