/*
 * Tracks whether a StatusNotifierItem host is registered by reading the watcher's
 * IsStatusNotifierHostRegistered property asynchronously. The constructor opens a private named
 * connection, routes the watcher service's owner changes and its two registration signals to
 * probe, then probes once. probe keeps at most one call in flight: a probe arriving meanwhile sets
 * askAgain_, and the reply handler then drops that reply and asks again. settle emits changed only
 * when the state differs from the last one.
 */
#include "platform/StatusNotifierHost.h"

#include "platform/StatusNotifierItem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <utility>

namespace harborlite::platform {

namespace {

// A watcher that does not answer in this time counts as none.
constexpr int kAnswerMilliseconds = 2000;

} // namespace

StatusNotifierHost::StatusNotifierHost(const QString& busAddress, QObject* parent)
    : QObject(parent)
    , connectionName_(QStringLiteral("harborlite-status-notifier-host-%1").arg(quintptr(this), 0, 16))
{
    const QDBusConnection bus = busAddress.isEmpty()
        ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)
        : QDBusConnection::connectToBus(busAddress, connectionName_);
    // Without a bus the state is set directly, with no changed() signal, and later probes return
    // early.
    if (!bus.isConnected()) {
        state_ = State::absent;
        return;
    }
    const QString service = QString::fromLatin1(StatusNotifierItem::kWatcherService);
    auto* watcher = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierHost::probe);
    QDBusConnection watched = bus;
    // QDBusConnection::connect names its slot by signature, hence SLOT(probe()).
    for (const char* name : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        watched.connect(service, QString::fromLatin1(StatusNotifierItem::kWatcherPath),
                        QString::fromLatin1(StatusNotifierItem::kWatcherInterface), QString::fromLatin1(name), this,
                        SLOT(probe()));
    }
    probe();
}

StatusNotifierHost::~StatusNotifierHost()
{
    QDBusConnection::disconnectFromBus(connectionName_);
}

void StatusNotifierHost::probe()
{
    // This looks up, by name, the connection opened in the constructor.
    QDBusConnection bus(connectionName_);
    if (!bus.isConnected()) {
        return;
    }
    // The answer on its way may tell of the watcher before the change.
    if (asking_) {
        askAgain_ = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(StatusNotifierItem::kWatcherService), QString::fromLatin1(StatusNotifierItem::kWatcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QString::fromLatin1(StatusNotifierItem::kWatcherInterface)
         << QStringLiteral("IsStatusNotifierHostRegistered");
    asking_ = true;
    // This counts every call sent, including those whose reply is later dropped.
    ++questions_;
    // Without a watcher on the bus the bus itself answers at once with an error.
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMilliseconds), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // deleteLater is used because the watcher is still emitting this signal.
        finished->deleteLater();
        asking_ = false;
        // exchange both clears the flag and reports it. A reply that crossed a change is dropped
        // and the question is asked anew.
        if (std::exchange(askAgain_, false)) {
            probe();
            return;
        }
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // Any error, including a timeout or a missing watcher, counts as absent, as does a value
        // that is not true.
        settle(!reply.isError() && reply.value().variant().toBool() ? State::present : State::absent);
    });
}

void StatusNotifierHost::settle(State state)
{
    if (state != state_) {
        state_ = state;
        emit changed();
    }
}

} // namespace harborlite::platform
