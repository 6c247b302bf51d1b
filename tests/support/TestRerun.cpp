/*
 * Builds what exec needs to run the current gtest test again in a child process of this
 * executable, then judges how that child did. The constructor fills its strings first and only
 * then takes arrays of pointers into them, so the object must not change while a child is being
 * started. readUntilClosed collects the child's output, and judge reads that output together with
 * the wait status.
 */
#include "support/TestRerun.h"

#include "support/SkippedExit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harborlite::test {

TestRerun::TestRerun(const std::vector<std::pair<std::string, std::string>>& variables)
{
    std::array<char, 4096> path{};
    // readlink writes no terminator, so the copy is bounded by the length it returns; a failed
    // read returns -1 and leaves program_ empty.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length > 0) {
        program_.assign(path.data(), std::size_t(length));
    }
    if (const testing::TestInfo* current = testing::UnitTest::GetInstance()->current_test_info()) {
        name_ = std::string(current->test_suite_name()) + "." + current->name();
    }
    filter_ = "--gtest_filter=" + name_;
    // These pointers aim into program_ and filter_, which are never changed afterwards; exec
    // expects the closing null.
    arguments_ = {program_.data(), filter_.data(), nullptr};
    for (const auto& [name, value] : variables) {
        variables_.push_back(name + "=" + value);
    }
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text(*variable);
        // An inherited variable is dropped only when its name is one of those given, so a given
        // value replaces it instead of appearing twice. For example, given FOO, an inherited FOO=0
        // is dropped but FOOBAR=2 stays, because the prefix tested is "FOO=".
        const bool replaced = std::any_of(variables.begin(), variables.end(),
                                          [&text](const auto& given) { return text.rfind(given.first + "=", 0) == 0; });
        if (!replaced) {
            variables_.push_back(text);
        }
    }
    // The pointers are taken only after variables_ has stopped growing, since a reallocation could
    // move the strings' characters.
    for (std::string& variable : variables_) {
        environment_.push_back(variable.data());
    }
    environment_.push_back(nullptr);
}

void TestRerun::judge(int status, const std::string& output, const std::string& child) const
{
    // A skip counts only when the exit code and the child's own output both name this test.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkippedExit
        && output.find("[  SKIPPED ] " + name_) != std::string::npos) {
        GTEST_SKIP() << "the test " << child << " skipped:\n" << output;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the test " << child << " failed:\n" << output;
    // A filter that matched nothing would end the child with 0 as well.
    EXPECT_NE(output.find("[       OK ] " + name_), std::string::npos) << "the child did not run " << name_ << ":\n"
                                                                       << output;
}

std::string readUntilClosed(int fd)
{
    std::string read;
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    // A read of 0 means every writing end is closed; EINTR is retried, and any other error ends
    // the loop with what was read so far.
    while ((n = ::read(fd, buffer.data(), buffer.size())) != 0) {
        if (n > 0) {
            read.append(buffer.data(), std::size_t(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    return read;
}

} // namespace harborlite::test
