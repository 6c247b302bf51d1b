/*
 * Draws an action bar's shadow from a separate widget that lets the pointer through and is sized
 * to the bar's surface plus the shadow's reach. follow keeps the widget placed, and paintEvent has
 * the bar paint its own shadow into it.
 */
#include "ui/components/BarShadow.h"

#include "ui/components/PrimaryActionBar.h"

#include <QPainter>

#include <cmath>

namespace harborlite {

BarShadow::BarShadow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("barShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void BarShadow::follow(PrimaryActionBar* bar, const QRect& surface)
{
    const bool casts = bar != nullptr && !surface.isEmpty();
    if (!casts) {
        bar_ = nullptr;
        surface_ = QRect();
        hide();
        return;
    }
    // The bar asks to be placed whenever its texts change; the shadow only
    // changes with the bar or its place.
    if (bar == bar_ && surface == surface_ && isVisibleTo(parentWidget())) {
        return;
    }
    bar_ = bar;
    surface_ = surface;
    const QMarginsF reach = bar->shadowReach();
    // The reach is rounded up on each side so that a fractional shadow margin still fits inside
    // the widget.
    const QMargins room(static_cast<int>(std::ceil(reach.left())), static_cast<int>(std::ceil(reach.top())),
                        static_cast<int>(std::ceil(reach.right())), static_cast<int>(std::ceil(reach.bottom())));
    setGeometry(surface.marginsAdded(room));
    show();
    update();
}

void BarShadow::paintEvent(QPaintEvent*)
{
    // bar_ is a QPointer: once the bar is destroyed it reads null, and nothing is drawn.
    if (!bar_) {
        return;
    }
    QPainter painter(this);
    // The surface is held in the parent's coordinates and moved into this widget's own by
    // subtracting its position.
    bar_->paintShadow(painter, QRectF(surface_.translated(-pos())));
}

} // namespace harborlite
