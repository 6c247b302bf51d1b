#include "ui/theme/SoftShadow.h"

#include "paint/Shapes.h"
#include "ui/paintcache/PictureCache.h"
#include "ui/paintcache/RowBands.h"
#include "ui/paintcache/SurfaceCache.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace harborlite {

namespace {

// The shadow is blurred at half resolution; it is soft enough not to show it.
constexpr qreal kScale = 0.5;

// Device pixels of each side's strip in a tile set: a side is laid in copies
// this wide (or tall) at a time.
constexpr int kStrip = 32;

// Pixels of the half-resolution picture past the blur's reach that a corner
// still changes: its own antialiased pixel and the two a device pixel samples.
constexpr int kSampled = 3;

// Device positions are taken to a millionth of a pixel. A position worked out
// along another path differs by far less (0.1 + 0.2 is 0.30000000000000004),
// and the smooth scaling that lays the blur resolves no finer than 1/65536 of
// a pixel of it: two shadows that differ by less share one tile set.
constexpr qreal kPositionSteps = 1e6;

qreal quantised(qreal position)
{
    return std::round(position * kPositionSteps) / kPositionSteps;
}

// How one axis of a shadow is laid on the device. The shadow is its blur
// stretched over the device pixels of its spread: `scale` device pixels to a
// pixel of the blur, from `phase` on. A tiled axis is drawn from a stand-in
// surface `probe` long, whole pixels of the blur shorter than the surface:
// its first `lead` device pixels go at the start; its last `trail` go at the
// end, laid from `trailPhase` so they sample the blur where the surface's own
// end does; and the one pixel between them is repeated over the rest. An
// axis too short to gain is drawn whole: `lead` is all of it.
struct Axis {
    qreal probe = 0;
    qreal scale = 1;
    qreal phase = 0;
    qreal trailPhase = 0;
    int lead = 0;
    int trail = 0;
    bool tiled = false;

    // The stand-in's length along the axis, in device pixels.
    int drawn() const { return tiled ? lead + 1 + trail : lead; }
    // The tile set's length along the axis.
    int kept() const { return tiled ? lead + kStrip + trail : lead; }
    // The first device pixel of the stand-in laid from trailPhase.
    int trailStart() const { return tiled ? lead + 1 : lead; }
};

Axis axisOf(qreal length, qreal reach, qreal corner, qreal ratio, qreal phase, int pixels, int blurReach)
{
    const qreal spread = length + 2 * reach;
    const int blurPixels = std::max(1, static_cast<int>(std::ceil(spread * kScale)));
    const qreal scale = spread * ratio / blurPixels;
    // The stand-in keeps, on each side of its middle, room for the corner,
    // for all the blur carries in from it and a few pixels for rounding: its
    // middle pixel is then the surface's middle, whatever the surface's
    // length.
    const qreal least = 2 * corner + 2 * (blurReach + 2 * kSampled) / kScale;
    const int shorter = static_cast<int>(std::floor((length - least) * kScale));
    if (shorter < 1) {
        return {length, scale, phase, phase, pixels, 0, false};
    }
    const int shift = static_cast<int>(std::lround(shorter * scale));
    const int probePixels = pixels - shift;
    const int lead = probePixels / 2;
    // What the shift leaves of a device pixel, alone: zero wherever the
    // shift is whole, so a stand-in serves every surface length alike.
    const qreal left = shorter * scale - shift;
    return {length - shorter / kScale, scale, phase, quantised(phase + left), lead, probePixels - lead - 1, true};
}

// The blur laid on a clear picture of `pixels`: `scale` device pixels to each
// of its pixels, from `phase` on.
QImage laid(const QImage& blur, const QPointF& scale, const QPointF& phase, const QSize& pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter onto(&image);
    onto.setRenderHint(QPainter::SmoothPixmapTransform);
    onto.drawImage(QRectF(phase, QSizeF(blur.width() * scale.x(), blur.height() * scale.y())), blur);
    return image;
}

// Copies the pixels of `part` from `from` into `into`.
void copyPart(QImage& into, const QImage& from, const QRect& part)
{
    const auto bytes = static_cast<std::size_t>(part.width()) * sizeof(QRgb);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        std::memcpy(into.scanLine(y) + part.left() * sizeof(QRgb), from.constScanLine(y) + part.left() * sizeof(QRgb),
                    bytes);
    }
}

// The picture with its column `at` repeated `times` times in its place.
QImage repeatColumn(const QImage& image, int at, int times)
{
    QImage made(image.width() - 1 + times, image.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(made.scanLine(y));
        std::copy(from, from + at, to);
        std::fill(to + at, to + at + times, from[at]);
        std::copy(from + at + 1, from + image.width(), to + at + times);
    }
    return made;
}

// The picture with its row `at` repeated `times` times in its place.
QImage repeatRow(const QImage& image, int at, int times)
{
    QImage made(image.width(), image.height() - 1 + times, QImage::Format_ARGB32_Premultiplied);
    const auto bytes = static_cast<std::size_t>(image.width()) * sizeof(QRgb);
    for (int y = 0; y < made.height(); ++y) {
        const int from = y < at ? y : (y < at + times ? at : y - times + 1);
        std::memcpy(made.scanLine(y), image.constScanLine(from), bytes);
    }
    return made;
}

// The part of `kept` a kept picture of its own under `key`, made when missing.
QPixmap keptPart(const PictureKey& key, const QPixmap& kept, const QRect& part)
{
    QPixmap found;
    if (!PictureCache::find(key, &found)) {
        found = kept.copy(part);
        PictureCache::keep(key, found);
    }
    return found;
}

// Lays a tile set over `pixels` in device pixels. Along each axis the set
// holds the lead, the strip (when tiled) and the trail; the pixels take the
// lead, the strip repeated and the trail.
class TileLayer {
public:
    TileLayer(QPainter& painter, const QPixmap& set, const PictureKey& key, const QColor& shade, const QRect& pixels,
              const Axis& across, const Axis& down)
        : painter_(painter)
        , set_(set)
        , key_(key)
        , shade_(shade)
        , columns_(spans(pixels.left(), pixels.width(), across))
        , rows_(spans(pixels.top(), pixels.height(), down))
        // Only what the clip lets through is laid: a card thousands of rows
        // tall is repainted a band at a time.
        , shown_(painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() & pixels : pixels)
    {
    }

    void lay()
    {
        for (const Span& row : rows_) {
            for (const Span& column : columns_) {
                const QRect target(column.at, row.at, column.length, row.length);
                const QRect shown = target & shown_;
                if (shown.isEmpty()) {
                    continue;
                }
                // Where the shown part starts in the set.
                const QPoint from = QPoint(column.from, row.from) + shown.topLeft() - target.topLeft();
                if (!column.strip && !row.strip) {
                    copy(shown, from);
                } else if (column.strip && !row.strip) {
                    tile(shown, ends(), QPoint(0, from.y()));
                } else if (!column.strip) {
                    tile(shown, sides(), QPoint(from.x(), 0));
                } else {
                    fill(shown);
                }
            }
        }
    }

private:
    // A run of device pixels along one axis and where its first one is in the set.
    struct Span {
        int at;
        int length;
        int from;
        bool strip;
    };

    static std::vector<Span> spans(int start, int pixels, const Axis& axis)
    {
        if (!axis.tiled) {
            return {{start, pixels, 0, false}};
        }
        const int middle = pixels - axis.lead - axis.trail;
        return {{start, axis.lead, 0, false},
                {start + axis.lead, middle, axis.lead, true},
                {start + pixels - axis.trail, axis.trail, axis.lead + kStrip, false}};
    }

    // The set's columns of the strip, all rows: laid along the top and bottom.
    QPixmap ends()
    {
        const QRect part(columns_[1].from, 0, kStrip, set_.height());
        return keptPart({PictureLook::of(u"shadow-ends", key_.look), part.size(), key_.ratio}, set_, part);
    }

    // The set's rows of the strip, all columns: laid down the left and right.
    QPixmap sides()
    {
        const QRect part(0, rows_[1].from, set_.width(), kStrip);
        return keptPart({PictureLook::of(u"shadow-sides", key_.look), part.size(), key_.ratio}, set_, part);
    }

    void copy(const QRect& target, const QPoint& from)
    {
        RowBands::forEach(target, [&](const QRect& band) {
            painter_.drawPixmap(band.topLeft(), set_, QRect(from + QPoint(0, band.top() - target.top()), band.size()));
        });
    }

    void tile(const QRect& target, const QPixmap& strip, const QPoint& from)
    {
        RowBands::forEach(target, [&](const QRect& band) {
            painter_.drawTiledPixmap(band, strip, from + QPoint(0, band.top() - target.top()));
        });
    }

    // The middle is filled, which blends faster than a copy, with the shade
    // itself: the stand-in's middle lies further inside than the blur
    // carries its edges, where the blur of one colour is that colour, so the
    // tiles hold the very pixel the fill lays.
    void fill(const QRect& target)
    {
        RowBands::forEach(target, [&](const QRect& band) { painter_.fillRect(band, shade_); });
    }

    QPainter& painter_;
    const QPixmap& set_;
    const PictureKey& key_;
    QColor shade_;
    std::vector<Span> columns_;
    std::vector<Span> rows_;
    QRect shown_;
};

} // namespace

SoftShadow::SoftShadow(qreal radius, qreal opacity)
    : radius_(radius)
    , opacity_(opacity)
{
}

QMarginsF SoftShadow::margins() const
{
    // A Gaussian of deviation radius / 2 has faded out after 1.5 × radius.
    const qreal reach = 1.5 * radius_;
    return {reach, std::max<qreal>(0, reach - offsetY()), reach, reach + offsetY()};
}

qreal SoftShadow::unsteadyDepth(qreal cornerRadius) const
{
    return cornerRadius + (Shapes::blurReach(sigma()) + kSampled) / kScale;
}

qreal SoftShadow::sigma() const
{
    return radius_ / 2 * kScale;
}

QRectF SoftShadow::spread(const QRectF& surface) const
{
    const qreal reach = 1.5 * radius_;
    return {surface.topLeft() + QPointF(-reach, -reach + offsetY()), surface.size() + QSizeF(2 * reach, 2 * reach)};
}

QImage SoftShadow::blurred(const QSizeF& surface, qreal cornerRadius, const QColor& shade) const
{
    const qreal reach = 1.5 * radius_;
    const QSizeF full = surface + QSizeF(2 * reach, 2 * reach);
    QImage image(std::max(1, static_cast<int>(std::ceil(full.width() * kScale))),
                 std::max(1, static_cast<int>(std::ceil(full.height() * kScale))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter shape(&image);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.scale(kScale, kScale);
        shape.fillPath(Shapes::roundedRect(QRectF(QPointF(reach, reach), surface), cornerRadius), shade);
    }
    Shapes::blur(image, sigma());
    return image;
}

QImage SoftShadow::tileSet(const QSizeF& probe, qreal cornerRadius, const QColor& shade, const QPointF& scale,
                           const QPointF& phase, const QPointF& trailPhase, const QPoint& trailStart,
                           const QSize& pixels) const
{
    const QImage blur = blurred(probe, cornerRadius, shade);
    QImage made = laid(blur, scale, phase, pixels);
    // The trailing sides and corners, where their phase differs, from the
    // blur laid again from theirs.
    const QRect trailing[] = {
        {trailStart.x(), 0, pixels.width() - trailStart.x(), trailStart.y()},
        {0, trailStart.y(), trailStart.x(), pixels.height() - trailStart.y()},
        {trailStart, QPoint(pixels.width() - 1, pixels.height() - 1)},
    };
    const QPointF phases[] = {
        {trailPhase.x(), phase.y()},
        {phase.x(), trailPhase.y()},
        trailPhase,
    };
    for (int part = 0; part < 3; ++part) {
        if (!trailing[part].isEmpty() && phases[part] != phase) {
            copyPart(made, laid(blur, scale, phases[part], pixels), trailing[part]);
        }
    }
    return made;
}

SoftShadow::Placed SoftShadow::placed(const QRectF& surface, qreal cornerRadius, const QColor& color, qreal ratio) const
{
    const QRectF onDevice(spread(surface).topLeft() * ratio, spread(surface).size() * ratio);
    const QRect pixels = onDevice.toAlignedRect();
    QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter onto(&picture);
        onto.setRenderHint(QPainter::SmoothPixmapTransform);
        onto.drawImage(onDevice.translated(-pixels.topLeft()),
                       blurred(surface.size(), cornerRadius, Shapes::faded(color, opacity_)));
    }
    return {picture, pixels.topLeft()};
}

void SoftShadow::paint(QPainter& painter, const QRectF& surface, qreal cornerRadius, const QColor& color) const
{
    const QRectF target = spread(surface);
    const QColor shade = Shapes::faded(color, opacity_);
    const qreal ratio = SurfaceCache::scaleRatio(painter);
    if (ratio <= 0) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, blurred(surface.size(), cornerRadius, shade));
        painter.restore();
        return;
    }
    // Laid as drawn on the device: the half-resolution blur scaled up,
    // smoothly, on every repaint would cost more than the rest of the
    // repaint. The scaled blur is sampled on the device's pixel grid a direct
    // drawing would use; where the spread lies within its whole pixels also
    // sets how many there are. Tile sets are kept by what they look like, not
    // by who draws them: a screen made again, as on every visit, finds them.
    QRectF onDevice = painter.deviceTransform().mapRect(target);
    onDevice.moveTopLeft(QPointF(quantised(onDevice.left()), quantised(onDevice.top())));
    const QRect pixels = onDevice.toAlignedRect();
    const QPointF within = onDevice.topLeft() - QPointF(pixels.topLeft());
    // The stand-in's corners must round as the surface's do.
    const qreal corner = std::clamp<qreal>(cornerRadius, 0, std::min(surface.width(), surface.height()) / 2);
    const qreal reach = 1.5 * radius_;
    const int blurReach = Shapes::blurReach(sigma());
    const Axis across = axisOf(surface.width(), reach, corner, ratio, within.x(), pixels.width(), blurReach);
    const Axis down = axisOf(surface.height(), reach, corner, ratio, within.y(), pixels.height(), blurReach);
    // Keyed by what its pixels depend on: the blur, the shade (one colour
    // whatever colour and opacity made it), the stand-in and how it lies on
    // the device's pixels.
    const PictureKey key{PictureLook::of(u"shadow", radius_, shade, corner, across.probe, down.probe, across.scale,
                                         down.scale, within.x(), within.y(), across.trailPhase, down.trailPhase),
                         QSize(across.kept(), down.kept()), ratio};
    QPixmap set;
    if (!PictureCache::find(key, &set)) {
        QImage made = tileSet(QSizeF(across.probe, down.probe), corner, shade, QPointF(across.scale, down.scale),
                              within, QPointF(across.trailPhase, down.trailPhase),
                              QPoint(across.trailStart(), down.trailStart()), QSize(across.drawn(), down.drawn()));
        if (across.tiled) {
            made = repeatColumn(made, across.lead, kStrip);
        }
        if (down.tiled) {
            made = repeatRow(made, down.lead, kStrip);
        }
        set = QPixmap::fromImage(std::move(made));
        PictureCache::keep(key, set);
    }
    painter.save();
    SurfaceCache::useDevicePixels(painter);
    TileLayer(painter, set, key, shade, pixels, across, down).lay();
    painter.restore();
}

} // namespace harborlite
