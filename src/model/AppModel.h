#pragma once

#include "engine/removal/FilesInHand.h"
#include "model/Route.h"
#include "shared/Observable.h"

#include <QDeadlineTimer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace harborlite {

class DefaultsStore;
class DiskMap;
class MonitorFeed;
class MonitorSettings;
class ScanSession;
class SystemTools;
class UpdateChecker;
struct MonitorStores;

// The application's one model: the route, the transient banner and the
// update-sheet flag, the settings and the update checker, and the feature
// stores that hold everything else (ScanSession, MonitorFeed, DiskMap,
// SystemTools). Views take the stores they read; the window's frame takes the
// whole model for the route, the banner and the sheet, and hands each part
// the stores it shows. The model hands the stores out, relaying none of their
// values or operations, and announces only its own values (its change
// signals, objectWillChange()/didChange()): a view listens to the stores, or
// their change signals, of what it shows. Lives on the GUI thread.
//
// "Stop" is one stop: a session's cancelScan() also stops the disk-map build.
class AppModel : public Observable {
    Q_OBJECT
    Q_PROPERTY(harborlite::Route route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(bool showUpdateSheet READ showUpdateSheet WRITE setShowUpdateSheet NOTIFY showUpdateSheetChanged)
    Q_PROPERTY(std::optional<harborlite::AppModel::Banner> banner READ banner WRITE setBanner NOTIFY bannerChanged)

public:
    // A transient message over the window; a new one replaces the one shown.
    struct Banner {
        QUuid id = QUuid::createUuid();
        QString title;
        QString message;
        bool isError = false;

        bool operator==(const Banner&) const = default;
    };

    // What the model is built from (model/AppModelSetup.h).
    struct Setup;

    // The route is restored from `defaults`, which also holds the settings and
    // the update bookkeeping and must outlive the model; its troubles become
    // error banners. Nothing is announced while the model is built.
    explicit AppModel(DefaultsStore& defaults, QObject* parent = nullptr);
    AppModel(DefaultsStore& defaults, Setup setup, QObject* parent = nullptr);
    // The stores ask their running work to stop; whatever it returns later is dropped.
    ~AppModel() override;

    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    ScanSession& scanSession() const { return *scanSession_; }
    MonitorFeed& monitorFeed() const { return *monitorFeed_; }
    DiskMap& diskMap() const { return *diskMap_; }
    SystemTools& systemTools() const { return *systemTools_; }
    MonitorSettings& settings() const { return *settings_; }
    UpdateChecker& updates() const { return *updates_; }
    // The stores the live displays read, handed to each of them.
    MonitorStores monitorStores() const;

    Route route() const { return route_; }
    void setRoute(Route route);
    // Stores the route under "nav.route".
    void persistRoute();
    bool showUpdateSheet() const { return showUpdateSheet_; }
    void setShowUpdateSheet(bool show);
    const std::optional<Banner>& banner() const { return banner_; }
    void setBanner(std::optional<Banner> banner);

    // The application's end, which waits for no scan: every run is asked to
    // stop; a scan, the disk map and the listings are dropped (nothing they
    // bring is published); a cleanup, a shred or an uninstall stops before
    // its next entry or the next chunk of the file it is shredding, and
    // hands in its report as usual (published, its banner raised, and said
    // in the log).
    void stopRuns();
    // Asks every run to stop (stopRuns()), then handles events until every
    // removal has reported or `deadline` passes; false when one is still
    // under way then (it is said in the log).
    bool endRuns(QDeadlineTimer deadline);
    // The last step of the application's end, once endRuns() is over: no
    // shred writes another chunk from now on, and each file a shred still
    // holds is said in the log (how much of it holds random bytes) and
    // answered. A file cut in the middle of a chunk (FilesInHand::Cut's
    // `writing`) may have been dated and lengthened by that chunk: its
    // length and date are the caller's to put back once no thread of the
    // process can write any more.
    std::vector<FilesInHand::Cut> cutShreds();

signals:
    void routeChanged();
    void showUpdateSheetChanged();
    void bannerChanged();

private:
    void showBanner(const QString& title, const QString& message, bool isError);

    DefaultsStore& defaults_;
    Route route_;
    bool showUpdateSheet_ = false;
    std::optional<Banner> banner_;
    std::unique_ptr<MonitorSettings> settings_;
    std::unique_ptr<UpdateChecker> updates_;
    std::unique_ptr<ScanSession> scanSession_;
    std::unique_ptr<MonitorFeed> monitorFeed_;
    std::unique_ptr<DiskMap> diskMap_;
    std::unique_ptr<SystemTools> systemTools_;
    std::function<std::vector<FilesInHand::Cut>()> cutShreds_;
};

} // namespace harborlite
