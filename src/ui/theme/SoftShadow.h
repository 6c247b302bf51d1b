#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPoint>
#include <QRectF>

class QPainter;
class QPixmap;

namespace harborlite {

// The drop shadow of a raised surface: the surface's shape blurred by
// `radius`, moved down by 0.4 × radius. A widget cannot paint outside itself,
// so a shadowed widget keeps margins() around its surface.
//
// Shadows as placed on the device are kept in the picture cache as tile sets:
// four corners that are copied as they are, strips one corner deep that are
// tiled along the sides, and one colour filled in the middle. A tile set is
// made from the shadow of a short stand-in surface, so what is kept and what
// a repaint costs do not grow with the surface or the window.
class SoftShadow {
public:
    SoftShadow(qreal radius, qreal opacity);

    qreal radius() const { return radius_; }
    qreal opacity() const { return opacity_; }
    qreal offsetY() const { return 0.4 * radius_; }

    // Room the shadow needs around its surface on each side.
    QMarginsF margins() const;

    // How far inside its surface's outline, moved down by offsetY(), the
    // shadow still changes from row to row (and column to column): rows
    // further in than this from the top and the bottom are all alike.
    qreal unsteadyDepth(qreal cornerRadius) const;

    // Draws the shadow of the rounded rectangle `surface` in `color` (its
    // opacity multiplied by opacity()): laid from its tile set where the
    // painter only scales by one ratio (and shifts), else its blur drawn
    // directly.
    void paint(QPainter& painter, const QRectF& surface, qreal cornerRadius, const QColor& color) const;

    // The shadow of `surface` drawn whole by a painter that scales by `ratio`
    // alone: the picture on the device's pixels and the device pixel its top
    // left corner lies on. paint() lays the same pixels from its tiles, to the
    // rounding of a colour level.
    struct Placed {
        QImage picture;
        QPoint at;
    };
    Placed placed(const QRectF& surface, qreal cornerRadius, const QColor& color, qreal ratio) const;

private:
    // The blur's standard deviation in pixels of the half-resolution picture.
    qreal sigma() const;
    // The surface with the shadow's reach around it, moved down by offsetY().
    QRectF spread(const QRectF& surface) const;
    // The surface's shape filled with `shade` (the colour at the shadow's
    // opacity) and blurred, at half resolution, with room for its reach.
    QImage blurred(const QSizeF& surface, qreal cornerRadius, const QColor& shade) const;
    // The shadow of a `probe`-sized surface laid on a clear picture of
    // `pixels`: its blur stretched `scale` device pixels to a pixel from
    // `phase` on, and from `trailPhase` on from the device pixel `trailStart`
    // along each axis (the columns right of it, the rows below it).
    QImage tileSet(const QSizeF& probe, qreal cornerRadius, const QColor& shade, const QPointF& scale,
                   const QPointF& phase, const QPointF& trailPhase, const QPoint& trailStart,
                   const QSize& pixels) const;

    qreal radius_;
    qreal opacity_;
};

} // namespace harborlite
