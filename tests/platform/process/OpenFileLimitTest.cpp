/*
 * Checks that raiseOpenFileLimit lifts the soft limit on open files up to the hard limit.
 */
#include "platform/process/OpenFileLimit.h"
#include "support/OpenFileLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/resource.h>

using namespace harborlite;
using harborlite::test::ScopedOpenFileLimit;

TEST(OpenFileLimit, RaisesTheSoftLimitToTheHardLimit)
{
    struct rlimit before { };
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // Lowered to 256, or to the hard limit if that is smaller, and put back once the scope ends.
    ScopedOpenFileLimit lowered(std::min<rlim_t>(before.rlim_max, 256));
    EXPECT_TRUE(platform::raiseOpenFileLimit());
    struct rlimit after { };
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_max);
}
