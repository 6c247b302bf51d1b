#pragma once

#include <string>
#include <utility>
#include <vector>

namespace harborlite::test {

// The current test run again in a child process of this executable: the
// program, its arguments (a filter naming that test alone) and its
// environment, this process's own with some variables set, each ready to
// hand to exec as arrays.
class TestRerun {
public:
    explicit TestRerun(const std::vector<std::pair<std::string, std::string>>& variables);
    // The arrays point into the object.
    TestRerun(const TestRerun&) = delete;
    TestRerun& operator=(const TestRerun&) = delete;

    // "Suite.Test"; empty when no test is running.
    const std::string& name() const { return name_; }
    const char* program() const { return program_.c_str(); }
    char* const* arguments() const { return arguments_.data(); }
    char* const* environment() const { return environment_.data(); }

    // Judges the child's run from its wait status and output: the current
    // test skips when the child's skipped, and fails when it failed or ran
    // no test of that name. `child` says who the child was, for the messages.
    void judge(int status, const std::string& output, const std::string& child) const;

private:
    std::string program_;
    std::string name_;
    std::string filter_;
    std::vector<std::string> variables_;
    std::vector<char*> arguments_;
    std::vector<char*> environment_;
};

// What the rerun child writes to the pipe whose reading end is `fd`, read
// until every writing end is closed (the child has ended, or a read fails).
std::string readUntilClosed(int fd);

} // namespace harborlite::test
