#include "support/OrdinaryUser.h"

#include "support/TestRerun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harborlite::test {

namespace {

// Set in the child's environment to the pid of the process that waits for it.
constexpr char parentVariable[] = "HARBORLITE_TEST_ORDINARY_USER_OF";
constexpr char runtimeVariable[] = "XDG_RUNTIME_DIR";

struct Account {
    uid_t user = 65534;
    gid_t group = 65534;
};

Account ordinaryAccount()
{
    if (const passwd* entry = ::getpwnam("nobody")) {
        return {entry->pw_uid, entry->pw_gid};
    }
    return {};
}

} // namespace

bool becomeOrdinaryUserWhenAsked()
{
    const char* parent = std::getenv(parentVariable);
    if (parent == nullptr) {
        return false;
    }
    const Account account = ordinaryAccount();
    if (::setgroups(0, nullptr) != 0 || ::setgid(account.group) != 0 || ::setuid(account.user) != 0) {
        std::perror("cannot act as an ordinary user");
        std::_Exit(2);
    }
    // Changing the user cleared both: the leak checker needs a dumpable process,
    // and the child must not outlive a parent stopped by a time limit.
    ::prctl(PR_SET_DUMPABLE, 1);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (std::to_string(::getppid()) != parent) {
        std::_Exit(2);
    }
    return true;
}

void asOrdinaryUser(const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    // The child's own runtime folder, gone with this test: the run's folder is
    // root's, and Qt, refusing it, would make runtime-nobody in the run's
    // temporary folder and leave it there.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/harborlite-ordinary-user-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    const Account account = ordinaryAccount();
    const std::string runtime = QFile::encodeName(scratch.filePath(QStringLiteral("runtime"))).toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0711), 0);
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(::chown(runtime.c_str(), account.user, account.group), 0);

    const TestRerun rerun({{parentVariable, std::to_string(::getpid())}, {runtimeVariable, runtime}});
    ASSERT_FALSE(rerun.name().empty());

    int channel[2];
    ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDERR_FILENO);
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, rerun.program(), &actions, nullptr, rerun.arguments(), rerun.environment());
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    const std::string output = spawned == 0 ? readUntilClosed(channel[0]) : std::string();
    ::close(channel[0]);
    ASSERT_EQ(spawned, 0) << "cannot start " << rerun.program();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    rerun.judge(status, output, "acting as an ordinary user");
}

} // namespace harborlite::test
