#pragma once

#include <QObject>
#include <QString>

namespace harborlite::platform {

// Whether the desktop shows StatusNotifierItem icons: a watcher is on the bus
// and says a host has registered with it (the test Qt's own tray makes too).
// Asking never blocks: `probe()` sends the question and the answer arrives
// with `changed()` when it differs from the last.
class StatusNotifierHost : public QObject {
    Q_OBJECT

public:
    enum class State {
        // No answer yet.
        unknown,
        absent,
        present,
    };

    // `busAddress` is the bus to look on, the session bus when empty. The
    // first question is sent at once; without a bus the answer is absent.
    explicit StatusNotifierHost(const QString& busAddress = {}, QObject* parent = nullptr);
    ~StatusNotifierHost() override;

    State state() const { return state_; }
    // Asks again, unless a question is still on its way.
    void probe();

signals:
    void changed();

private:
    void settle(State state);

    QString connectionName_;
    State state_ = State::unknown;
    bool asking_ = false;
};

} // namespace harborlite::platform
