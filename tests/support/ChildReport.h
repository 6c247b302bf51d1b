#pragma once

#include "engine/models/CleanupReport.h"

#include <functional>
#include <optional>

namespace harborlite::test {

// Runs `work` in a forked child process (where only the calling thread goes
// on, so it may change its user or enter namespaces of its own) and hands back
// the report the child made; nothing when the child made none (`work`
// returned nothing, or the child ended before it could send one).
std::optional<CleanupReport> reportFromChild(const std::function<std::optional<CleanupReport>()>& work);

} // namespace harborlite::test
