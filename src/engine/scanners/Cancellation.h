#pragma once

#include "engine/scanners/CategoryScanner.h"

#include <atomic>

namespace harborlite {

// A cancellation question asked from many threads: once one of them sees the
// work cancelled, every later question answers so at once.
class Cancellation {
public:
    explicit Cancellation(const CancelPredicate& isCancelled)
        : isCancelled_(isCancelled)
    {
    }

    bool operator()()
    {
        if (latched_.load(std::memory_order_relaxed)) {
            return true;
        }
        if (isCancelled_ && isCancelled_()) {
            latched_.store(true, std::memory_order_relaxed);
            return true;
        }
        return false;
    }

private:
    const CancelPredicate& isCancelled_;
    std::atomic<bool> latched_{false};
};

} // namespace harborlite
