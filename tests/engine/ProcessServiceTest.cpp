/*
 * Tests the process sampler against a fake proc tree that each fixture test builds in a temporary
 * folder. Each test writes stat and status files. The service reads them once, then runs an
 * injected pause in which the test rewrites or removes files, then reads again and ranks processes
 * by the ticks used between the two readings. The fixture points the proc root seam at the tree,
 * and the pause reports two seconds so expected percentages follow from ticks alone. Application
 * lookups, quitting and the user's id come in through injected lists and seams; the last two tests
 * start a real cat child and read the real proc root instead.
 */
#include "engine/system/ProcessService.h"
#include "platform/machine/KernelRoots.h"
#include "platform/machine/UserId.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;

namespace {

// The kernel's flags of a task it runs itself (PF_KTHREAD among others), as kthreadd has them.
constexpr quint64 kKernelThreadFlags = 0x208040;

// Builds one line in the kernel's /proc/pid/stat layout. It holds the command in parentheses,
// state S, the given flags, utime as the ticks, the start time as the 22nd field, and the resident
// page count after a fixed virtual size of 1000. Every other field is a constant.
QByteArray statLine(qint32 pid, const QByteArray& command, quint64 ticks, quint64 start, quint64 pages,
                    quint64 flags = 0x400100)
{
    // utime carries all the ticks; stime is 0.
    return QByteArray::number(pid) + " (" + command + ") S 1 1 1 0 -1 " + QByteArray::number(flags) + " 0 0 0 0 "
        + QByteArray::number(ticks) + " 0 0 0 20 0 1 0 " + QByteArray::number(start) + " 1000 "
        + QByteArray::number(pages) + " 0\n";
}

// A proc tree whose processes change during the pause between the readings.
class ProcessServiceTest : public ::testing::Test {
protected:
    // Writes the stat file of one fake process. The start defaults to 1000, so a later call for
    // the same pid with the same start reads as the same process, while a changed start reads as a
    // new process under that pid.
    void process(qint32 pid, const QByteArray& command, quint64 ticks, quint64 start = 1000, quint64 pages = 1,
                 quint64 flags = 0x400100)
    {
        const QString relative = QStringLiteral("proc/%1/stat").arg(pid);
        // The old file is removed before writing, so a second call for the same pid leaves only
        // the new line.
        QFile::remove(tree.path(relative));
        tree.file(relative, statLine(pid, command, ticks, start, pages, flags));
    }

    // Removes the whole pid folder, as the kernel does when a process exits, so neither stat nor
    // status is left behind.
    void gone(qint32 pid) { QDir(tree.path(QStringLiteral("proc/%1").arg(pid))).removeRecursively(); }

    // Two seconds pass during the pause, in which `change` happens.
    ProcessService service(std::function<void()> change, ProcessService::ApplicationList applications = {})
    {
        // The pause callback stands in for sleeping between the two readings. It applies the
        // test's changes to the tree and returns the seconds that passed, which percent below
        // assumes.
        return ProcessService(std::move(applications), [change] {
            change();
            return 2.0;
        });
    }

    // Percent for ticks used in the two seconds.
    static double percent(quint64 ticks) { return double(ticks) / (2.0 * double(::sysconf(_SC_CLK_TCK))) * 100.0; }

    // Reduces a result to its pids so the order can be compared in one assertion.
    static QList<qint32> pids(const QList<RunningProcess>& processes)
    {
        QList<qint32> result;
        for (const RunningProcess& p : processes) {
            result << p.pid;
        }
        return result;
    }

    FixtureTree tree;
    // Points the proc root seam at the fixture's proc folder while the fixture lives, so every
    // service built in a fixture test reads the fake tree.
    platform::Seam<QString>::Override root{platform::procRoot(), tree.path("proc")};
};

} // namespace

// Between the readings, pid 11 gains 520 ticks. The new pid 18 has 40 since it started. Pid 15
// keeps its pid but has a new start time, so all its 30 ticks count. Pids 10, 12 and 13 each gain
// 10. The ticks of 16 fall and count as 0, and 14 vanishes. The self folder, the global stat and
// the garbage in 17 are no processes. Busiest first gives 11, 18 and 15, then the three tens in
// pid order, then 16.
TEST_F(ProcessServiceTest, RecentTicksBusiestFirstWithTiesInPidOrder)
{
    process(10, "steady", 1000);
    process(11, "busy", 50);
    process(12, "tie a", 7);
    process(13, "tie b", 7);
    process(14, "vanishing", 1);
    process(15, "recycled", 900, 1000);
    process(16, "backwards", 500);
    tree.file("proc/self/stat", statLine(99, "self", 1, 1, 1));
    tree.file("proc/stat", "cpu 1 2 3 4\n");
    tree.file("proc/17/stat", "garbage");

    const QList<RunningProcess> processes = service([&] {
                                                process(10, "steady", 1000 + 10);
                                                process(11, "busy", 50 + 520);
                                                process(12, "tie a", 7 + 10);
                                                process(13, "tie b", 7 + 10);
                                                gone(14);
                                                process(15, "recycled", 30, 5000);
                                                process(16, "backwards", 400);
                                                process(18, "newcomer", 40, 4000, 256);
                                            }).topProcesses(40);

    EXPECT_EQ(pids(processes), (QList<qint32>{11, 18, 15, 10, 12, 13, 16}));
    ASSERT_EQ(processes.size(), 7);
    // Percent is ticks divided by pause seconds times ticks per second: with sysconf reporting
    // 100, 520 / (2 × 100) × 100 = 260.
    EXPECT_DOUBLE_EQ(processes[0].cpu, percent(520));
    // More than one core's worth.
    EXPECT_GT(processes[0].cpu, 100.0);
    EXPECT_EQ(processes[0].name, QStringLiteral("busy"));
    EXPECT_DOUBLE_EQ(processes[1].cpu, percent(40));
    // Memory is resident pages times the page size: 256 pages of 4096 bytes make 1 MiB.
    EXPECT_EQ(processes[1].memory, 256 * ::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(processes[1].startTime, 4000u);
    EXPECT_DOUBLE_EQ(processes[2].cpu, percent(30));
    EXPECT_EQ(processes[4].name, QStringLiteral("tie a"));
    // Ticks that went backwards give zero rather than a negative share, and the process stays in
    // the list.
    EXPECT_EQ(processes[6].cpu, 0.0);
    // With no application list given, no process is marked as one and none carries a bundle ID.
    EXPECT_FALSE(processes[0].isApplication);
    EXPECT_EQ(processes[0].bundleID, std::nullopt);
}

// Both kernel tasks gain more ticks than the editor and would rank first if kept; only their flags
// exclude them. Pid 701 is never rewritten, so it gains nothing and sorts after 700.
TEST_F(ProcessServiceTest, TheKernelsOwnThreadsAreLeftOut)
{
    process(2, "kthreadd", 5, 3, 0, kKernelThreadFlags);
    process(61, "kworker/3:1-events", 100, 75, 0, kKernelThreadFlags | 0x4000020);
    process(700, "editor", 10, 900, 2048);
    // A process of no resident memory of its own is still a process.
    process(701, "sleeper", 0, 950, 0);

    const QList<RunningProcess> processes =
        service([&] {
            process(2, "kthreadd", 5 + 40, 3, 0, kKernelThreadFlags);
            process(61, "kworker/3:1-events", 100 + 300, 75, 0, kKernelThreadFlags | 0x4000020);
            process(700, "editor", 10 + 20, 900, 2048);
        }).topProcesses(10);

    EXPECT_EQ(pids(processes), (QList<qint32>{700, 701}));
    ASSERT_EQ(processes.size(), 2);
    EXPECT_EQ(processes[0].name, QStringLiteral("editor"));
}

// The second reading does not open again the files of the kernel threads the
// first one found: pids are handed out in turn, so none is taken again within
// the pause. A stat file of a kernel thread that read differently by then is
// not read.
TEST_F(ProcessServiceTest, TheSecondReadingSkipsTheKernelThreadsTheFirstFound)
{
    process(2, "kthreadd", 5, 3, 0, kKernelThreadFlags);
    process(700, "editor", 10, 900, 2048);

    // Pid 2 now reads as an ordinary, busy process, yet it stays out because the first reading
    // marked it a kernel thread.
    const QList<RunningProcess> processes = service([&] {
                                                process(2, "impostor", 400, 3, 0);
                                                process(700, "editor", 10 + 20, 900, 2048);
                                            }).topProcesses(10);

    EXPECT_EQ(pids(processes), QList<qint32>{700});
}

// Zero and negative limits give an empty list, and a limit above the count returns every process.
TEST_F(ProcessServiceTest, LimitCutsTheList)
{
    process(2, "a", 1);
    process(3, "b", 2);
    const auto nothing = [] {};
    EXPECT_TRUE(service(nothing).topProcesses(0).isEmpty());
    EXPECT_TRUE(service(nothing).topProcesses(-1).isEmpty());
    EXPECT_EQ(service(nothing).topProcesses(1).size(), 1);
    EXPECT_EQ(service(nothing).topProcesses(100).size(), 2);
}

// The list offers pid 0, which was not sampled, and pid 20 twice; the first entry for 20 wins. Pid
// 21 counts as an application with no name or identifier, so it keeps its command name and has no
// bundle ID. All ticks are equal and unchanged, so the order is by pid.
TEST_F(ProcessServiceTest, ApplicationsLendTheirNamesAndIdentifiers)
{
    process(20, "firefox-bin", 1);
    process(21, "helper", 1);
    process(22, "plain", 1);
    const auto applications = [](const QList<qint32>&) {
        return QList<ProcessService::Application>{
            {0, QStringLiteral("Kernel"), QStringLiteral("org.example.kernel")},
            {20, QStringLiteral("Firefox"), QStringLiteral("org.mozilla.firefox")},
            {20, QStringLiteral("Second"), QStringLiteral("org.example.second")},
            {21, std::nullopt, std::nullopt},
        };
    };
    const QList<RunningProcess> processes = service([] {}, applications).topProcesses(10);
    ASSERT_EQ(processes.size(), 3);
    EXPECT_EQ(processes[0].name, QStringLiteral("Firefox"));
    EXPECT_TRUE(processes[0].isApplication);
    EXPECT_EQ(processes[0].bundleID, QStringLiteral("org.mozilla.firefox"));
    EXPECT_EQ(processes[1].name, QStringLiteral("helper"));
    EXPECT_TRUE(processes[1].isApplication);
    EXPECT_EQ(processes[1].bundleID, std::nullopt);
    EXPECT_FALSE(processes[2].isApplication);
}

// Telling an application reads several files per process: a sample asks
// about the processes it keeps, never about every process there is.
TEST_F(ProcessServiceTest, OnlyTheKeptProcessesAreLookedUpAmongTheApplications)
{
    // With a limit of 3, only the three busiest after the pause are kept: 41 (30 ticks), 43 (20)
    // and 44 (10). The lookup runs once with exactly those pids. Pid 40 in its answer is not among
    // them and is ignored.
    process(40, "idle", 5);
    process(41, "busiest", 5);
    process(42, "idle too", 5);
    process(43, "busy", 5);
    process(44, "editor", 5);
    QList<QList<qint32>> asked;
    const auto applications = [&asked](const QList<qint32>& pids) {
        asked.append(pids);
        return QList<ProcessService::Application>{{44, QStringLiteral("Editor"), QStringLiteral("editor")},
                                                  {40, QStringLiteral("Idle"), std::nullopt}};
    };
    const QList<RunningProcess> processes = service(
                                                [&] {
                                                    process(41, "busiest", 5 + 30);
                                                    process(43, "busy", 5 + 20);
                                                    process(44, "editor", 5 + 10);
                                                },
                                                applications)
                                                .topProcesses(3);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], (QList<qint32>{41, 43, 44}));
    ASSERT_EQ(pids(processes), (QList<qint32>{41, 43, 44}));
    EXPECT_FALSE(processes[0].isApplication);
    EXPECT_EQ(processes[2].name, QStringLiteral("Editor"));
    EXPECT_TRUE(processes[2].isApplication);
}

// Both command names are 15 bytes long, the kernel's cut, and the program behind each exe link
// carries the full name. Pid 30 shows that full name, while for pid 31 the application name takes
// precedence. Both gain no ticks, so the order is by pid.
TEST_F(ProcessServiceTest, NamesTheKernelCutShortAreTakenFromTheProgram)
{
    process(30, "harborlite-acce", 2);
    tree.symlink("proc/30/exe", "/usr/libexec/harborlite-accessibility");
    process(31, "harborlite-sett", 1);
    tree.symlink("proc/31/exe", "/usr/bin/harborlite-settings-daemon");
    const auto applications = [](const QList<qint32>&) {
        return QList<ProcessService::Application>{{31, QStringLiteral("Settings"), std::nullopt}};
    };
    const QList<RunningProcess> processes = service([] {}, applications).topProcesses(10);
    ASSERT_EQ(processes.size(), 2);
    EXPECT_EQ(processes[0].name, QStringLiteral("harborlite-accessibility"));
    EXPECT_EQ(processes[1].name, QStringLiteral("Settings"));
}

// With the proc root missing, the service returns nothing without running the pause, so no time is
// spent before an empty result.
TEST_F(ProcessServiceTest, UnreadableProcRootGivesNothing)
{
    platform::Seam<QString>::Override missing(platform::procRoot(), tree.path("nowhere"));
    bool paused = false;
    EXPECT_TRUE(service([&] { paused = true; }).topProcesses(10).isEmpty());
    EXPECT_FALSE(paused);
}

// quit and forceQuit pass the pid together with the start time to the injected terminate and
// forceTerminate. The receiver can therefore tell whether that pid still belongs to the same
// process.
TEST_F(ProcessServiceTest, QuitNamesTheProcessByPidAndStartTime)
{
    QList<platform::RunningInstance> terminated;
    QList<platform::RunningInstance> killed;
    platform::RunningApplications running;
    running.terminate = [&](const platform::RunningInstance& i) { terminated << i; };
    running.forceTerminate = [&](const platform::RunningInstance& i) { killed << i; };
    const ProcessService service(
        {}, [] { return 1.0; }, running);
    RunningProcess process;
    process.pid = 4242;
    process.startTime = 777;
    service.quit(process);
    service.forceQuit(process);
    EXPECT_EQ(terminated, (QList<platform::RunningInstance>{{4242, 777}}));
    EXPECT_EQ(killed, (QList<platform::RunningInstance>{{4242, 777}}));
}

// The current user is pinned to 1000, and the first Uid field of each status file names the owner.
// Only pid 100 passes: it is an application, its start time matches, the user owns it, and it
// runs. Each other case fails for one reason: not an application, a different or unknown start, no
// such pid, the first process, pid 0 or a negative pid, this test process, another owner, or a
// zombie.
TEST_F(ProcessServiceTest, OnlyTheUsersApplicationThatStillRunsMayBeAskedToQuit)
{
    const platform::Seam<uid_t>::Override user(platform::userId(), 1000);
    const auto status = [&](qint32 pid, uid_t owner) {
        QFile::remove(tree.path(QStringLiteral("proc/%1/status").arg(pid)));
        tree.file(QStringLiteral("proc/%1/status").arg(pid), "Uid:\t" + QByteArray::number(owner) + "\t0\t0\t0\n");
    };
    process(100, "app", 5, 777);
    status(100, 1000);
    process(1, "init", 5, 1);
    status(1, 1000);
    process(::getpid(), "self", 5, 9);
    status(::getpid(), 1000);
    process(101, "other", 5, 50);
    status(101, 0);
    // A zombie's line with state Z, written raw because the helper always writes state S.
    tree.file("proc/102/stat", "102 (zombie) Z 1 1 1 0 -1 0 0 0 0 0 5 0 0 0 20 0 1 0 60 1000 1 0\n");
    status(102, 1000);

    const auto sampled = [](qint32 pid, quint64 start, bool application = true) {
        RunningProcess process;
        process.pid = pid;
        process.startTime = start;
        process.isApplication = application;
        return process;
    };
    const ProcessService service(ProcessService::ApplicationList{}, [] { return 1.0; });
    EXPECT_TRUE(service.mayQuit(sampled(100, 777)));
    EXPECT_FALSE(service.mayQuit(sampled(100, 777, false)));
    // Ended and its pid given to another process since it was sampled.
    EXPECT_FALSE(service.mayQuit(sampled(100, 776)));
    // A start time of 0 is never taken as a match, even for a running pid.
    EXPECT_FALSE(service.mayQuit(sampled(100, 0)));
    EXPECT_FALSE(service.mayQuit(sampled(103, 777)));
    EXPECT_FALSE(service.mayQuit(sampled(1, 1)));
    EXPECT_FALSE(service.mayQuit(sampled(0, 1)));
    EXPECT_FALSE(service.mayQuit(sampled(-1, 1)));
    EXPECT_FALSE(service.mayQuit(sampled(::getpid(), 9)));
    EXPECT_FALSE(service.mayQuit(sampled(101, 50)));
    EXPECT_FALSE(service.mayQuit(sampled(102, 60)));
}

// A quit that finds its process gone is told apart from a refusal: the
// process sampled has ended when its pid is gone, a zombie's or a later
// process's. The first process and this one never end for it.
TEST_F(ProcessServiceTest, ASampledProcessHasEndedOnceItsPidIsGoneAZombieOrAnothers)
{
    // A sampled process has ended when its pid folder is gone, when the pid now has another start
    // time, or when it is a zombie. The answer is false when no start time is known, for pid 1,
    // for pid 0 and for this test process, even where the start time given does not match.
    process(100, "app", 5, 777);
    tree.file("proc/102/stat", "102 (zombie) Z 1 1 1 0 -1 0 0 0 0 0 5 0 0 0 20 0 1 0 60 1000 1 0\n");
    process(1, "init", 5, 1);
    process(::getpid(), "self", 5, 9);
    const auto sampled = [](qint32 pid, quint64 start) {
        RunningProcess process;
        process.pid = pid;
        process.startTime = start;
        process.isApplication = true;
        return process;
    };
    struct Case {
        const char* name;
        RunningProcess process;
        bool ended;
    };
    const Case cases[] = {
        {"still running", sampled(100, 777), false},
        {"its pid now another process's", sampled(100, 776), true},
        {"its pid gone", sampled(103, 777), true},
        {"a zombie", sampled(102, 60), true},
        {"no start time known", sampled(103, 0), false},
        {"the first process", sampled(1, 2), false},
        {"no pid", sampled(0, 2), false},
        {"this process", sampled(::getpid(), 10), false},
    };
    const ProcessService service(ProcessService::ApplicationList{}, [] { return 1.0; });
    for (const Case& c : cases) {
        EXPECT_EQ(service.hasEnded(c.process), c.ended) << c.name;
    }
}

// A process that has ended and waits for its parent is no longer running:
// neither one that was a zombie at both readings nor one that became one.
TEST_F(ProcessServiceTest, ZombiesAreLeftOut)
{
    // Pid 702 is a zombie at both readings. Pid 701 becomes one during the pause with 30 more
    // ticks, which would rank it above the editor's 20. Both are left out.
    process(700, "editor", 10, 900, 2048);
    process(701, "ending", 10, 950, 10);
    tree.file("proc/702/stat", "702 (zombie) Z 1 1 1 0 -1 4194560 0 0 0 0 5 0 0 0 20 0 1 0 60 1000 0 0\n");

    const QList<RunningProcess> processes = service([&] {
                                                process(700, "editor", 10 + 20, 900, 2048);
                                                QFile::remove(tree.path("proc/701/stat"));
                                                tree.file("proc/701/stat",
                                                          "701 (ending) Z 1 1 1 0 -1 4194560 0 0 "
                                                          "0 0 40 0 0 0 20 0 1 0 950 1000 0 0\n");
                                            }).topProcesses(10);

    EXPECT_EQ(pids(processes), QList<qint32>{700});
}

TEST(ProcessService, ListsAndQuitsARealProcess)
{
    // A process known to run its own program: a started one may still be
    // in exec, its new memory not yet touched. cat has run once it echoes.
    QProcess child;
    child.start(QStringLiteral("/bin/cat"), {});
    ASSERT_TRUE(child.waitForStarted());
    child.write("ready\n");
    ASSERT_TRUE(child.waitForReadyRead(10000));
    EXPECT_EQ(child.readAll(), QByteArray("ready\n"));
    // Reads the real proc root. The pause returns at once and reports 0.1 seconds, and the large
    // limit keeps every process, so the child must appear.
    const ProcessService service({}, [] { return 0.1; });
    const QList<RunningProcess> processes = service.topProcesses(100000);
    const auto found = std::find_if(processes.begin(), processes.end(),
                                    [&](const RunningProcess& p) { return p.pid == child.processId(); });
    ASSERT_NE(found, processes.end());
    EXPECT_EQ(found->name, QStringLiteral("cat"));
    EXPECT_GT(found->memory, 0);

    // A start time one off names another process, so the force quit must leave cat running 200 ms
    // later.
    RunningProcess stale = *found;
    stale.startTime += 1;
    service.forceQuit(stale);
    EXPECT_FALSE(child.waitForFinished(200));

    // The matching pid and start time reach cat, which then exits.
    service.quit(*found);
    EXPECT_TRUE(child.waitForFinished(5000));
}

TEST(ProcessService, ARealProcessWithALongNameShowsItWhole)
{
    // Started through a link, the kernel names it after the link, cut to 15
    // bytes; its program is cat, so the command line gives the name.
    FixtureTree tree;
    // The link is made in the fixture folder and points at /bin/cat, so the kernel's command name
    // is the link's name cut short.
    const QString program = tree.symlink("harborlite-long-program-name", QStringLiteral("/bin/cat"));
    QProcess child;
    child.start(program, {});
    ASSERT_TRUE(child.waitForStarted());
    child.write("ready\n");
    ASSERT_TRUE(child.waitForReadyRead(10000));
    const QList<RunningProcess> processes = ProcessService({}, [] { return 0.1; }).topProcesses(100000);
    const auto found = std::find_if(processes.begin(), processes.end(),
                                    [&](const RunningProcess& p) { return p.pid == child.processId(); });
    ASSERT_NE(found, processes.end());
    EXPECT_EQ(found->name, QStringLiteral("harborlite-long-program-name"));
    // Closing cat's input lets it exit on its own once the name has been checked.
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(10000));
}
