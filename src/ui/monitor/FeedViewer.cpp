#include "ui/monitor/FeedViewer.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace harborlite {

FeedViewer::FeedViewer(MonitorFeed& feed, QWidget* view)
    : QObject(view)
    , feed_(feed)
    , view_(view)
{
    view_->installEventFilter(this);
    follow();
}

bool FeedViewer::eventFilter(QObject* watched, QEvent* event)
{
    const bool fromView = watched == view_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide);
    // The window's own flag is set before its expose event is sent.
    const bool fromWindow = watched == window_ && event->type() == QEvent::Expose;
    if (fromView || fromWindow) {
        follow();
    }
    return QObject::eventFilter(watched, event);
}

bool FeedViewer::isSeen() const
{
    // A minimised window's widgets stay visible to Qt; they only got
    // spontaneous hide events.
    return view_->isVisible() && !view_->window()->isMinimized() && window_ && window_->isExposed();
}

void FeedViewer::follow()
{
    // The window is made when the view first shows.
    QWindow* window = view_->window()->windowHandle();
    if (window != window_) {
        if (window_) {
            window_->removeEventFilter(this);
        }
        window_ = window;
        if (window_) {
            window_->installEventFilter(this);
        }
    }
    feed_.hold(subscription_, isSeen());
}

} // namespace harborlite
