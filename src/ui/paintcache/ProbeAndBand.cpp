/*
 * Draws a tall surface from a short cached probe picture: its top rows, its bottom rows, and one
 * middle row repeated between them. draw gets the probe through PictureCache::made. When the
 * painter's plain ratio equals the key's ratio and the rectangle lands on whole device pixels, it
 * copies the top and bottom one to one in device pixels. It then tiles a cached band of that
 * middle row once per exposed rectangle. Otherwise it scales the probe's parts into the logical
 * rectangle, stretching the single middle row.
 */
#include "ui/paintcache/ProbeAndBand.h"

#include "ui/paintcache/PictureCache.h"
#include "ui/paintcache/SurfaceCache.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cstring>
#include <utility>

namespace harborlite::ProbeAndBand {

namespace {

QPixmap band(const Probe& probe, const QPixmap& picture)
{
    // The band key carries the probe's look, height and top rows, so probes that differ in any of
    // them never share a band.
    const PictureKey key{PictureLook::of(u"band", probe.key.look, probe.key.size.height(), probe.topRows),
                         QSize(probe.key.size.width(), kBandRows), probe.key.ratio};
    QPixmap kept;
    if (PictureCache::find(key, &kept)) {
        return kept;
    }
    // Converted so that each scan line has the same layout as the band's rows, which lets memcpy
    // copy bytesPerLine bytes between images of equal width.
    const QImage pixels = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage rows(key.size, QImage::Format_ARGB32_Premultiplied);
    // Every one of the kBandRows rows is a copy of row topRows, the first row below the probe's
    // top part.
    for (int y = 0; y < kBandRows; ++y) {
        std::memcpy(rows.scanLine(y), pixels.constScanLine(probe.topRows), std::size_t(rows.bytesPerLine()));
    }
    kept = QPixmap::fromImage(std::move(rows));
    PictureCache::keep(key, kept);
    return kept;
}

} // namespace

void draw(QPainter& painter, const QRectF& rect, const Probe& probe, const std::function<void(QPainter&)>& paint)
{
    const QPixmap picture = PictureCache::made(probe.key, paint);
    const int width = picture.width();
    const int height = picture.height();
    const QRectF onDevice = painter.deviceTransform().mapRect(rect);
    if (SurfaceCache::plainRatio(painter) == probe.key.ratio && SurfaceCache::onWholePixels(onDevice)) {
        const QRect target = onDevice.toRect();
        // A target 200 rows high with 9 top and 9 bottom rows leaves 182 rows to tile.
        const int middle = target.height() - probe.topRows - probe.bottomRows;
        // With no middle rows, no band is looked up or built.
        const QPixmap rows = middle > 0 ? band(probe, picture) : QPixmap();
        painter.save();
        SurfaceCache::useDevicePixels(painter);
        SurfaceCache::eachExposedRect(painter, target, [&] {
            painter.drawPixmap(QRect(target.left(), target.top(), width, probe.topRows), picture,
                               QRect(0, 0, width, probe.topRows));
            if (middle > 0) {
                SurfaceCache::tile(painter, QRect(target.left(), target.top() + probe.topRows, width, middle), rows);
            }
            // QRect::bottom() is inclusive, so bottom() + 1 - bottomRows is the first of the last
            // bottomRows rows.
            painter.drawPixmap(QRect(target.left(), target.bottom() + 1 - probe.bottomRows, width, probe.bottomRows),
                               picture, QRect(0, height - probe.bottomRows, width, probe.bottomRows));
        });
        painter.restore();
        return;
    }
    const qreal ratio = probe.key.ratio;
    // Device rows become logical units: 9 rows at ratio 2 give 4.5.
    const qreal top = probe.topRows / ratio;
    const qreal bottom = probe.bottomRows / ratio;
    painter.drawPixmap(QRectF(rect.left(), rect.top(), rect.width(), top), picture, QRectF(0, 0, width, probe.topRows));
    painter.drawPixmap(QRectF(rect.left(), rect.bottom() - bottom, rect.width(), bottom), picture,
                       QRectF(0, height - probe.bottomRows, width, probe.bottomRows));
    if (const qreal middle = rect.height() - top - bottom; middle > 0) {
        // The single source row at topRows is stretched over the whole middle height.
        painter.drawPixmap(QRectF(rect.left(), rect.top() + top, rect.width(), middle), picture,
                           QRectF(0, probe.topRows, width, 1));
    }
}

} // namespace harborlite::ProbeAndBand
