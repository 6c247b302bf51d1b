#include "ui/theme/FocusRing.h"

#include "paint/Shapes.h"

#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace harborlite {

FocusRing::FocusRing(QWidget* control)
    : QObject(control)
    , control_(control)
{
    control->installEventFilter(this);
}

bool FocusRing::isShown() const
{
    return byKeyboard_ && control_->hasFocus();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == control_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* window = control_->window();
        // A click means the pointer is in use: Qt marks the window again
        // only when the Tab key or a shortcut moves the focus.
        if (event->type() == QEvent::FocusIn && reason == Qt::MouseFocusReason) {
            window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        }
        // The window losing or regaining the activation, or a menu opening
        // over it, leaves the ring as it was. Qt passes the focus on "by Tab"
        // when the focused control hides or is disabled too: that shows a
        // ring only while the keyboard is in use.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            byKeyboard_ = event->type() == QEvent::FocusIn
                && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                    || reason == Qt::ShortcutFocusReason)
                && window->testAttribute(Qt::WA_KeyboardFocusChange);
        }
        control_->update();
    }
    return QObject::eventFilter(watched, event);
}

QColor FocusRing::outerColor(Appearance appearance)
{
    return Palette::ink().resolve(appearance);
}

QColor FocusRing::innerColor()
{
    return Palette::ink().light;
}

void FocusRing::paint(QPainter& painter, const QRectF& area, qreal radius, Appearance appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The inner line over the inside half of a band twice as wide: two
    // strokes side by side would leave a seam along the curves.
    Shapes::strokeInside(painter, area, radius, outerColor(appearance), 2 * kWidth);
    Shapes::strokeInside(painter, area.adjusted(kWidth, kWidth, -kWidth, -kWidth), std::max<qreal>(0, radius - kWidth),
                         innerColor(), kWidth);
    painter.restore();
}

void FocusRing::paintWithin(QPainter& painter, const QRectF& area, qreal radius, Appearance appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::strokeInside(painter, area, radius, Palette::accentDeep().resolve(appearance), kWithinWidth);
    painter.restore();
}

} // namespace harborlite
