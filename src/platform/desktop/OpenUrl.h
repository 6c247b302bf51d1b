#pragma once

#include "platform/commands/ToolTable.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace harborlite::platform {

// Why the desktop's default handler did not open a location.
struct OpenFailure {
    enum class Kind {
        // The handler could not be started; `number` is the system's error number.
        notStarted,
        // The handler ended with the status in `number`. xdg-open's: 1 it
        // refused the arguments, 2 the location does not exist, 3 no
        // application or tool is there to open it, 4 opening it failed.
        failed,
        // A signal ended the handler; `number` is the signal.
        stopped,
    };

    Kind kind = Kind::failed;
    int number = 0;
    // The handler's path.
    QString handler;

    // One sentence for the user saying why.
    QString description() const;

    bool operator==(const OpenFailure&) const = default;
};

// Hands an absolute location to the desktop's default handler (xdg-open), in
// a session of its own so that it may outlive this program, and returns at
// once: true when the handler started. Called on the application object's
// thread, whose event loop awaits the handler's end without blocking (woken
// by the kernel's notice of it); `failed` runs there when it ended in
// failure, or at once when it could not be started. A location that is not
// absolute is never handed over: false, and `failed` is not called. The
// handler is never stopped; when this program ends first, nothing is told.
bool openUrl(const QUrl& url, const ToolTable& tools = {}, std::function<void(const OpenFailure&)> failed = {});

} // namespace harborlite::platform
