#pragma once

#include "platform/desktop/TrayPresence.h"

#include <QObject>
#include <QString>

#include <functional>

class QDBusMessage;

namespace harborlite::platform {

// Whether the desktop shows StatusNotifierItem icons: a watcher is on the bus
// and says a host has registered with it (the test Qt's own tray makes too);
// and which program shows them: the process that owns the watcher's name,
// which the bus names by its id. The answer is followed, never asked on a
// timer: the question is sent again when the watcher's name changes owner
// (a watcher comes, goes or is replaced) or the watcher says a host
// registered or unregistered. Asking never blocks: the answer arrives with
// `changed()` when it differs from the last.
class StatusNotifierHost : public QObject {
    Q_OBJECT

public:
    using State = TrayPresence;

    // `busAddress` is the bus to look on, the session bus when empty. The
    // first question is sent at once; without a bus the answer is absent.
    explicit StatusNotifierHost(const QString& busAddress = {}, QObject* parent = nullptr);
    ~StatusNotifierHost() override;

    State state() const { return state_; }
    // The name of the watcher's program as the process list shows it (from
    // /proc), while a host is present; empty when its process cannot be read
    // (gone, or in another process namespace).
    const QString& program() const { return program_; }
    // How many times the watcher was asked.
    int questions() const { return questions_; }

signals:
    void changed();

private slots:
    // Asks again; a question still on its way is followed by another.
    void probe();

private:
    // Sends `call`; `answered` gets the reply unless a change came meanwhile,
    // in which case everything is asked again.
    void ask(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answered);
    void settle(State state, const QString& program);

    QString connectionName_;
    State state_ = State::unknown;
    QString program_;
    bool asking_ = false;
    bool askAgain_ = false;
    int questions_ = 0;
};

} // namespace harborlite::platform
