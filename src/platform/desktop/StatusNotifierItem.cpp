#include "platform/desktop/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>

namespace harborlite::platform {

// The tool tip's structure on the bus: icon name, icon, title and text.
struct StatusNotifierToolTip {
    QString iconName;
    QList<StatusNotifierIcon> icon;
    QString title;
    QString text;
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierIcon& icon)
{
    argument.beginStructure();
    argument << icon.width << icon.height << icon.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierIcon& icon)
{
    argument.beginStructure();
    argument >> icon.width >> icon.height >> icon.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.icon << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.icon >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

} // namespace harborlite::platform

Q_DECLARE_METATYPE(harborlite::platform::StatusNotifierIcon)
Q_DECLARE_METATYPE(harborlite::platform::StatusNotifierToolTip)

namespace harborlite::platform {

// The item's face on the bus: the properties hosts read, the methods they
// call and the signals that tell them to read again.
class StatusNotifierAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ noName)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(QList<harborlite::platform::StatusNotifierIcon> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(QList<harborlite::platform::StatusNotifierIcon> OverlayIconPixmap READ noIcon)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(QList<harborlite::platform::StatusNotifierIcon> AttentionIconPixmap READ noIcon)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(harborlite::platform::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)

public:
    explicit StatusNotifierAdaptor(StatusNotifierItem* item)
        : QDBusAbstractAdaptor(item)
        , item_(item)
    {
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return item_->id_; }
    QString title() const { return item_->title_; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noName() const { return {}; }
    QList<StatusNotifierIcon> iconPixmap() const { return item_->icon_; }
    QList<StatusNotifierIcon> noIcon() const { return {}; }
    StatusNotifierToolTip toolTip() const { return {{}, {}, item_->toolTipTitle_, item_->toolTipText_}; }
    // Clicks come to the item itself: it opens a panel of its own, no menu.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }
    QString label() const { return item_->label_; }
    // No width is promised: the label is as wide as its text.
    QString labelGuide() const { return {}; }

public slots:
    void Activate(int x, int y) { emit item_->activated(QPoint(x, y)); }
    void ContextMenu(int x, int y) { emit item_->activated(QPoint(x, y)); }
    // A middle click and the wheel mean nothing here; hosts still get their answer.
    void SecondaryActivate(int, int) { }
    void Scroll(int, const QString&) { }

signals:
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    StatusNotifierItem* item_;
};

namespace {

// Names are tried up from 1: another item of this process may hold one.
constexpr int kMaximumInstances = 64;

} // namespace

StatusNotifierItem::StatusNotifierItem(const QString& id, const QString& busAddress, QObject* parent)
    : QObject(parent)
    , connectionName_(QStringLiteral("harborlite-status-notifier-%1").arg(quintptr(this), 0, 16))
    , id_(id)
    , title_(id)
{
    qDBusRegisterMetaType<StatusNotifierIcon>();
    qDBusRegisterMetaType<QList<StatusNotifierIcon>>();
    qDBusRegisterMetaType<StatusNotifierToolTip>();
    adaptor_ = new StatusNotifierAdaptor(this);

    QDBusConnection bus = busAddress.isEmpty()
        ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)
        : QDBusConnection::connectToBus(busAddress, connectionName_);
    if (!bus.isConnected() || !bus.registerObject(QString::fromLatin1(kItemPath), this)) {
        return;
    }
    const QString prefix = QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    for (int instance = 1; instance <= kMaximumInstances && serviceName_.isEmpty(); ++instance) {
        if (bus.registerService(prefix + QString::number(instance))) {
            serviceName_ = prefix + QString::number(instance);
        }
    }
    if (serviceName_.isEmpty()) {
        return;
    }
    // A desktop shell that starts again brings a new watcher, which knows
    // nothing of the items before it; so does one that takes the name over
    // from the watcher there, with no moment when the name is free.
    auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(kWatcherService), bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (!newOwner.isEmpty()) {
                    registerWithWatcher();
                }
            });
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem()
{
    // Leaving the bus gives the name up, which tells every host the item went.
    QDBusConnection::disconnectFromBus(connectionName_);
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath), QString::fromLatin1(kWatcherInterface),
        QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // Without a watcher yet the call fails; the watcher's arrival asks again.
    QDBusConnection(connectionName_).call(call, QDBus::NoBlock);
}

void StatusNotifierItem::setTitle(const QString& title)
{
    if (title != title_) {
        title_ = title;
        emit adaptor_->NewTitle();
    }
}

void StatusNotifierItem::setIcon(const QList<StatusNotifierIcon>& sizes)
{
    if (sizes != icon_) {
        icon_ = sizes;
        emit adaptor_->NewIcon();
    }
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& text)
{
    if (title != toolTipTitle_ || text != toolTipText_) {
        toolTipTitle_ = title;
        toolTipText_ = text;
        emit adaptor_->NewToolTip();
    }
}

void StatusNotifierItem::setLabel(const QString& label)
{
    if (label != label_) {
        label_ = label;
        emit adaptor_->XAyatanaNewLabel(label_, QString());
    }
}

} // namespace harborlite::platform

#include "StatusNotifierItem.moc"
