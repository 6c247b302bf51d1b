#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

namespace harborlite::platform {

class StatusNotifierAdaptor;

// One size of an item's icon as the StatusNotifierItem protocol carries it:
// ARGB32 pixels, row by row, each in network byte order.
struct StatusNotifierIcon {
    int width = 0;
    int height = 0;
    QByteArray pixels;

    bool operator==(const StatusNotifierIcon&) const = default;
};

// An icon of the desktop's panel through the freedesktop StatusNotifierItem
// protocol over D-Bus, with the label that some hosts (GNOME's AppIndicator
// extension) show beside it (XAyatanaLabel). Qt's own tray icon speaks the
// protocol too but offers no label. The item has a connection of its own to
// the bus, owns org.kde.StatusNotifierItem-<pid>-<n> there and registers with
// the desktop's watcher, again whenever a watcher appears. Hosts read what it
// shows when they like; each change is announced only when the value changed.
class StatusNotifierItem : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
    static constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
    static constexpr const char* kItemPath = "/StatusNotifierItem";
    static constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

    // `id` names the application to hosts; `busAddress` is the bus to use,
    // the session bus when empty.
    explicit StatusNotifierItem(const QString& id, const QString& busAddress = {}, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Whether the item stands on the bus under its name.
    bool isConnected() const { return !serviceName_.isEmpty(); }
    const QString& serviceName() const { return serviceName_; }

    void setTitle(const QString& title);
    void setIcon(const QList<StatusNotifierIcon>& sizes);
    void setToolTip(const QString& title, const QString& text);
    // The text beside the icon, where the host shows one.
    void setLabel(const QString& label);

    const QString& label() const { return label_; }

signals:
    // The host's primary activation (a click) or its request for a context
    // menu, at a place on screen.
    void activated(QPoint position);

private:
    friend class StatusNotifierAdaptor;

    void registerWithWatcher();

    QString connectionName_;
    QString serviceName_;
    QString id_;
    QString title_;
    QList<StatusNotifierIcon> icon_;
    QString toolTipTitle_;
    QString toolTipText_;
    QString label_;
    StatusNotifierAdaptor* adaptor_ = nullptr;
};

} // namespace harborlite::platform
