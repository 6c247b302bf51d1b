#pragma once

#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <source_location>
#include <thread>
#include <type_traits>

namespace harborlite::test {

namespace detail {

inline void failHungWait(const std::source_location& where)
{
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "the wait was still unmet after " << kWaitLimit.count() << " s";
}

} // namespace detail

// Waits on `changed` until `done` holds, as condition_variable::wait() does, but
// no longer than kWaitLimit: past it the test fails, naming the file and line of
// the wait, and the waiter goes on with false instead of hanging. Workers call
// it too, so it records a failure rather than throw.
template <typename Done>
bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Done done,
               const std::source_location where = std::source_location::current())
{
    if (changed.wait_for(lock, kWaitLimit, std::move(done))) {
        return true;
    }
    detail::failHungWait(where);
    return false;
}

// As future.wait(), bounded the same way.
template <typename Future>
bool waitUntilReady(const Future& future, const std::source_location where = std::source_location::current())
{
    if (future.wait_for(kWaitLimit) == std::future_status::ready) {
        return true;
    }
    detail::failHungWait(where);
    return false;
}

// Runs `step` on a thread of its own and waits for it as waitUntilReady()
// does: its result, or none when it hung and the test failed, naming the
// wait. A step that hangs is left behind so that the test can end; it should
// own what it uses (shared pointers) rather than borrow the test's. An
// exception the step throws reaches the caller.
template <typename Step>
std::optional<std::invoke_result_t<Step&>>
finishesInTime(Step step, const std::source_location where = std::source_location::current())
{
    std::packaged_task<std::invoke_result_t<Step&>()> task(std::move(step));
    std::future<std::invoke_result_t<Step&>> result = task.get_future();
    std::thread(std::move(task)).detach();
    if (!waitUntilReady(result, where)) {
        return std::nullopt;
    }
    return result.get();
}

} // namespace harborlite::test
