#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace harborlite::test {

// The display's atom of that name, made if it has none yet; XCB_ATOM_NONE
// when the display does not answer.
inline xcb_atom_t xcbAtom(xcb_connection_t* connection, const char* name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace harborlite::test
