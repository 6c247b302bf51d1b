/*
 * Paints a glass surface and its shadow into a widget through PictureCache. pictureKey() describes
 * a picture by the appearance's glass look, the shadow colour, the radii, the opacity, the
 * widget's logical size, its device-pixel size and the ratio. paint() asks the cache for the
 * picture under that key, and the lambda draws it when one has to be made.
 */
#include "ui/monitor/RaisedGlass.h"

#include "ui/paintcache/PictureCache.h"
#include "ui/paintcache/SurfaceCache.h"
#include "ui/theme/GlassSurface.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cmath>

namespace harborlite {

RaisedGlass::RaisedGlass(qreal cornerRadius, qreal shadowRadius, qreal shadowOpacity)
    : cornerRadius_(cornerRadius)
    , shadow_(shadowRadius, shadowOpacity)
{
}

QMargins RaisedGlass::margins() const
{
    const QMarginsF room = shadow_.margins();
    // Each side is rounded up so the whole shadow fits; for example, 7.2 becomes 8.
    return {static_cast<int>(std::ceil(room.left())), static_cast<int>(std::ceil(room.top())),
            static_cast<int>(std::ceil(room.right())), static_cast<int>(std::ceil(room.bottom()))};
}

PictureKey RaisedGlass::pictureKey(const QWidget& widget) const
{
    const Appearance appearance = Palette::appearance(&widget);
    const qreal ratio = widget.devicePixelRatioF();
    // Rounded up so the picture covers every device pixel; for example, a width of 101 at ratio
    // 1.5 gives 151.5, which becomes 152.
    const QSize pixels(static_cast<int>(std::ceil(widget.width() * ratio)),
                       static_cast<int>(std::ceil(widget.height() * ratio)));
    return {PictureLook::of(u"raised", GlassSurface::look(appearance), Palette::accentDeep().resolve(appearance),
                            cornerRadius_, shadow_.radius(), shadow_.opacity(), widget.width(), widget.height()),
            pixels, ratio};
}

void RaisedGlass::paint(QPainter& painter, const QWidget& widget) const
{
    const QPixmap kept = PictureCache::made(
        pictureKey(widget),
        [&](QPainter& layer) {
            const Appearance appearance = Palette::appearance(&widget);
            // The surface is inset by the shadow's exact margins, not the rounded ones from
            // margins().
            const QRectF surface = QRectF(widget.rect()).marginsRemoved(shadow_.margins());
            layer.setRenderHint(QPainter::Antialiasing);
            shadow_.paint(layer, surface, cornerRadius_, Palette::accentDeep().resolve(appearance));
            GlassSurface::paint(layer, surface, cornerRadius_, appearance);
        },
        PictureCache::DrawnOnto::logicalPixels);
    // The picture covers the whole widget, so it is drawn at the origin, once for each exposed
    // part of the widget's rectangle that SurfaceCache::eachExposedRect yields.
    SurfaceCache::eachExposedRect(painter, widget.rect(), [&] { painter.drawPixmap(0, 0, kept); });
}

} // namespace harborlite
