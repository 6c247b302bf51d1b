/*
 * Tracks whether a status notifier host is registered with the watcher on the session bus, or on a
 * given bus, and which program owns the watcher. The constructor opens a private connection, then
 * calls probe on owner changes, on host register and unregister signals, and once at the start.
 * probe reads the watcher's IsStatusNotifierHostRegistered property and, when it is true, asks the
 * bus for the watcher's process id, which programOf turns into a name. settle emits changed only
 * when the state or the program differs. asking_ and askAgain_ keep one query chain in flight and
 * restart it when a change arrives meanwhile.
 */
#include "platform/desktop/StatusNotifierHost.h"

#include "platform/desktop/StatusNotifierItem.h"
#include "platform/machine/KernelRoots.h"
#include "platform/readings/KernelFile.h"
#include "platform/readings/ProcessName.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <utility>

namespace harborlite::platform {

namespace {

// A watcher that does not answer in this time counts as none.
constexpr int kAnswerMilliseconds = 2000;

// The name of the process `pid` as the process list shows it; empty when it
// cannot be read.
QString programOf(uint pid)
{
    // toUInt yields 0 for a missing or non-numeric answer, and no process entry is read for it.
    if (pid == 0) {
        return {};
    }
    const QString root = procRoot().get();
    // The kernel ends comm with a newline, which is trimmed before processName receives it.
    QByteArray command = readKernelFile(root + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/comm"));
    if (command.endsWith('\n')) {
        command.chop(1);
    }
    if (command.isEmpty()) {
        return {};
    }
    return processName(root, pid_t(pid), {command.constData(), std::size_t(command.size())});
}

} // namespace

StatusNotifierHost::StatusNotifierHost(const QString& busAddress, QObject* parent)
    : QObject(parent)
    , connectionName_(QStringLiteral("harborlite-status-notifier-host-%1").arg(quintptr(this), 0, 16))
{
    // The connection name carries this object's address in hex, so two hosts never share a
    // connection and the destructor closes only its own.
    const QDBusConnection bus = busAddress.isEmpty()
        ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)
        : QDBusConnection::connectToBus(busAddress, connectionName_);
    if (!bus.isConnected()) {
        state_ = State::absent;
        return;
    }
    const QString service = QString::fromLatin1(StatusNotifierItem::kWatcherService);
    auto* watcher = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierHost::probe);
    // A non-const copy is needed because QDBusConnection::connect is not const.
    QDBusConnection watched = bus;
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
    // When the connection failed, the constructor already set absent; every later probe then does
    // nothing.
    if (!QDBusConnection(connectionName_).isConnected()) {
        return;
    }
    // The answer on its way may tell of the watcher before the change.
    if (asking_) {
        // The running chain is not cut short. When its next answer arrives, ask sees askAgain_ and
        // starts over.
        askAgain_ = true;
        return;
    }
    asking_ = true;
    ++questions_;
    const QString service = QString::fromLatin1(StatusNotifierItem::kWatcherService);
    QDBusMessage registered =
        QDBusMessage::createMethodCall(service, QString::fromLatin1(StatusNotifierItem::kWatcherPath),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    registered << QString::fromLatin1(StatusNotifierItem::kWatcherInterface)
               << QStringLiteral("IsStatusNotifierHostRegistered");
    // Without a watcher on the bus the bus itself answers at once with an error.
    ask(registered, [this, service](const QDBusMessage& reply) {
        // An error reply, a timeout, an empty reply or a false property all settle as absent with
        // no program.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
            || !reply.arguments().constFirst().value<QDBusVariant>().variant().toBool()) {
            asking_ = false;
            settle(State::absent, {});
            return;
        }
        QDBusMessage owner = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        owner << service;
        ask(owner, [this](const QDBusMessage& process) {
            asking_ = false;
            const bool answered = process.type() == QDBusMessage::ReplyMessage && !process.arguments().isEmpty();
            // A registered host whose owner pid cannot be learned still reads present, with an
            // empty program.
            settle(State::present, answered ? programOf(process.arguments().constFirst().toUInt()) : QString());
        });
    });
}

void StatusNotifierHost::ask(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answered)
{
    // The pending call times out after kAnswerMilliseconds and then finishes as an error.
    auto* answer =
        new QDBusPendingCallWatcher(QDBusConnection(connectionName_).asyncCall(call, kAnswerMilliseconds), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this, answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // This runs before answered, so a stale answer is dropped. asking_ is cleared
                // first, or probe would only set askAgain_ again.
                if (std::exchange(askAgain_, false)) {
                    asking_ = false;
                    probe();
                    return;
                }
                answered(finished->reply());
            });
}

void StatusNotifierHost::settle(State state, const QString& program)
{
    // Repeated probes with the same answer stay silent.
    if (state != state_ || program != program_) {
        state_ = state;
        program_ = program;
        emit changed();
    }
}

} // namespace harborlite::platform
