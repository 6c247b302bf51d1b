/*
 * Plays the StatusNotifierWatcher on the bus at a given address, over a connection named for this
 * object. start() exports an adaptor whose properties and methods read and change this host's
 * state, then claims the watcher's name. An item that registers is recorded and its change signals
 * are connected to counting slots. The test reads item properties and calls item methods over the
 * same connection, handling events until each reply arrives; stop() drops that connection.
 */
#include "support/FakeStatusNotifierHost.h"

#include "support/EventWait.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

namespace harborlite::test {

namespace {

const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

} // namespace

class FakeWatcherAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    FakeWatcherAdaptor(QObject* object, FakeStatusNotifierHost* host)
        : QDBusAbstractAdaptor(object)
        , host_(host)
    {
    }

    bool isHostRegistered() const { return host_->isHostRegistered(); }
    QStringList items() const { return host_->items(); }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) { host_->addItem(service); }
    void RegisterStatusNotifierHost(const QString&) { }

private:
    FakeStatusNotifierHost* host_;
};

FakeStatusNotifierHost::FakeStatusNotifierHost(QString address, QObject* parent)
    : QObject(parent)
    , address_(std::move(address))
    , connectionName_(QStringLiteral("fake-status-notifier-host-%1").arg(quintptr(this), 0, 16))
{
}

FakeStatusNotifierHost::~FakeStatusNotifierHost()
{
    stop();
}

QDBusConnection FakeStatusNotifierHost::connection() const
{
    return QDBusConnection(connectionName_);
}

bool FakeStatusNotifierHost::start(Claim claim)
{
    QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName_);
    // Any earlier watcher object goes, and the item list is cleared, so a start after stop begins
    // fresh.
    delete watcher_;
    watcher_ = new QObject(this);
    new FakeWatcherAdaptor(watcher_, this);
    items_.clear();
    if (!bus.isConnected() || !bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher_)) {
        return false;
    }
    const QString name = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (claim == Claim::now) {
        // QDBusConnection::registerService succeeds only when the name is taken at once; the
        // queued form below also succeeds when the request waits behind a current owner.
        return bus.registerService(name);
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(name, QDBusConnectionInterface::QueueService);
    return reply.isValid() && reply.value() != QDBusConnectionInterface::ServiceNotRegistered;
}

void FakeStatusNotifierHost::stop()
{
    QDBusConnection::disconnectFromBus(connectionName_);
}

void FakeStatusNotifierHost::setHostRegistered(bool registered)
{
    hostRegistered_ = registered;
    // Besides the stored flag read through IsStatusNotifierHostRegistered, the matching signal
    // goes out so items learn of the change.
    connection().send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"),
                                                 QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                 registered ? QStringLiteral("StatusNotifierHostRegistered")
                                                            : QStringLiteral("StatusNotifierHostUnregistered")));
}

void FakeStatusNotifierHost::addItem(const QString& service)
{
    // Each registration is appended, a repeated one included, and the item's change signals are
    // connected by its service name.
    items_.append(service);
    QDBusConnection bus = connection();
    bus.connect(service, kItemPath, kItemInterface, QStringLiteral("NewIcon"), this, SLOT(newIcon()));
    bus.connect(service, kItemPath, kItemInterface, QStringLiteral("NewToolTip"), this, SLOT(newToolTip()));
    bus.connect(service, kItemPath, kItemInterface, QStringLiteral("NewTitle"), this, SLOT(newTitle()));
    bus.connect(service, kItemPath, kItemInterface, QStringLiteral("XAyatanaNewLabel"), this,
                SLOT(newLabel(QString, QString)));
}

void FakeStatusNotifierHost::newLabel(const QString& label, const QString&)
{
    ++signals_[QStringLiteral("XAyatanaNewLabel")];
    // Keeps the last label; the second argument is ignored.
    signalledLabel_ = label;
}

QDBusMessage FakeStatusNotifierHost::callItem(const QString& service, const QString& interface, const QString& method,
                                              const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, kItemPath, interface, method);
    message.setArguments(arguments);
    // An asynchronous call with waitFor keeps this thread's events handled while the reply is
    // awaited, which a blocking call would not.
    const QDBusPendingCall pending = connection().asyncCall(message);
    waitFor([&] { return pending.isFinished(); });
    return pending.reply();
}

QVariant FakeStatusNotifierHost::read(const QString& service, const QString& name)
{
    const QDBusMessage reply = callItem(service, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {kItemInterface, name});
    // An error reply or one without arguments gives an invalid QVariant; otherwise the Get reply's
    // variant is unwrapped.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

std::pair<QString, QString> FakeStatusNotifierHost::readToolTip(const QString& service)
{
    // Icon name, icon sizes, title, text.
    const QDBusArgument tip = read(service, QStringLiteral("ToolTip")).value<QDBusArgument>();
    QString iconName;
    std::pair<QString, QString> titleAndText;
    tip.beginStructure();
    tip >> iconName;
    // The array of icon pixmaps is entered and left unread, skipping it to reach the title and
    // text.
    tip.beginArray();
    tip.endArray();
    tip >> titleAndText.first >> titleAndText.second;
    tip.endStructure();
    return titleAndText;
}

bool FakeStatusNotifierHost::call(const QString& service, const QString& method, const QVariantList& arguments)
{
    // True for any normal reply, false for an error reply.
    return callItem(service, kItemInterface, method, arguments).type() == QDBusMessage::ReplyMessage;
}

} // namespace harborlite::test

#include "FakeStatusNotifierHost.moc"
