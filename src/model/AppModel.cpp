/*
 * Builds the application model and ends its work. The constructor makes the settings and the
 * update checker, gives the four feature stores one shared BackgroundRunner, and routes the scan
 * session's and system tools' banner signals and the update checker's open failures into the
 * single banner_ value. It also turns the defaults store's troubles into error banners. At the
 * end, stopRuns() asks the stores to stop, endRuns() waits a bounded time for removals, and
 * cutShreds() takes what shreds still hold.
 */
#include "model/AppModel.h"

#include "model/AppModelSetup.h"
#include "model/DiskMap.h"
#include "model/ModelLog.h"
#include "model/MonitorFeed.h"
#include "model/MonitorSettings.h"
#include "model/MonitorStores.h"
#include "model/ScanSession.h"
#include "model/SystemTools.h"
#include "quorvanekit/UpdateChecker.h"
#include "shared/DefaultsStore.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace harborlite {

// Uses a default Setup, so the engine, update configuration, bundle information and system version
// are the machine's own, and the runner is the model's own.
AppModel::AppModel(DefaultsStore& defaults, QObject* parent)
    : AppModel(defaults, Setup{}, parent)
{
}

AppModel::AppModel(DefaultsStore& defaults, Setup setup, QObject* parent)
    : Observable(parent)
    , defaults_(defaults)
    , route_(restoredRoute(defaults))
    , settings_(std::make_unique<MonitorSettings>(defaults))
    , updates_(std::make_unique<UpdateChecker>(setup.updateConfiguration, setup.bundleInformation, defaults,
                                               setup.systemVersion, std::move(setup.updateSettings)))
{
    // All four stores get this same runner, so their work shares one worker pool and one sampler
    // thread.
    const std::shared_ptr<BackgroundRunner> runner =
        setup.runner ? std::move(setup.runner) : std::make_shared<BackgroundRunner>();
    scanSession_ = std::make_unique<ScanSession>(setup.engine.scanSession(), runner);
    monitorFeed_ =
        std::make_unique<MonitorFeed>(setup.engine.monitorFeed(), *settings_, runner, std::move(setup.scheduleTick));
    diskMap_ = std::make_unique<DiskMap>(setup.engine.diskMap(), runner);
    systemTools_ = std::make_unique<SystemTools>(setup.engine.systemTools(), runner);
    cutShreds_ = std::move(setup.engine.cutShreds);

    const ScanSession* scans = scanSession_.get();
    const SystemTools* tools = systemTools_.get();
    // Direct connections set the banner inside the emitting store's call, before it returns.
    connect(scans, &ScanSession::bannerRaised, this, &AppModel::showBanner, Qt::DirectConnection);
    connect(tools, &SystemTools::bannerRaised, this, &AppModel::showBanner, Qt::DirectConnection);
    connect(updates_.get(), &UpdateChecker::openFailed, this, [this](const QUrl& url, const QString& reason) {
        showBanner(UpdateChecker::openFailureTitle(url), reason, true);
    });
    // Cancelling scans also stops any disk-map build in the same call.
    connect(scans, &ScanSession::scansCancelled, diskMap_.get(), &DiskMap::stopBuild, Qt::DirectConnection);

    // The settings store's troubles are said on the banner. One it had when it
    // was made (a settings file it could not read) is the banner the model
    // starts with, announced to nobody.
    const auto bannerOf = [](const DefaultsStore::Trouble& trouble) {
        return Banner{QUuid::createUuid(), trouble.title, trouble.message, true};
    };
    // Writing banner_ directly emits no bannerChanged.
    defaults_.onTrouble([this, bannerOf](const DefaultsStore::Trouble& trouble) { banner_ = bannerOf(trouble); });
    // setBanner announces each trouble through bannerChanged.
    defaults_.onTrouble([this, bannerOf](const DefaultsStore::Trouble& trouble) { setBanner(bannerOf(trouble)); });
}

AppModel::~AppModel()
{
    // Both handlers capture this, so clearing the handler keeps the store, which outlives the
    // model, from calling into a destroyed model.
    defaults_.onTrouble({});
}

MonitorStores AppModel::monitorStores() const
{
    return {*monitorFeed_, *systemTools_, *scanSession_};
}

void AppModel::setRoute(Route route)
{
    assign(route_, route, &AppModel::routeChanged);
}

void AppModel::persistRoute()
{
    harborlite::persistRoute(defaults_, route_);
}

void AppModel::setShowUpdateSheet(bool show)
{
    assign(showUpdateSheet_, show, &AppModel::showUpdateSheetChanged);
}

void AppModel::setBanner(std::optional<Banner> banner)
{
    assign(banner_, std::move(banner), &AppModel::bannerChanged);
}

void AppModel::stopRuns()
{
    scanSession_->end();
    diskMap_->end();
    systemTools_->end();
}

// Returns true at once, without an event loop, when no cleanup, shred or uninstall is running
// after stopRuns().
bool AppModel::endRuns(QDeadlineTimer deadline)
{
    stopRuns();
    const auto removing = [this] {
        return scanSession_->isCleaning() || systemTools_->isShredding() || systemTools_->isUninstalling();
    };
    if (removing()) {
        QEventLoop loop;
        // Each removal reports its end separately, so the loop quits only once all three are idle.
        const auto quitWhenDone = [&] {
            if (!removing()) {
                loop.quit();
            }
        };
        connect(scanSession_.get(), &ScanSession::isCleaningChanged, &loop, quitWhenDone);
        connect(systemTools_.get(), &SystemTools::isShreddingChanged, &loop, quitWhenDone);
        connect(systemTools_.get(), &SystemTools::isUninstallingChanged, &loop, quitWhenDone);
        // Rounding up keeps a sub-millisecond remainder from becoming a zero timeout; a deadline
        // already past quits the loop on its first pass. The loop is the context of every
        // connection, so they are dropped with it.
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()),
                           Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Checked again because the loop also ends when the timer fires.
    if (removing()) {
        qCWarning(modelLog) << "A removal was still under way as the application ended; the item it was working on "
                               "may be left partly done.";
        return false;
    }
    return true;
}

std::vector<FilesInHand::Cut> AppModel::cutShreds()
{
    // With no cutShreds function in the engine, the result is empty and nothing is logged.
    if (!cutShreds_) {
        return {};
    }
    std::vector<FilesInHand::Cut> held = cutShreds_();
    for (const FilesInHand::Cut& file : held) {
        logCutShred(file);
    }
    return held;
}

void AppModel::showBanner(const QString& title, const QString& message, bool isError)
{
    // A fresh id makes a banner with the same text differ from the one shown, since Banner's
    // equality includes the id.
    setBanner(Banner{QUuid::createUuid(), title, message, isError});
}

} // namespace harborlite
