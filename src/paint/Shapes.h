#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QImage;
class QPainter;

namespace harborlite::Shapes {

// An antialiased edge moved by less than this much of a device pixel changes
// a pixel's coverage by less than 8 of its 256 steps (3 %): a live shape that
// moves less looks the same, and need not be drawn again.
inline constexpr qreal kUnseenShift = 1.0 / 32;

// `color` with its opacity multiplied by `opacity`.
QColor faded(const QColor& color, qreal opacity);

// A rounded rectangle; a radius above half the shorter side makes a capsule.
QPainterPath roundedRect(const QRectF& rect, qreal radius);

// A capsule (radius half the height) filling `rect`.
QPainterPath capsule(const QRectF& rect);

// Strokes the rounded rectangle inside its outline: the line lies wholly
// within `rect`.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal lineWidth);

// Blurs a premultiplied ARGB image in place with three box passes each way,
// close to a Gaussian of standard deviation `sigma` pixels.
void blur(QImage& image, qreal sigma);

// How many pixels away blur(image, sigma) carries a pixel's value, at most:
// a pixel further than that from a change of the image stays as it was.
int blurReach(qreal sigma);

} // namespace harborlite::Shapes
