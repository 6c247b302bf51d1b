#pragma once

#include "platform/desktop/TrayPresence.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

namespace harborlite::platform {

// Whether an XEmbed system tray (trayer, stalonetray, the panels of X
// desktops) manages the X display's screen: the owner of its
// _NET_SYSTEM_TRAY_S<n> selection. The answer is followed, never asked on a
// timer: a tray that starts announces itself with a MANAGER message on the
// root window, and one that ends destroys the window that owns the selection.
// The watch runs on a connection of its own, and nothing waits for the
// server: questions are sent and their answers read when they arrive.
class XEmbedTray : public QObject {
    Q_OBJECT

public:
    using State = TrayPresence;

    // `display` names the X display ($DISPLAY when empty); none watches no
    // display, and the answer is absent until `settle` says otherwise.
    explicit XEmbedTray(const std::optional<QString>& display, QObject* parent = nullptr);
    ~XEmbedTray() override;

    State state() const { return state_; }
    // How many times the server was asked who owns the selection.
    int questions() const { return questions_; }

signals:
    void changed();

protected:
    void settle(State state);

private:
    void askOwner();
    void watch(std::uint32_t window);
    void read();
    // Takes whatever answers and events have arrived; whether any did.
    bool takeArrived();
    // Takes the events that arrived, reading the socket or only what an
    // earlier call read; whether there were any.
    bool takeEvents(bool readsSocket);
    void close();

    xcb_connection_t* connection_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t selection_ = 0;
    std::uint32_t manager_ = 0;
    // The questions on their way, by sequence number.
    std::optional<unsigned> selectionQuestion_;
    std::optional<unsigned> managerQuestion_;
    std::optional<unsigned> ownerQuestion_;
    // The owner whose window is watched for its end.
    std::uint32_t owner_ = 0;
    State state_ = State::unknown;
    int questions_ = 0;
};

} // namespace harborlite::platform
