/*
 * Keeps QScrollBar's behaviour and the style's slider geometry but paints only a thin capsule
 * knob, which grows thicker and stronger while the pointer is over the bar. knob derives the
 * capsule from the style's slider rectangle, and paintEvent fills it.
 */
#include "ui/components/ThinScrollBar.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace harborlite {

ThinScrollBar::ThinScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
    // Hover tracking makes entering and leaving repaint the bar, so the knob's thickness follows
    // the pointer.
    setAttribute(Qt::WA_Hover);
}

QRectF ThinScrollBar::knob() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The style's own slider rectangle, so the knob sits where a drag takes it.
    const QRectF slider(style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this));
    const qreal thickness = underMouse() ? kHoveredKnobThickness : kKnobThickness;
    if (orientation() == Qt::Horizontal) {
        // The knob is inset one pixel at each end along the bar and centred across it.
        return {slider.left() + 1, (height() - thickness) / 2, std::max<qreal>(0, slider.width() - 2), thickness};
    }
    return {(width() - thickness) / 2, slider.top() + 1, thickness, std::max<qreal>(0, slider.height() - 2)};
}

QSize ThinScrollBar::sizeHint() const
{
    const QSize hint = QScrollBar::sizeHint();
    // Only the cross dimension is narrowed to kThickness; the length comes from QScrollBar.
    return orientation() == Qt::Horizontal ? QSize(hint.width(), kThickness) : QSize(kThickness, hint.height());
}

void ThinScrollBar::paintEvent(QPaintEvent*)
{
    // With nothing to scroll, nothing is painted: no track and no knob.
    if (maximum() <= minimum()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Palette::inkTertiary().resolve(Palette::appearance(this));
    painter.fillPath(Shapes::capsule(knob()), Shapes::faded(ink, underMouse() ? kHoveredOpacity : kOpacity));
}

} // namespace harborlite
