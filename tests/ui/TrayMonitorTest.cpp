/*
 * Checks the tray monitor, starting with the pure rules of the menu-bar label and panel: which
 * kinds show, the summary text, where the panel goes and the sparkline. It then builds panels and
 * tray items over a TrayFixture model whose system samples, process lists and maintenance runs are
 * the test's. TrayTest makes that model before each test body, so every panel and tray a test
 * makes reads the same monitor stores and settings. A fake embedded tray, present from the start,
 * decides whether the icon can go in. Background samples are awaited with waitFor, runner drains
 * and settle before anything is checked.
 */
#include "TrayFixture.h"
#include "model/MonitorFeed.h"
#include "model/MonitorSettings.h"
#include "model/ScanSession.h"
#include "model/SystemTools.h"
#include "shared/Formatting.h"
#include "support/FakeXEmbedTray.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/PlainSymbolButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/monitor/FittingLabel.h"
#include "ui/monitor/ModelMonitorInputs.h"
#include "ui/monitor/ProcessDot.h"
#include "ui/tray/MenuBarLabel.h"
#include "ui/tray/MenuBarPanel.h"
#include "ui/tray/PanelMonitorRow.h"
#include "ui/tray/TrayItem.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <algorithm>

using namespace harborlite;

namespace {

// Short names so the tables below stay readable.
constexpr MonitorKind cpu = MonitorKind::cpu;
constexpr MonitorKind memory = MonitorKind::memory;
constexpr MonitorKind storage = MonitorKind::storage;
constexpr MonitorKind network = MonitorKind::network;
constexpr MonitorKind battery = MonitorKind::battery;
constexpr MonitorKind processes = MonitorKind::processes;
constexpr MonitorKind junk = MonitorKind::junk;

// Three tasks with the unrelated one first, so the panel must find freeRAM and flushDNS by id;
// both need /bin/sh and reindex needs no tool. Index 2 is flushDNS, which a later test changes.
QList<MaintenanceTask> someTasks()
{
    MaintenanceTask free;
    free.id = QStringLiteral("freeRAM");
    free.requiredTool = QStringLiteral("/bin/sh");
    MaintenanceTask flush;
    flush.id = QStringLiteral("flushDNS");
    flush.requiredTool = QStringLiteral("/bin/sh");
    MaintenanceTask other;
    other.id = QStringLiteral("reindex");
    return {other, free, flush};
}

// count values from 0 in steps of 0.01; ramp(90) ends at 0.89.
std::vector<double> ramp(int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(i / 100.0);
    }
    return values;
}

class TrayTest : public testing::Test {
protected:
    test::TrayFixture fixture;
    // Starts present, so a tray made without changing it is inserted at once.
    std::shared_ptr<test::FakeXEmbedTray> embedded = std::make_shared<test::FakeXEmbedTray>(true);

    // Made before any panel or tray, since both read the model's stores when built.
    TrayTest() { fixture.makeTrayedModel(); }

    AppModel& model() { return *fixture.model; }

    std::unique_ptr<TrayItem> makeTray(QList<MaintenanceTask> tasks = someTasks())
    {
        return std::make_unique<TrayItem>(model().monitorStores(), model().settings(), test::showsRoute(model()),
                                          TrayHosts{embedded, std::nullopt}, std::move(tasks));
    }

    std::unique_ptr<MenuBarPanel> makePanel(QList<MaintenanceTask> tasks = someTasks())
    {
        return std::make_unique<MenuBarPanel>(model().monitorStores(), test::showsRoute(model()), std::move(tasks));
    }
};

} // namespace

// Processes are dropped before the cut: of six chosen, five remain and storage is the fourth kept,
// so battery goes. Repeats stay, so three cpu entries show as three.
TEST(MenuBarLabel, KindsLeaveProcessesOutThenKeepTheFirstFour)
{
    const struct {
        const char* name;
        std::vector<MonitorKind> chosen;
        std::vector<MonitorKind> shown;
    } rows[] = {
        {"processes among six", {memory, processes, cpu, network, storage, battery}, {memory, cpu, network, storage}},
        {"only processes", {processes}, {}},
        {"nothing", {}, {}},
        {"the default", {cpu, memory, network}, {cpu, memory, network}},
        {"four stay whole", {junk, battery, cpu, memory}, {junk, battery, cpu, memory}},
        {"repeats are kept", {cpu, cpu, processes, cpu}, {cpu, cpu, cpu}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MenuBarLabel::kinds(row.chosen), row.shown);
    }
}

// A cpu usage of 0.42 reads 42%; one kind has no separator, and no kinds gives an empty string.
TEST(MenuBarLabel, SummaryJoinsTheCompactReadingsWithAMiddleDot)
{
    MonitorInputs inputs;
    inputs.snapshot.cpuUsage = 0.42;
    inputs.snapshot.memoryUsed = 1'234'567;
    inputs.snapshot.networkIn = 2'000;
    const QString expected = monitorReading(cpu, inputs).compact + QStringLiteral(u" \u00B7 ")
        + monitorReading(memory, inputs).compact + QStringLiteral(u" \u00B7 ")
        + monitorReading(network, inputs).compact;
    EXPECT_EQ(MenuBarLabel::summary({cpu, memory, network}, inputs), expected);
    EXPECT_TRUE(MenuBarLabel::summary({cpu, memory, network}, inputs).startsWith(QStringLiteral("42%")));
    EXPECT_EQ(MenuBarLabel::summary({}, inputs), QString());
    EXPECT_EQ(MenuBarLabel::summary({cpu}, inputs), QStringLiteral("42%"));
}

// Zero or negative uptime reads Monitoring, anything above it "Up" plus the duration; a task id
// not in the list gives no task.
TEST(MenuBarPanel, PresentationRules)
{
    EXPECT_EQ(MenuBarPanel::panelKinds(), (std::vector<MonitorKind>{cpu, memory, storage, network, battery, junk}));
    EXPECT_EQ(MenuBarPanel::statusLine(0), QStringLiteral("Monitoring"));
    EXPECT_EQ(MenuBarPanel::statusLine(-3), QStringLiteral("Monitoring"));
    EXPECT_EQ(MenuBarPanel::statusLine(3725), QStringLiteral("Up ") + Format::duration(3725));
    EXPECT_EQ(MenuBarPanel::task(someTasks(), QStringLiteral("flushDNS"))->id, QStringLiteral("flushDNS"));
    EXPECT_FALSE(MenuBarPanel::task(someTasks(), QStringLiteral("missing")).has_value());
}

// Worked case: an icon at x 600, 24 wide, has its Qt centre at 611, so the 348-wide panel starts
// at 611 - 174 and sits kGap below the icon's bottom at 24. Near an edge it is pushed in to keep
// kGap. Where there is no room for the panel and the gap beneath it, it goes above. A screen with
// 4 pixels to spare splits them, 2 on each side. With no icon rectangle the panel sits in the
// top-right corner, kGap in from both edges.
TEST(MenuBarPanel, PlacementUnderTheIconKeepsTheGapToTheScreensEdgesElseAtTheTopRight)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize size(348, 500);
    const int gap = MenuBarPanel::kGap;
    const struct {
        const char* name;
        QRect tray;
        QRect screen;
        QPoint expected;
    } rows[] = {
        {"centred under the icon", QRect(600, 0, 24, 24), screen, QPoint(611 - 174, 24 + gap)},
        {"the gap to the right edge", QRect(1250, 0, 24, 24), screen, QPoint(1280 - gap - 348, 24 + gap)},
        {"the gap to the left edge", QRect(2, 0, 24, 24), screen, QPoint(gap, 24 + gap)},
        {"above an icon at the bottom", QRect(600, 776, 24, 24), screen, QPoint(611 - 174, 776 - gap - 500)},
        {"above an icon in the bottom-right corner", QRect(1256, 776, 24, 24), screen,
         QPoint(1280 - gap - 348, 776 - gap - 500)},
        {"below only with the gap under it too", QRect(600, 566, 24, 24), QRect(0, 0, 1280, 1100),
         QPoint(611 - 174, 566 - gap - 500)},
        {"under a top panel outside the available area", QRect(1250, 0, 24, 24), QRect(0, 24, 1280, 776),
         QPoint(1280 - gap - 348, 24 + gap)},
        {"a second screen's right edge", QRect(2540, 0, 24, 24), QRect(1280, 0, 1280, 800),
         QPoint(2560 - gap - 348, 24 + gap)},
        {"a screen barely wider than the panel shares what room is left", QRect(10, 0, 24, 24), QRect(0, 0, 352, 800),
         QPoint(2, 24 + gap)},
        {"no icon place: the top-right corner", QRect(), screen, QPoint(1280 - gap - 348, gap)},
        {"no icon place on a screen not at the origin", QRect(), QRect(1280, 0, 1024, 768),
         QPoint(1280 + 1024 - gap - 348, gap)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QPoint placed = MenuBarPanel::placement(row.tray, size, row.screen);
        EXPECT_EQ(placed, row.expected);
        // Never over the icon.
        EXPECT_FALSE(QRect(placed, size).intersects(row.tray));
    }
    // A screen shorter than the panel shows it from its top.
    EXPECT_EQ(MenuBarPanel::placement(QRect(600, 200, 24, 24), size, QRect(0, 0, 1280, 400)), QPoint(611 - 174, 0));
}

// Fewer than two values show no sparkline; of ramp(90) only the last 24, 0.66 to 0.89, are drawn,
// and two values pass through whole.
TEST(PanelMonitorRow, SparklineShowsTheLast24ValuesAndNeedsTwo)
{
    PanelMonitorRow row(cpu);
    MonitorReading reading = monitorReading(cpu, {});
    EXPECT_FALSE(row.isSparklineShown());
    reading.series = {0.5};
    row.setReading(reading);
    EXPECT_FALSE(row.isSparklineShown());
    reading.series = ramp(90);
    row.setReading(reading);
    EXPECT_TRUE(row.isSparklineShown());
    const std::vector<double> shown = PanelMonitorRow::sparklineValues(reading.series);
    ASSERT_EQ(shown.size(), 24u);
    EXPECT_DOUBLE_EQ(shown.front(), 66 / 100.0);
    EXPECT_DOUBLE_EQ(shown.back(), 89 / 100.0);
    EXPECT_EQ(PanelMonitorRow::sparklineValues({0.1, 0.2}).size(), 2u);

    // Headline, caption and title labels are found by object name; the headline keeps its fixed
    // width whatever its text.
    reading.headline = QStringLiteral("12.3 GB");
    reading.caption = QStringLiteral("of 16 GB");
    row.setReading(reading);
    EXPECT_EQ(row.findChild<FittingLabel*>(QStringLiteral("headline"))->text(), QStringLiteral("12.3 GB"));
    EXPECT_EQ(row.findChild<FittingLabel*>(QStringLiteral("headline"))->width(), PanelMonitorRow::kHeadlineWidth);
    EXPECT_EQ(row.findChild<RoleLabel*>(QStringLiteral("caption"))->text(), QStringLiteral("of 16 GB"));
    EXPECT_EQ(row.findChild<RoleLabel*>(QStringLiteral("title"))->text(), QStringLiteral("CPU"));
}

TEST_F(TrayTest, PanelShowsSixRowsWhateverTheSettingsSay)
{
    // The menu-bar choice is emptied to show that the panel's rows do not depend on it.
    model().settings().setMenuBar({});
    auto panel = makePanel();
    EXPECT_EQ(panel->width(), MenuBarPanel::kWidth);
    std::vector<MonitorKind> kinds;
    for (PanelMonitorRow* row : panel->rows()) {
        kinds.push_back(row->kind());
    }
    EXPECT_EQ(kinds, MenuBarPanel::panelKinds());
    // Before any sample the status reads Monitoring, the sampling label shows and no process rows
    // exist.
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Monitoring"));
    EXPECT_FALSE(panel->samplingLabel()->isHidden());
    EXPECT_EQ(panel->samplingLabel()->text(), QString::fromUtf8("Sampling\u2026"));
    EXPECT_EQ(panel->processRowCount(), 0);
    // Before the first sample every row reads the zero snapshot.
    EXPECT_EQ(panel->rows()[4]->reading(), monitorReading(battery, {}));
}

TEST_F(TrayTest, PanelFollowsTheModelAndShowsTheFourHeaviestProcesses)
{
    // A separate fixture, because trayedSetup copies snapshot into the sampler only when the model
    // is made; uptime 3725 and cpu 0.5 must be set first.
    test::TrayFixture fresh;
    fresh.snapshot.uptime = 3725;
    fresh.snapshot.cpuUsage = 0.5;
    AppModel& live = fresh.makeTrayedModel();
    MenuBarPanel panel(live.monitorStores(), test::showsRoute(live), someTasks());
    live.monitorFeed().refreshSnapshot();
    // Waiting for uptime above zero means the refreshed snapshot has reached the model.
    test::waitFor([&] { return live.monitorFeed().snapshot().uptime > 0; });
    // Forty processes, yet only kProcessRows rows, four here, are shown; proc0 at cpu 90 reads
    // "90.0%".
    fresh.setProcesses(test::TrayFixture::processList(40));
    fresh.sampleProcesses();
    panel.refresh();
    EXPECT_EQ(panel.statusLabel()->text(), QStringLiteral("Up ") + Format::duration(3725));
    EXPECT_EQ(panel.rows()[0]->reading(), monitorReading(cpu, monitorInputs(live.monitorStores())));
    EXPECT_TRUE(panel.samplingLabel()->isHidden());
    ASSERT_EQ(panel.processRowCount(), MenuBarPanel::kProcessRows);
    const QList<QWidget*> rows = panel.findChildren<QWidget*>(QStringLiteral("processRow"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0]->findChild<RoleLabel*>(QStringLiteral("name"))->text(), QStringLiteral("proc0"));
    EXPECT_EQ(rows[0]->findChild<RoleLabel*>(QStringLiteral("cpu"))->text(), QStringLiteral("90.0%"));
    EXPECT_EQ(rows[3]->findChild<RoleLabel*>(QStringLiteral("name"))->text(), QStringLiteral("proc3"));
}

TEST_F(TrayTest, ProcessRowsStayWhileTheHeaviestProcessesChange)
{
    // Process rows are widgets kept across refreshes: the same four are reused when the list
    // changes, and shrinking to two keeps the first.
    fixture.setProcesses(test::TrayFixture::processList(4));
    fixture.sampleProcesses();
    auto panel = makePanel();
    const QList<QWidget*> rows = panel->findChildren<QWidget*>(QStringLiteral("processRow"));
    ASSERT_EQ(rows.size(), 4);

    // Reversed, the list runs proc3 to proc0 with the first renamed newcomer; the rows follow the
    // sample's order, so proc0 lands last though its cpu is highest.
    QList<RunningProcess> next = test::TrayFixture::processList(4);
    std::reverse(next.begin(), next.end());
    next[0].pid = 900;
    next[0].name = QStringLiteral("newcomer");
    fixture.setProcesses(next);
    fixture.sampleProcesses();
    panel->refresh();
    EXPECT_EQ(panel->findChildren<QWidget*>(QStringLiteral("processRow")), rows);
    EXPECT_EQ(rows[0]->findChild<RoleLabel*>(QStringLiteral("name"))->text(), QStringLiteral("newcomer"));
    EXPECT_EQ(rows[3]->findChild<RoleLabel*>(QStringLiteral("name"))->text(), QStringLiteral("proc0"));

    fixture.setProcesses(test::TrayFixture::processList(2));
    fixture.sampleProcesses();
    panel->refresh();
    const QList<QWidget*> fewer = panel->findChildren<QWidget*>(QStringLiteral("processRow"));
    ASSERT_EQ(fewer.size(), 2);
    EXPECT_EQ(fewer[0], rows[0]);
    EXPECT_EQ(fewer[0]->findChild<RoleLabel*>(QStringLiteral("name"))->text(), QStringLiteral("proc0"));
}

TEST_F(TrayTest, ProcessDotsAndTheirOneDecimalShare)
{
    // The dot's role follows each cpu: 123.456 is danger, 50 and 15.1 are warning and 15.0 is
    // accent, so 15.0 falls outside the warning band.
    QList<RunningProcess> list = test::TrayFixture::processList(4);
    list[0].cpu = 123.456;
    list[1].cpu = 50.0;
    list[2].cpu = 15.1;
    list[3].cpu = 15.0;
    fixture.setProcesses(list);
    fixture.sampleProcesses();
    auto panel = makePanel();
    const QList<QWidget*> rows = panel->findChildren<QWidget*>(QStringLiteral("processRow"));
    ASSERT_EQ(rows.size(), 4);
    const PaletteRole expected[] = {PaletteRole::danger, PaletteRole::warning, PaletteRole::warning,
                                    PaletteRole::accent};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i]->findChild<ProcessDot*>()->currentRole(), expected[i]) << i;
    }
    // The share is shown to one decimal, 123.456 rounding to 123.5%.
    EXPECT_EQ(rows[0]->findChild<RoleLabel*>(QStringLiteral("cpu"))->text(), QStringLiteral("123.5%"));
}

TEST_F(TrayTest, OpeningStartsMonitoringAndAProcessLoopThatClosingStops)
{
    // Three rounds show that opening and closing can repeat on new panels; while open the loop is
    // armed with kRefreshMilliseconds, after closing with 0.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto panel = makePanel();
        const int before = fixture.services->processSamples;
        panel->open({});
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(panel->processRefresh().isRunning());
        EXPECT_EQ(panel->processRefresh().armedPause(), MenuBarPanel::kRefreshMilliseconds);
        // The first sample is asked for at once; each pass asks again.
        test::waitFor([&] { return fixture.services->processSamples > before; });
        // A manual tick must ask for one more sample.
        panel->processRefresh().tick();
        test::waitFor([&] { return fixture.services->processSamples > before + 1; });
        panel->close();
        EXPECT_FALSE(panel->processRefresh().isRunning());
        EXPECT_EQ(panel->processRefresh().armedPause(), 0);
    }
    // The first sample was taken while it was open.
    test::waitFor([&] { return *fixture.samples > 0; });
}

TEST_F(TrayTest, NothingIsAskedWhileThePanelIsClosed)
{
    auto panel = makePanel();
    // Never opened, so the loop is idle and no process sample is asked for, even after the runner
    // drains.
    EXPECT_FALSE(panel->processRefresh().isRunning());
    fixture.runner->waitForDone();
    EXPECT_EQ(fixture.services->processSamples, 0);
}

TEST_F(TrayTest, MenuRunsTheTwoTasksByIdAndQuitAsksTheApplication)
{
    auto panel = makePanel();
    QStringList texts;
    for (const QAction* action : panel->menu()->actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    // Only the two known ids and Quit appear, split by a separator; the reindex task gets no item.
    EXPECT_EQ(texts, (QStringList{"Free Up Memory", "Flush DNS Cache", "-", "Quit Harborlite"}));
    EXPECT_EQ(panel->menuButton()->symbol(), QStringLiteral("ellipsis.circle"));
    EXPECT_EQ(panel->menuButton()->width(), 30);

    panel->freeMemoryAction()->trigger();
    // Each run must end before the next is triggered, so the log shows the two ids in trigger
    // order.
    test::waitFor([&] {
        return !model().systemTools().runningMaintenance().has_value() && fixture.maintenanceRuns().size() == 1;
    });
    panel->flushDnsAction()->trigger();
    test::waitFor([&] { return fixture.maintenanceRuns().size() == 2 && !model().systemTools().runningMaintenance(); });
    EXPECT_EQ(fixture.maintenanceRuns(), (QStringList{"freeRAM", "flushDNS"}));

    QSignalSpy quit(panel.get(), &MenuBarPanel::quitRequested);
    panel->quitAction()->trigger();
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(TrayTest, AMissingTaskIdRunsNothing)
{
    // With no tasks, both actions find nothing; draining the runner and settling first gives the
    // empty log meaning.
    auto panel = makePanel({});
    panel->freeMemoryAction()->trigger();
    panel->flushDnsAction()->trigger();
    fixture.runner->waitForDone();
    test::WindowFixture::settle();
    EXPECT_TRUE(fixture.maintenanceRuns().isEmpty());
    EXPECT_FALSE(model().systemTools().runningMaintenance().has_value());
}

// A task whose tool this machine lacks is offered disabled, its tooltip naming
// the tool, as the maintenance card says it.
TEST_F(TrayTest, MenuItemsOfTasksWithoutTheirToolAreDisabledWithTheReason)
{
    QList<MaintenanceTask> tasks = someTasks();
    // Changes flushDNS to a tool path that does not exist.
    tasks[2].requiredTool = QStringLiteral("/nonexistent/resolvectl");
    auto panel = makePanel(tasks);
    // The menu checks tools as it is about to show; emitting the signal by hand triggers that
    // check.
    emit panel->menu()->aboutToShow();
    EXPECT_TRUE(panel->menu()->toolTipsVisible());
    EXPECT_TRUE(panel->freeMemoryAction()->isEnabled());
    EXPECT_EQ(panel->freeMemoryAction()->toolTip(), QStringLiteral("Free Up Memory"));
    EXPECT_FALSE(panel->flushDnsAction()->isEnabled());
    EXPECT_EQ(panel->flushDnsAction()->toolTip(),
              QStringLiteral("Needs /nonexistent/resolvectl, which is not installed here."));
    // Triggering the disabled action records no run.
    panel->flushDnsAction()->trigger();
    fixture.runner->waitForDone();
    test::WindowFixture::settle();
    EXPECT_TRUE(fixture.maintenanceRuns().isEmpty());

    tasks[2].requiredTool = QStringLiteral("/bin/sh");
    // A new panel with /bin/sh for the task enables it after refresh, without the menu being
    // shown.
    auto another = makePanel(tasks);
    another->refresh();
    EXPECT_TRUE(another->flushDnsAction()->isEnabled());
}

TEST_F(TrayTest, SmartScanOpensTheWindowThenRoutesThenScansAndIsDimmedWhileOneRuns)
{
    model().setRoute(Route::cleanup);
    auto panel = makePanel();
    panel->open({});
    QStringList order;
    // The open handler checks that the route is still cleanup, proving the window opens before the
    // route changes.
    QObject::connect(panel.get(), &MenuBarPanel::openWindowRequested, [&] {
        order.append(QStringLiteral("open"));
        EXPECT_EQ(model().route(), Route::cleanup);
    });
    QObject::connect(&model(), &AppModel::routeChanged, [&] { order.append(QStringLiteral("route")); });
    QObject::connect(&model().scanSession(), &ScanSession::isSmartScanningChanged, [&] {
        if (model().scanSession().isSmartScanning()) {
            order.append(QStringLiteral("scan"));
        }
    });
    // Holding system junk keeps the smart scan running while the second panel is checked.
    const auto gate = fixture.script.hold(ScanCategory::systemJunk);
    panel->smartScanButton()->click();
    EXPECT_EQ(order, (QStringList{"open", "route", "scan"}));
    EXPECT_EQ(model().route(), Route::smartScan);
    EXPECT_FALSE(panel->isVisible());

    // A panel made mid-scan has smart scan dimmed but open still enabled; after the scan ends,
    // refresh enables it again.
    auto second = makePanel();
    EXPECT_FALSE(second->smartScanButton()->isEnabled());
    EXPECT_TRUE(second->openButton()->isEnabled());
    QSignalSpy opened(second.get(), &MenuBarPanel::openWindowRequested);
    second->openButton()->click();
    EXPECT_EQ(opened.count(), 1);
    fixture.script.releaseAll();
    test::waitFor([&] { return !model().scanSession().isSmartScanning(); });
    second->refresh();
    EXPECT_TRUE(second->smartScanButton()->isEnabled());
}

TEST_F(TrayTest, TrayIconTipIsTheSummaryAndActivationTogglesThePanel)
{
    // With only processes chosen the label has no kinds, so the tooltip is a fixed name until cpu
    // and memory are chosen.
    model().settings().setMenuBar({processes});
    auto tray = makeTray();
    ASSERT_TRUE(tray->isInserted());
    EXPECT_EQ(tray->icon()->toolTip(), QStringLiteral("Harborlite"));
    model().settings().setMenuBar({cpu, memory});
    test::WindowFixture::settle();
    EXPECT_EQ(tray->icon()->toolTip(), MenuBarLabel::summary({cpu, memory}, monitorInputs(model().monitorStores())));
    EXPECT_FALSE(tray->icon()->icon().isNull());

    EXPECT_FALSE(tray->isPanelOpen());
    // Trigger toggles the panel open and shut, and Context opens it too; the panel's quit and open
    // reach the tray as its own signals, and open also closes the panel.
    emit tray->icon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(tray->isPanelOpen());
    QSignalSpy opened(tray.get(), &TrayItem::openWindowRequested);
    QSignalSpy quit(tray.get(), &TrayItem::quitRequested);
    tray->panel()->quitAction()->trigger();
    EXPECT_EQ(quit.count(), 1);
    emit tray->icon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(tray->isPanelOpen());
    emit tray->icon()->activated(QSystemTrayIcon::Context);
    ASSERT_TRUE(tray->isPanelOpen());
    tray->panel()->openButton()->click();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_FALSE(tray->isPanelOpen());
}

TEST_F(TrayTest, SwitchingTheMonitorOffRemovesTheIconAndClosesThePanel)
{
    auto tray = makeTray();
    // Each change of inserted is signalled once: off, then on again.
    QSignalSpy changed(tray.get(), &TrayItem::insertedChanged);
    tray->togglePanel();
    ASSERT_TRUE(tray->isPanelOpen());
    model().settings().setShowMenuBarMonitor(false);
    EXPECT_FALSE(tray->isInserted());
    EXPECT_FALSE(tray->isPanelOpen());
    EXPECT_EQ(changed.count(), 1);
    model().settings().setShowMenuBarMonitor(true);
    EXPECT_TRUE(tray->isInserted());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(TrayTest, ATrayThatGoesWhileThePanelIsOpenLeavesThePanelUntilDismissed)
{
    auto tray = makeTray();
    tray->togglePanel();
    ASSERT_TRUE(tray->isPanelOpen());
    // The tray vanishing takes the icon but leaves the open panel, whose process loop keeps
    // running; closing it signals panelClosed.
    QSignalSpy changed(tray.get(), &TrayItem::insertedChanged);
    QSignalSpy closed(tray.get(), &TrayItem::panelClosed);
    embedded->setPresent(false);
    EXPECT_FALSE(tray->isInserted());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(tray->isPanelOpen());
    // Its loop and readings go on without the icon.
    EXPECT_TRUE(tray->panel()->processRefresh().isRunning());
    model().monitorFeed().refreshSnapshot();
    test::WindowFixture::settle();
    tray->panel()->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(tray->isPanelOpen());

    // A tray that starts later gets the icon back.
    embedded->setPresent(true);
    EXPECT_TRUE(tray->isInserted());
    EXPECT_EQ(changed.count(), 2);
}

// The item samples while it shows readings (in a tray, switched on, with a
// monitor chosen), the panel while it is open: each takes a sample at once
// when it comes, and after it goes the wait under way ends with none.
TEST_F(TrayTest, TheItemSamplesWhileItShowsReadingsAndThePanelWhileItIsOpen)
{
    // The item shows readings here, cpu and memory in a present tray with the switch on, so one
    // sample is taken when it is made; the panel is still closed.
    MonitorSettings& settings = model().settings();
    settings.setMenuBar({cpu, memory});
    auto tray = makeTray();
    auto panel = makePanel();
    EXPECT_EQ(fixture.samplesTaken(), 1);

    // Each way hides a viewer and brings it back while expectSamplingFollows checks sampling. The
    // last way closes the panel and switches the item off, then reopens only the panel.
    const test::WindowFixture::ViewerWay ways[] = {
        {"the switch", [&] { settings.setShowMenuBarMonitor(false); }, [&] { settings.setShowMenuBarMonitor(true); }},
        {"the monitors", [&] { settings.setMenuBar({processes}); },
         [&] {
             settings.setMenuBar({cpu, memory});
         }},
        {"the tray", [&] { embedded->setPresent(false); }, [&] { embedded->setPresent(true); }},
        {"the panel, the item off",
         [&] {
             panel->close();
             settings.setShowMenuBarMonitor(false);
         },
         [&] { panel->open({}); }},
    };
    for (const auto& way : ways) {
        fixture.expectSamplingFollows(way);
    }
    // After the last way the item stays off and the panel is the only viewer; closing it leaves no
    // tick to run.
    EXPECT_FALSE(tray->isInserted());
    ASSERT_TRUE(panel->isVisible());
    panel->close();
    EXPECT_EQ(fixture.runTicks(), 0);
    EXPECT_TRUE(fixture.ticks->isEmpty());
}

// Trays are followed as they say they come and go, never looked for on a timer.
TEST_F(TrayTest, TheItemFollowsTheTrayAsItComesAndGoes)
{
    // The tray is gone before the item is made, so the item starts uninserted and follows each
    // later change; two changes are counted.
    embedded->setPresent(false);
    auto tray = makeTray();
    EXPECT_FALSE(tray->isInserted());
    QSignalSpy changed(tray.get(), &TrayItem::insertedChanged);
    embedded->setPresent(true);
    EXPECT_TRUE(tray->isInserted());
    embedded->setPresent(false);
    EXPECT_FALSE(tray->isInserted());
    EXPECT_EQ(changed.count(), 2);

    // With the preference off a tray that starts gets nothing.
    model().settings().setShowMenuBarMonitor(false);
    // A tray appearing with the preference off inserts nothing; switching the preference on
    // inserts at once.
    embedded->setPresent(true);
    EXPECT_FALSE(tray->isInserted());
    model().settings().setShowMenuBarMonitor(true);
    EXPECT_TRUE(tray->isInserted());
}
