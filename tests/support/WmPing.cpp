/*
 * Builds and recognises the _NET_WM_PING client message. The constructor interns both atoms on the
 * given connection, send posts the ping to the window, and isAnswer matches a reply by its atoms
 * and by the window id echoed in the third data word.
 */
#include "support/WmPing.h"

#include "support/XcbAtom.h"

namespace harborlite::test {

WmPing::WmPing(xcb_connection_t* connection, std::uint32_t window)
    : connection_(connection)
    , window_(window)
    , protocols_(xcbAtom(connection, "WM_PROTOCOLS"))
    , ping_(xcbAtom(connection, "_NET_WM_PING"))
{
}

void WmPing::send() const
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window_;
    message.type = protocols_;
    message.data.data32[0] = ping_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = window_;
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

bool WmPing::isAnswer(const xcb_generic_event_t* event) const
{
    const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event);
    // Masking 0x80 clears the flag the server sets on events delivered through SendEvent, which is
    // how the program's answer arrives.
    return (event->response_type & ~0x80) == XCB_CLIENT_MESSAGE && answer->type == protocols_
        && answer->data.data32[0] == ping_ && answer->data.data32[2] == window_;
}

} // namespace harborlite::test
