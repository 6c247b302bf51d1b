#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace harborlite {

// The stop request of one run. The GUI thread sets it; the run's worker polls
// it between items. A flag is never cleared: a new run gets a new flag, so a
// stopped run cannot be revived by a later start.
class CancellationFlag {
public:
    void set() { set_.store(true, std::memory_order_release); }
    bool isSet() const { return set_.load(std::memory_order_acquire); }

    // A cancellation test for a worker; it keeps the flag alive.
    static std::function<bool()> test(std::shared_ptr<const CancellationFlag> flag)
    {
        return [flag = std::move(flag)] { return flag->isSet(); };
    }

private:
    std::atomic<bool> set_{false};
};

} // namespace harborlite
