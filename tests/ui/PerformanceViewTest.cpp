/*
 * Drives PerformanceView over a real AppModel whose engine is scripted: EngineScript holds what
 * the engine returns, counts its calls and records quit and switch requests, and PerformanceScreen
 * wires it in and lets each test take monitoring samples by hand. The tests cover when the screen
 * reads processes and startup items, how its rows are laid out and kept, how Quit and the startup
 * switches reach the engine and raise banners, and how the CPU chart follows the samples. Some
 * tests quit real sleep processes through the real engine to check ended and reused pids. Engine
 * calls run on the background runner, so each test waits for the model, then settles the event
 * loop before looking at widgets.
 */
#include "ui/performance/PerformanceView.h"
#include "model/AppModelSetup.h"
#include "model/FakeEngine.h"
#include "model/MonitorFeed.h"
#include "model/SystemTools.h"
#include "platform/machine/KernelRoots.h"
#include "platform/machine/UserId.h"
#include "platform/readings/ProcessStat.h"
#include "shared/Formatting.h"
#include "shared/MemoryDefaults.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"
#include "ui/PerformanceSamples.h"
#include "ui/ScreenFixtures.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/StatTile.h"
#include "ui/components/SwitchToggle.h"
#include "ui/performance/CpuHistoryChart.h"
#include "ui/performance/ProcessRow.h"
#include "ui/performance/StartupRow.h"
#include "ui/shell/DetailScreen.h"

#include <QHideEvent>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <unistd.h>

using namespace harborlite;
using namespace harborlite::test;
namespace P = harborlite::PerformancePresentation;
using Scope = StartupItem::Scope;

// The screen with a scripted engine ------------------------------------------

namespace {

// Shared between the test thread and the runner's threads: the lists and the recorded requests are
// read and written under `mutex`, and the two call counters are atomics so the tests can poll them
// without it.
struct EngineScript {
    std::mutex mutex;
    QList<RunningProcess> processes;
    QList<StartupItem> items;
    std::atomic<int> processSamples = 0;
    std::atomic<int> itemLoads = 0;
    // Each quit request as (pid, force), in the order the engine got them.
    QList<std::pair<qint32, bool>> quits;
    // The start time of each process asked to quit.
    QList<quint64> quitStarts;
    // Each switch request as (item label, enabled wanted).
    QList<std::pair<QString, bool>> switches;
    QuitOutcome quitAnswer = QuitOutcome::requested;
    // When set, quit requests go here instead of being answered with quitAnswer.
    std::function<QuitOutcome(const RunningProcess&, bool)> quitThrough;
    // When set, whether a process has ended is asked here; else a process
    // has ended once `processes`, the machine's, no longer holds it.
    std::function<bool(const RunningProcess&)> endedThrough;
    bool switchFails = false;
};

// Builds the model around the scripted engine; a test sets processes and items, then calls open()
// and waits for the model's tools to have them before checking rows.
struct PerformanceScreen {
    MemoryDefaults defaults;
    // Held through shared_ptr because the engine's lambdas copy it, so they keep it alive while
    // jobs still run on the runner.
    std::shared_ptr<EngineScript> script = std::make_shared<EngineScript>();
    std::shared_ptr<BackgroundRunner> runner = std::make_shared<BackgroundRunner>(4);
    std::unique_ptr<AppModel> model;
    // The monitoring loop's next tick, stored by scheduleTick instead of a timer, so samples are
    // taken only when sampleLoad runs it.
    std::function<void()> sample;
    // The window the screen stands in, which keeps the loop running.
    MonitorFeed::Subscription viewer;
    std::unique_ptr<PerformanceView> view;
    // The figures every sample returns; tests change its fields before sampleLoad to set what the
    // next sample carries.
    std::shared_ptr<SystemSnapshot> next = std::make_shared<SystemSnapshot>();

    PerformanceScreen()
    {
        ModelEngine engine = test::quietEngine();
        // Returns at most `limit` of the scripted processes, so a test can list more than the
        // screen asks for and see which are left out.
        engine.topProcesses = [script = script](int limit) {
            ++script->processSamples;
            std::lock_guard lock(script->mutex);
            return script->processes.mid(0, limit);
        };
        engine.startupItems = [script = script] {
            ++script->itemLoads;
            std::lock_guard lock(script->mutex);
            return script->items;
        };
        // The request is recorded under the lock, which is released before quitThrough runs, so a
        // real quit does not hold up the other engine calls that lock the same mutex.
        engine.quit = [script = script](const RunningProcess& process, bool force) {
            {
                std::lock_guard lock(script->mutex);
                script->quits.append({process.pid, force});
                script->quitStarts.append(process.startTime);
                if (!script->quitThrough) {
                    return script->quitAnswer;
                }
            }
            return script->quitThrough(process, force);
        };
        // Matching on pid and start time together means a pid reused by a later process counts as
        // the earlier one having ended.
        engine.hasEnded = [script = script](const RunningProcess& process) {
            if (script->endedThrough) {
                return script->endedThrough(process);
            }
            std::lock_guard lock(script->mutex);
            return std::none_of(script->processes.begin(), script->processes.end(), [&](const RunningProcess& now) {
                return now.pid == process.pid && now.startTime == process.startTime;
            });
        };
        // The request is recorded before the failure is thrown, so a test sees a failed switch in
        // `switches` too.
        engine.setStartupItemEnabled = [script = script](bool enabled, const StartupItem& item) {
            std::lock_guard lock(script->mutex);
            script->switches.append({item.label, enabled});
            if (script->switchFails) {
                throw ShellRunner::RunError::launchFailed(QStringLiteral("Unit file does not exist."));
            }
        };
        // Each sample copies what `next` holds at the moment it is taken, not when the sampler was
        // made.
        engine.makeSampler = [next = next] { return ModelEngine::Sampler([next] { return *next; }); };
        AppModel::Setup setup;
        setup.engine = std::move(engine);
        setup.updateConfiguration = QuorvaneConfiguration(QStringLiteral("harborlite"), QUrl("http://127.0.0.1:9"));
        setup.bundleInformation = {};
        setup.runner = runner;
        setup.scheduleTick = [this](QObject*, double, std::function<void()> tick) { sample = std::move(tick); };
        model = std::make_unique<AppModel>(defaults, std::move(setup));
    }

    // The view is made from the model's tools and feed, so it goes first; the runner's jobs are
    // then waited for and posted events delivered before the members are destroyed.
    ~PerformanceScreen()
    {
        view.reset();
        model.reset();
        runner->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    SystemTools& tools() const { return model->systemTools(); }
    MonitorFeed& feed() const { return model->monitorFeed(); }

    // Shows the view at 1000 by 900 and settles, so its show handling has run before the test
    // looks.
    PerformanceView& open()
    {
        view = std::make_unique<PerformanceView>(tools(), feed());
        view->resize(1000, 900);
        view->show();
        test::settle();
        return *view;
    }

    void setProcesses(QList<RunningProcess> processes)
    {
        std::lock_guard lock(script->mutex);
        script->processes = std::move(processes);
    }
    void setItems(QList<StartupItem> items)
    {
        std::lock_guard lock(script->mutex);
        script->items = std::move(items);
    }

    // Takes one sample of the monitoring loop with this processor load, and
    // waits for that sample itself: a tick while the sample before is still
    // on its way takes none, so waiting only for the load to show would wait
    // for ever when two samples in a row carry the same load.
    void sampleLoad(double load)
    {
        next->cpuUsage = load;
        QSignalSpy arrived(&feed(), &MonitorFeed::snapshotChanged);
        // The first sample starts the loop by subscribing, standing in for a window that shows it;
        // later ones run the tick scheduleTick stored.
        if (!sample) {
            viewer = feed().subscribe();
        } else {
            // The tick is moved out of `sample` before it runs, so `sample` holds only what
            // scheduleTick stores afterwards.
            std::function<void()> tick = std::move(sample);
            tick();
        }
        // Waits on the spy rather than on the load, since two samples in a row may carry the same
        // load.
        waitFor([&] { return !arrived.isEmpty(); });
        EXPECT_EQ(feed().snapshot().cpuUsage, load);
        test::settle();
    }

    // Rows are found by pid because held rows can stand in any order; null when no row shows that
    // pid.
    ProcessRow* rowOf(qint32 pid) const
    {
        for (ProcessRow* row : view->processRows()) {
            if (row->process().pid == pid) {
                return row;
            }
        }
        return nullptr;
    }
};

} // namespace

// Showing the view reads the startup items once and samples the processes once, and starts a
// refresh timer of 4000 milliseconds.
TEST(PerformanceView, WhenShownItReadsTheItemsOnceAndTheProcessesNowAndEveryFourSeconds)
{
    PerformanceScreen screen;
    screen.setItems({startupItem("a"), startupItem("b", Scope::daemon, false)});
    screen.setProcesses({process(10, 30), process(11, 5, true)});
    PerformanceView& view = screen.open();
    // Both come from background jobs, so the test waits for the model to hold them before counting
    // calls.
    waitFor([&] { return screen.tools().startupItems().size() == 2 && screen.tools().processes().size() == 2; });
    test::settle();
    EXPECT_EQ(screen.script->itemLoads.load(), 1);
    EXPECT_EQ(screen.script->processSamples.load(), 1);
    EXPECT_TRUE(view.refreshTimer().isActive());
    EXPECT_EQ(view.refreshTimer().interval(), 4000);
    ASSERT_EQ(view.startupRows().size(), 2);
    EXPECT_EQ(view.findChild<RoleLabel*>("startupCount")->text(), "1 enabled of 2");
    EXPECT_FALSE(view.findChild<RoleLabel*>("noStartupItems")->isVisible());
    ASSERT_EQ(view.processRows().size(), 2);
    // Only the application, pid 11, gets a Quit button; process(10, 30) is not one.
    EXPECT_EQ(view.processRows()[0]->quitButton(), nullptr);
    EXPECT_NE(view.processRows()[1]->quitButton(), nullptr);

    // The timer's pass samples again; Refresh buttons ask too.
    QMetaObject::invokeMethod(const_cast<QTimer*>(&view.refreshTimer()), "timeout", Qt::DirectConnection);
    // Firing the timer's timeout and pressing the processes' Refresh each take a sample, and the
    // items' Refresh loads them again: three samples and two loads in all.
    QTest::mouseClick(view.findChild<GlassCompatButton*>("refreshProcesses"), Qt::LeftButton);
    QTest::mouseClick(view.findChild<GlassCompatButton*>("refreshStartupItems"), Qt::LeftButton);
    waitFor([&] { return screen.script->processSamples.load() == 3 && screen.script->itemLoads.load() == 2; });

    // Hidden, it asks for nothing more.
    view.hide();
    // Hiding stops the timer, so no sample comes while hidden.
    EXPECT_FALSE(view.refreshTimer().isActive());
    // Shown again: the items once more and a sample at once.
    view.show();
    EXPECT_TRUE(view.refreshTimer().isActive());
    // One more of each: the fourth sample and the third load.
    waitFor([&] { return screen.script->processSamples.load() == 4 && screen.script->itemLoads.load() == 3; });
}

// Forty processes with loads falling from 40, pids 100 to 139, of which the screen shows the first
// fifteen, pids 100 to 114.
TEST(PerformanceView, FifteenRowsOfFortyAndNoRowsForNone)
{
    PerformanceScreen screen;
    QList<RunningProcess> many;
    for (int i = 0; i < 40; ++i) {
        many.append(process(100 + i, 40 - i));
    }
    screen.setProcesses(many);
    PerformanceView& view = screen.open();
    waitFor([&] { return screen.tools().processes().size() == 40; });
    test::settle();
    ASSERT_EQ(view.processRows().size(), 15);
    EXPECT_EQ(view.processRows().front()->process().pid, 100);
    EXPECT_EQ(view.processRows().back()->process().pid, 114);
    EXPECT_NE(view.findChild<RoleLabel*>("cpuColumn"), nullptr);
    EXPECT_EQ(view.findChild<RoleLabel*>("cpuColumn")->width(), ProcessRow::kCpuWidth);

    // A new order keeps each process's row.
    ProcessRow* third = view.processRows()[2];
    // Reversing the first fifteen puts pid 114 first and moves pid 102 from index 2 to index 12.
    std::reverse(many.begin(), many.begin() + 15);
    screen.setProcesses(many);
    screen.tools().refreshProcesses();
    waitFor([&] { return screen.tools().processes().front().pid == 114; });
    test::settle();
    // The same widget now stands at index 12, so a row follows its process instead of being
    // rebuilt.
    EXPECT_EQ(view.processRows()[12], third);

    // An empty sample leaves no rows but keeps the section's title; with no items ever set the
    // startup part shows its empty text and "0 enabled of 0".
    screen.setProcesses({});
    screen.tools().refreshProcesses();
    waitFor([&] { return screen.tools().processes().isEmpty(); });
    test::settle();
    EXPECT_TRUE(view.processRows().isEmpty());
    EXPECT_TRUE(view.findChild<RoleLabel*>("processTitle")->isVisible());
    EXPECT_TRUE(view.findChild<RoleLabel*>("noStartupItems")->isVisible());
    EXPECT_EQ(view.findChild<RoleLabel*>("startupCount")->text(), "0 enabled of 0");
}

TEST(PerformanceView, TheColumnLabelsEndWhereTheRowsColumnsEnd)
{
    PerformanceScreen screen;
    screen.setProcesses({process(10, 30), process(11, 5, true)});
    PerformanceView& view = screen.open();
    waitFor([&] { return screen.tools().processes().size() == 2; });
    test::settle();
    ASSERT_EQ(view.processRows().size(), 2);
    // Edges are mapped to the view so headers and row labels, which have different parents,
    // compare in one coordinate system.
    const auto rightEdge = [&view](const QWidget* widget) {
        return widget->mapTo(&view, QPoint(widget->width(), 0)).x();
    };
    const auto leftEdge = [&view](const QWidget* widget) { return widget->mapTo(&view, QPoint(0, 0)).x(); };
    for (ProcessRow* row : view.processRows()) {
        SCOPED_TRACE(row->process().pid);
        EXPECT_EQ(rightEdge(view.findChild<RoleLabel*>("cpuColumn")), rightEdge(row->findChild<RoleLabel*>("cpu")));
        EXPECT_EQ(rightEdge(view.findChild<RoleLabel*>("memoryColumn")),
                  rightEdge(row->findChild<RoleLabel*>("memory")));
        EXPECT_EQ(leftEdge(view.findChild<RoleLabel*>("processColumn")), leftEdge(row->findChild<QWidget*>("dot")));
    }
}

// Rows with a "Quit" and rows without keep one rhythm: a text line and the
// row's padding, the button's capsule no taller than that line.
TEST(PerformanceView, RowsWithAndWithoutQuitAreOneTextLineAndItsPaddingTall)
{
    PerformanceScreen screen;
    screen.setProcesses({process(10, 30), process(11, 5, true), process(12, 4), process(13, 3, true)});
    PerformanceView& view = screen.open();
    waitFor([&] { return view.processRows().size() == 4; });
    test::settle();
    // The height of one line of the name label, which every row's height is measured against.
    const int line = view.processRows()[0]->findChild<RoleLabel*>("name")->sizeHint().height();
    QList<int> tops;
    for (ProcessRow* row : view.processRows()) {
        SCOPED_TRACE(row->process().pid);
        // Rows with and without Quit give the same height, so the button does not stretch a row.
        EXPECT_EQ(row->height(), line + 2 * ProcessRow::kPaddingY);
        tops.append(row->y());
        if (const GlassCompatButton* quit = row->quitButton()) {
            // The button's area includes a focus margin on each side; taking it off leaves the
            // visible capsule, which must stay inside the row's padding.
            const int focus = int(GlassCompatButton::kFocusMargin);
            const QRect capsule =
                QRect(quit->mapTo(row, QPoint()), quit->size()).adjusted(focus, focus, -focus, -focus);
            EXPECT_GE(capsule.top(), ProcessRow::kPaddingY);
            // QRect::bottom() is the last pixel row, so one is added to compare with an exclusive
            // edge.
            EXPECT_LE(capsule.bottom() + 1, row->height() - ProcessRow::kPaddingY);
        }
    }
    for (qsizetype i = 1; i < tops.size(); ++i) {
        // Consecutive tops differ by exactly one row and the spacing, so no row adds height of its
        // own.
        EXPECT_EQ(tops[i] - tops[i - 1], line + 2 * ProcessRow::kPaddingY + PerformanceView::kProcessRowSpacing);
    }
}

TEST(PerformanceView, QuitAndSwitchGoThroughTheModelAndRefusalsRaiseBanners)
{
    PerformanceScreen screen;
    screen.setProcesses({process(50, 80, true)});
    screen.setItems({startupItem("agent", Scope::daemon, true)});
    PerformanceView& view = screen.open();
    waitFor([&] { return !screen.tools().processes().isEmpty() && !screen.tools().startupItems().isEmpty(); });
    test::settle();
    ASSERT_EQ(view.processRows().size(), 1);

    // A click on Quit asks a normal quit and the first action of the Quit menu a forced one, both
    // for pid 50, before any refusal is scripted.
    QTest::mouseClick(view.processRows()[0]->quitButton(), Qt::LeftButton);
    view.processRows()[0]->makeQuitMenu()->actions().front()->trigger();
    {
        std::lock_guard lock(screen.script->mutex);
        EXPECT_EQ(screen.script->quits, (QList<std::pair<qint32, bool>>{{50, false}, {50, true}}));
        // From here the engine answers refused, which the model reports as an error banner titled
        // with the process name.
        screen.script->quitAnswer = QuitOutcome::refused;
    }
    EXPECT_FALSE(screen.model->banner().has_value());
    QTest::mouseClick(view.processRows()[0]->quitButton(), Qt::LeftButton);
    ASSERT_TRUE(screen.model->banner().has_value());
    EXPECT_EQ(screen.model->banner()->title, "Could not quit process 50");
    EXPECT_EQ(screen.model->banner()->message,
              "The process did not respond. Try Force Quit, or it may be a system process.");
    EXPECT_TRUE(screen.model->banner()->isError);

    // A failed switch: the banner, the items read again, the switch back where it was.
    {
        std::lock_guard lock(screen.script->mutex);
        screen.script->switchFails = true;
    }
    // The item count before the click, so the wait below catches the reload the failure brings.
    const int loads = screen.script->itemLoads.load();
    // The item is enabled, so the click asks to disable it, which the script records and then
    // fails.
    QTest::mouseClick(view.startupRows()[0]->toggleSwitch(), Qt::LeftButton);
    waitFor([&] { return screen.script->itemLoads.load() > loads; });
    waitFor([&] { return screen.model->banner() && screen.model->banner()->title == "Could not change startup item"; });
    test::settle();
    {
        std::lock_guard lock(screen.script->mutex);
        EXPECT_EQ(screen.script->switches, (QList<std::pair<QString, bool>>{{"agent", false}}));
    }
    // After the failure and reload the switch shows on again, as the item still is.
    EXPECT_TRUE(view.startupRows()[0]->toggleSwitch()->isOn());
}

// A quit that finds its process already ended is no failure: there was
// nothing left to quit, and no banner calls it unresponsive.
TEST(PerformanceView, QuitEndsTheApplicationAndOneThatEndedSinceItWasListedIsNoFailure)
{
    PerformanceScreen screen;
    // Quits go to the real engine, so the two sleep processes are truly signalled.
    screen.script->quitThrough = ModelEngine::real().quit;
    QProcess live;
    QProcess ended;
    // Both are started and listed with their real start times before one is killed, so the screen
    // shows a row for a process that has since ended.
    for (QProcess* sleeper : {&live, &ended}) {
        sleeper->start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
        ASSERT_TRUE(sleeper->waitForStarted());
    }
    const auto listed = [](const QProcess& sleeper, const QString& name) {
        RunningProcess made = process(qint32(sleeper.processId()), 20, true);
        made.name = name;
        made.startTime = platform::processStartTime(QStringLiteral("/proc"), pid_t(made.pid));
        return made;
    };
    const RunningProcess liveRow = listed(live, QStringLiteral("sleeper"));
    const RunningProcess endedRow = listed(ended, QStringLiteral("gone"));
    ASSERT_NE(liveRow.startTime, 0u);
    ASSERT_NE(endedRow.startTime, 0u);
    // The row keeps the start time read while it ran, which the dead pid no longer matches.
    ended.kill();
    ASSERT_TRUE(ended.waitForFinished(30000));
    screen.setProcesses({liveRow, endedRow});
    screen.open();
    waitFor([&] { return screen.tools().processes().size() == 2; });
    test::settle();
    ASSERT_NE(screen.rowOf(endedRow.pid), nullptr);
    ASSERT_NE(screen.rowOf(liveRow.pid), nullptr);

    // Both a normal and a forced quit of the ended process pass with no banner, and they do not
    // touch the live one.
    QTest::mouseClick(screen.rowOf(endedRow.pid)->quitButton(), Qt::LeftButton);
    screen.rowOf(endedRow.pid)->makeQuitMenu()->actions().front()->trigger();
    EXPECT_FALSE(screen.model->banner().has_value());
    EXPECT_EQ(live.state(), QProcess::Running);

    QTest::mouseClick(screen.rowOf(liveRow.pid)->quitButton(), Qt::LeftButton);
    EXPECT_FALSE(screen.model->banner().has_value());
    ASSERT_TRUE(live.waitForFinished(30000));
    // A normal quit ends the live sleep by a signal, which QProcess reports as a crash exit.
    EXPECT_EQ(live.exitStatus(), QProcess::CrashExit);
}

TEST(PerformanceView, QuitAndForceQuitRefuseTheFirstProcessAndThisOne)
{
    PerformanceScreen screen;
    screen.script->quitThrough = ModelEngine::real().quit;
    // Both look like the user's own live applications, so only their pids
    // stand in the way.
    test::FixtureTree tree;
    // The process root points at a fixture tree for this test, so the engine reads the stat and
    // status files written below instead of the machine's.
    const platform::Seam<QString>::Override proc(platform::procRoot(), tree.path("proc"));
    const uid_t user = platform::userId().get();
    const qint32 self = qint32(::getpid());
    // Pid 1 and this test's own pid are each given a stat line whose start time, 4242, matches the
    // rows' startTime, and a status whose real uid is the current user.
    for (const qint32 pid : {1, self}) {
        tree.file(QStringLiteral("proc/%1/stat").arg(pid),
                  QByteArray::number(pid) + " (listed) S 0 1 1 0 -1 0 0 0 0 0 5 0 0 0 20 0 1 0 4242 1000 1 0\n");
        tree.file(QStringLiteral("proc/%1/status").arg(pid), "Uid:\t" + QByteArray::number(user) + "\t0\t0\t0\n");
    }
    RunningProcess first = process(1, 90, true);
    first.name = QStringLiteral("init");
    first.startTime = 4242;
    RunningProcess us = process(self, 80, true);
    us.name = QStringLiteral("harborlite");
    us.startTime = 4242;
    screen.setProcesses({first, us});
    screen.open();
    waitFor([&] { return screen.tools().processes().size() == 2; });
    test::settle();
    ASSERT_NE(screen.rowOf(1), nullptr);
    ASSERT_NE(screen.rowOf(self), nullptr);

    struct Case {
        qint32 pid;
        bool force;
        QString title;
    };
    const std::vector<Case> cases = {
        {1, false, "Could not quit init"},
        {self, false, "Could not quit harborlite"},
        {1, true, "Could not quit init"},
        {self, true, "Could not quit harborlite"},
    };
    // The banner is cleared before each case, so each assertion sees only that case's banner.
    for (const Case& c : cases) {
        screen.model->setBanner(std::nullopt);
        ProcessRow* row = screen.rowOf(c.pid);
        ASSERT_NE(row, nullptr) << c.title.toStdString();
        if (c.force) {
            row->makeQuitMenu()->actions().front()->trigger();
        } else {
            QTest::mouseClick(row->quitButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(screen.model->banner().has_value()) << c.title.toStdString();
        EXPECT_EQ(screen.model->banner()->title, c.title);
        EXPECT_TRUE(screen.model->banner()->isError);
    }
    // All four requests reached the engine, so the refusals come from the real quit, not from the
    // view holding them back.
    std::lock_guard lock(screen.script->mutex);
    EXPECT_EQ(screen.script->quits,
              (QList<std::pair<qint32, bool>>{{1, false}, {self, false}, {1, true}, {self, true}}));
}

namespace {

// The pids of the shown rows, top to bottom.
QList<qint32> rowPids(const PerformanceView& view)
{
    QList<qint32> pids;
    for (ProcessRow* row : view.processRows()) {
        pids << row->process().pid;
    }
    return pids;
}

// Samples the processes again and waits until the screen has them.
void resample(PerformanceScreen& screen, QList<RunningProcess> processes)
{
    screen.setProcesses(processes);
    screen.tools().refreshProcesses();
    // Compares whole processes, so figures changed with the same pids are waited for too.
    waitFor([&] { return screen.tools().processes() == processes; });
    test::settle();
}

} // namespace

// The rows hold their places while the pointer is over them, showing each
// process's newer figures, and take the new order once it leaves.
TEST(PerformanceView, RowsDoNotMoveUnderThePointer)
{
    PerformanceScreen screen;
    screen.setProcesses({process(10, 80, true), process(11, 10, true)});
    PerformanceView& view = screen.open();
    waitFor([&] { return view.processRows().size() == 2; });
    ASSERT_EQ(rowPids(view), (QList<qint32>{10, 11}));
    ProcessRow* first = view.processRows()[0];

    // An enter event on the process list holds the rows, as a pointer over them would.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(view.processList(), &enter);
    // While held, the new order and the new pid 12 are not shown: the two rows stay where they
    // were.
    resample(screen, {process(11, 90, true), process(10, 5, true), process(12, 3, true)});
    EXPECT_EQ(rowPids(view), (QList<qint32>{10, 11}));
    EXPECT_EQ(view.processRows()[0], first);
    // The held row still shows its process's newest load, 5 percent.
    EXPECT_EQ(first->findChild<RoleLabel*>("cpu")->text(), "5.0%");

    QEvent leave(QEvent::Leave);
    // The leave event lets go, and the rows take the sample's order with pid 12 added.
    QCoreApplication::sendEvent(view.processList(), &leave);
    test::settle();
    EXPECT_EQ(rowPids(view), (QList<qint32>{11, 10, 12}));
}

// After a Quit the pointer rests on the list, which holds the rows in their
// places: at the next sample the row of the process that ended keeps its place
// but is greyed and has no Quit left to press, and it goes once the list is
// let go. A row merely below the fifteenth keeps its Quit and its new figures.
TEST(PerformanceView, AProcessThatEndsWhileTheListIsHeldLosesItsQuitAtTheNextSample)
{
    PerformanceScreen screen;
    // The real quit signals the sleep process, so it has truly ended by the next sample.
    screen.script->quitThrough = ModelEngine::real().quit;
    QProcess busy;
    busy.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(busy.waitForStarted());
    RunningProcess busyRow = process(qint32(busy.processId()), 100, true, 1'700'000);
    busyRow.name = QStringLiteral("Busy Tool");
    busyRow.startTime = platform::processStartTime(QStringLiteral("/proc"), pid_t(busyRow.pid));
    ASSERT_NE(busyRow.startTime, 0u);
    const RunningProcess editor = process(10, 5, true);
    screen.setProcesses({busyRow, editor});
    PerformanceView& view = screen.open();
    waitFor([&] { return view.processRows().size() == 2; });
    ASSERT_NE(screen.rowOf(busyRow.pid), nullptr);

    QTest::mouseClick(screen.rowOf(busyRow.pid)->quitButton(), Qt::LeftButton);
    // Holding the list right after the click leaves the pointer resting on it, as it would after
    // pressing Quit.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(view.processList(), &enter);
    ASSERT_TRUE(busy.waitForFinished(30000));
    EXPECT_FALSE(screen.model->banner().has_value());

    // The next sample lists the editor alone, below fifteen busier ones.
    QList<RunningProcess> sampled;
    // Fifteen processes with loads 50 down to 36 fill the shown rows, putting the editor sixteenth
    // at 0.5.
    for (int i = 0; i < 15; ++i) {
        sampled.append(process(200 + i, 50 - i));
    }
    RunningProcess idleEditor = editor;
    idleEditor.cpu = 0.5;
    sampled.append(idleEditor);
    resample(screen, sampled);
    // Held, the list keeps both earlier rows though neither is among the sample's first fifteen.
    EXPECT_EQ(rowPids(view), (QList<qint32>{busyRow.pid, 10}));
    ProcessRow* ended = screen.rowOf(busyRow.pid);
    ASSERT_NE(ended, nullptr);
    // The ended process has no Quit and blank figures, its name in the tertiary ink.
    EXPECT_FALSE(ended->quitButton()->isVisible());
    EXPECT_EQ(ended->findChild<RoleLabel*>("name")->color(), Palette::inkTertiary());
    EXPECT_EQ(ended->findChild<RoleLabel*>("cpu")->text(), QString());
    EXPECT_EQ(ended->findChild<RoleLabel*>("memory")->text(), QString());
    ProcessRow* below = screen.rowOf(10);
    EXPECT_TRUE(below->quitButton()->isVisible());
    EXPECT_EQ(below->findChild<RoleLabel*>("cpu")->text(), "0.5%");
    EXPECT_EQ(below->findChild<RoleLabel*>("name")->color(), Palette::ink());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.processList(), &leave);
    test::settle();
    // Once let go the list shows the sample's first fifteen, which hold neither the ended process
    // nor the editor.
    EXPECT_EQ(rowPids(view).size(), 15);
    EXPECT_EQ(screen.rowOf(busyRow.pid), nullptr);
    EXPECT_EQ(screen.rowOf(10), nullptr);
}

// The sample holds the forty busiest processes: one that drops out of it
// while the list is held still runs, and its row keeps its Quit and its
// figures; one that ended is greyed and says nothing of its figures, with no
// Quit. The machine tells them apart: the pid still names the process
// sampled (its start time), or not.
TEST(PerformanceView, OnlyAProcessThatEndedLosesItsQuit)
{
    PerformanceScreen screen;
    // Whether a process has ended is asked of the machine, which compares the pid's start time
    // with the one sampled.
    screen.script->endedThrough = ModelEngine::real().hasEnded;
    QProcess quiet;
    QProcess ending;
    QList<RunningProcess> shown;
    for (QProcess* program : {&quiet, &ending}) {
        program->start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
        ASSERT_TRUE(program->waitForStarted());
        RunningProcess row = process(qint32(program->processId()), 6, true, 9'000'000);
        row.startTime = platform::processStartTime(QStringLiteral("/proc"), pid_t(row.pid));
        ASSERT_NE(row.startTime, 0u);
        shown.append(row);
    }
    // Kills the quiet sleep process whatever way the test leaves; the other is killed below.
    const auto stopQuiet = qScopeGuard([&] {
        quiet.kill();
        quiet.waitForFinished(test::kWaitLimitMilliseconds);
    });
    screen.setProcesses(shown);
    PerformanceView& view = screen.open();
    waitFor([&] { return view.processRows().size() == 2; });
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(view.processList(), &enter);
    // One process ends while the list is held; the other keeps running.
    ending.kill();
    ASSERT_TRUE(ending.waitForFinished(test::kWaitLimitMilliseconds));

    // Forty busier processes, then the quiet one, which the sample leaves out.
    QList<RunningProcess> machine;
    // Forty busier processes, loads 90 down to 51, take every place the sample has, so the quiet
    // one falls out of it while still running.
    for (int i = 0; i < 40; ++i) {
        machine.append(process(300 + i, 90 - i));
    }
    RunningProcess idle = shown.first();
    idle.cpu = 0.1;
    machine.append(idle);
    screen.setProcesses(machine);
    screen.tools().refreshProcesses();
    // The model holds only the first forty, which shows the sampler was asked for forty.
    waitFor([&] { return screen.tools().processes() == machine.mid(0, 40); });
    test::settle();

    ASSERT_EQ(rowPids(view), (QList<qint32>{shown[0].pid, shown[1].pid}));
    ProcessRow* running = screen.rowOf(shown[0].pid);
    // The running process keeps its Quit and its last figures, 6 percent and 9'000'000 bytes,
    // since the sample has none newer for it.
    EXPECT_TRUE(running->quitButton()->isVisible());
    EXPECT_EQ(running->findChild<RoleLabel*>("name")->color(), Palette::ink());
    EXPECT_EQ(running->findChild<RoleLabel*>("cpu")->text(), "6.0%");
    EXPECT_EQ(running->findChild<RoleLabel*>("memory")->text(), Format::byteText(9'000'000));
    ProcessRow* ended = screen.rowOf(shown[1].pid);
    // The process that ended has no Quit, blank figures and tertiary ink.
    EXPECT_FALSE(ended->quitButton()->isVisible());
    EXPECT_EQ(ended->findChild<RoleLabel*>("name")->color(), Palette::inkTertiary());
    EXPECT_EQ(ended->findChild<RoleLabel*>("cpu")->text(), QString());
    EXPECT_EQ(ended->findChild<RoleLabel*>("memory")->text(), QString());

    // Its Quit still reaches the running process.
    QTest::mouseClick(running->quitButton(), Qt::LeftButton);
    {
        std::lock_guard lock(screen.script->mutex);
        // The running row's Quit still asks a quit of that process alone.
        EXPECT_EQ(screen.script->quits, (QList<std::pair<qint32, bool>>{{shown[0].pid, false}}));
    }
}

// Quit goes to the process the row showed when the button went down: a new
// sample before the release, in which the pid now names a later process,
// neither moves the row nor changes what is asked to quit.
TEST(PerformanceView, QuitActsOnTheProcessPressedEvenWhenItsPidIsReused)
{
    PerformanceScreen screen;
    screen.setProcesses({process(50, 80, true)});
    PerformanceView& view = screen.open();
    waitFor([&] { return view.processRows().size() == 1; });
    GlassCompatButton* quit = view.processRows()[0]->quitButton();
    ASSERT_NE(quit, nullptr);

    // A press holds the list by itself, with no enter event.
    QTest::mousePress(quit, Qt::LeftButton);
    // The same pid with start time 7777 stands for a later process that reused it.
    RunningProcess later = process(50, 90, true);
    later.startTime = 7777;
    resample(screen, {process(60, 95, true), later});
    // The pressed row keeps its place, and the new pid 60 is not shown yet.
    ASSERT_EQ(rowPids(view), QList<qint32>{50});
    // The process pressed is no longer listed: its Quit stays until let go.
    EXPECT_TRUE(quit->isVisible());
    QTest::mouseRelease(quit, Qt::LeftButton);
    {
        std::lock_guard lock(screen.script->mutex);
        // The quit asks for start time 1050, pid 50's from the builder, which is the process shown
        // at the press, not the later 7777.
        EXPECT_EQ(screen.script->quitStarts, QList<quint64>{1050});
    }
    // After the release the Quit goes, since the process pressed is no longer listed.
    EXPECT_FALSE(quit->isVisible());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.processList(), &leave);
    test::settle();
    // Let go, the list takes the sample's order, and its pid 50 row now shows the later process.
    waitFor([&] { return rowPids(view) == QList<qint32>{60, 50}; });
    EXPECT_EQ(view.processRows()[1]->process().startTime, 7777u);
}

// The model keeps sampling whichever screen is shown: the chart draws the
// loads it holds as soon as the screen shows, then each new sample, the same
// load again included, keeping the newest 60.
TEST(PerformanceView, TheChartDrawsTheModelsHistoryOnArrivalAndFollowsEachSample)
{
    PerformanceScreen screen;
    // Three samples are taken before the view exists, so the model's history already has them when
    // it opens.
    for (const double load : {0.2, 0.7, 0.4}) {
        screen.sampleLoad(load);
    }
    PerformanceView& view = screen.open();
    // The view shows the model's history at once, with no sample of its own.
    EXPECT_EQ(view.history(), (std::vector<double>{0.2, 0.7, 0.4}));
    auto* chart = view.findChild<CpuHistoryChart*>();
    EXPECT_EQ(chart->history(), view.history());
    // Drawn at once: the line shows in the chart's pixels.
    QImage drawn(chart->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    chart->render(&drawn);
    // Counts pixels more than half opaque; more than one row's width of them shows a line was
    // drawn.
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            inked += qAlpha(drawn.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, drawn.width());

    // A repeated load is still a new sample and is appended.
    screen.sampleLoad(0.4);
    EXPECT_EQ(view.history(), (std::vector<double>{0.2, 0.7, 0.4, 0.4}));
    // Sixty-one more make 65 values, 0.2, 0.7, 0.4, 0.4, then 0.01 to 0.61; keeping the newest 60
    // drops the first five, so 0.02 leads.
    for (int i = 1; i <= 61; ++i) {
        screen.sampleLoad(i / 100.0);
    }
    ASSERT_EQ(view.history().size(), 60u);
    EXPECT_EQ(view.history().front(), 0.02);
    EXPECT_EQ(view.history().back(), 0.61);
    EXPECT_EQ(chart->history(), view.history());
    ASSERT_EQ(view.tiles().size(), 3);
    EXPECT_EQ(view.tiles()[0]->value(), Format::percent(0.61));

    // Hidden, the chart is left alone; shown again, it has the samples taken meanwhile.
    view.hide();
    // While hidden the view keeps its history at 0.61 though the model has sampled 0.9.
    screen.sampleLoad(0.9);
    EXPECT_EQ(view.history().back(), 0.61);
    view.show();
    // Shown again, it takes the model's history, now ending in 0.9.
    EXPECT_EQ(view.history().back(), 0.9);

    // A battery brings the fourth tile.
    screen.next->batteryLevel = 0.1;
    // A battery level in the sample adds the fourth tile; the history is still capped at 60.
    screen.sampleLoad(0.3);
    ASSERT_EQ(view.tiles().size(), 4);
    EXPECT_EQ(view.history().back(), 0.3);
    EXPECT_EQ(view.history().size(), 60u);
}

TEST(PerformanceView, TheRouteShowsTheScreen)
{
    // Routing to performance makes the detail screen a PerformanceView.
    PerformanceScreen screen;
    const ScreenServices services = ScreenServices::real();
    std::unique_ptr<QWidget> shown(makeDetailScreen(Route::performance, *screen.model, services));
    EXPECT_NE(qobject_cast<PerformanceView*>(shown.get()), nullptr);
}

// Looks ----------------------------------------------------------------------

TEST(PerformanceViewLook, WritesTheScreenLightAndDark)
{
    PerformanceScreen screen;
    // Items cover an orphaned daemon, a disabled signed global agent with an owning app, and an
    // enabled user agent, with processes from over 100 percent load down to 0.1.
    StartupItem broken = startupItem("com.example.helper", Scope::daemon, true);
    broken.isOrphaned = true;
    StartupItem signedItem = startupItem("Backup", Scope::globalAgent, false);
    signedItem.signature.isValid = true;
    signedItem.owningAppName = QStringLiteral("Backup Tool");
    signedItem.runsAtLoad = true;
    signedItem.keepsAlive = true;
    StartupItem sync = startupItem("sync.service", Scope::userAgent, true);
    sync.runsAtLoad = true;
    screen.setItems({signedItem, broken, sync});
    screen.setProcesses({process(3100, 132.4, true, 1'800'000'000), process(220, 48.0, false, 320'000'000),
                         process(4150, 16.2, true, 90'000'000), process(12, 2.5), process(1, 0.1, false, 8'000'000)});
    screen.next->cpuUser = 0.31;
    screen.next->cpuSystem = 0.12;
    screen.next->memoryUsed = 9'800'000'000;
    screen.next->memoryTotal = 16'000'000'000;
    screen.next->networkIn = 2'400'000;
    screen.next->networkOut = 310'000;
    screen.next->uptime = 3 * 86400 + 5 * 3600;
    // The first sample starts the loop and sets every figure on the tiles before the screen is
    // drawn.
    screen.sampleLoad(0.42);
    screen.tools().refreshProcesses();
    screen.tools().loadStartupItems();
    waitFor([&] { return screen.tools().processes().size() == 5 && screen.tools().startupItems().size() == 3; });
    // Each size is rendered light and dark, which makes the two files expected.
    for (const QSize size : {QSize(1000, 1000), QSize(1400, 900)}) {
        const QStringList files = test::renderScreens(
            [&]() -> QWidget* {
                auto* view = new PerformanceView(screen.tools(), screen.feed());
                for (int i = 0; i < 40; ++i) {
                    // The loads cycle through 0.3 to 0.55 in steps of 0.025 (i = 1 gives 7, so 0.3
                    // + 0.175 = 0.475), so the chart has a varied line when it is drawn.
                    screen.sampleLoad(0.3 + 0.25 * ((i * 7) % 11) / 10.0);
                }
                return view;
            },
            QStringLiteral("performance-") + QString::number(size.width()), size);
        EXPECT_EQ(files.size(), 2);
    }
}
