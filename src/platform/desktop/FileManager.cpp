/*
 * Asks the file manager over D-Bus to select the given items. When there is no bus connection or
 * the ShowItems call returns an error, it opens the first item's parent folder through openUrl
 * instead. A pending-call watcher waits for the reply and deletes itself afterwards.
 */
#include "platform/desktop/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>

namespace harborlite::platform {

void revealInFileManager(const QStringList& paths, const ToolTable& tools,
                         std::function<void(const OpenFailure&)> failed, const QString& busAddress)
{
    // With no items nothing is shown and failed is never called.
    if (paths.isEmpty()) {
        return;
    }
    // The opener on the folder holding the first item.
    const auto fallBack = [first = paths.first(), tools, failed = std::move(failed)] {
        openUrl(QUrl::fromLocalFile(QFileInfo(first).absolutePath()), tools, failed);
    };
    // An explicit address gets a connection named after that address, so repeated calls to one
    // address share it.
    const QDBusConnection bus = busAddress.isEmpty()
        ? QDBusConnection::sessionBus()
        : QDBusConnection::connectToBus(busAddress, QStringLiteral("harborlite-file-manager ") + busAddress);
    if (!bus.isConnected()) {
        fallBack();
        return;
    }
    QStringList uris;
    for (const QString& path : paths) {
        uris << QUrl::fromLocalFile(path).toString();
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the list of URIs and a startup id; an empty string passes none.
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The watcher is the context object, so the lambda goes with it. fallBack is held by value and
    // outlives this function.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [fallBack](QDBusPendingCallWatcher* w) {
        if (w->isError()) {
            fallBack();
        }
        w->deleteLater();
    });
}

} // namespace harborlite::platform
