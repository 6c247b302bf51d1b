#include "platform/StatusNotifierHost.h"

#include "platform/StatusNotifierItem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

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
    if (!bus.isConnected()) {
        state_ = State::absent;
        return;
    }
    probe();
}

StatusNotifierHost::~StatusNotifierHost()
{
    QDBusConnection::disconnectFromBus(connectionName_);
}

void StatusNotifierHost::probe()
{
    QDBusConnection bus(connectionName_);
    if (asking_ || !bus.isConnected()) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(StatusNotifierItem::kWatcherService), QString::fromLatin1(StatusNotifierItem::kWatcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QString::fromLatin1(StatusNotifierItem::kWatcherInterface)
         << QStringLiteral("IsStatusNotifierHostRegistered");
    asking_ = true;
    // Without a watcher on the bus the bus itself answers at once with an error.
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMilliseconds), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        asking_ = false;
        const QDBusPendingReply<QDBusVariant> reply = *finished;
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
