/*
 * Builds rounded-rectangle paths and strokes, scales a colour's opacity, and approximates a
 * Gaussian blur. roundedRect clamps the corner radius, and capsule and strokeInside both build on
 * it. The blur converts the image to premultiplied ARGB and picks one box radius with boxRadius.
 * It then runs three rounds, each a horizontal and then a vertical box pass, all sharing one
 * scratch buffer. blurReach gives how far those three rounds can spread a pixel.
 */
#include "paint/Shapes.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace harborlite::Shapes {

namespace {

// One box pass of radius `radius` over `count` pixels spaced `stride` apart.
void boxPass(QRgb* line, int count, int stride, int radius, std::vector<QRgb>& scratch)
{
    // The pass writes its results back into `line`, so the original values are copied first; the
    // window sums must keep reading unblurred pixels.
    scratch.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        scratch[static_cast<size_t>(i)] = line[i * stride];
    }
    // Pixels outside the line are never added but the divisor stays the full window, so edges fade
    // toward transparent. With radius 2, i = 0 sums only pixels 0..2 and divides by 5.
    const int width = 2 * radius + 1;
    // The channels are held in A, R, G, B order, which is why qRgba below takes sums[1..3] and
    // then sums[0].
    long sums[4] = {0, 0, 0, 0};
    const auto add = [&](int index, int sign) {
        if (index < 0 || index >= count) {
            return;
        }
        const QRgb p = scratch[static_cast<size_t>(index)];
        sums[0] += sign * qAlpha(p);
        sums[1] += sign * qRed(p);
        sums[2] += sign * qGreen(p);
        sums[3] += sign * qBlue(p);
    };
    // This primes the window with indices -radius..radius-1, so the first add in the main loop
    // completes the window [-radius, radius] around pixel 0.
    for (int i = -radius; i < radius; ++i) {
        add(i, 1);
    }
    for (int i = 0; i < count; ++i) {
        add(i + radius, 1);
        line[i * stride] = qRgba(static_cast<int>(sums[1] / width), static_cast<int>(sums[2] / width),
                                 static_cast<int>(sums[3] / width), static_cast<int>(sums[0] / width));
        // The leftmost pixel is dropped only after the write, so the window slides by one for the
        // next pixel.
        add(i - radius, -1);
    }
}

} // namespace

QColor faded(const QColor& color, qreal opacity)
{
    QColor made = color;
    // The product is clamped to [0, 1]; alpha 0.75 with opacity 2 gives 1.
    made.setAlphaF(static_cast<float>(std::clamp<qreal>(color.alphaF() * opacity, 0, 1)));
    return made;
}

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    // The radius is held to [0, half the shorter side]. For a 100x40 rect with radius 30 it
    // becomes 20, which turns the short ends into semicircles.
    const qreal limited = std::clamp<qreal>(radius, 0, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, limited, limited);
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    // For a rect taller than it is wide, roundedRect cuts this to half the width instead.
    return roundedRect(rect, rect.height() / 2);
}

void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal lineWidth)
{
    // A pen strokes centred on the path, so insetting by half the line width keeps the whole line
    // inside `rect`. Shrinking the radius by the same amount keeps the outer edge on the original
    // corner: lineWidth 2 with radius 6 gives an inset of 1 and radius 5.
    const qreal half = lineWidth / 2;
    // save/restore gives the caller back its own pen and brush.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(roundedRect(rect.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half)));
    painter.restore();
}

namespace {

// Three boxes of this radius have the variance of the Gaussian.
int boxRadius(qreal sigma)
{
    // A box of width w = 2r+1 has variance (w²-1)/12, so three boxes give (w²-1)/4 = σ², which
    // solves to r = (sqrt(4σ²+1)-1)/2. For σ = 2 that is (4.12-1)/2 = 1.56, which rounds to 2; the
    // result is never below 1.
    return std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
}

} // namespace

int blurReach(qreal sigma)
{
    // Each of the three rounds spreads a value by one radius, so σ = 2 (radius 2) reaches 6
    // pixels.
    return sigma <= 0 ? 0 : 3 * boxRadius(sigma);
}

void blur(QImage& image, qreal sigma)
{
    if (sigma <= 0 || image.isNull()) {
        return;
    }
    // Premultiplied pixels are averaged with each colour weighted by its alpha, and the 32-bit
    // format lets rows be read directly as QRgb.
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const int radius = boxRadius(sigma);
    std::vector<QRgb> scratch;
    const int w = image.width();
    const int h = image.height();
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    // Rows may be padded, so the column step is the real row length in pixels rather than the
    // width.
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    // Each round blurs the rows first and then the columns.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            boxPass(pixels + y * stride, w, 1, radius, scratch);
        }
        for (int x = 0; x < w; ++x) {
            boxPass(pixels + x, h, stride, radius, scratch);
        }
    }
}

} // namespace harborlite::Shapes
