#pragma once

#include "model/MonitorFeed.h"
#include "support/EventWait.h"

#include <functional>
#include <source_location>

namespace harborlite::test {

// Asks the feed for samples until `holds` is true of what it holds. One
// request is not enough once monitoring runs: a request made while a sample is
// under way is dropped, as a tick is, and that sample may have read the
// sampler before the test changed what it returns.
inline void sampleUntil(MonitorFeed& feed, const std::function<bool()>& holds,
                        const std::source_location where = std::source_location::current())
{
    waitFor(
        [&] {
            if (holds()) {
                return true;
            }
            feed.refreshSnapshot();
            return false;
        },
        where);
}

} // namespace harborlite::test
