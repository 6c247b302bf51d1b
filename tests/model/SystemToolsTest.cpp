/*
 * Tests SystemTools against the scripted FakeServices, with jobs running on a shared
 * BackgroundRunner. Each test builds the tools with makeTools, then starts loads, refreshes,
 * maintenance runs, startup switches, quits, shreds or uninstalls. It polls with waitFor until the
 * results show on the tools. Gates held by the services keep a job waiting, so a test can check
 * the busy state and send a second request while the first still runs. The fixture's destructor
 * opens every gate before it tears anything down, so no job stays blocked once the test ends.
 */
#include "model/SystemTools.h"
#include "model/FakeServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harborlite;
using harborlite::test::agentItem;
using harborlite::test::Gate;
using harborlite::test::runningProcess;
using harborlite::test::ScanScript;
using harborlite::test::SignalCount;
using harborlite::test::task;
using harborlite::test::waitFor;

namespace {

class SystemToolsTest : public ::testing::Test {
protected:
    ScanScript script;
    std::shared_ptr<test::FakeServices> services = std::make_shared<test::FakeServices>();
    std::shared_ptr<BackgroundRunner> runner = std::make_shared<BackgroundRunner>(8);
    std::unique_ptr<SystemTools> tools;

    // Order matters here. Opening the gates first lets any job parked on a gate finish.
    // waitForDone then keeps jobs from touching the services after the fixture's fields go away.
    // sendPostedEvents delivers results those jobs queued before the test object is gone.
    ~SystemToolsTest() override
    {
        services->openGates();
        tools.reset();
        runner->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    SystemTools& makeTools()
    {
        // The tools share `services` with the test, so a test may change the services' answers
        // after makeTools and before it triggers a call. The call then sees the new answers.
        tools = std::make_unique<SystemTools>(test::scriptedEngine(script, services).systemTools(), runner);
        return *tools;
    }
};

} // namespace

TEST_F(SystemToolsTest, FreshToolsHoldTheInitialValues)
{
    const SystemTools& fresh = makeTools();

    // Full disk access reads true until refreshPermissions brings a different answer, as the next
    // test shows.
    EXPECT_TRUE(fresh.apps().isEmpty());
    EXPECT_FALSE(fresh.isLoadingApps());
    EXPECT_TRUE(fresh.startupItems().isEmpty());
    EXPECT_TRUE(fresh.processes().isEmpty());
    EXPECT_FALSE(fresh.localSnapshots());
    EXPECT_FALSE(fresh.storage());
    EXPECT_TRUE(fresh.hasFullDiskAccess());
    EXPECT_TRUE(fresh.maintenanceLog().isEmpty());
    EXPECT_FALSE(fresh.runningMaintenance());
}

TEST_F(SystemToolsTest, LoadingApplicationsTwiceLoadsOnce)
{
    makeTools();
    services->apps = {{"org.example.editor",
                       "Editor",
                       "/Applications/Editor.app",
                       "1.0",
                       10,
                       {},
                       false,
                       true,
                       InstalledApp::Kind::bundle,
                       {}}};
    // The gate keeps the first load running, so the second loadApps call arrives while a load is
    // under way.
    services->appGate = std::make_shared<Gate>();

    tools->loadApps();
    tools->loadApps();
    EXPECT_TRUE(tools->isLoadingApps());
    services->appGate->open();
    waitFor([&] { return !tools->isLoadingApps(); });

    // One load for two calls shows that the second call was ignored, not queued behind the first.
    EXPECT_EQ(services->appLoads, 1);
    ASSERT_EQ(tools->apps().size(), 1);
    EXPECT_EQ(tools->apps().at(0).name, "Editor");
}

TEST_F(SystemToolsTest, ReadsPublishTheirServicesAnswers)
{
    makeTools();
    SignalCount storageChanged(tools.get(), &SystemTools::storageChanged);

    tools->refreshProcesses();
    tools->refreshStorageBreakdown();
    tools->refreshLocalSnapshots();
    tools->refreshPermissions();
    tools->loadStartupItems();
    // The five reads run in the background in any order, so the wait lasts until every one of them
    // has published.
    waitFor([&] {
        return !tools->processes().isEmpty() && tools->storage() && tools->localSnapshots()
            && !tools->hasFullDiskAccess() && !tools->startupItems().isEmpty();
    });

    EXPECT_EQ(services->processLimit, 40);
    EXPECT_EQ(tools->storage()->free, 40);
    EXPECT_EQ(*tools->localSnapshots(), (LocalSnapshots{2, 5}));
    // One refreshStorageBreakdown call gives exactly one storageChanged signal.
    EXPECT_EQ(storageChanged.count(), 1);
}

TEST_F(SystemToolsTest, MaintenanceLogsOutcomesNewestFirstAndForgetsACancelledPrompt)
{
    makeTools();
    const MaintenanceTask flush = task("flushDNS", "Flush DNS");
    const MaintenanceTask purge = task("purge", "Free memory");
    auto runAndWait = [&](const MaintenanceTask& task) {
        tools->runMaintenance(task);
        // runningMaintenance is already set when runMaintenance returns, before the job itself
        // finishes.
        EXPECT_EQ(tools->runningMaintenance(), task.id);
        waitFor([&] { return !tools->runningMaintenance(); });
    };

    runAndWait(flush);
    runAndWait(flush);
    // A cancelled run, such as a dismissed prompt, leaves no entry in the log. That is why four
    // runs yield three entries.
    services->maintenance = [](const MaintenanceTask&) -> QString { throw ShellRunner::RunError::cancelled(); };
    runAndWait(purge);
    services->maintenance = [](const MaintenanceTask&) -> QString {
        throw ShellRunner::RunError::toolMissing("/usr/sbin/purge");
    };
    runAndWait(purge);

    const QList<SystemTools::MaintenanceLogEntry>& log = tools->maintenanceLog();
    // Newest first: the toolMissing purge, then the second flushDNS, then the first. The cancelled
    // purge is absent.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].id, "purge");
    EXPECT_EQ(log[0].message, "This version of macOS does not include /usr/sbin/purge.");
    EXPECT_TRUE(log[0].isError);
    EXPECT_EQ(log[1].id, "flushDNS");
    EXPECT_EQ(log[1].message, "flushDNS done");
    EXPECT_FALSE(log[1].isError);
    EXPECT_EQ(log[2].id, "flushDNS");
}

TEST_F(SystemToolsTest, ASecondMaintenanceTaskWhileOneRunsIsDropped)
{
    makeTools();
    // The gate keeps "first" running, so "second" is requested while it is busy.
    services->maintenanceGate = std::make_shared<Gate>();

    tools->runMaintenance(task("first"));
    tools->runMaintenance(task("second"));
    EXPECT_EQ(tools->runningMaintenance(), "first");
    services->maintenanceGate->open();
    waitFor([&] { return !tools->runningMaintenance(); });

    // A single entry shows that "second" was dropped, not run afterwards.
    ASSERT_EQ(tools->maintenanceLog().size(), 1);
    EXPECT_EQ(tools->maintenanceLog().at(0).id, "first");
}

TEST_F(SystemToolsTest, AFailedSwitchShowsTheErrorAndEverySwitchReloadsTheItems)
{
    makeTools();
    const StartupItem item = agentItem();

    const test::BannerLog<SystemTools> banners(tools.get());

    tools->setStartupItem(item, false);
    // A successful switch shows no banner but still reloads the startup items, so startupLoads
    // becomes 1.
    waitFor([&] { return services->startupLoads == 1 && !tools->startupItems().isEmpty(); });
    EXPECT_TRUE(banners.banners().isEmpty());

    // The second switch throws an authorisation failure. It must turn into an error banner, and
    // the items must still reload, making startupLoads 2.
    services->switchItem = [](bool, const StartupItem&) {
        throw ShellRunner::RunError::authorizationFailed("Not allowed");
    };
    tools->setStartupItem(item, true);
    waitFor([&] { return !banners.banners().isEmpty(); });
    EXPECT_EQ(banners.banners().at(0).title, "Could not change startup item");
    EXPECT_EQ(banners.banners().at(0).message, "Administrator authorisation failed: Not allowed");
    EXPECT_TRUE(banners.banners().at(0).isError);
    waitFor([&] { return services->startupLoads == 2; });
}

// Only a refusal is a failure: a process that had already ended when the
// request came has nothing left to quit.
TEST_F(SystemToolsTest, QuittingAsksTheServiceAndRefreshesTheProcesses)
{
    makeTools();
    const RunningProcess process = runningProcess(42, "helperd");
    const test::BannerLog<SystemTools> banners(tools.get());

    // The answer is changed between calls. The first call gets requested, the next two get
    // alreadyEnded, and the last gets refused.
    services->quitAnswer = QuitOutcome::requested;
    tools->quit(process, true);
    services->quitAnswer = QuitOutcome::alreadyEnded;
    tools->quit(process, false);
    tools->quit(process, true);
    EXPECT_TRUE(banners.banners().isEmpty());
    services->quitAnswer = QuitOutcome::refused;
    tools->quit(process, false);

    // quitForces records each call's force flag in order, which proves all four requests reached
    // the service.
    EXPECT_EQ(services->quitForces, QList<bool>({true, false, true, false}));
    ASSERT_EQ(banners.banners().size(), 1);
    EXPECT_EQ(banners.banners().at(0).title, "Could not quit helperd");
    EXPECT_EQ(banners.banners().at(0).message,
              "The process did not respond. Try Force Quit, or it may be a system process.");
    EXPECT_TRUE(banners.banners().at(0).isError);
    // Four process loads mean every quit refreshed the list, whatever its outcome.
    waitFor([&] { return services->processLoads == 4 && !tools->processes().isEmpty(); });
}

// Shredding and uninstalling are the tools' runs: a second request while one
// runs is refused and never reported, and the busy value clears before the
// report is handed on.
TEST_F(SystemToolsTest, ASecondShredOrUninstallWhileOneRunsIsRefused)
{
    ModelEngine engine = test::scriptedEngine(script, services);
    const auto uninstallGate = std::make_shared<Gate>();
    // The uninstall waits on its own gate, so isUninstalling stays true while the second uninstall
    // is requested.
    engine.uninstall = [uninstallGate](const UninstallPlan&, Remover::Mode, const ModelEngine::CancelTest&) {
        uninstallGate->pass();
        return CleanupReport{};
    };
    tools = std::make_unique<SystemTools>(engine.systemTools(), runner);
    // The removal gate keeps the first shred busy in the same way.
    services->removeGate = std::make_shared<Gate>();
    SignalCount shredding(tools.get(), &SystemTools::isShreddingChanged);
    SignalCount uninstalling(tools.get(), &SystemTools::isUninstallingChanged);
    int shredsDone = 0;
    int uninstallsDone = 0;
    // This starts true, so the check below passes only if the report ran and saw isShredding
    // already false.
    bool busyAtReport = true;

    EXPECT_TRUE(tools->shred({platform::PlannedLocation::unplanned("/a")}, [&](const CleanupReport&) {
        ++shredsDone;
        busyAtReport = tools->isShredding();
    }));
    // A refused shred returns false and its callback never runs, so shredsDone stays at 1.
    EXPECT_FALSE(
        tools->shred({platform::PlannedLocation::unplanned("/b")}, [&](const CleanupReport&) { ++shredsDone; }));
    EXPECT_TRUE(tools->isShredding());
    const UninstallPlan plan;
    EXPECT_TRUE(tools->uninstall(plan, Remover::Mode::trash, [&](const CleanupReport&) { ++uninstallsDone; }));
    EXPECT_FALSE(tools->uninstall(plan, Remover::Mode::trash, [&](const CleanupReport&) { ++uninstallsDone; }));
    EXPECT_TRUE(tools->isUninstalling());

    services->removeGate->open();
    uninstallGate->open();
    waitFor([&] { return shredsDone == 1 && uninstallsDone == 1; });
    // The runner is drained and posted events are delivered, so a stray second report would have
    // arrived before the counts are checked.
    runner->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shredsDone, 1);
    EXPECT_EQ(uninstallsDone, 1);
    EXPECT_FALSE(busyAtReport);
    EXPECT_FALSE(tools->isShredding());
    EXPECT_FALSE(tools->isUninstalling());
    // Two signals per action: one as it becomes busy and one as it clears.
    EXPECT_EQ(shredding.count(), 2);
    EXPECT_EQ(uninstalling.count(), 2);
    // Only "/a" reached the removal; "/b" was never touched.
    EXPECT_EQ(services->removedLocations, QStringList{"/a"});
}
