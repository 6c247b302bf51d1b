/*
 * Test doubles for ModelEngine. Small factories build tasks, startup items and processes.
 * FakeServices is both what each fake service answers and a record of what it was asked, and
 * scriptedEngine wires every engine function to one shared FakeServices. Each lambda captures the
 * shared pointer, so the record lives as long as any engine copy that uses it. Tests fill fields
 * before a call and read them afterwards. Fields that worker-side lambdas read or write go through
 * the mutex or are atomic. BannerLog collects a store's bannerRaised signals for later checks.
 */
#pragma once

#include "model/FakeEngine.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <mutex>

namespace harborlite::test {

// Only id and title are set; every other field keeps its default, and the title is empty unless
// given.
inline MaintenanceTask task(const QString& id, const QString& title = {})
{
    MaintenanceTask result;
    result.id = id;
    result.title = title;
    return result;
}

// The one startup item the fake startupItems call lists.
inline StartupItem agentItem()
{
    StartupItem item;
    item.label = "agent";
    item.url = "/agents/agent.plist";
    return item;
}

inline RunningProcess runningProcess(qint32 pid, const QString& name)
{
    RunningProcess process;
    process.pid = pid;
    process.name = name;
    return process;
}

// Services that answer at once with what the test put in, or wait at a gate.
struct FakeServices {
    // Held by the remove, installedApps and sampler lambdas while they read apps, snapshots or the
    // preset report, or write the removal record.
    std::mutex mutex;
    QList<InstalledApp> apps;
    // Incremented outside the mutex on each installedApps call, so it is atomic.
    std::atomic<int> appLoads{0};
    std::shared_ptr<Gate> appGate;
    std::atomic<int> startupLoads{0};
    // Does nothing by default; a test replaces it to see which item was switched and to what.
    std::function<void(bool, const StartupItem&)> switchItem = [](bool, const StartupItem&) {};
    // The default answer echoes the task, so a task with id "trim" yields "trim done".
    std::function<QString(const MaintenanceTask&)> maintenance = [](const MaintenanceTask& task) {
        return task.id + " done";
    };
    std::shared_ptr<Gate> maintenanceGate;
    std::atomic<int> processLoads{0};
    // Holds the limit passed to the latest topProcesses call.
    std::atomic<int> processLimit{0};
    // What every quit call returns until a test changes it.
    QuitOutcome quitAnswer = QuitOutcome::refused;
    QList<bool> quitForces;
    QStringList removedLocations;
    bool removedUserSelected = false;
    std::optional<Remover::Mode> removedMode;
    CleanupReport report;
    std::shared_ptr<Gate> removeGate;
    std::atomic<int> samples{0};
    std::shared_ptr<Gate> samplerGate;
    QList<SystemSnapshot> snapshots;

    // Opens every gate, so no worker waits any longer.
    void openGates()
    {
        // A gate the test never set is null and is skipped.
        for (const auto& gate : {appGate, maintenanceGate, removeGate, samplerGate}) {
            if (gate) {
                gate->open();
            }
        }
    }
};

// An engine whose scanners are `script`'s and whose services are `services`;
// the disk map is the real one.
inline ModelEngine scriptedEngine(ScanScript& script, const std::shared_ptr<FakeServices>& services)
{
    ModelEngine engine;
    // Captures the script by reference, so the script must outlive the engine.
    engine.scanner = [&script](ScanCategory category) { return script.scanner(category); };
    // Passes the gate before taking the lock, so a removal held at the gate does not block the
    // other locked services. The cancel test is ignored, and the call returns the preset report.
    engine.remove = [services](const QList<platform::PlannedLocation>& locations, bool userSelected, Remover::Mode mode,
                               const ModelEngine::CancelTest&) {
        if (services->removeGate) {
            services->removeGate->pass();
        }
        std::lock_guard lock(services->mutex);
        services->removedLocations = shownPaths(locations);
        services->removedUserSelected = userSelected;
        services->removedMode = mode;
        return services->report;
    };
    engine.installedApps = [services](const ModelEngine::CancelTest&) {
        ++services->appLoads;
        if (services->appGate) {
            services->appGate->pass();
        }
        std::lock_guard lock(services->mutex);
        return services->apps;
    };
    // The fake engine always reports no full disk access.
    engine.hasFullDiskAccess = [] { return false; };
    engine.makeSampler = [services] {
        return ModelEngine::Sampler([services] {
            // Post-increment gives the first sample index 0. With three snapshots, the fourth call
            // gets index 3, which is past the end, so it gets an empty SystemSnapshot.
            const int index = services->samples++;
            if (services->samplerGate) {
                services->samplerGate->pass();
            }
            std::lock_guard lock(services->mutex);
            return index < services->snapshots.size() ? services->snapshots[index] : SystemSnapshot{};
        });
    };
    engine.topProcesses = [services](int limit) {
        ++services->processLoads;
        services->processLimit = limit;
        // Always one process, pid 7 named "worker", whatever the limit.
        return QList<RunningProcess>{runningProcess(7, "worker")};
    };
    engine.quit = [services](const RunningProcess&, bool force) {
        services->quitForces.append(force);
        return services->quitAnswer;
    };
    engine.hasEnded = [](const RunningProcess&) { return false; };
    engine.startupItems = [services] {
        ++services->startupLoads;
        return QList<StartupItem>{agentItem()};
    };
    engine.setStartupItemEnabled = [services](bool enabled, const StartupItem& item) {
        services->switchItem(enabled, item);
    };
    engine.runMaintenance = [services](const MaintenanceTask& task) {
        if (services->maintenanceGate) {
            services->maintenanceGate->pass();
        }
        return services->maintenance(task);
    };
    engine.storageBreakdown = [](const QString&) { return StorageBreakdown{100, 40, {}, 0, 0}; };
    engine.localSnapshots = [](const QString&) { return LocalSnapshots{2, 5}; };
    // The disk map and listing come from the real engine and touch the real file system.
    engine.buildDiskTree = ModelEngine::real().buildDiskTree;
    engine.listDirectory = ModelEngine::real().listDirectory;
    return engine;
}

// A banner a store raised.
struct RaisedBanner {
    QString title;
    QString message;
    bool isError = false;
};

// Records the banners `store` raises while it lives.
template <typename Store>
class BannerLog {
public:
    // The lambda captures this and has no context object, so copying is deleted and the destructor
    // disconnects. Without that, a signal arriving after the log is destroyed would write into
    // freed memory.
    explicit BannerLog(const Store* store)
        : connection_(QObject::connect(store, &Store::bannerRaised,
                                       [this](const QString& title, const QString& message, bool isError) {
                                           banners_.append({title, message, isError});
                                       }))
    {
    }
    ~BannerLog() { QObject::disconnect(connection_); }
    BannerLog(const BannerLog&) = delete;
    BannerLog& operator=(const BannerLog&) = delete;

    const QList<RaisedBanner>& banners() const { return banners_; }

private:
    QList<RaisedBanner> banners_;
    QMetaObject::Connection connection_;
};

} // namespace harborlite::test
