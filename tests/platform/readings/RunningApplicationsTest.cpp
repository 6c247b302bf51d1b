#include "platform/readings/RunningApplications.h"
#include "support/DeadVolumes.h"
#include "support/FixtureTree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace harborlite;
using harborlite::test::FixtureTree;

namespace {

// A copy of cat started from `path`, passing its input on until it is
// killed; posix_spawn returns once it runs the program.
class Echo {
public:
    explicit Echo(const QString& path)
    {
        const QByteArray program = QFile::encodeName(path);
        char* const arguments[] = {const_cast<char*>(program.constData()), nullptr};
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        if (::posix_spawn(&pid_, program.constData(), &actions, nullptr, arguments, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }
    ~Echo()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) { }
        }
        ::close(input_);
        ::close(output_);
    }
    Echo(const Echo&) = delete;
    Echo& operator=(const Echo&) = delete;

    pid_t pid() const { return pid_; }

    // A byte passed on: the program has started and runs its loop, so what
    // it needs of its file from here on has been read already.
    bool echoes() const
    {
        char byte = 'e';
        return pid_ > 0 && ::write(input_, &byte, 1) == 1 && ::read(output_, &byte, 1) == 1 && byte == 'e';
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

} // namespace

TEST(RunningApplications, FindsProcessesRunFromInsideTheBundleAndQuitsThem)
{
    FixtureTree tree;
    const QString bundle = tree.folder("Applications/Sleeper.app");
    const QString executable = tree.folder("Applications/Sleeper.app/Contents/MacOS") + "/sleeper";
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), executable));
    QProcess inside;
    inside.start(executable, {QStringLiteral("30")});
    ASSERT_TRUE(inside.waitForStarted());
    QProcess outside;
    outside.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(outside.waitForStarted());

    const platform::RunningApplications apps = platform::runningApplications();
    const QList<platform::RunningInstance> found = apps.instances(QStringLiteral("any.id"), bundle, std::nullopt);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().pid, inside.processId());
    EXPECT_FALSE(apps.isTerminated(found.first()));

    // A stale start time names another process: it is left alone.
    apps.forceTerminate({found.first().pid, found.first().startTime + 1});
    EXPECT_FALSE(inside.waitForFinished(200));

    apps.terminate(found.first());
    EXPECT_TRUE(inside.waitForFinished(5000));
    EXPECT_TRUE(apps.isTerminated(found.first()));
    EXPECT_EQ(outside.state(), QProcess::Running);
    outside.kill();
    outside.waitForFinished();

    EXPECT_TRUE(apps.instances(QStringLiteral("any.id"), tree.path("missing.app"), std::nullopt).isEmpty());
}

TEST(RunningApplications, NeverSignalsItself)
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray text = stat.readAll();
    const quint64 start = text.mid(text.lastIndexOf(')') + 2).split(' ').at(19).toULongLong();
    // Were the own-pid check missing, SIGKILL would end this test here.
    platform::runningApplications().forceTerminate({::getpid(), start});
    SUCCEED();
}

TEST(RunningApplications, AnAppImageIsMatchedByItsFileNeverByWhatNowBearsItsName)
{
    FixtureTree tree;
    const QString bystanderProgram = tree.folder("bin") + "/bystander";
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), bystanderProgram));
    QProcess bystander;
    bystander.start(bystanderProgram, {QStringLiteral("30")});
    ASSERT_TRUE(bystander.waitForStarted());

    enum class Swap { none, linkToBystander, hardLinkToBystander, otherFileOfTheSameName, savedOverIt };
    struct Case {
        const char* name;
        Swap swap;
    };
    const QList<Case> cases = {
        {"unchanged", Swap::none},
        {"a link to another running program", Swap::linkToBystander},
        {"a hard link to another running program", Swap::hardLinkToBystander},
        {"a different file of the same name", Swap::otherFileOfTheSameName},
        {"a new version saved over it", Swap::savedOverIt},
    };
    const platform::RunningApplications apps = platform::runningApplications();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString appImage = tree.folder(QStringLiteral("Applications/%1").arg(int(c.swap))) + "/Tool.AppImage";
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), appImage));
        const std::optional<platform::FileIdentity> planned = platform::regularFileIdentity(appImage);
        ASSERT_TRUE(planned.has_value());
        QProcess running;
        running.start(appImage, {QStringLiteral("30")});
        ASSERT_TRUE(running.waitForStarted());

        if (c.swap != Swap::none && c.swap != Swap::savedOverIt) {
            ASSERT_TRUE(QFile::rename(appImage, appImage + ".aside"));
        }
        switch (c.swap) {
        case Swap::none:
            break;
        case Swap::linkToBystander:
            ASSERT_TRUE(QFile::link(bystanderProgram, appImage));
            break;
        case Swap::hardLinkToBystander:
            ASSERT_EQ(::link(QFile::encodeName(bystanderProgram).constData(), QFile::encodeName(appImage).constData()),
                      0);
            break;
        case Swap::otherFileOfTheSameName:
            ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), appImage));
            break;
        case Swap::savedOverIt:
            // The running program's file is gone, its name the new one's.
            ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), appImage + ".new"));
            ASSERT_EQ(
                ::rename(QFile::encodeName(appImage + ".new").constData(), QFile::encodeName(appImage).constData()), 0);
            break;
        }

        const QList<platform::RunningInstance> found = apps.instances(appImage, appImage, planned);
        for (const platform::RunningInstance& instance : found) {
            apps.forceTerminate(instance);
        }

        if (c.swap == Swap::none) {
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(found.first().pid, running.processId());
            EXPECT_TRUE(running.waitForFinished(5000));
        } else {
            EXPECT_TRUE(found.isEmpty());
            EXPECT_EQ(running.state(), QProcess::Running);
            // Without the plan's identity a link is still never followed, and
            // the program of a file replaced since it started does not run
            // the one now under its name.
            if (c.swap == Swap::linkToBystander || c.swap == Swap::savedOverIt) {
                EXPECT_TRUE(apps.instances(appImage, appImage, std::nullopt).isEmpty());
            }
        }
        EXPECT_EQ(bystander.state(), QProcess::Running);
        running.kill();
        running.waitForFinished();
    }
    bystander.kill();
    bystander.waitForFinished();
}

// A program running from a network volume whose server then went away (a
// tool kept on a share, say): asking which processes run an application
// reads where each process's executable is and never looks at it there, so
// nothing waits on the gone server, and a copy of that program running from
// the application asked about is still found, by its file as by its folder.
TEST(RunningApplications, AProgramRunningFromAGoneServerHoldsNoLookAtIt)
{
    const auto body = [](const QString& root) {
        const QString appImage = root + "/Applications/Tool.AppImage";
        ASSERT_TRUE(QDir().mkpath(root + "/Applications"));
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/cat"), appImage));
        const Echo fromShare(root + "/share/program");
        const Echo fromApplication(appImage);
        ASSERT_TRUE(fromShare.echoes());
        ASSERT_TRUE(fromApplication.echoes());
        ASSERT_TRUE(test::DeadVolumes::sendAway(root + "/share"));

        const platform::RunningApplications apps = platform::runningApplications();
        const QList<platform::RunningInstance> byFile =
            apps.instances(appImage, appImage, platform::regularFileIdentity(appImage));
        const QList<platform::RunningInstance> byFolder =
            apps.instances(QStringLiteral("any.id"), root + "/Applications", std::nullopt);

        ASSERT_EQ(byFile.size(), 1);
        EXPECT_EQ(byFile.first().pid, fromApplication.pid());
        ASSERT_EQ(byFolder.size(), 1);
        EXPECT_EQ(byFolder.first().pid, fromApplication.pid());
    };
    test::belowDeadVolumes({"share"}, body, {QStringLiteral("fuse.sshfs"), QStringLiteral("/bin/cat")});
}
