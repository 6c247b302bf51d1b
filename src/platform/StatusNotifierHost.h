#pragma once

#include "platform/TrayPresence.h"

#include <QObject>
#include <QString>

namespace harborlite::platform {

// Whether the desktop shows StatusNotifierItem icons: a watcher is on the bus
// and says a host has registered with it (the test Qt's own tray makes too).
// The answer is followed, never asked on a timer: the question is sent again
// when a watcher comes or goes on the bus or says a host registered or
// unregistered. Asking never blocks: the answer arrives with `changed()`
// when it differs from the last.
class StatusNotifierHost : public QObject {
    Q_OBJECT

public:
    using State = TrayPresence;

    // `busAddress` is the bus to look on, the session bus when empty. The
    // first question is sent at once; without a bus the answer is absent.
    explicit StatusNotifierHost(const QString& busAddress = {}, QObject* parent = nullptr);
    ~StatusNotifierHost() override;

    State state() const { return state_; }
    // How many times the watcher was asked.
    int questions() const { return questions_; }

signals:
    void changed();

private slots:
    // Asks again; a question still on its way is followed by another.
    void probe();

private:
    void settle(State state);

    QString connectionName_;
    State state_ = State::unknown;
    bool asking_ = false;
    bool askAgain_ = false;
    int questions_ = 0;
};

} // namespace harborlite::platform
