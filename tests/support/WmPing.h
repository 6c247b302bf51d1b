#pragma once

#include <cstdint>

#include <xcb/xcb.h>

namespace harborlite::test {

// The ping a window manager sends a window's program (_NET_WM_PING). The
// program answers on the root window, in the order of the display's events:
// by its answer it has handled every event sent to it before the ping.
class WmPing {
public:
    WmPing(xcb_connection_t* connection, std::uint32_t window);

    void send() const;
    // Whether `event`, received by a client listening on the root window, is
    // the program's answer.
    bool isAnswer(const xcb_generic_event_t* event) const;

private:
    xcb_connection_t* connection_;
    std::uint32_t window_;
    std::uint32_t protocols_;
    std::uint32_t ping_;
};

} // namespace harborlite::test
