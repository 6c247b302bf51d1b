/*
 * Runs a window manager of the test's own on an X display over one xcb connection. The constructor
 * takes the root window's substructure redirect and publishes the EWMH check window and supported
 * list; running_ turns true only once all of that succeeded. After that, programs' map requests
 * and client messages come to this connection as events. The waiting methods drain the event
 * queue, then block on the connection's descriptor for up to kPollMilliseconds, until they find
 * what they want, kWaitLimit expires or the manager is not running. map() and minimise() change
 * properties and mapping, then sync(), so later queries see the result.
 */
#include "support/FakeWindowManager.h"

#include "support/EventWait.h"
#include "support/WmPing.h"
#include "support/XcbAtom.h"

#include <QDeadlineTimer>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <poll.h>
#include <xcb/xcb.h>

namespace harborlite::test {

namespace {

// Caps each block on the descriptor, so the deadline and the program's state are checked again at
// least this often.
constexpr int kPollMilliseconds = 200;
// ICCCM's window states.
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

FakeWindowManager::FakeWindowManager(const QString& display)
{
    int screenNumber = 0;
    // xcb_connect fills in the screen named by the display string, e.g. ":1.2" gives 2, and the
    // loop below steps that many times through the roots.
    connection_ = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(connection_) != 0) {
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    root_ = screens.data->root;
    // Only one client at a time may select substructure redirect on the root. The X server refuses
    // a second one with an error.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The request is checked, so the refusal comes back here instead of as an event. running_ then
    // stays false.
    const Owned<xcb_generic_error_t> refused(
        xcb_request_check(connection_,
                          xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask)),
        &std::free);
    if (refused) {
        return;
    }
    // A manager names itself on a window of its own, and lists what it supports.
    const xcb_window_t check = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, check, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // The root and the check window both point at the check window. This is how EWMH clients tell
    // that a manager is alive.
    for (const xcb_window_t on : {root_, check}) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, on, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                            32, 1, &check);
    }
    const char name[] = "test window manager";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        std::strlen(name), name);
    const xcb_atom_t supported[] = {atom("_NET_SUPPORTING_WM_CHECK"), atom("_NET_ACTIVE_WINDOW"), atom("_NET_WM_STATE"),
                                    atom("_NET_WM_STATE_HIDDEN")};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                        std::size(supported), supported);
    // Everything is in place on the server before running_ reports success.
    sync();
    running_ = true;
}

FakeWindowManager::~FakeWindowManager()
{
    // Disconnecting drops the redirect, so another manager may take the display.
    xcb_disconnect(connection_);
}

std::uint32_t FakeWindowManager::atom(const char* name) const
{
    return xcbAtom(connection_, name);
}

void FakeWindowManager::sync() const
{
    // A round trip: the server has carried out every request sent before.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

std::optional<std::uint32_t> FakeWindowManager::waitForMapRequest(QProcess& program)
{
    const QDeadlineTimer deadline(kWaitLimit);
    while (running_ && !deadline.hasExpired() && program.state() == QProcess::Running) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const Owned<xcb_generic_event_t> held(event, &std::free);
            // The 0x80 bit marks events delivered through SendEvent; masking it lets those match
            // too. Any other event is freed and dropped.
            if ((event->response_type & ~0x80) == XCB_MAP_REQUEST) {
                return reinterpret_cast<const xcb_map_request_event_t*>(event)->window;
            }
        }
        // The poll's result is ignored, because the next pass drains whatever arrived anyway.
        pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&readable, 1, kPollMilliseconds);
    }
    return std::nullopt;
}

void FakeWindowManager::map(std::uint32_t window)
{
    const xcb_atom_t state = atom("WM_STATE");
    // WM_STATE holds two 32-bit values: the state and an icon window, here Normal (1) and none.
    const std::uint32_t normal[] = {kNormalState, XCB_WINDOW_NONE};
    // Following ICCCM, the property's type is the WM_STATE atom itself.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, state, state, 32, 2, normal);
    // The redirecting client's own map request is carried out rather than redirected back to it.
    xcb_map_window(connection_, window);
    sync();
}

void FakeWindowManager::minimise(std::uint32_t window)
{
    const xcb_atom_t state = atom("WM_STATE");
    const std::uint32_t iconic[] = {kIconicState, XCB_WINDOW_NONE};
    // Iconic is written before the unmap, so a program that sees the unmap already finds the
    // window minimised.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, state, state, 32, 2, iconic);
    const xcb_atom_t hidden = atom("_NET_WM_STATE_HIDDEN");
    // The mode is replace, so _NET_WM_STATE becomes exactly the hidden state and any other state
    // is lost.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
                        &hidden);
    xcb_unmap_window(connection_, window);
    sync();
}

std::optional<FakeWindowManager::Asked> FakeWindowManager::askedUntilAnswered(std::uint32_t window)
{
    const xcb_atom_t activate = atom("_NET_ACTIVE_WINDOW");
    const WmPing ping(connection_, window);
    ping.send();

    Asked asked;
    const QDeadlineTimer deadline(kWaitLimit);
    // Events are only gathered here. The ping's answer is what ends the wait, because by then the
    // program has handled the earlier events.
    while (running_ && !deadline.hasExpired()) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const Owned<xcb_generic_event_t> held(event, &std::free);
            const int type = event->response_type & ~0x80;
            if (type == XCB_MAP_REQUEST) {
                // ORed in, so a map request for another window cannot clear one already seen for
                // this window.
                asked.map = asked.map || reinterpret_cast<const xcb_map_request_event_t*>(event)->window == window;
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* received = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (received->type == activate && received->window == window) {
                    asked.activation = true;
                } else if (ping.isAnswer(event)) {
                    return asked;
                }
            }
        }
        // A broken connection delivers nothing more, so the method returns at once instead of
        // waiting out the deadline.
        if (xcb_connection_has_error(connection_) != 0) {
            return std::nullopt;
        }
        pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&readable, 1, kPollMilliseconds);
    }
    return std::nullopt;
}

bool FakeWindowManager::isMapped(std::uint32_t window) const
{
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr),
        &std::free);
    // A window that no longer exists gives no reply and counts as unmapped. An unviewable window
    // counts as mapped.
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

bool FakeWindowManager::isIconic(std::uint32_t window) const
{
    const xcb_atom_t state = atom("WM_STATE");
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, state, state, 0, 2), nullptr),
        &std::free);
    // The value's length is in bytes, so at least 4 means the first 32-bit value, the state, is
    // there. A missing property has length 0 and gives false.
    return reply && xcb_get_property_value_length(reply.get()) >= 4
        && *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) == kIconicState;
}

} // namespace harborlite::test
