/*
 * Chooses how the app appears in the tray and keeps that appearance current. A StatusNotifierItem
 * over the bus is used when a host is present; otherwise Qt's QSystemTrayIcon on an X embedding
 * tray; otherwise nothing. Host-presence changes and the show setting re-run refresh(), which
 * inserts a new form only when the wanted one differs. Monitor inputs and the menu-bar choice only
 * request a coalesced showReadings(), which redraws the icon only when its bar levels change. The
 * panel is created at the first activation and deleted after each close.
 */
#include "ui/tray/TrayItem.h"

#include "model/MonitorSettings.h"
#include "platform/desktop/StatusNotifierHost.h"
#include "platform/desktop/StatusNotifierItem.h"
#include "platform/desktop/XEmbedTray.h"
#include "ui/monitor/ModelMonitorInputs.h"
#include "ui/shell/BrandIcon.h"
#include "ui/tray/MenuBarLabel.h"
#include "ui/tray/ReadingBars.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QtEndian>

#include <utility>

namespace harborlite {

namespace {

const QString kProductName = QStringLiteral("Harborlite");

// The picture as the protocol carries it: ARGB32, each pixel in network byte order.
platform::StatusNotifierIcon statusNotifierIcon(const QImage& image)
{
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    platform::StatusNotifierIcon icon{plain.width(), plain.height(), {}};
    icon.pixels.resize(qsizetype(plain.width()) * plain.height() * 4);
    auto* out = reinterpret_cast<uchar*>(icon.pixels.data());
    for (int y = 0; y < plain.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(plain.constScanLine(y));
        for (int x = 0; x < plain.width(); ++x, out += 4) {
            // Each 32-bit ARGB value is written as bytes A, R, G, B whatever the host's byte
            // order; e.g. 0xFF336699 becomes FF 33 66 99.
            qToBigEndian(line[x], out);
        }
    }
    return icon;
}

QList<platform::StatusNotifierIcon> statusNotifierIcons(const std::optional<std::vector<int>>& levels)
{
    QList<platform::StatusNotifierIcon> sizes;
    for (const int side : TrayItem::kIconSizes) {
        // One picture for each size in kIconSizes: the bars when there are levels, else the brand
        // image.
        sizes.append(statusNotifierIcon(levels ? ReadingBars::image(*levels, side) : brandIconImage(side)));
    }
    return sizes;
}

} // namespace

TrayHosts TrayHosts::desktop()
{
    // Qt's icon embeds itself only on X; the display is the one Qt chose.
    std::shared_ptr<platform::XEmbedTray> embedded;
    // Only the xcb platform gets an embedding tray.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        embedded = std::make_shared<platform::XEmbedTray>(QString());
    }
    return {std::move(embedded), QString()};
}

bool TrayItem::showsLabels(const QString& hostProgram)
{
    // Only this host program counts as showing labels; under any other host the readings go into
    // the icon as bars.
    return hostProgram == QLatin1String("gnome-shell");
}

TrayItem::TrayItem(MonitorStores stores, const MonitorSettings& settings, std::function<void(Route)> showRoute,
                   TrayHosts hosts, QList<MaintenanceTask> tasks, QObject* parent)
    : QObject(parent)
    , stores_(stores)
    , settings_(settings)
    , showRoute_(std::move(showRoute))
    , hosts_(std::move(hosts))
    , tasks_(std::move(tasks))
{
    if (hosts_.statusNotifierBus) {
        // A host watcher exists only when there is a bus to watch.
        host_ = std::make_unique<platform::StatusNotifierHost>(*hosts_.statusNotifierBus);
        connect(host_.get(), &platform::StatusNotifierHost::changed, this, [this] {
            refresh();
            // Another host may show the label or not.
            if (form_ == Form::statusNotifier) {
                // The new host may differ in showing labels, which decides bars or brand mark, so
                // the readings are drawn again.
                readingsRefresher_.request();
            }
            emit trayChanged();
        });
    }
    if (hosts_.embedded) {
        connect(hosts_.embedded.get(), &platform::XEmbedTray::changed, this, [this] {
            refresh();
            emit trayChanged();
        });
    }
    // Readings are drawn only while an item is in the tray.
    const auto requestReadings = [this] {
        if (isInserted()) {
            readingsRefresher_.request();
        }
    };
    connect(&settings_, &MonitorSettings::showMenuBarMonitorChanged, this, &TrayItem::refresh);
    // A change in chosen monitors can start or stop the feed subscription, and it also redraws the
    // readings.
    connect(&settings_, &MonitorSettings::menuBarChanged, this, &TrayItem::followFeed);
    connect(&settings_, &MonitorSettings::menuBarChanged, this, requestReadings);
    watchMonitorInputs(stores_, this, requestReadings);
    refresh();
}

TrayItem::~TrayItem()
{
    unwatchMonitorInputs(stores_, this);
    // settings_ is not owned; this stops its signals from reaching the item while its members are
    // torn down.
    disconnect(&settings_, nullptr, this, nullptr);
    delete panel_;
    delete closing_;
}

MenuBarPanel* TrayItem::panel() const
{
    return panel_;
}

bool TrayItem::isPanelOpen() const
{
    return panel_ && panel_->isVisible();
}

QString TrayItem::toolTip() const
{
    const QString summary = MenuBarLabel::summary(MenuBarLabel::kinds(settings_.menuBar()), monitorInputs(stores_));
    // With no monitor chosen the summary is empty and the product name stands in.
    return summary.isEmpty() ? kProductName : summary;
}

platform::TrayPresence TrayItem::trayPresence() const
{
    using Presence = platform::TrayPresence;
    const Presence bus = host_ ? host_->state() : Presence::absent;
    const Presence display = hosts_.embedded ? hosts_.embedded->state() : Presence::absent;
    if (bus == Presence::present || display == Presence::present) {
        return Presence::present;
    }
    // Either source present wins. Otherwise unknown wins; e.g. bus absent and display unknown give
    // unknown.
    return bus == Presence::unknown || display == Presence::unknown ? Presence::unknown : Presence::absent;
}

TrayItem::Form TrayItem::wantedForm() const
{
    if (!settings_.showMenuBarMonitor()) {
        return Form::none;
    }
    // The bus item takes precedence over the embedded icon.
    if (host_ && host_->state() == platform::StatusNotifierHost::State::present) {
        return Form::statusNotifier;
    }
    return hasEmbeddedTray() ? Form::embedded : Form::none;
}

bool TrayItem::hasEmbeddedTray() const
{
    return hosts_.embedded && hosts_.embedded->state() == platform::XEmbedTray::State::present;
}

void TrayItem::refresh()
{
    const bool wanted = settings_.showMenuBarMonitor();
    // Turning the tray item off also closes an open panel.
    if (!wanted && panel_) {
        panel_->close();
    }
    // Until the bus has answered whether a host is there, Qt's icon would
    // only come to go again; until the display has, it would not come yet.
    const Form form = wantedForm();
    // Bus presence is waited for in every case. Display presence is waited for only when the bus
    // item is not chosen. Returning keeps the current form.
    if (wanted
        && ((host_ && host_->state() == platform::StatusNotifierHost::State::unknown)
            || (form != Form::statusNotifier && hosts_.embedded
                && hosts_.embedded->state() == platform::XEmbedTray::State::unknown))) {
        return;
    }
    if (form != form_) {
        insert(form);
    }
}

void TrayItem::insert(Form form)
{
    // Both kinds of item are torn down and the draw cache cleared, so showReadings() below draws
    // the new item at once.
    icon_.reset();
    item_.reset();
    iconDrawn_ = false;
    drawnLevels_.reset();
    iconDraws_ = 0;
    form_ = form;
    if (form == Form::statusNotifier) {
        item_ = std::make_unique<platform::StatusNotifierItem>(QStringLiteral("harborlite"), *hosts_.statusNotifierBus);
        if (item_->isConnected()) {
            item_->setTitle(kProductName);
            connect(item_.get(), &platform::StatusNotifierItem::activated, this, [this](QPoint position) {
                // The host gives only a point, so the panel opens at the top-right of that point's
                // screen.
                togglePanelAt({QRect(), position});
            });
        } else {
            // A bus item that fails to connect falls back to the embedded icon, or to none.
            item_.reset();
            form_ = hasEmbeddedTray() ? Form::embedded : Form::none;
        }
    }
    if (form_ == Form::embedded) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A left click and a context request both open or close the panel.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) {
                togglePanel();
            }
        });
    }
    // Readings are drawn before show(), so the icon appears with its picture.
    followFeed();
    showReadings();
    if (icon_) {
        icon_->show();
    }
    emit insertedChanged();
}

void TrayItem::followFeed()
{
    // With no monitor chosen the item is the brand mark and the product name.
    stores_.feed.hold(subscription_, isInserted() && !MenuBarLabel::kinds(settings_.menuBar()).empty());
}

void TrayItem::togglePanel()
{
    // The icon's geometry may be empty, in which case placement() falls back to the pointer's
    // screen.
    togglePanelAt({icon_ ? icon_->geometry() : QRect(), QCursor::pos()});
}

void TrayItem::togglePanelAt(const MenuBarPanel::Anchor& anchor)
{
    // A click while the panel is open only closes it.
    if (isPanelOpen()) {
        panel_->close();
        return;
    }
    if (!panel_) {
        panel_ = new MenuBarPanel(stores_, showRoute_, tasks_);
        connect(panel_, &MenuBarPanel::openWindowRequested, this, &TrayItem::openWindowRequested);
        connect(panel_, &MenuBarPanel::quitRequested, this, &TrayItem::quitRequested);
        // The panel emits closed() from its own hideEvent(), so it is deleted later rather than at
        // once. An earlier panel still waiting is deleted first.
        connect(panel_, &MenuBarPanel::closed, this, [this] {
            // The panel starts anew at each opening.
            if (panel_) {
                delete closing_;
                closing_ = panel_;
                closing_->deleteLater();
                panel_ = nullptr;
            }
            emit panelClosed();
        });
    }
    panel_->open(anchor);
}

void TrayItem::showReadings()
{
    readingsRefresher_.settle();
    if (!isInserted()) {
        return;
    }
    const std::vector<MonitorReading> readings =
        MenuBarLabel::readings(MenuBarLabel::kinds(settings_.menuBar()), monitorInputs(stores_));
    const QString summary = MenuBarLabel::summary(readings);
    // Where a label stands beside the icon the icon keeps the brand mark.
    const bool labelled = item_ && showsLabels(host_->program());
    std::optional<std::vector<int>> levels;
    if (!labelled && !readings.empty()) {
        levels = ReadingBars::levels(readings);
    }
    // Example: levels {5, 9} drawn before and {5, 9} again cause no redraw; a switch from bars to
    // the brand (nullopt) does. iconDraws_ counts the redraws.
    const bool redraw = !iconDrawn_ || levels != drawnLevels_;
    if (redraw) {
        iconDrawn_ = true;
        drawnLevels_ = levels;
        ++iconDraws_;
    }
    if (icon_) {
        if (redraw) {
            icon_->setIcon(levels ? ReadingBars::icon(*levels) : brandIcon());
        }
        const QString tip = summary.isEmpty() ? kProductName : summary;
        // The tooltip is set only when its text changes.
        if (tip != icon_->toolTip()) {
            icon_->setToolTip(tip);
        }
    }
    if (item_) {
        if (redraw) {
            item_->setIcon(statusNotifierIcons(levels));
        }
        // The label and tooltip are sent on every call, unlike the icon.
        item_->setLabel(summary);
        item_->setToolTip(kProductName, summary);
    }
}

} // namespace harborlite
