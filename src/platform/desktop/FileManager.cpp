#include "platform/desktop/FileManager.h"

#include "platform/desktop/OpenUrl.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>

namespace harborlite::platform {

namespace {

// Whether the opener could be started on the folder holding `path`.
bool openContainingFolder(const QString& path, const ToolTable& tools)
{
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()), tools);
}

} // namespace

void revealInFileManager(const QStringList& paths, const ToolTable& tools, std::function<void()> failed,
                         const QString& busAddress)
{
    if (paths.isEmpty()) {
        return;
    }
    const auto fallBack = [first = paths.first(), tools, failed = std::move(failed)] {
        if (!openContainingFolder(first, tools) && failed) {
            failed();
        }
    };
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
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [fallBack](QDBusPendingCallWatcher* w) {
        if (w->isError()) {
            fallBack();
        }
        w->deleteLater();
    });
}

} // namespace harborlite::platform
