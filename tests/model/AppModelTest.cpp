/*
 * Tests AppModel built over a scripted engine, fake services, a shared background runner and an
 * in-memory settings store. Each test builds a model through makeModel or setup, drives one of its
 * stores (scan session, monitor feed, disk map, system tools), waits for the background work with
 * waitFor or by draining the runner, and then checks the published values and how often each
 * signal fired. Disk map builds all pass through treeGate, so a test decides whether a build
 * finishes or only gets to see its stop flag. The fixture's destructor frees every gate before the
 * model goes, so no test leaves a worker behind.
 */
#include "model/AppModelSetup.h"
#include "model/DiskMap.h"
#include "model/FakeServices.h"
#include "model/MonitorFeed.h"
#include "model/MonitorSettings.h"
#include "model/ScanSession.h"
#include "model/SystemTools.h"
#include "shared/MemoryDefaults.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harborlite;
using harborlite::test::Gate;
using harborlite::test::runningProcess;
using harborlite::test::ScanScript;
using harborlite::test::SignalCount;
using harborlite::test::task;
using harborlite::test::waitFor;

namespace {

// A store whose troubles a test tells.
class TroubledDefaults : public MemoryDefaults {
public:
    using DefaultsStore::reportTrouble;
};

// Each test gets fresh fakes; members declared before the model, such as defaults, outlive it, so
// the model can still reach them while it is being destroyed.
class AppModelTest : public ::testing::Test {
protected:
    TroubledDefaults defaults;
    ScanScript script;
    std::shared_ptr<test::FakeServices> services = std::make_shared<test::FakeServices>();
    std::shared_ptr<BackgroundRunner> runner = std::make_shared<BackgroundRunner>(8);
    // Held by pointer so a test can replace the model or drop it while work is still running.
    std::unique_ptr<AppModel> model;
    // The disk map's builds wait here until it opens or they are stopped.
    std::shared_ptr<Gate> treeGate = std::make_shared<Gate>();

    // Order matters here: every gate opens first so no worker stays blocked, then the model goes.
    // waitForDone then makes sure no task still touches script or services when they are
    // destroyed, and the posted events that workers queued are delivered before the fixture ends.
    ~AppModelTest() override
    {
        treeGate->open();
        script.releaseAll();
        services->openGates();
        model.reset();
        runner->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    // Starts from the scripted engine and swaps in a tree build that waits at treeGate. Once the
    // gate opens or the build is cancelled, it returns a bare root node named after the requested
    // path.
    AppModel::Setup setup()
    {
        AppModel::Setup setup;
        setup.engine = test::scriptedEngine(script, services);
        setup.engine.buildDiskTree = [gate = treeGate](const QString& root, const ModelEngine::TreeProgress&,
                                                       const ModelEngine::CancelTest& isCancelled) {
            gate->pass(isCancelled);
            return DiskNode{QUuid::createUuid(), root, root, 0, true, {}};
        };
        setup.updateConfiguration = QuorvaneConfiguration("harborlite", QUrl("http://127.0.0.1:9"));
        setup.bundleInformation = {};
        setup.systemVersion = {12, 0, 0};
        setup.runner = runner;
        // A tick that never fires, so no timed refresh runs on its own; tests trigger each refresh
        // by hand.
        setup.scheduleTick = [](QObject*, double, std::function<void()>) {};
        return setup;
    }

    // The new model is built before the old one is released, so for a moment both exist over the
    // same defaults store.
    AppModel& makeModel()
    {
        model = std::make_unique<AppModel>(defaults, setup());
        return *model;
    }
};

} // namespace

// Construction --------------------------------------------------------------

TEST_F(AppModelTest, AFreshModelHoldsTheInitialValues)
{
    const AppModel& fresh = makeModel();

    EXPECT_EQ(fresh.route(), Route::smartScan);
    EXPECT_TRUE(fresh.scanSession().results().empty());
    EXPECT_TRUE(fresh.scanSession().progress().empty());
    EXPECT_TRUE(fresh.scanSession().runningCategories().empty());
    EXPECT_EQ(fresh.scanSession().smartScanProgress(), 0);
    EXPECT_EQ(fresh.scanSession().smartScanMessage(), "Ready to scan");
    EXPECT_FALSE(fresh.scanSession().isSmartScanning());
    EXPECT_FALSE(fresh.scanSession().lastSmartScan());
    EXPECT_FALSE(fresh.scanSession().lastReport());
    EXPECT_FALSE(fresh.scanSession().isCleaning());
    EXPECT_EQ(fresh.scanSession().cleanupMode(), Remover::Mode::trash);
    EXPECT_EQ(fresh.monitorFeed().snapshot(), SystemSnapshot{});
    EXPECT_TRUE(fresh.systemTools().apps().isEmpty());
    EXPECT_FALSE(fresh.diskMap().diskTree());
    EXPECT_EQ(fresh.diskMap().treeProgress(), DiskMap::TreeProgress{});
    EXPECT_FALSE(fresh.showUpdateSheet());
    EXPECT_TRUE(fresh.monitorFeed().cpuSeries().isEmpty());
    EXPECT_TRUE(fresh.monitorFeed().storageSeries().isEmpty());
    EXPECT_TRUE(fresh.systemTools().hasFullDiskAccess());
    EXPECT_TRUE(fresh.systemTools().maintenanceLog().isEmpty());
    EXPECT_FALSE(fresh.systemTools().runningMaintenance());
    EXPECT_FALSE(fresh.systemTools().isShredding());
    EXPECT_FALSE(fresh.systemTools().isUninstalling());
    EXPECT_FALSE(fresh.banner());
    // Construction only reads the store; any write here would mean the model saved something it
    // was never asked to save.
    EXPECT_TRUE(defaults.writes().isEmpty());
}

TEST_F(AppModelTest, RestoresTheStoredRouteAndSavesTheSelectedOne)
{
    // Only the exact raw name restores a route. A different letter case, an empty string or a
    // number all fall back to smartScan.
    const std::vector<std::pair<QJsonValue, Route>> cases{
        {QJsonValue("ruvozEzaz"), Route::ruvozEzaz},
        {QJsonValue("RuvozEzaz"), Route::smartScan},
        {QJsonValue(""), Route::smartScan},
        {QJsonValue(3), Route::smartScan},
    };
    // Each case builds a new model, because the stored route is read only at construction.
    for (const auto& [stored, route] : cases) {
        defaults.setValue("nav.route", stored);
        EXPECT_EQ(makeModel().route(), route) << stored.toVariant().toString().toStdString();
    }

    // setRoute alone fires routeChanged; persistRoute then writes the route's raw name under
    // "nav.route".
    SignalCount routeChanged(model.get(), &AppModel::routeChanged);
    model->setRoute(Route::maintenance);
    model->persistRoute();
    EXPECT_EQ(routeChanged.count(), 1);
    EXPECT_EQ(defaults.values().value("nav.route").toString(), "maintenance");
}

// The settings and the update checker announce their own changes; the model
// announces only its own values, so a view of the route is not refreshed by a
// refresh interval.
TEST_F(AppModelTest, TheSettingsAndTheUpdateCheckerAnnounceTheirChangesThemselves)
{
    makeModel();
    SignalCount willChange(model.get(), &AppModel::objectWillChange);
    SignalCount settingsChanged(&model->settings(), &MonitorSettings::didChange);
    SignalCount updatesChanged(&model->updates(), &UpdateChecker::didChange);

    model->settings().setRefreshInterval(5);
    model->updates().clearManualResult();
    EXPECT_EQ(settingsChanged.count(), 1);
    EXPECT_EQ(updatesChanged.count(), 1);
    // Settings and update changes leave objectWillChange silent, while the model's own route
    // change fires it exactly once.
    EXPECT_EQ(willChange.count(), 0);
    model->setRoute(Route::maintenance);
    EXPECT_EQ(willChange.count(), 1);
}

// Stores ----------------------------------------------------------------------

// A store's changes are announced by the store alone, never as a change of the
// whole model.
TEST_F(AppModelTest, StoreValuesAreAnnouncedByTheirStoreAlone)
{
    makeModel();
    SignalCount willChange(model.get(), &AppModel::objectWillChange);
    SignalCount didChange(model.get(), &AppModel::didChange);
    SignalCount modeChanged(&model->scanSession(), &ScanSession::cleanupModeChanged);
    SignalCount snapshotChanged(&model->monitorFeed(), &MonitorFeed::snapshotChanged);
    SignalCount buildingChanged(&model->diskMap(), &DiskMap::isBuildingTreeChanged);
    SignalCount accessChanged(&model->systemTools(), &SystemTools::hasFullDiskAccessChanged);

    model->scanSession().setCleanupMode(Remover::Mode::shred);
    EXPECT_EQ(model->scanSession().cleanupMode(), Remover::Mode::shred);
    EXPECT_EQ(modeChanged.count(), 1);

    model->monitorFeed().refreshSnapshot();
    // refreshSnapshot runs in the background. One finished sample adds exactly one point to the
    // CPU series.
    waitFor([&] { return snapshotChanged.count() == 1; });
    EXPECT_EQ(model->monitorFeed().cpuSeries().size(), 1);

    // The gate opens before the build starts, so the build finishes. isBuildingTree then changes
    // twice, on and then off.
    treeGate->open();
    model->diskMap().buildDiskTree("/root");
    waitFor([&] { return model->diskMap().diskTree().has_value(); });
    EXPECT_EQ(buildingChanged.count(), 2);

    model->systemTools().refreshPermissions();
    // The fake services report no full disk access, so the refresh flips the flag from its initial
    // true to false, a single change.
    waitFor([&] { return !model->systemTools().hasFullDiskAccess(); });
    EXPECT_EQ(accessChanged.count(), 1);
    EXPECT_EQ(willChange.count(), 0);
    EXPECT_EQ(didChange.count(), 0);
}

// The tools the model hands out shred and uninstall through its engine, busy
// while they run.
TEST_F(AppModelTest, ShreddingAndUninstallingRunThroughTheTools)
{
    AppModel::Setup made = setup();
    // Replaced with an uninstall that returns at once, so both jobs finish without gates.
    made.engine.uninstall = [](const UninstallPlan&, Remover::Mode, const ModelEngine::CancelTest&) {
        return CleanupReport{};
    };
    model = std::make_unique<AppModel>(defaults, std::move(made));
    SignalCount shredding(&model->systemTools(), &SystemTools::isShreddingChanged);
    SignalCount uninstalling(&model->systemTools(), &SystemTools::isUninstallingChanged);
    bool shredded = false;
    bool uninstalled = false;
    model->systemTools().shred({platform::PlannedLocation::unplanned("/a")},
                               [&](const CleanupReport&) { shredded = true; });
    model->systemTools().uninstall(UninstallPlan{}, Remover::Mode::trash,
                                   [&](const CleanupReport&) { uninstalled = true; });
    // Both busy flags are set when the calls return, before their work has run, so each changes
    // twice: on, then off.
    EXPECT_TRUE(model->systemTools().isShredding());
    EXPECT_TRUE(model->systemTools().isUninstalling());
    waitFor([&] { return shredded && uninstalled; });
    EXPECT_FALSE(model->systemTools().isShredding());
    EXPECT_FALSE(model->systemTools().isUninstalling());
    EXPECT_EQ(shredding.count(), 2);
    EXPECT_EQ(uninstalling.count(), 2);
}

TEST_F(AppModelTest, SelectionAndExpansionThroughTheModelAreAnnouncedWithWhatChanged)
{
    makeModel();
    // The scripted scanner returns one group holding one item, which the lines below select and
    // expand.
    model->scanSession().scan(ScanCategory::trash);
    waitFor([&] { return model->scanSession().result(ScanCategory::trash).has_value(); });
    const ScanGroup group = model->scanSession().result(ScanCategory::trash)->groups.at(0);
    QList<QUuid> selected;
    QList<QUuid> expanded;
    QObject::connect(&model->scanSession(), &ScanSession::selectionChanged,
                     [&](ScanCategory, const QUuid& id) { selected.append(id); });
    QObject::connect(&model->scanSession(), &ScanSession::expansionChanged,
                     [&](ScanCategory, const QUuid& id) { expanded.append(id); });
    SignalCount resultsChanged(&model->scanSession(), &ScanSession::resultsChanged);

    // Toggling the item and then the group each reports just the toggled id. resultsChanged stays
    // at zero, so views update one row instead of reloading the whole result.
    model->scanSession().toggleItem(group.items.at(0), ScanCategory::trash);
    model->scanSession().toggleGroup(group, ScanCategory::trash);
    model->scanSession().setExpanded(true, group, ScanCategory::trash);

    EXPECT_EQ(selected, (QList<QUuid>{group.items.at(0).id, group.id}));
    EXPECT_EQ(expanded, QList<QUuid>{group.id});
    EXPECT_EQ(resultsChanged.count(), 0);
}

TEST_F(AppModelTest, BannersTheStoresRaiseBecomeTheModelsBanner)
{
    makeModel();
    SignalCount bannerChanged(model.get(), &AppModel::bannerChanged);

    // The fake services cannot quit process 42, so the refusal becomes an error banner that names
    // the process.
    model->systemTools().quit(runningProcess(42, "helperd"), false);
    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->title, "Could not quit helperd");
    EXPECT_TRUE(model->banner()->isError);

    model->scanSession().scan(ScanCategory::trash);
    waitFor([&] { return model->scanSession().result(ScanCategory::trash).has_value(); });
    // The cleanup reports 1,000 bytes from one item, which the banner shows as 1 KB from 1
    // item(s). This is the banner's second change after the quit error.
    services->report = {1'000, 1, {}, 0.1};
    model->scanSession().clean({ScanCategory::trash});
    waitFor([&] { return !model->scanSession().isCleaning(); });

    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->title, "Cleanup complete");
    EXPECT_EQ(model->banner()->message, "1 KB reclaimed from 1 item(s).");
    EXPECT_FALSE(model->banner()->isError);
    EXPECT_EQ(bannerChanged.count(), 2);
}

TEST_F(AppModelTest, TheSettingsStoresTroublesAreErrorBanners)
{
    // Trouble reported before any model exists is kept and shown as the first model's banner.
    defaults.reportTrouble({"Settings could not be read", "Permission denied."});
    makeModel();

    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->title, "Settings could not be read");
    EXPECT_EQ(model->banner()->message, "Permission denied.");
    EXPECT_TRUE(model->banner()->isError);

    SignalCount bannerChanged(model.get(), &AppModel::bannerChanged);
    // Trouble reported while a model lives replaces its banner at once and fires bannerChanged a
    // single time.
    defaults.reportTrouble({"Settings could not be saved", "No space left on device."});
    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->title, "Settings could not be saved");
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_EQ(bannerChanged.count(), 1);

    // A trouble after the model is gone waits for the next one.
    model.reset();
    defaults.reportTrouble({"Settings could not be saved", "Input/output error."});
    makeModel();
    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->message, "Input/output error.");
}

TEST_F(AppModelTest, StopEndsTheScansAndTheDiskMapBuildAlike)
{
    makeModel();
    // Holding systemJunk keeps the smart scan running, so cancelScan meets a live scan as well as
    // a live tree build.
    script.hold(ScanCategory::systemJunk);

    SignalCount treeChanged(&model->diskMap(), &DiskMap::diskTreeChanged);
    SignalCount smartScanEnded(&model->scanSession(), &ScanSession::lastSmartScanChanged);

    model->scanSession().startSmartScan();
    model->diskMap().buildDiskTree("/root");
    ASSERT_TRUE(model->diskMap().isBuildingTree());

    // A single cancel stops both the scan session and the disk map build.
    model->scanSession().cancelScan();

    EXPECT_FALSE(model->scanSession().isSmartScanning());
    EXPECT_TRUE(model->scanSession().runningCategories().empty());
    EXPECT_FALSE(model->diskMap().isBuildingTree());
    EXPECT_EQ(model->scanSession().smartScanMessage(), "Scan cancelled");
    // The stopped scans still publish what they found; the stopped map
    // publishes nothing, so no partial tree replaces the map.
    script.wakeAll();
    // Waking rather than opening lets the build's gate see its cancel flag and return early.
    treeGate->wake();
    runner->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(model->diskMap().isBuildingTree());
    EXPECT_EQ(treeChanged.count(), 0);
    EXPECT_FALSE(model->diskMap().diskTree());
    // The stopped smart scan still finishes once, so lastSmartScanChanged fires exactly one time.
    EXPECT_EQ(smartScanEnded.count(), 1);
}

// The application's end -----------------------------------------------------

namespace {

// Each category's progress as text, to compare.
QStringList progressLines(const ScanSession::ProgressTable& table)
{
    // The lines follow the table's own iteration order, so comparing two snapshots also compares
    // their order.
    QStringList lines;
    for (const auto& [category, progress] : table) {
        // A report of 0.5 with "Halfway" becomes the category's raw value, then 0.5, then Halfway,
        // separated by spaces.
        lines << rawValue(category) + ' ' + QString::number(progress.fraction) + ' ' + progress.message;
    }
    return lines;
}

} // namespace

// The end waits for no scan and no disk map: it returns while they are still
// under way, and nothing they bring later is published: no result, no
// progress, no status line, no tree.
TEST_F(AppModelTest, TheEndWaitsForNoScanAndPublishesNothingItFinds)
{
    makeModel();
    script.hold(ScanCategory::trash);
    script.hold(ScanCategory::systemJunk);
    // Gives trash a visible progress entry, so the check that nothing changes after the end has
    // something to compare against.
    script.setReports(ScanCategory::trash, {{0.5, "Halfway", 1}});
    model->scanSession().scan(ScanCategory::trash);
    model->scanSession().startSmartScan();
    model->diskMap().buildDiskTree("/root");
    // Both scans are confirmed as started and blocked before the end, so the end truly meets work
    // still under way.
    script.waitStarted(ScanCategory::trash);
    script.waitStarted(ScanCategory::systemJunk);
    const QStringList progress = progressLines(model->scanSession().progress());
    const QString message = model->scanSession().smartScanMessage();

    const QDeadlineTimer deadline(test::kWaitLimit);
    // endRuns reports success without waiting for the held scans: the deadline has still not
    // expired when it returns.
    EXPECT_TRUE(model->endRuns(deadline));
    EXPECT_FALSE(deadline.hasExpired()) << "the end waited for the scans";

    // Only now is the held work let go. Whatever it finds after the end must leave results,
    // progress, status message and tree as they were.
    script.releaseAll();
    treeGate->open();
    runner->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(model->scanSession().results().empty());
    EXPECT_EQ(progressLines(model->scanSession().progress()), progress);
    EXPECT_EQ(model->scanSession().smartScanMessage(), message);
    EXPECT_FALSE(model->scanSession().lastSmartScan());
    EXPECT_FALSE(model->diskMap().diskTree());
}

// Teardown ------------------------------------------------------------------

TEST_F(AppModelTest, AModelReleasedWhileWorkRunsDropsTheResults)
{
    makeModel();
    script.hold(ScanCategory::trash);
    // Gates on the fake services also hold app loading, sampling and maintenance while the model
    // is released.
    services->appGate = std::make_shared<Gate>();
    services->samplerGate = std::make_shared<Gate>();
    services->maintenanceGate = std::make_shared<Gate>();
    model->scanSession().scan(ScanCategory::trash);
    model->scanSession().startSmartScan();
    model->systemTools().loadApps();
    // Held past the model: giving it back then does nothing.
    const MonitorFeed::Subscription viewer = model->monitorFeed().subscribe();
    model->systemTools().runMaintenance(task("purge"));
    model->diskMap().buildDiskTree("/root");
    script.waitStarted(ScanCategory::trash);

    // The model goes while every job is blocked. The gates below then let each job finish against
    // a model that no longer exists.
    model.reset();
    script.wakeAll();
    treeGate->wake();
    services->appGate->open();
    services->samplerGate->open();
    services->maintenanceGate->open();
    runner->waitForDone();
    QCoreApplication::sendPostedEvents();

    // Each job ran exactly once: releasing the model neither restarted a scan nor loaded the apps
    // a second time.
    EXPECT_EQ(script.started(ScanCategory::trash), 1);
    EXPECT_EQ(services->appLoads, 1);
}
