/*
 * Builds an AppModel for the UI tests whose engine hooks for measuring, removing, listing
 * applications, planning and uninstalling each wait while the test holds a named key. Once
 * released, each hook records the call and answers with data the test has set. The hooks capture
 * the Shared block by shared pointer and run on the runner's threads, so every read or write of
 * that block takes its mutex. The destructor releases all keys before dropping the model and
 * draining the runner.
 */
#include "ToolModel.h"

#include "engine/removal/Remover.h"
#include "model/AppModelSetup.h"
#include "shared/FileSystem.h"
#include "support/ConditionWait.h"
#include "support/PlannedLocations.h"

#include <QCoreApplication>

#include <condition_variable>

namespace harborlite::test {

// State the test thread and the engine hooks share: held lists the keys whose hooks must wait, and
// the counters and lists record calls for the test to read.
struct ToolModel::Shared {
    mutable std::mutex mutex;
    std::condition_variable changed;
    QSet<QString> held;
    std::optional<CleanupReport> shredReport;
    QList<QStringList> shredded;
    QList<InstalledApp> apps;
    int appLoads = 0;
    int plansMade = 0;
    QHash<QString, QList<ScanItem>> leftovers;
    CleanupReport uninstallReport;
    QList<Uninstall> uninstalls;

    // Blocks the calling hook until key is absent from held; the lock is taken before held is
    // read, and release notifies changed only after removing the key.
    void wait(const QString& key)
    {
        std::unique_lock lock(mutex);
        waitUntil(lock, changed, [&] { return !held.contains(key); });
    }
};

ToolModel::ToolModel()
    : shared_(std::make_shared<Shared>())
    , runner_(std::make_shared<BackgroundRunner>(8))
{
    ModelEngine engine = quietEngine();
    // Wraps the real measure: measuring "/tmp/a" waits while "measure:/tmp/a" is held, then
    // measures for real.
    engine.measure = [shared = shared_, measure = ModelEngine::real().measure](const QString& location) {
        shared->wait(QStringLiteral("measure:") + location);
        return measure(location);
    };
    engine.remove = [shared = shared_](const QList<platform::PlannedLocation>& locations, bool userSelected,
                                       Remover::Mode mode, const ModelEngine::CancelTest&) {
        shared->wait(QStringLiteral("shred"));
        std::optional<CleanupReport> scripted;
        {
            std::lock_guard lock(shared->mutex);
            shared->shredded.append(test::shownPaths(locations));
            // Paths are recorded and the scripted report copied under the lock; the real Remover
            // runs after the lock is gone, so a slow removal does not block the test's accessors.
            scripted = shared->shredReport;
        }
        return scripted ? *scripted : Remover(mode).remove(locations, userSelected);
    };
    // A load is counted only once its wait is over, so appLoads leaves out loads still held.
    engine.installedApps = [shared = shared_](const ModelEngine::CancelTest&) {
        shared->wait(QStringLiteral("apps"));
        std::lock_guard lock(shared->mutex);
        ++shared->appLoads;
        return shared->apps;
    };
    engine.uninstallPlan = [shared = shared_](const InstalledApp& app) {
        shared->wait(QStringLiteral("plan:") + app.bundleID);
        UninstallPlan plan;
        plan.app = app;
        std::lock_guard lock(shared->mutex);
        // Each leftover gets a fresh id, so two plans for the same application never share item
        // ids; a bundle id with no leftovers set gives an empty list.
        for (ScanItem item : shared->leftovers.value(app.bundleID)) {
            item.id = QUuid::createUuid();
            plan.leftovers.append(item);
        }
        ++shared->plansMade;
        return plan;
    };
    engine.uninstall = [shared = shared_](const UninstallPlan& plan, Remover::Mode mode,
                                          const ModelEngine::CancelTest&) {
        shared->wait(QStringLiteral("uninstall"));
        std::lock_guard lock(shared->mutex);
        shared->uninstalls.append({plan, mode});
        return shared->uninstallReport;
    };

    AppModel::Setup setup;
    setup.engine = std::move(engine);
    setup.updateConfiguration = QuorvaneConfiguration(QStringLiteral("harborlite"), QUrl("http://127.0.0.1:9"));
    setup.bundleInformation = {};
    setup.systemVersion = {12, 0, 0};
    setup.runner = runner_;
    // Discards every scheduled tick, so nothing in the model runs on a timer.
    setup.scheduleTick = [](QObject*, double, std::function<void()>) {};
    model_ = std::make_unique<AppModel>(defaults_, std::move(setup));

    services_.reveal = [](const QStringList&) {};
    services_.iconForFile = [](const QString&) { return QIcon(); };
    services_.applicationIcon = [](const QString&, int) { return QImage(); };
    // Counts every opening, but calls back only when chooses gave paths; with none set the
    // callback never runs.
    services_.chooseFiles = [this](QWidget*, std::function<void(const QStringList&)> chosen) {
        ++chooserOpenings_;
        if (chosen_) {
            chosen(*chosen_);
        }
    };
}

ToolModel::~ToolModel()
{
    // Keys go first: a task blocked on a held key would never finish, and waitForDone below would
    // wait on it.
    releaseAll();
    model_.reset();
    runner_->waitForDone();
    // Delivers the events that finished tasks posted, before the members are destroyed.
    QCoreApplication::sendPostedEvents();
}

void ToolModel::hold(const QString& key)
{
    std::lock_guard lock(shared_->mutex);
    shared_->held.insert(key);
}

void ToolModel::release(const QString& key)
{
    std::lock_guard lock(shared_->mutex);
    shared_->held.remove(key);
    shared_->changed.notify_all();
}

void ToolModel::releaseAll()
{
    std::lock_guard lock(shared_->mutex);
    shared_->held.clear();
    shared_->changed.notify_all();
}

void ToolModel::shredReport(std::optional<CleanupReport> report)
{
    std::lock_guard lock(shared_->mutex);
    shared_->shredReport = std::move(report);
}

QList<QStringList> ToolModel::shredded() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->shredded;
}

void ToolModel::setApps(QList<InstalledApp> apps)
{
    std::lock_guard lock(shared_->mutex);
    shared_->apps = std::move(apps);
}

int ToolModel::appLoads() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->appLoads;
}

void ToolModel::setLeftovers(const QString& bundleID, QList<ScanItem> items)
{
    std::lock_guard lock(shared_->mutex);
    shared_->leftovers.insert(bundleID, std::move(items));
}

void ToolModel::uninstallReport(CleanupReport report)
{
    std::lock_guard lock(shared_->mutex);
    shared_->uninstallReport = std::move(report);
}

int ToolModel::plansMade() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->plansMade;
}

QList<ToolModel::Uninstall> ToolModel::uninstalls() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->uninstalls;
}

void settleEvents()
{
    // Three rounds, so deliveries that post further events are run too, up to three deep.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace harborlite::test
