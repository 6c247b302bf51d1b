/*
 * A fixed-size square widget that fills a rounded rectangle with the accent gradient for the
 * current appearance and draws the white arrow.down.circle.fill symbol centred on it. The static
 * paint works on any painter and square, so it can draw the same tile outside this widget.
 * paintEvent passes it the widget's own side, corner radius and symbol size.
 */
#include "ui/updates/UpdateTile.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "ui/theme/Symbols.h"

#include <QPainter>

#include <cmath>

namespace harborlite {

UpdateTile::UpdateTile(qreal cornerRadius, qreal side, qreal symbolSize, QWidget* parent)
    : QWidget(parent)
    , cornerRadius_(cornerRadius)
    , side_(side)
    , symbolSize_(symbolSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QSize UpdateTile::sizeHint() const
{
    // Rounds a fractional side up so the painted square fits inside the widget: a side of 40.5
    // gives a 41×41 size.
    const int side = static_cast<int>(std::ceil(side_));
    return {side, side};
}

void UpdateTile::paint(QPainter& painter, const QRectF& square, qreal cornerRadius, qreal symbolSize,
                       const QObject* where)
{
    const Appearance appearance = Palette::appearance(where);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::roundedRect(square, cornerRadius), Palette::accentGradient(square, appearance));
    const QRectF glyph(square.center().x() - symbolSize / 2, square.center().y() - symbolSize / 2, symbolSize,
                       symbolSize);
    Symbols::paint(painter, glyph, QStringLiteral("arrow.down.circle.fill"), QColor(Qt::white));
}

void UpdateTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, side_, side_), cornerRadius_, symbolSize_, this);
}

} // namespace harborlite
