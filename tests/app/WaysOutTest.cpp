#include "app/HarborliteApp.h"
#include "app/ProgramEnd.h"

#include "platform/process/SingleInstance.h"
#include "platform/process/TerminationSignals.h"
#include "shared/JsonFileDefaults.h"
#include "support/FakeSessionManager.h"
#include "support/FakeXEmbedTray.h"
#include "support/FixtureTree.h"
#include "support/ProgramEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestRerun.h"
#include "support/TreeSnapshot.h"
#include "support/VirtualDisplay.h"
#include "ui/WindowFixture.h"
#include "ui/shell/SidebarRow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;

namespace {

const QString kProgram = QStringLiteral(HARBORLITE_PROGRAM);

// The settings in the file at `path`; none when it cannot be read.
QJsonObject settingsAt(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// An application over the window fixture's stand-ins, with no tray.
HarborliteApp::Setup quietSetup(test::WindowFixture& fixture)
{
    HarborliteApp::Setup setup;
    setup.model = fixture.setup();
    setup.root.services = {[](const QStringList&) {}, [](const QString&) { return QIcon(); }, {}};
    setup.root.bannerWait = [](QObject*, std::function<void()>) {};
    setup.tray = {std::make_shared<test::FakeXEmbedTray>(false), std::nullopt};
    return setup;
}

// Where the middle of the sidebar's Maintenance row is in the main window of a
// program just started: an application made here, on the same fonts, lays out
// the same window.
QPoint maintenanceRow()
{
    test::WindowFixture fixture;
    HarborliteApp app(fixture.defaults, quietSetup(fixture));
    app.showWindow();
    test::WindowFixture::settle();
    for (const SidebarRow* row : app.window()->findChildren<SidebarRow*>()) {
        if (row->route() == Route::maintenance) {
            return row->mapTo(app.window(), row->rect().center());
        }
    }
    ADD_FAILURE() << "the sidebar has no Maintenance row";
    return {};
}

// The program on a display of its own, in a home of the test's own.
struct ProgramRun {
    test::FixtureTree tree;
    test::VirtualDisplay display;
    std::optional<test::FakeSessionManager> session;
    QProcess program;

    ~ProgramRun()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(test::kWaitLimitMilliseconds);
        }
    }

    QString settingsFile() const { return tree.path(QStringLiteral("home/.config/Harborlite/defaults.json")); }

    void start()
    {
        const QString home = tree.folder(QStringLiteral("home"));
        const QString runtime = tree.privateFolder(QStringLiteral("runtime"));
        QProcessEnvironment environment = test::programEnvironment(home, runtime);
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        if (session) {
            environment.insert(QStringLiteral("SESSION_MANAGER"), session->address());
        }
        program.setProcessEnvironment(environment);
        program.start(kProgram, {});
    }

    // Clicks the Maintenance row and returns once the program has taken the click.
    bool chooseMaintenance(QPoint row)
    {
        const std::optional<std::uint32_t> window = display.waitForWindow(QStringLiteral("Harborlite"), program);
        return window && display.click(*window, row) && display.ping(*window);
    }

    QJsonObject settings() const { return settingsAt(settingsFile()); }
};

// One way a program is ended from outside, struck the moment after a change.
struct WayOut {
    const char* name;
    bool needsSessionManager;
    std::function<void(ProgramRun&)> end;
};

void endBySignal(ProgramRun& run, int number)
{
    ASSERT_EQ(::kill(static_cast<pid_t>(run.program.processId()), number), 0);
    ASSERT_TRUE(run.program.waitForFinished(test::kWaitLimitMilliseconds));
    // Ended in order, not by the signal.
    EXPECT_EQ(run.program.exitStatus(), QProcess::NormalExit) << run.program.readAllStandardError().toStdString();
    EXPECT_EQ(run.program.exitCode(), 0);
}

} // namespace

// A sidebar choice followed at once by the end of the program, however it
// comes (a logout or service manager's SIGTERM, a closed terminal's SIGHUP,
// the session manager's last save before it shuts the program down, the X
// server going away), is on disk when the program is gone.
TEST(WaysOut, AChangeMadeJustBeforeTheEndIsKept)
{
    if (!test::VirtualDisplay::isInstalled()) {
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed";
    }
    const QPoint row = maintenanceRow();
    const WayOut ways[] = {
        {"SIGTERM", false, [](ProgramRun& run) { endBySignal(run, SIGTERM); }},
        {"SIGHUP", false, [](ProgramRun& run) { endBySignal(run, SIGHUP); }},
        {"the session's end", true,
         [](ProgramRun& run) {
             ASSERT_TRUE(run.session->endSession()) << "the program never said it had saved";
             // What a session manager does to a program that outstays the logout.
             run.program.kill();
             ASSERT_TRUE(run.program.waitForFinished(test::kWaitLimitMilliseconds));
         }},
        {"the display going away", false,
         [](ProgramRun& run) {
             run.display.kill();
             ASSERT_TRUE(run.program.waitForFinished(test::kWaitLimitMilliseconds));
         }},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        ProgramRun run;
        ASSERT_FALSE(run.display.name().isEmpty()) << "Xvfb did not start";
        if (way.needsSessionManager) {
            run.session.emplace();
            ASSERT_FALSE(run.session->address().isEmpty()) << "the session manager does not listen";
        }
        run.start();
        if (run.session) {
            ASSERT_TRUE(run.session->waitForClient()) << "the program never registered with the session manager";
        }
        ASSERT_TRUE(run.chooseMaintenance(row)) << run.program.readAllStandardError().toStdString();

        way.end(run);

        EXPECT_EQ(run.settings().value(QStringLiteral("nav.route")).toString(), QStringLiteral("maintenance"))
            << QFile::exists(run.settingsFile());
    }
}

namespace {

// Set in the environment of a child that stands in for the program (this test
// run again): what it runs when the end comes, and the folder of its world.
constexpr char kEndingProgramVariable[] = "HARBORLITE_TEST_ENDING_PROGRAM";

// What the child runs when the end comes. Its shreds write through a writer
// that holds one write, saying so on standard output first, until the test
// writes a byte to the child's standard input (never, for a cut).
enum class Work {
    // A shred of every file of the pile, held after the real write of its
    // third file, which the test lets go once the end has begun; the end
    // waits as long as the test does, so the report comes whatever the
    // machine's load.
    pile,
    // A shred of the large file, then the pile, held for good in the large
    // file's second chunk (over the slack past its end) after its real
    // write, then before it; the end waits as the program's does.
    cutAfterTheWrite,
    cutBeforeTheWrite,
    // A shred and a scan that never return, each stuck in a system call, and
    // each saying so on standard output first.
    stuck,
};

constexpr int kPileFiles = 2000;
constexpr qint64 kPileFileBytes = 4096;
// Two chunks, the second over the slack of its last block.
constexpr qint64 kLargeFileBytes = 1'800'000;

QString pileName(int index)
{
    return QStringLiteral("file-%1.bin").arg(index, 4, 10, QLatin1Char('0'));
}

QByteArray pileContent(int index)
{
    return pileName(index).toUtf8().repeated(int(kPileFileBytes / pileName(index).size()) + 1).left(kPileFileBytes);
}

QByteArray largeContent()
{
    return QByteArray("large.bin ").repeated(int(kLargeFileBytes / 10));
}

// Says on standard output that the child's `what` is under way, then blocks
// for good in a system call.
[[noreturn]] void stickAfterSaying(const char* what)
{
    std::fputs(what, stdout);
    std::fflush(stdout);
    while (true) {
        ::pause();
    }
}

class StuckScanner : public CategoryScanner {
public:
    ScanCategory category() const override { return ScanCategory::trash; }
    CategoryResult scan(const ProgressCallback&, const CancelPredicate&) const override
    {
        stickAfterSaying("scan under way\n");
    }
};

// The real writes, but the `heldCall`-th one says "write held" and waits
// for a byte on standard input, after writing or before.
platform::FileWriter heldWriter(int heldCall, bool writeFirst)
{
    const platform::FileWriter real = platform::realFileWriter();
    auto calls = std::make_shared<std::atomic<int>>(0);
    return {[real, calls, heldCall, writeFirst](int fd, const char* data, std::size_t size, off_t offset) {
                if (++*calls != heldCall) {
                    return real.writeAt(fd, data, size, offset);
                }
                const ssize_t written = writeFirst ? real.writeAt(fd, data, size, offset) : 0;
                std::fputs("write held\n", stdout);
                std::fflush(stdout);
                char byte = 0;
                while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) { }
                return writeFirst ? written : real.writeAt(fd, data, size, offset);
            },
            real.sync};
}

// The child's part: the program as main() makes it (the settings file, the
// single instance, the termination signals turned into a quit, the
// application), over the window fixture's stand-ins and the real remover,
// with its work under way; then its event loop and its end, as main() ends.
[[noreturn]] void standInForTheProgram(Work work, const QString& root)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    JsonFileDefaults defaults(root + QStringLiteral("/config/defaults.json"));
    platform::SingleInstance instance(root + QStringLiteral("/runtime/harborlite.socket"));
    if (!instance.claim()) {
        std::_Exit(EXIT_FAILURE);
    }
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::received, qApp, &QCoreApplication::quit);
    test::WindowFixture fixture;
    HarborliteApp::Setup setup = quietSetup(fixture);
    // The model's own workers, as the program's.
    setup.model.runner = nullptr;
    ModelEngine& engine = setup.model.engine;
    QList<platform::PlannedLocation> shredded;
    if (work == Work::stuck) {
        engine.remove = [](const QList<platform::PlannedLocation>&, bool, RemovalMode,
                           const ModelEngine::CancelTest&) -> CleanupReport {
            stickAfterSaying("removal under way\n");
        };
        engine.scanner = [](ScanCategory) { return std::make_unique<StuckScanner>(); };
    } else {
        const ModelEngine real = work == Work::pile ? ModelEngine::real(heldWriter(3, true))
                                                    : ModelEngine::real(heldWriter(2, work == Work::cutAfterTheWrite));
        engine.remove = real.remove;
        engine.cutShreds = real.cutShreds;
    }
    if (work == Work::cutAfterTheWrite || work == Work::cutBeforeTheWrite) {
        shredded << platform::planLocation(root + QStringLiteral("/large.bin"));
    }
    for (int i = 0; i < kPileFiles; ++i) {
        shredded << platform::planLocation(root + QStringLiteral("/pile/") + pileName(i));
    }
    HarborliteApp app(defaults, std::move(setup));
    app.showWindow();
    // A change just before the end, which the end must write.
    app.model().setRoute(Route::shredder);
    app.model().persistRoute();
    app.model().systemTools().shred(shredded, [](const CleanupReport&) {});
    if (work == Work::stuck) {
        app.model().scanSession().scan(ScanCategory::trash);
    }
    endProgram(QApplication::exec(), app, defaults, instance,
               work == Work::pile ? std::chrono::milliseconds(test::kWaitLimit) : kRemovalStopWait);
}

// The stand-in for the program in a child process, in a world of its own: a
// pile of files to shred and a large file, its settings file and runtime
// folder.
class EndingProgram {
public:
    explicit EndingProgram(Work work)
    {
        for (int i = 0; i < kPileFiles; ++i) {
            tree.file(QStringLiteral("pile/") + pileName(i), pileContent(i));
        }
        tree.file(QStringLiteral("large.bin"), largeContent());
        tree.setTimes(QStringLiteral("large.bin"), QDateTime(QDate(2023, 3, 1), QTime(12, 0), Qt::UTC));
        large = largeFile();
        tree.folder(QStringLiteral("config"));
        tree.privateFolder(QStringLiteral("runtime"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kEndingProgramVariable),
                           QString::number(int(work)) + QLatin1Char(' ') + tree.root());
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(environment);
        const test::TestRerun rerun({});
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=") + QString::fromStdString(rerun.name())});
    }

    ~EndingProgram()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(test::kWaitLimitMilliseconds);
        }
    }

    EndingProgram(const EndingProgram&) = delete;
    EndingProgram& operator=(const EndingProgram&) = delete;

    // The files of the pile there now, by name.
    QStringList pile() const
    {
        return QDir(tree.path(QStringLiteral("pile")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // The large file as it is now.
    struct stat largeFile() const
    {
        struct stat st { };
        ::stat(QFile::encodeName(tree.path(QStringLiteral("large.bin"))).constData(), &st);
        return st;
    }

    // Whether the large file has the length and date it had before the shred.
    bool largeFileKeepsItsLengthAndDate() const
    {
        const struct stat now = largeFile();
        return now.st_size == large.st_size && now.st_mtim.tv_sec == large.st_mtim.tv_sec
            && now.st_mtim.tv_nsec == large.st_mtim.tv_nsec;
    }

    // Whether the program wrote `line` on standard output before the wait ran out.
    bool said(const QByteArray& line)
    {
        const QDeadlineTimer deadline(test::kWaitLimit);
        while (!output_.contains(line)) {
            if (deadline.hasExpired() || !program.waitForReadyRead(int(deadline.remainingTime()))) {
                return false;
            }
            output_ += program.readAllStandardOutput();
        }
        return true;
    }

    void signal(int number) { ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), number), 0); }

    // Returns once the end has begun: every run was asked to stop, then the
    // socket went. False when the program ended first.
    bool endBegun()
    {
        test::waitFor([&] { return !socketExists() || program.state() == QProcess::NotRunning; });
        return program.state() == QProcess::Running;
    }

    // Lets the held write go on.
    void releaseTheWrite()
    {
        program.write("go");
        program.waitForBytesWritten(test::kWaitLimitMilliseconds);
    }

    bool socketExists() const { return QFileInfo::exists(tree.path(QStringLiteral("runtime/harborlite.socket"))); }

    QString route() const
    {
        return settingsAt(tree.path(QStringLiteral("config/defaults.json")))
            .value(QStringLiteral("nav.route"))
            .toString();
    }

    // Every file of the pile there now holds what it held.
    void expectThePileWhole() const
    {
        for (const QString& name : pile()) {
            const int index = name.mid(5, 4).toInt();
            ASSERT_EQ(name, pileName(index)) << "not a name of the pile";
            EXPECT_TRUE(test::contents(tree.path(QStringLiteral("pile/") + name)) == pileContent(index))
                << name.toStdString() << " does not hold what it held";
        }
    }

    test::FixtureTree tree;
    // The large file before the shred.
    struct stat large { };
    QProcess program;

private:
    QByteArray output_;
};

// Runs the stand-in for the program, when this is its child.
bool standsInForTheProgram()
{
    const QStringList given = qEnvironmentVariable(kEndingProgramVariable).split(QLatin1Char(' '));
    if (given.size() != 2) {
        return false;
    }
    standInForTheProgram(Work(given.first().toInt()), given.last());
}

} // namespace

// A request to end during a long shred ends the program in order, where it
// shredded the whole pile first: the shred stops before its next file, the
// file in hand shredded whole, every other one left under its own name as it
// was; the report of what was done is said in the log, which is all that
// outlives the process; the settings are written. However the request comes:
// SIGTERM alone; SIGTERM and then a logout's SIGHUP, once the end has begun
// or sent with it (the kernel may hand the pair over either way round); a
// closed terminal's SIGHUP and then a service manager's SIGTERM. The shred is
// held in the write of its third file until the end has begun, and the end
// waits for its report as long as the test waits, so the load of the machine
// decides nothing.
TEST(WaysOut, ARequestToEndDuringALongShredStopsItBetweenFilesAndEndsInOrder)
{
    if (standsInForTheProgram()) {
        return;
    }
    struct Row {
        const char* name;
        // Sent before the end begins, then once it has.
        std::vector<int> first;
        std::vector<int> then;
    };
    const Row rows[] = {
        {"SIGTERM", {SIGTERM}, {}},
        {"SIGTERM, then SIGHUP", {SIGTERM}, {SIGHUP}},
        {"SIGTERM and SIGHUP together", {SIGTERM, SIGHUP}, {}},
        {"SIGHUP, then SIGTERM", {SIGHUP}, {SIGTERM}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EndingProgram ending(Work::pile);
        ASSERT_TRUE(ending.said("write held\n")) << ending.program.readAllStandardError().toStdString();
        ASSERT_EQ(ending.pile().size(), kPileFiles - 2);
        for (const int number : row.first) {
            ending.signal(number);
        }
        ASSERT_TRUE(ending.endBegun()) << ending.program.readAllStandardError().toStdString();
        for (const int number : row.then) {
            ending.signal(number);
        }

        ending.releaseTheWrite();

        ASSERT_TRUE(ending.program.waitForFinished(test::kWaitLimitMilliseconds));
        const QString errors = QString::fromUtf8(ending.program.readAllStandardError());
        EXPECT_EQ(ending.program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(ending.program.exitCode(), 0);
        EXPECT_EQ(ending.pile().size(), kPileFiles - 3) << "the shred did not stop before its next file";
        ending.expectThePileWhole();
        EXPECT_TRUE(errors.contains(QStringLiteral(
            "The shred stopped as the application ended: 3 item(s) removed (12 KB), 1997 left where they are, 0 "
            "failed.")))
            << errors.toStdString();
        EXPECT_EQ(ending.route(), QStringLiteral("shredder"));
    }
}

// A shred held in a write when the end's wait is over (a stalled disk, a
// writer that never returns) is cut there, and a file cut in the middle of a
// chunk looks as it does between two: the program ends in order, says in the
// log what the file holds, and the file keeps its name, its length (though the
// chunk held, over the slack past its end, made it longer) and its date
// (though the kernel dated the chunk's write), so Large & Old offers it again
// at once; no other file is touched. Nothing here waits on the machine: the
// write is held for good, so the end can only cut it.
TEST(WaysOut, AShredCutInTheMiddleOfAChunkLeavesTheFileWithItsNameLengthAndDate)
{
    if (standsInForTheProgram()) {
        return;
    }
    for (const Work work : {Work::cutAfterTheWrite, Work::cutBeforeTheWrite}) {
        SCOPED_TRACE(work == Work::cutAfterTheWrite ? "held after its write" : "held before its write");
        EndingProgram ending(work);
        ASSERT_TRUE(ending.said("write held\n")) << ending.program.readAllStandardError().toStdString();
        if (work == Work::cutAfterTheWrite) {
            // What the held chunk did: the cut has something to put back.
            ASSERT_GT(ending.largeFile().st_size, kLargeFileBytes);
            ASSERT_FALSE(ending.largeFileKeepsItsLengthAndDate());
        }

        ending.signal(SIGTERM);

        ASSERT_TRUE(ending.program.waitForFinished(test::kWaitLimitMilliseconds));
        const QString errors = QString::fromUtf8(ending.program.readAllStandardError());
        EXPECT_EQ(ending.program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(ending.program.exitCode(), 0);
        EXPECT_TRUE(errors.contains(QStringLiteral("A removal was still under way"))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("The shred of \u201C%1\u201D was cut as the application ended: "
                                                   "1 MB to 1.8 MB of its 1.8 MB were overwritten with random bytes "
                                                   "and the rest is as it was;")
                                        .arg(ending.tree.path(QStringLiteral("large.bin")))))
            << errors.toStdString();
        // Put back once the program is gone.
        test::waitFor([&] { return ending.largeFileKeepsItsLengthAndDate(); });
        const QByteArray large = test::contents(ending.tree.path(QStringLiteral("large.bin")));
        EXPECT_TRUE(large.left(1 << 20) != largeContent().left(1 << 20)) << "the first chunk was not written";
        EXPECT_EQ(ending.pile().size(), kPileFiles);
        ending.expectThePileWhole();
        EXPECT_EQ(ending.route(), QStringLiteral("shredder"));
    }
}

// Work stuck where no stop request reaches it (a removal and a scan each
// blocked in a system call) does not hold the end: the program ends in order
// with its settings written, and says that a removal was still under way
// (its wait ran out; the work was never let go). After the first SIGTERM or
// SIGINT, a second one ends the program at once by its default action.
TEST(WaysOut, WorkStuckInTheSystemHoldsNoEndAndASecondSignalEndsTheProgramAtOnce)
{
    if (standsInForTheProgram()) {
        return;
    }
    {
        SCOPED_TRACE("one SIGTERM");
        EndingProgram ending(Work::stuck);
        ASSERT_TRUE(ending.said("removal under way\n"));
        ASSERT_TRUE(ending.said("scan under way\n"));

        ending.signal(SIGTERM);

        ASSERT_TRUE(ending.program.waitForFinished(test::kWaitLimitMilliseconds));
        const QString errors = QString::fromUtf8(ending.program.readAllStandardError());
        EXPECT_EQ(ending.program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(ending.program.exitCode(), 0);
        EXPECT_TRUE(errors.contains(QStringLiteral("A removal was still under way"))) << errors.toStdString();
        EXPECT_EQ(ending.route(), QStringLiteral("shredder"));
        EXPECT_EQ(ending.pile().size(), kPileFiles);
    }
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number == SIGTERM ? "two SIGTERMs" : "two SIGINTs");
        EndingProgram ending(Work::stuck);
        ASSERT_TRUE(ending.said("removal under way\n"));
        ending.signal(number);
        // The socket goes once the end has begun: the first signal was heard.
        ASSERT_TRUE(ending.endBegun());

        ending.signal(number);

        ASSERT_TRUE(ending.program.waitForFinished(test::kWaitLimitMilliseconds));
        EXPECT_EQ(ending.program.exitStatus(), QProcess::CrashExit) << "the second signal was caught";
        EXPECT_EQ(ending.route(), QStringLiteral("shredder"));
    }
}
