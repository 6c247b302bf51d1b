/*
 * Tests the maintenance screen at two levels. The first level covers the pure presentation
 * functions, which turn a task and its inputs into a card look, an outcome style and the
 * recent-runs rows. The second covers a MaintenanceView over a real AppModel whose engine is
 * scripted by MaintenanceScreen: each run waits at a RunScript gate, then returns or throws the
 * outcome the test chose. Snapshot measurements are counted, and task tools point into a fixture
 * tree, so a task's availability follows what exists there. Tests press Run, call finishRun to
 * release the run and wait for the model, then read the cards and recent rows.
 */
#include "ui/maintenance/MaintenanceView.h"
#include "engine/commands/ShellRunner.h"
#include "engine/system/MaintenanceService.h"
#include "model/AppModelSetup.h"
#include "model/FakeEngine.h"
#include "model/SystemTools.h"
#include "platform/machine/Clock.h"
#include "shared/MemoryDefaults.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"
#include "ui/ScreenFixtures.h"
#include "ui/components/ClampedLabel.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/GlassPanel.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenHeader.h"
#include "ui/components/SymbolView.h"
#include "ui/maintenance/MaintenanceCard.h"
#include "ui/shell/DetailScreen.h"
#include "ui/theme/ApplicationAppearance.h"
#include "ui/theme/HoverTextStyle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace harborlite;
using harborlite::test::waitFor;
namespace M = harborlite::MaintenancePresentation;
using RunError = ShellRunner::RunError;

namespace {

// A fixed instant that run timestamps and the overridden clock share, so ages such as "1 min. ago"
// are exact.
const QDateTime kNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// Title and detail are derived from the id; the tool is empty unless given, which the presentation
// treats as unavailable.
MaintenanceTask task(const QString& id, bool needsAdministrator = false, const QString& tool = QString())
{
    return {id,
            id + QStringLiteral(" title"),
            id + QStringLiteral(" detail"),
            QStringLiteral("memorychip"),
            needsAdministrator,
            QStringLiteral("A few seconds"),
            tool};
}

// A logged run stamped secondsAgo before kNow, one minute by default.
M::Run run(const QString& id, const QString& message, bool isError = false, int secondsAgo = 60)
{
    return {id, message, isError, kNow.addSecs(-secondsAgo)};
}

} // namespace

// Presentation --------------------------------------------------------------

TEST(MaintenancePresentation, TheScreensOwnTexts)
{
    EXPECT_EQ(M::title(), QStringLiteral("Maintenance"));
    EXPECT_EQ(M::subtitle(), QStringLiteral("Repair scripts macOS normally only runs on its own schedule."));
    EXPECT_EQ(M::headerSymbol(), QStringLiteral("wrench.and.screwdriver"));
    EXPECT_EQ(M::notice(),
              QStringLiteral("Tasks marked with a lock ask macOS for an administrator password. "
                             "Harborlite never sees or stores it \u2014 the prompt comes from the system."));
    EXPECT_EQ(M::recentRunsTitle(), QStringLiteral("Recent runs"));
    EXPECT_EQ(M::lockToolTip(), QStringLiteral("Asks for an administrator password."));
}

// The rows fix precedence: running wins over unavailable, and unavailable wins over blocked.
// Blocked keeps "Run" but disables it, and only the idle, available card is enabled.
TEST(MaintenancePresentation, CardStatesComeInOrder)
{
    struct Case {
        const char* name;
        bool isRunning;
        bool isBlocked;
        bool isAvailable;
        QString title;
        bool spinner;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"running", true, false, true, QStringLiteral("Running\u2026"), true, false},
        {"running without its tool", true, false, false, QStringLiteral("Running\u2026"), true, false},
        {"unavailable", false, false, false, QStringLiteral("Unavailable"), false, false},
        {"unavailable while another runs", false, true, false, QStringLiteral("Unavailable"), false, false},
        {"blocked", false, true, true, QStringLiteral("Run"), false, false},
        {"idle", false, false, true, QStringLiteral("Run"), false, true},
    };
    for (const Case& c : cases) {
        M::CardInputs inputs;
        inputs.isRunning = c.isRunning;
        inputs.isBlocked = c.isBlocked;
        inputs.isAvailable = c.isAvailable;
        const M::CardLook look = M::cardLook(task("freeRAM"), inputs);
        EXPECT_EQ(look.buttonTitle, c.title) << c.name;
        EXPECT_EQ(look.showsSpinner, c.spinner) << c.name;
        EXPECT_EQ(look.buttonEnabled, c.enabled) << c.name;
        // The unavailable marker follows availability alone, even while the task runs.
        EXPECT_EQ(look.showsUnavailableMarker, !c.isAvailable) << c.name;
    }
}

// Default inputs count as unavailable. The lock follows needsAdministrator regardless of
// availability, so one card can show both.
TEST(MaintenancePresentation, MarkerAndLockStandApartFromTheButton)
{
    M::CardInputs missing;
    const M::CardLook both = M::cardLook(task("freeRAM", true), missing);
    EXPECT_TRUE(both.showsUnavailableMarker);
    EXPECT_TRUE(both.showsLock);
    EXPECT_EQ(both.buttonTitle, QStringLiteral("Unavailable"));

    M::CardInputs present;
    present.isAvailable = true;
    const M::CardLook plain = M::cardLook(task("verifyDisk", false), present);
    EXPECT_FALSE(plain.showsUnavailableMarker);
    EXPECT_FALSE(plain.showsLock);
}

TEST(MaintenancePresentation, RunningAndBlockedFollowTheRunningTask)
{
    // A task is running when the running id is its own and blocked when another id runs. With
    // nothing running and availability false, it is neither, but unavailable.
    const M::CardInputs mine = M::cardInputs(task("a"), QStringLiteral("a"), {}, std::nullopt, true);
    EXPECT_TRUE(mine.isRunning);
    EXPECT_FALSE(mine.isBlocked);
    const M::CardInputs other = M::cardInputs(task("b"), QStringLiteral("a"), {}, std::nullopt, true);
    EXPECT_FALSE(other.isRunning);
    EXPECT_TRUE(other.isBlocked);
    const M::CardInputs idle = M::cardInputs(task("b"), std::nullopt, {}, std::nullopt, false);
    EXPECT_FALSE(idle.isRunning);
    EXPECT_FALSE(idle.isBlocked);
    EXPECT_FALSE(idle.isAvailable);
}

// Only the thinSnapshots card gets a line, and only for a non-zero count. The purgeable part
// appears only for non-zero bytes: 4'200'000'000 reads "about 4.2 GB" and 1234 is not
// digit-grouped.
TEST(MaintenancePresentation, SnapshotLineOnTheThinningCardOnly)
{
    struct Case {
        const char* name;
        QString id;
        std::optional<LocalSnapshots> snapshots;
        std::optional<QString> line;
    };
    const std::vector<Case> cases = {
        {"not measured", QStringLiteral("thinSnapshots"), std::nullopt, std::nullopt},
        {"none, whatever is purgeable", QStringLiteral("thinSnapshots"), LocalSnapshots{0, 5'000'000'000},
         std::nullopt},
        {"one", QStringLiteral("thinSnapshots"), LocalSnapshots{1, 0}, QStringLiteral("1 snapshot")},
        {"two", QStringLiteral("thinSnapshots"), LocalSnapshots{2, 0}, QStringLiteral("2 snapshots")},
        {"one with space", QStringLiteral("thinSnapshots"), LocalSnapshots{1, 4'200'000'000},
         QStringLiteral("1 snapshot \u00B7 about 4.2 GB purgeable")},
        {"many, no grouping", QStringLiteral("thinSnapshots"), LocalSnapshots{1234, 1'500'000},
         QStringLiteral("1234 snapshots \u00B7 about 1.5 MB purgeable")},
        {"another task", QStringLiteral("verifyDisk"), LocalSnapshots{3, 1'000}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::reclaimableLine(c.id, c.snapshots), c.line) << c.name;
        // The same line must also pass through cardInputs into the card's look.
        M::CardInputs inputs = M::cardInputs(task(c.id), std::nullopt, {}, c.snapshots, true);
        EXPECT_EQ(M::cardLook(task(c.id), inputs).reclaimable, c.line) << c.name;
    }
}

TEST(MaintenancePresentation, TheCardShowsItsTasksNewestRunInItsStyle)
{
    // The log is newest first, so the first entry with a matching id is the newest outcome; an id
    // absent from the log gives none.
    const QList<M::Run> log = {run("b", "b again", true), run("a", "a done"), run("b", "b first")};
    EXPECT_EQ(M::newestOutcome(QStringLiteral("b"), log), log[0]);
    EXPECT_EQ(M::newestOutcome(QStringLiteral("a"), log), log[1]);
    EXPECT_FALSE(M::newestOutcome(QStringLiteral("c"), log));

    // An error shows a danger triangle with a danger message. A success shows an accent checkmark
    // with an accentDeep message.
    const M::CardLook failed = M::cardLook(task("b"), M::cardInputs(task("b"), std::nullopt, log, std::nullopt, true));
    EXPECT_EQ(failed.outcome,
              (M::OutcomeLook{QStringLiteral("exclamationmark.triangle.fill"), PaletteRole::danger,
                              QStringLiteral("b again"), PaletteRole::danger}));
    const M::CardLook done = M::cardLook(task("a"), M::cardInputs(task("a"), std::nullopt, log, std::nullopt, true));
    EXPECT_EQ(done.outcome,
              (M::OutcomeLook{QStringLiteral("checkmark.circle.fill"), PaletteRole::accent, QStringLiteral("a done"),
                              PaletteRole::accentDeep}));
    EXPECT_FALSE(M::cardLook(task("c"), M::cardInputs(task("c"), std::nullopt, log, std::nullopt, true)).outcome);
}

TEST(MaintenancePresentation, RecentRunsAreTheEightNewestWithoutTaskNames)
{
    // The clock seam returns kNow while this override lives, so ages are measured from the same
    // instant the runs were stamped against.
    platform::Seam<QDateTime>::Override clock{platform::clock(), kNow};
    EXPECT_TRUE(M::recentRuns({}).isEmpty());
    QList<M::Run> log;
    // Nine runs, aged 60 to 540 seconds, with only i == 1 an error. Eight rows remain: message 0
    // at "1 min. ago", and message 1 at "2 min. ago" with the recent-row failure symbol, which
    // differs from the card's triangle.
    for (int i = 0; i < 9; ++i) {
        log.append(run(QStringLiteral("t") + QString::number(i), QStringLiteral("message ") + QString::number(i),
                       i == 1, (i + 1) * 60));
    }
    const QList<M::RecentRun> rows = M::recentRuns(log);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0],
              (M::RecentRun{QStringLiteral("checkmark.circle.fill"), PaletteRole::accent, QStringLiteral("message 0"),
                            QStringLiteral("1 min. ago")}));
    EXPECT_EQ(rows[1],
              (M::RecentRun{QStringLiteral("xmark.circle.fill"), PaletteRole::danger, QStringLiteral("message 1"),
                            QStringLiteral("2 min. ago")}));
    EXPECT_EQ(rows[7].message, QStringLiteral("message 7"));
}

// The screen with a scripted engine ------------------------------------------

namespace {

// How the engine's runs end, chosen by the test before it opens the gate.
struct RunScript {
    // Guards outcome and snapshots, which the test thread writes while runner threads read them.
    std::mutex mutex;
    // Replaced with a fresh gate after each finished run so the next run is held again.
    std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
    std::function<MaintenanceResult()> outcome = [] { return MaintenanceResult(QStringLiteral("Done.")); };
    // Atomic so the test can poll it without the mutex.
    std::atomic<int> snapshotMeasures = 0;
    LocalSnapshots snapshots;
};

struct MaintenanceScreen {
    test::FixtureTree tree;
    MemoryDefaults defaults;
    // Shared so the engine lambdas that capture it keep it alive as long as the model does.
    std::shared_ptr<RunScript> script = std::make_shared<RunScript>();
    std::shared_ptr<BackgroundRunner> runner = std::make_shared<BackgroundRunner>(4);
    std::unique_ptr<AppModel> model;
    QList<MaintenanceTask> tasks;
    std::unique_ptr<MaintenanceView> view;

    // A given runTask replaces the scripted run entirely, and the gate and outcome then play no
    // part.
    explicit MaintenanceScreen(std::function<MaintenanceResult(const MaintenanceTask&)> runTask = {})
    {
        ModelEngine engine = test::quietEngine();
        // The run passes the gate first. It then copies the outcome under the lock but calls it
        // after releasing it, so a slow or throwing outcome never holds the mutex.
        engine.runMaintenance = runTask ? std::move(runTask) : [script = script](const MaintenanceTask&) {
            script->gate->pass();
            std::function<MaintenanceResult()> outcome;
            {
                std::lock_guard lock(script->mutex);
                outcome = script->outcome;
            }
            return outcome();
        };
        // Each measurement is counted before the snapshots are read, so tests can wait on the
        // count.
        engine.localSnapshots = [script = script](const QString&) {
            ++script->snapshotMeasures;
            std::lock_guard lock(script->mutex);
            return script->snapshots;
        };
        AppModel::Setup setup;
        setup.engine = std::move(engine);
        setup.updateConfiguration = QuorvaneConfiguration(QStringLiteral("harborlite"), QUrl("http://127.0.0.1:9"));
        setup.bundleInformation = {};
        setup.runner = runner;
        // Scheduled ticks never fire, so samples and refreshes come only from what the test
        // triggers.
        setup.scheduleTick = [](QObject*, double, std::function<void()>) {};
        model = std::make_unique<AppModel>(defaults, std::move(setup));

        // Three kinds of tool path: an executable that exits 0, a plain non-executable file, and a
        // path that does not exist. The task order here is the card order the tests check.
        const QString present = test::writeFakeTool(tree.root(), "present", "exit 0");
        const QString plainFile = tree.file(QStringLiteral("not-executable"), 10);
        tasks = {task("first", true, present), task("second", false, present),
                 task("missing", true, tree.path(QStringLiteral("no/such/tool"))), task("plain", false, plainFile),
                 task("thinSnapshots", true, present)};
    }

    // Teardown order matters. Opening the gate lets a held run finish; the view goes before the
    // model it reads, and the model before waiting on the runner's threads. Posted events left by
    // finished runs are delivered last.
    ~MaintenanceScreen()
    {
        script->gate->open();
        view.reset();
        model.reset();
        runner->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    SystemTools& tools() const { return model->systemTools(); }

    MaintenanceView& open()
    {
        // Each open builds a new view; assigning the pointer destroys any earlier one.
        view = std::make_unique<MaintenanceView>(tools(), model->monitorFeed(), tasks);
        // Shown at a fixed size so layout, hit tests and tooltips behave as on screen.
        view->resize(1000, 900);
        view->show();
        test::settle();
        return *view;
    }

    // Linear search by task id; returns nullptr when no card has it.
    MaintenanceCard* card(const QString& id) const
    {
        for (MaintenanceCard* each : view->cards()) {
            if (each->task().id == id) {
                return each;
            }
        }
        return nullptr;
    }

    void setOutcome(std::function<MaintenanceResult()> outcome)
    {
        std::lock_guard lock(script->mutex);
        script->outcome = std::move(outcome);
    }

    // Presses Run on the card as the pointer would.
    void press(const QString& id) const { QTest::mouseClick(card(id)->runButton(), Qt::LeftButton); }

    // Lets the held run end and waits until the model has taken its outcome.
    void finishRun()
    {
        // After opening the gate it waits until the model clears its running task, then settles so
        // the views have redrawn. The gate is replaced last, so the next press is held again.
        script->gate->open();
        waitFor([&] { return !tools().runningMaintenance(); });
        test::settle();
        script->gate = std::make_shared<test::Gate>();
    }
};

struct Shown {
    QString button;
    bool spinner;
    bool enabled;
};

// A snapshot of the run button's title, spinner and enabled state.
Shown shown(const MaintenanceCard* card)
{
    return {card->runButton()->text(), card->runButton()->showsSpinner(), card->runButton()->isEnabled()};
}

} // namespace

TEST(MaintenanceView, OneCardPerTaskInOrderWithAvailabilityFromTheTool)
{
    MaintenanceScreen screen;
    MaintenanceView& view = screen.open();
    ASSERT_EQ(view.cards().size(), 5);
    QStringList ids;
    for (const MaintenanceCard* card : view.cards()) {
        ids.append(card->task().id);
    }
    EXPECT_EQ(ids, (QStringList{"first", "second", "missing", "plain", "thinSnapshots"}));
    EXPECT_EQ(shown(screen.card("first")).button, QStringLiteral("Run"));
    EXPECT_TRUE(shown(screen.card("first")).enabled);
    for (const QString& id : {QStringLiteral("missing"), QStringLiteral("plain")}) {
        EXPECT_EQ(shown(screen.card(id)).button, QStringLiteral("Unavailable")) << id.toStdString();
        EXPECT_FALSE(shown(screen.card(id)).enabled) << id.toStdString();
        EXPECT_FALSE(screen.card(id)->findChild<RoleLabel*>(QStringLiteral("unavailableMarker"))->isHidden());
    }
    EXPECT_TRUE(screen.card("first")->findChild<RoleLabel*>(QStringLiteral("unavailableMarker"))->isHidden());
    // Both the marker and the lock on an administrator task without its tool.
    const auto* lock = screen.card("missing")->findChild<SymbolView*>(QStringLiteral("lock"));
    EXPECT_FALSE(lock->isHidden());
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Asks for an administrator password."));
    EXPECT_TRUE(screen.card("second")->findChild<SymbolView*>(QStringLiteral("lock"))->isHidden());
    EXPECT_EQ(view.recentRunsPanel(), nullptr);
    EXPECT_EQ(view.findChild<ScreenHeader*>()->titleLabel()->text(), QStringLiteral("Maintenance"));

    // The check is made again at each drawing: a tool that appears counts.
    test::writeFakeTool(screen.tree.folder(QStringLiteral("no/such")), "tool", "exit 0");
    // Availability is checked again at each redraw, so the tool written into the tree above now
    // counts.
    view.refreshNow();
    EXPECT_EQ(shown(screen.card("missing")).button, QStringLiteral("Run"));
}

TEST(MaintenanceView, ARunGoesFromRunningToItsOutcome)
{
    MaintenanceScreen screen;
    MaintenanceView& view = screen.open();
    screen.press(QStringLiteral("first"));
    test::settle();
    EXPECT_EQ(screen.tools().runningMaintenance(), std::optional<QString>(QStringLiteral("first")));
    const Shown running = shown(screen.card("first"));
    EXPECT_EQ(running.button, QStringLiteral("Running\u2026"));
    EXPECT_TRUE(running.spinner);
    EXPECT_FALSE(running.enabled);
    EXPECT_EQ(shown(screen.card("second")).button, QStringLiteral("Run"));
    // While first runs, second is blocked: it keeps "Run" but is disabled.
    EXPECT_FALSE(shown(screen.card("second")).enabled);
    EXPECT_EQ(shown(screen.card("missing")).button, QStringLiteral("Unavailable"));
    // A second press while one runs changes nothing.
    screen.press(QStringLiteral("second"));
    EXPECT_EQ(screen.tools().runningMaintenance(), std::optional<QString>(QStringLiteral("first")));

    // A plain string converts to a successful result.
    screen.setOutcome([] { return QStringLiteral("Inactive memory released."); });
    screen.finishRun();
    const Shown idle = shown(screen.card("first"));
    EXPECT_EQ(idle.button, QStringLiteral("Run"));
    EXPECT_FALSE(idle.spinner);
    EXPECT_TRUE(idle.enabled);
    EXPECT_TRUE(shown(screen.card("second")).enabled);
    const MaintenanceCard* card = screen.card("first");
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("outcomeRow"))->isHidden());
    EXPECT_EQ(card->findChild<ClampedLabel*>(QStringLiteral("outcome"))->text(),
              QStringLiteral("Inactive memory released."));
    EXPECT_EQ(test::roleOf(card->findChild<ClampedLabel*>(QStringLiteral("outcome"))->color()),
              PaletteRole::accentDeep);
    ASSERT_NE(view.recentRunsPanel(), nullptr);
    ASSERT_EQ(view.recentRunRows().size(), 1);
    EXPECT_EQ(view.recentRunRows().front().message, QStringLiteral("Inactive memory released."));
    EXPECT_EQ(view.recentRunRows().front().symbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(view.recentRunsPanel()->findChildren<QWidget*>(QStringLiteral("recentRun")).size(), 1);
}

TEST(MaintenanceView, AFailureShowsInTheErrorStyle)
{
    MaintenanceScreen screen;
    MaintenanceView& view = screen.open();
    // A thrown run error becomes a failed outcome; the explicit return type only makes the lambda
    // fit the outcome function.
    screen.setOutcome([]() -> QString { throw RunError::commandFailed(QStringLiteral("resolvectl: not running")); });
    screen.press(QStringLiteral("second"));
    screen.finishRun();
    const MaintenanceCard* card = screen.card("second");
    EXPECT_EQ(card->look().outcome,
              (M::OutcomeLook{QStringLiteral("exclamationmark.triangle.fill"), PaletteRole::danger,
                              QStringLiteral("resolvectl: not running"), PaletteRole::danger}));
    EXPECT_EQ(test::roleOf(card->findChild<ClampedLabel*>(QStringLiteral("outcome"))->color()), PaletteRole::danger);
    EXPECT_TRUE(shown(card).enabled);
    ASSERT_EQ(view.recentRunRows().size(), 1);
    EXPECT_EQ(view.recentRunRows().front().symbol, QStringLiteral("xmark.circle.fill"));
    EXPECT_EQ(view.recentRunRows().front().symbolRole, PaletteRole::danger);
    const auto* message = view.recentRunsPanel()->findChild<RoleLabel*>(QStringLiteral("recentRunMessage"));
    // The recent row's message stays secondary ink even for a failure; only its symbol turns
    // danger.
    EXPECT_EQ(test::roleOf(message->color()), PaletteRole::inkSecondary);
}

// Compacting Mail where there is no Mail database did nothing: the card and
// the log say so in a neutral style, neither a success nor a failure.
TEST(MaintenanceView, NothingToDoIsNeitherSuccessNorFailure)
{
    MaintenanceScreen screen;
    MaintenanceView& view = screen.open();
    // The second argument marks the run as having changed nothing, which gets the neutral info
    // style in place of success or failure.
    screen.setOutcome([] { return MaintenanceResult(QStringLiteral("No Mail database found to compact."), true); });
    screen.press(QStringLiteral("second"));
    screen.finishRun();
    const MaintenanceCard* card = screen.card("second");
    EXPECT_EQ(card->look().outcome,
              (M::OutcomeLook{QStringLiteral("info.circle.fill"), PaletteRole::inkTertiary,
                              QStringLiteral("No Mail database found to compact."), PaletteRole::inkSecondary}));
    EXPECT_EQ(test::roleOf(card->findChild<ClampedLabel*>(QStringLiteral("outcome"))->color()),
              PaletteRole::inkSecondary);
    ASSERT_EQ(view.recentRunRows().size(), 1);
    EXPECT_EQ(view.recentRunRows().front().symbol, QStringLiteral("info.circle.fill"));
    EXPECT_EQ(view.recentRunRows().front().symbolRole, PaletteRole::inkTertiary);
    ASSERT_FALSE(screen.tools().maintenanceLog().isEmpty());
    EXPECT_FALSE(screen.tools().maintenanceLog().front().isError);
    EXPECT_TRUE(screen.tools().maintenanceLog().front().changedNothing);
}

// An unavailable card's help text names the tool it lacks; an available one has none.
TEST(MaintenanceView, AnUnavailableCardNamesItsMissingTool)
{
    MaintenanceScreen screen;
    screen.open();
    const QString missing = screen.tree.path(QStringLiteral("no/such/tool"));
    // The help text names the tool by its full path, and the marker shares it.
    EXPECT_EQ(screen.card("missing")->toolTip(), "Needs " + missing + ", which is not installed here.");
    EXPECT_EQ(screen.card("missing")->findChild<RoleLabel*>(QStringLiteral("unavailableMarker"))->toolTip(),
              screen.card("missing")->toolTip());
    EXPECT_EQ(screen.card("plain")->look().unavailableReason,
              "Needs " + screen.tree.path(QStringLiteral("not-executable")) + ", which is not installed here.");
    EXPECT_TRUE(screen.card("first")->toolTip().isEmpty());
    EXPECT_FALSE(screen.card("first")->look().unavailableReason);
}

// Hovering an unavailable card shows which tool it lacks in the kit's hover
// text: the card panel with its hairline edge and rounded corners, ink in
// the kit's type; not Qt's stock box with its black frame.
TEST(MaintenanceView, TheMissingToolShowsInTheKitsHoverText)
{
    // Each theme gets its own appearance and screen so the resolved colours can be compared
    // against it.
    for (AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        ApplicationAppearance::apply(theme);
        const Appearance appearance = *ApplicationAppearance::forcedBy(theme);
        MaintenanceScreen screen;
        screen.open();
        MaintenanceCard* card = screen.card("missing");
        const QPoint at = card->rect().center();
        // A tool-tip help event at the card's centre, as hovering would send.
        QHelpEvent hover(QEvent::ToolTip, at, card->mapToGlobal(at));
        QCoreApplication::sendEvent(card, &hover);
        ASSERT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), card->toolTip());
        QWidget* tip = nullptr;
        // QTipLabel is the class of Qt's tool-tip window; the visible one is the tip just shown.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->inherits("QTipLabel") && window->isVisible()) {
                tip = window;
            }
        }
        ASSERT_NE(tip, nullptr);
        EXPECT_NE(qobject_cast<HoverTextStyle*>(tip->style()), nullptr);
        EXPECT_EQ(tip->font(), HoverTextStyle::font());
        EXPECT_EQ(tip->palette().color(QPalette::ToolTipText), Palette::ink().resolve(appearance));
        // Rounded: the corners are cut away, the middle of each edge kept.
        const QRegion shape = tip->mask();
        // The mask cuts away the corners but keeps the middle of the top edge.
        EXPECT_FALSE(shape.contains(QPoint(0, 0)));
        EXPECT_FALSE(shape.contains(QPoint(tip->width() - 1, tip->height() - 1)));
        EXPECT_TRUE(shape.contains(QPoint(tip->width() / 2, 0)));
        // The edge is the kit's hairline over the card, nowhere a dark frame.
        const QImage drawn = tip->grab().toImage();
        const QColor panel = Palette::card().resolve(appearance);
        const QColor edge = drawn.pixelColor(drawn.width() / 2, 0);
        // The top edge must be close in lightness to the card colour, not a dark frame.
        EXPECT_LT(std::abs(edge.lightness() - panel.lightness()), 40) << edge.name().toStdString();
        QToolTip::hideText();
    }
    // Restores the system theme so later tests are unaffected.
    ApplicationAppearance::apply(AppTheme::system);
}

TEST(MaintenanceView, ACancelledPasswordPromptLeavesNoEntryButMeasuresAgain)
{
    MaintenanceScreen screen;
    MaintenanceView& view = screen.open();
    // Waits for the measurement made when the screen is shown, so the later count is exact.
    waitFor([&] { return screen.script->snapshotMeasures.load() == 1; });
    screen.press(QStringLiteral("first"));
    screen.finishRun();
    screen.setOutcome([]() -> QString { throw RunError::cancelled(); });
    screen.press(QStringLiteral("first"));
    test::settle();
    EXPECT_EQ(shown(screen.card("first")).button, QStringLiteral("Running\u2026"));
    screen.finishRun();
    // The cancelled run adds no log entry, and the card keeps the earlier "Done."
    EXPECT_EQ(screen.tools().maintenanceLog().size(), 1);
    EXPECT_EQ(view.recentRunRows().size(), 1);
    EXPECT_EQ(screen.card("first")->look().outcome->message, QStringLiteral("Done."));
    EXPECT_TRUE(shown(screen.card("first")).enabled);
    // Shown once, then one measurement at the end of each run.
    waitFor([&] { return screen.script->snapshotMeasures.load() == 3; });
}

// With 2 snapshots and 3'000'000'000 bytes, the line reads "about 3 GB". Only the thinSnapshots
// card shows it, and showing the screen measures once.
TEST(MaintenanceView, SnapshotsAreMeasuredWhenShownAndTheLineFollows)
{
    MaintenanceScreen screen;
    {
        std::lock_guard lock(screen.script->mutex);
        screen.script->snapshots = {2, 3'000'000'000};
    }
    MaintenanceView& view = screen.open();
    waitFor([&] { return screen.tools().localSnapshots().has_value(); });
    test::settle();
    const MaintenanceCard* card = screen.card("thinSnapshots");
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("reclaimableRow"))->isHidden());
    EXPECT_EQ(card->findChild<RoleLabel*>(QStringLiteral("reclaimable"))->text(),
              QStringLiteral("2 snapshots \u00B7 about 3 GB purgeable"));
    EXPECT_TRUE(screen.card("first")->findChild<QWidget*>(QStringLiteral("reclaimableRow"))->isHidden());
    EXPECT_EQ(screen.script->snapshotMeasures.load(), 1);
    Q_UNUSED(view);
}

TEST(MaintenanceView, NineRunsShowTheEightNewest)
{
    MaintenanceScreen screen;
    MaintenanceView& view = screen.open();
    // Even runs go to first and odd runs to second. Of nine, the eight newest remain: run 8 down
    // to run 1. First's newest is run 8 and second's is run 7.
    for (int i = 0; i < 9; ++i) {
        screen.setOutcome([i] { return QStringLiteral("run ") + QString::number(i); });
        screen.press(i % 2 == 0 ? QStringLiteral("first") : QStringLiteral("second"));
        screen.finishRun();
    }
    ASSERT_EQ(view.recentRunRows().size(), 8);
    EXPECT_EQ(view.recentRunRows().front().message, QStringLiteral("run 8"));
    EXPECT_EQ(view.recentRunRows().back().message, QStringLiteral("run 1"));
    EXPECT_EQ(view.recentRunsPanel()->findChildren<QWidget*>(QStringLiteral("recentRun")).size(), 8);
    // Each card shows its task's newer outcome only.
    EXPECT_EQ(screen.card("first")->look().outcome->message, QStringLiteral("run 8"));
    EXPECT_EQ(screen.card("second")->look().outcome->message, QStringLiteral("run 7"));
}

TEST(MaintenanceView, LeavingTheScreenLeavesTheRunToTheModel)
{
    MaintenanceScreen screen;
    screen.open();
    screen.press(QStringLiteral("second"));
    // The view is destroyed mid-run; the model still records the outcome, and a reopened view
    // reads it from the log.
    screen.view.reset();
    screen.finishRun();
    EXPECT_EQ(screen.tools().maintenanceLog().size(), 1);
    MaintenanceView& again = screen.open();
    EXPECT_EQ(again.recentRunRows().size(), 1);
    EXPECT_EQ(screen.card("second")->look().outcome->message, QStringLiteral("Done."));
}

// The real service, its tool hanging: the runner stops it at its limit, the
// card returns to idle and shows the failure.
TEST(MaintenanceView, ATaskWhoseToolHangsEndsAtItsLimit)
{
    test::FixtureTree tools;
    platform::ToolTable table;
    // The fake tool sleeps far beyond the short launchServices limit, so only that limit can end
    // the run.
    table.updateDesktopDatabase = test::writeFakeTool(tools.root(), "update-desktop-database", "exec sleep 600");
    MaintenanceService::Limits limits;
    limits.launchServices = 0.5;
    MaintenanceScreen screen(
        [table, limits](const MaintenanceTask& task) { return MaintenanceService(table, limits).run(task); });
    // Keeps just the real rebuildLaunchServices task from the service's list.
    for (const MaintenanceTask& real : MaintenanceService(table).tasks()) {
        if (real.id == QLatin1String("rebuildLaunchServices")) {
            screen.tasks = {real};
        }
    }
    screen.open();
    screen.press(QStringLiteral("rebuildLaunchServices"));
    test::settle();
    EXPECT_EQ(shown(screen.card("rebuildLaunchServices")).button, QStringLiteral("Running\u2026"));
    waitFor([&] { return !screen.tools().runningMaintenance(); });
    test::settle();
    const MaintenanceCard* card = screen.card("rebuildLaunchServices");
    EXPECT_EQ(shown(card).button, QStringLiteral("Run"));
    EXPECT_TRUE(shown(card).enabled);
    ASSERT_TRUE(card->look().outcome);
    EXPECT_EQ(card->look().outcome->symbolRole, PaletteRole::danger);
    ASSERT_EQ(screen.tools().maintenanceLog().size(), 1);
    EXPECT_TRUE(screen.tools().maintenanceLog().front().isError);
}

TEST(MaintenanceView, TheRouteShowsTheScreenWithTheMachinesTasks)
{
    MaintenanceScreen screen;
    const ScreenServices services = ScreenServices::real();
    // The route builds the screen from the machine's own task list, in this order.
    std::unique_ptr<QWidget> shownScreen(makeDetailScreen(Route::maintenance, *screen.model, services));
    auto* view = qobject_cast<MaintenanceView*>(shownScreen.get());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->cards().size(), 8);
    QStringList ids;
    for (const MaintenanceCard* card : view->cards()) {
        ids.append(card->task().id);
    }
    EXPECT_EQ(ids,
              (QStringList{"freeRAM", "flushDNS", "rebuildSpotlight", "rebuildLaunchServices", "repairPermissions",
                           "speedUpMail", "thinSnapshots", "verifyDisk"}));
}

// Looks ----------------------------------------------------------------------

TEST(MaintenanceViewLook, WritesTheScreenLightAndDark)
{
    MaintenanceScreen screen;
    // The service's real tasks. Task 1 succeeds and task 0 fails with a message long enough to be
    // clamped. Task 5 is started and left held at the gate so the render shows a running card; the
    // destructor releases it.
    screen.tasks = MaintenanceService().tasks();
    {
        std::lock_guard lock(screen.script->mutex);
        screen.script->snapshots = {3, 2'400'000'000};
    }
    screen.setOutcome([] { return QStringLiteral("DNS cache flushed."); });
    screen.tools().runMaintenance(screen.tasks[1]);
    screen.finishRun();
    screen.setOutcome([]() -> QString {
        throw RunError::commandFailed(
            QStringLiteral("sync: error syncing '/media/backup': Input/output error, and a second line that runs on "
                           "long enough to be cut at two lines on the card"));
    });
    screen.tools().runMaintenance(screen.tasks[0]);
    screen.finishRun();
    screen.tools().refreshLocalSnapshots();
    waitFor([&] { return screen.tools().localSnapshots().has_value(); });
    screen.tools().runMaintenance(screen.tasks[5]);
    // Two window sizes, each expected to write two files.
    for (const QSize size : {QSize(1000, 1180), QSize(1400, 900)}) {
        const QStringList files = test::renderScreens(
            [&]() -> QWidget* {
                return new MaintenanceView(screen.tools(), screen.model->monitorFeed(), screen.tasks);
            },
            QStringLiteral("maintenance-") + QString::number(size.width()), size);
        EXPECT_EQ(files.size(), 2);
    }
}
