#include "support/WmPing.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace harborlite::test {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

WmPing::WmPing(xcb_connection_t* connection, std::uint32_t window)
    : connection_(connection)
    , window_(window)
    , protocols_(atom(connection, "WM_PROTOCOLS"))
    , ping_(atom(connection, "_NET_WM_PING"))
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
    return (event->response_type & ~0x80) == XCB_CLIENT_MESSAGE && answer->type == protocols_
        && answer->data.data32[0] == ping_ && answer->data.data32[2] == window_;
}

} // namespace harborlite::test
