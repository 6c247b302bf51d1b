#pragma once

#include "engine/models/MaintenanceTask.h"
#include "engine/system/MaintenanceService.h"
#include "model/MonitorFeed.h"
#include "model/MonitorStores.h"
#include "platform/desktop/TrayPresence.h"
#include "ui/scheduling/CoalescedRefresh.h"
#include "ui/tray/MenuBarPanel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSystemTrayIcon;

namespace harborlite {

namespace platform {
class StatusNotifierHost;
class StatusNotifierItem;
class XEmbedTray;
} // namespace platform

class MonitorSettings;

// Where the tray item may stand on this desktop.
struct TrayHosts {
    // Whether an XEmbed tray, where Qt's icon stands, is there now, followed
    // as trays come and go; none looks for none. A StatusNotifierItem host is
    // looked for first and gets our own item, so Qt's icon is the XEmbed one.
    std::shared_ptr<platform::XEmbedTray> embedded;
    // The D-Bus bus where StatusNotifierItem hosts are looked for, the session
    // bus when empty; none looks for no host.
    std::optional<QString> statusNotifierBus;

    // The X display Qt shows on, if any, and the session bus.
    static TrayHosts desktop();
};

// The monitor's place in the desktop's tray, present while the "show in menu
// bar" preference is on and the desktop has a tray. Where a StatusNotifierItem
// host answers, the item is our own on the bus, with the compact readings of
// the chosen monitors as its label (shown beside the icon by the hosts that
// show labels); elsewhere it is Qt's icon. Unless the host is one known to
// show the label, the icon draws the readings as bars, followed as the host
// changes; the tool tip always holds them. A new icon is drawn only when a
// bar changes. Activating the item opens the panel (or closes the open one).
// While it shows readings (in the tray, with a monitor chosen) it holds a
// subscription to the monitor feed.
// Trays are followed as they announce themselves, never looked for on a
// timer, so an item appears when a tray starts after the application and goes
// when the tray ends; the panel stays open then until it is dismissed. Where
// the desktop has no tray nothing is shown, and the preference is left as the
// user set it.
class TrayItem : public QObject {
    Q_OBJECT

public:
    // How the item stands in the tray.
    enum class Form {
        none,
        // Qt's icon (XEmbed).
        embedded,
        // Our own StatusNotifierItem.
        statusNotifier,
    };

    // The sizes of the icon a StatusNotifierItem host chooses from.
    static constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

    // Whether the program that hosts StatusNotifierItems (the watcher's
    // owner) is one known to show an item's label beside its icon: GNOME
    // Shell, through its AppIndicator extension. Xfce's status tray (whose
    // plug-in runs as wrapper-2.0), KDE Plasma's (whose watcher is kded) and
    // LXQt's show none; a host not known gets the readings in the icon.
    static bool showsLabels(const QString& hostProgram);

    // The readings come from `stores`, the switch and the chosen monitors from
    // `settings`; the panel reads `stores` and shows routes through `showRoute`.
    TrayItem(MonitorStores stores, const MonitorSettings& settings, std::function<void(Route)> showRoute,
             TrayHosts hosts = TrayHosts::desktop(), QList<MaintenanceTask> tasks = MaintenanceService().tasks(),
             QObject* parent = nullptr);
    ~TrayItem() override;

    Form form() const { return form_; }
    bool isInserted() const { return form_ != Form::none; }
    // Qt's icon in the embedded form.
    QSystemTrayIcon* icon() const { return icon_.get(); }
    // Our own item in the StatusNotifierItem form.
    platform::StatusNotifierItem* statusNotifierItem() const { return item_.get(); }
    // The bars the icon draws now, one per shown monitor; none while it shows
    // the brand mark (a label beside it, or no monitor chosen).
    const std::optional<std::vector<int>>& drawnLevels() const { return drawnLevels_; }
    // How many times the icon was drawn anew since the item was inserted.
    int iconDraws() const { return iconDraws_; }
    // The open panel, if any.
    MenuBarPanel* panel() const;
    bool isPanelOpen() const;
    // The label's text, the summary, or the product name when no monitor is chosen.
    QString toolTip() const;
    // Whether the desktop has a tray for the item, whatever the preference
    // says: present when a StatusNotifierItem host or an XEmbed tray is
    // there, absent when neither is, unknown until the desktop has answered.
    platform::TrayPresence trayPresence() const;

    // Inserts, replaces or removes the item to match the preference and the trays.
    void refresh();
    // Opens the panel at the icon (at the pointer's screen when the tray does
    // not say where the icon is), or closes it when it is open.
    void togglePanel();

signals:
    void openWindowRequested();
    void quitRequested();
    // The item came, went or changed its form.
    void insertedChanged();
    // A tray came or went, or the desktop answered whether one is there.
    void trayChanged();
    // The panel went off screen.
    void panelClosed();

private:
    Form wantedForm() const;
    bool hasEmbeddedTray() const;
    void insert(Form form);
    // Holds the feed's subscription while the item shows readings.
    void followFeed();
    void showReadings();
    void togglePanelAt(const MenuBarPanel::Anchor& anchor);

    MonitorStores stores_;
    const MonitorSettings& settings_;
    std::function<void(Route)> showRoute_;
    TrayHosts hosts_;
    QList<MaintenanceTask> tasks_;
    std::unique_ptr<platform::StatusNotifierHost> host_;
    Form form_ = Form::none;
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<platform::StatusNotifierItem> item_;
    // Whether the icon was drawn since the item was inserted, and with what:
    // bars at these levels, or the brand mark.
    bool iconDrawn_ = false;
    std::optional<std::vector<int>> drawnLevels_;
    int iconDraws_ = 0;
    QPointer<MenuBarPanel> panel_;
    // A closed panel on its way out; it must not outlive the stores it reads.
    QPointer<MenuBarPanel> closing_;
    MonitorFeed::Subscription subscription_;
    CoalescedRefresh readingsRefresher_{this, [this] { showReadings(); }};
};

} // namespace harborlite
