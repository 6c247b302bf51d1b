#include "platform/desktop/XEmbedTray.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace harborlite::platform {

namespace {

// Frees what xcb handed over when this goes.
struct Answer {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;

    Answer() = default;
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    ~Answer()
    {
        std::free(reply);
        std::free(error);
    }
};

} // namespace

XEmbedTray::XEmbedTray(const std::optional<QString>& display, QObject* parent)
    : QObject(parent)
{
    if (!display) {
        state_ = State::absent;
        return;
    }
    int screenNumber = 0;
    const QByteArray name = display->toLocal8Bit();
    connection_ = xcb_connect(display->isEmpty() ? nullptr : name.constData(), &screenNumber);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (xcb_connection_has_error(connection_) != 0 || screens.rem <= 0) {
        close();
        state_ = State::absent;
        return;
    }
    root_ = screens.data->root;
    // A tray that starts says so to every client listening on the root.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
    selectionQuestion_ =
        xcb_intern_atom(connection_, 0, std::uint16_t(selection.size()), selection.constData()).sequence;
    managerQuestion_ = xcb_intern_atom(connection_, 0, 7, "MANAGER").sequence;
    xcb_flush(connection_);
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &XEmbedTray::read);
}

XEmbedTray::~XEmbedTray()
{
    close();
}

void XEmbedTray::settle(State state)
{
    if (state != state_) {
        state_ = state;
        emit changed();
    }
}

void XEmbedTray::close()
{
    delete notifier_;
    notifier_ = nullptr;
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }
}

void XEmbedTray::askOwner()
{
    if (selection_ == 0) {
        settle(State::absent);
        return;
    }
    // An answer still on its way may tell of the owner before the change.
    if (ownerQuestion_) {
        xcb_discard_reply(connection_, *ownerQuestion_);
    }
    ownerQuestion_ = xcb_get_selection_owner(connection_, selection_).sequence;
    ++questions_;
    xcb_flush(connection_);
}

void XEmbedTray::watch(std::uint32_t window)
{
    owner_ = window;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
}

void XEmbedTray::read()
{
    while (connection_ != nullptr && takeArrived()) { }
    if (connection_ != nullptr && xcb_connection_has_error(connection_) != 0) {
        // The display went away, and its trays with it.
        close();
        settle(State::absent);
    }
}

bool XEmbedTray::takeArrived()
{
    // Events first, then answers, then the events read while looking for an
    // answer: each call that finds nothing may read the socket, and what it
    // read and left queued would wait for a notifier that never fires again.
    bool arrived = takeEvents(true);
    for (std::optional<unsigned>* question : {&selectionQuestion_, &managerQuestion_}) {
        Answer answer;
        if (!*question || xcb_poll_for_reply(connection_, **question, &answer.reply, &answer.error) == 0) {
            continue;
        }
        arrived = true;
        const auto* atom = static_cast<const xcb_intern_atom_reply_t*>(answer.reply);
        (question == &selectionQuestion_ ? selection_ : manager_) = atom != nullptr ? atom->atom : 0;
        question->reset();
        if (!selectionQuestion_ && !managerQuestion_) {
            askOwner();
        }
    }
    if (Answer answer;
        ownerQuestion_ && xcb_poll_for_reply(connection_, *ownerQuestion_, &answer.reply, &answer.error) != 0) {
        arrived = true;
        ownerQuestion_.reset();
        const auto* reply = static_cast<const xcb_get_selection_owner_reply_t*>(answer.reply);
        const std::uint32_t owner = reply != nullptr ? reply->owner : 0;
        if (owner == 0) {
            owner_ = 0;
            settle(State::absent);
        } else if (owner == owner_) {
            settle(State::present);
        } else {
            // The owner may end before its window is watched: asked again
            // once it is, the same answer means it was still there.
            watch(owner);
            askOwner();
        }
    }
    return takeEvents(false) || arrived;
}

bool XEmbedTray::takeEvents(bool readsSocket)
{
    bool arrived = false;
    while (xcb_generic_event_t* event =
               readsSocket ? xcb_poll_for_event(connection_) : xcb_poll_for_queued_event(connection_)) {
        arrived = true;
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (manager_ != 0 && message->type == manager_ && message->format == 32
                && message->data.data32[1] == selection_) {
                askOwner();
            }
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == owner_) {
                owner_ = 0;
                askOwner();
            }
            break;
        case 0:
            // A window gone before it could be watched.
            askOwner();
            break;
        default:
            break;
        }
        std::free(event);
    }
    return arrived;
}

} // namespace harborlite::platform
