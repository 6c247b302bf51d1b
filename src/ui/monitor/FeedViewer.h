#pragma once

#include "model/MonitorFeed.h"

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace harborlite {

// Holds a subscription to the monitor feed while the user can see a view:
// while it is shown, in a window that is neither minimised nor unexposed
// (hidden by the window system, on another virtual desktop). It follows the
// view's show and hide events, the spontaneous ones a minimised and restored
// window sends included, and the exposure of the view's window. A child of
// the view, so it goes with it.
class FeedViewer : public QObject {
    Q_OBJECT

public:
    FeedViewer(MonitorFeed& feed, QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isSeen() const;
    void follow();

    MonitorFeed& feed_;
    QWidget* view_;
    // The window whose exposure is followed: the view's, once it has one.
    QPointer<QWindow> window_;
    MonitorFeed::Subscription subscription_;
};

} // namespace harborlite
