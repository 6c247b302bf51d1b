/*
 * Draws the tray icon that shows readings as bars: readings become whole steps from 0 to 16, and
 * each step is painted as a translucent track with a white fill from the bottom over the brand
 * tile. The layout is defined at 22 pixels and scaled, with every coordinate snapped to device
 * pixels. The result is given either as an image of a fixed size or as a QIcon whose engine paints
 * afresh at any size the tray asks for.
 */
#include "ui/tray/ReadingBars.h"

#include "ui/shell/BrandIcon.h"

#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace harborlite::ReadingBars {

namespace {

// The layout at 22 pixels, the size trays give an icon most often; other
// sizes scale it.
constexpr qreal kDesignSide = 22;
// The inset, gap and widest bar are in design pixels and are multiplied by the scale unit in
// paint().
constexpr qreal kInset = 3;
constexpr qreal kGap = 2;
constexpr qreal kWidestBar = 5;
// Out of 255, so an empty track shows faintly.
constexpr int kTrackAlpha = 80;

// Holds its own copy of the levels, and clone() copies them, so every copy of the QIcon draws the
// same bars.
class BarsEngine : public QIconEngine {
public:
    explicit BarsEngine(std::vector<int> levels)
        : levels_(std::move(levels))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        ReadingBars::paint(*painter, rect, levels_);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        QPixmap pixmap(size);
        // The transparent fill keeps the area outside the tile's rounded corners clear.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        ReadingBars::paint(painter, QRectF(QPointF(0, 0), size), levels_);
        return pixmap;
    }

    QIconEngine* clone() const override { return new BarsEngine(levels_); }
    QString key() const override { return QStringLiteral("harborlite-reading-bars"); }

private:
    std::vector<int> levels_;
};

} // namespace

std::vector<int> levels(const std::vector<MonitorReading>& readings)
{
    std::vector<int> steps;
    steps.reserve(readings.size());
    for (const MonitorReading& reading : readings) {
        // NaN counts as empty, and fractions are clamped to [0, 1].
        const double fraction = std::isnan(reading.fraction) ? 0 : std::clamp(reading.fraction, 0.0, 1.0);
        const int step = static_cast<int>(std::lround(fraction * kSteps));
        // Example: 0.02 * 16 rounds to 0 but is raised to 1; 0.5 gives 8; 1.0 gives 16; 0 stays 0.
        steps.push_back(fraction > 0 ? std::max(step, 1) : 0);
    }
    return steps;
}

void paint(QPainter& painter, const QRectF& area, const std::vector<int>& levels)
{
    const qreal side = std::min(area.width(), area.height());
    // An empty or inverted area draws nothing.
    if (side <= 0) {
        return;
    }
    QRectF tile(0, 0, side, side);
    tile.moveCenter(area.center());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBrandTile(painter, tile);

    // Laid out in whole device pixels, so every bar is as wide as the others
    // and its edges stay sharp.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    // Example: side 22 at ratio 2 gives unit 2, inset 6, gap 4 and field 32. Three bars then get
    // width min(10, (32-8)/3) = 8 and start (32-32)/2 = 0.
    const qreal unit = side * ratio / kDesignSide;
    const auto pixels = [&](qreal design) { return std::max(1, static_cast<int>(std::lround(design * unit))); };
    const int inset = pixels(kInset);
    const int gap = pixels(kGap);
    const int field = std::max(1, static_cast<int>(std::lround(side * ratio)) - 2 * inset);
    const auto count = static_cast<int>(levels.size());
    if (count > 0) {
        const int width = std::max(1, std::min(pixels(kWidestBar), (field - (count - 1) * gap) / count));
        const int start = (field - (count * width + (count - 1) * gap)) / 2;
        const QPointF origin(std::round(tile.left() * ratio) + inset, std::round(tile.top() * ratio) + inset);
        // Antialiasing is off so that fills on whole device pixels keep sharp edges.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            const qreal left = origin.x() + start + i * (width + gap);
            // Example: level 8 in a field of 32 fills 16 pixels from the bottom.
            const int filled = static_cast<int>(std::lround(
                static_cast<qreal>(std::clamp(levels[static_cast<size_t>(i)], 0, kSteps)) * field / kSteps));
            // Device-pixel values are divided by the ratio because the painter works in logical
            // units.
            const QRectF track(left / ratio, origin.y() / ratio, width / ratio, field / ratio);
            painter.fillRect(track, QColor(255, 255, 255, kTrackAlpha));
            painter.fillRect(QRectF(track.left(), (origin.y() + field - filled) / ratio, track.width(), filled / ratio),
                             Qt::white);
        }
    }
    painter.restore();
}

QImage image(const std::vector<int>& levels, int side, qreal ratio)
{
    // Example: side 22 at ratio 2 gives a 44-pixel image with ratio 2, painted in a logical
    // 22-square area.
    const int pixels = static_cast<int>(std::lround(side * ratio));
    QImage made(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    made.setDevicePixelRatio(ratio);
    made.fill(Qt::transparent);
    QPainter painter(&made);
    paint(painter, QRectF(0, 0, side, side), levels);
    return made;
}

QIcon icon(const std::vector<int>& levels)
{
    // QIcon takes ownership of the engine.
    return QIcon(new BarsEngine(levels));
}

} // namespace harborlite::ReadingBars
