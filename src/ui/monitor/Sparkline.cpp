#include "ui/monitor/Sparkline.h"

#include "paint/Shapes.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace harborlite {

namespace {

// Point i of two or more, from the left edge to the right one, value 1 at the top.
QPointF pointAt(const std::vector<double>& points, const QSizeF& size, size_t i)
{
    const qreal step = size.width() / static_cast<qreal>(points.size() - 1);
    return {static_cast<qreal>(i) * step, (1 - points[i]) * size.height()};
}

} // namespace

Sparkline::Sparkline(const AdaptiveColor& tint, bool showsFill, qreal lineWidth, QWidget* parent)
    : QWidget(parent)
    , tint_(tint)
    , showsFill_(showsFill)
    , lineWidth_(lineWidth)
{
}

std::vector<double> Sparkline::points(const std::vector<double>& values, std::optional<double> scale)
{
    if (scale && *scale <= 0) {
        return values;
    }
    const double top = scale.value_or(1);
    std::vector<double> result;
    result.reserve(values.size());
    for (const double value : values) {
        const double height = value / top;
        // Written so that a value that is not a number lies at the bottom.
        result.push_back(height > 0 ? std::min(1.0, height) : 0);
    }
    return result;
}

QPainterPath Sparkline::path(const std::vector<double>& points, const QSizeF& size, bool closed)
{
    QPainterPath path;
    if (points.size() < 2) {
        return path;
    }
    const auto at = [&](size_t i) { return pointAt(points, size, i); };
    if (closed) {
        path.moveTo(0, size.height());
        path.lineTo(at(0));
    } else {
        path.moveTo(at(0));
    }
    for (size_t i = 1; i < points.size(); ++i) {
        path.lineTo(at(i));
    }
    if (closed) {
        path.lineTo(size.width(), size.height());
        path.closeSubpath();
    }
    return path;
}

QList<QLineF> Sparkline::segments(const std::vector<double>& points, const QSizeF& size)
{
    QList<QLineF> lines;
    if (points.size() < 2) {
        return lines;
    }
    const auto at = [&](size_t i) { return pointAt(points, size, i); };
    lines.reserve(static_cast<qsizetype>(points.size() - 1));
    for (size_t i = 1; i < points.size(); ++i) {
        lines.append(QLineF(at(i - 1), at(i)));
    }
    return lines;
}

void Sparkline::setValues(std::vector<double> values, std::optional<double> scale)
{
    if (values == values_ && scale == scale_) {
        return;
    }
    values_ = std::move(values);
    scale_ = scale;
    std::vector<double> heights = points(values_, scale_);
    const qreal pixels = height() * devicePixelRatioF();
    // Before it has a height, or with another number of points, all of it.
    if (pixels <= 0 || heights.size() != drawn_.size() || heights.size() < 2) {
        drawn_ = std::move(heights);
        update();
        return;
    }
    // Each point is measured against the line as drawn, so a slow drift
    // still shows once it adds up, and only the segments on either side of
    // the points that moved are drawn again.
    const size_t count = heights.size();
    // Written so that a point that is not a number moves.
    const auto moves = [&](size_t i) { return !(std::abs(heights[i] - drawn_[i]) * pixels < Shapes::kUnseenShift); };
    QRegion moved;
    for (size_t i = 0; i < count;) {
        if (!moves(i)) {
            ++i;
            continue;
        }
        // A run of points that moved, and the segments beside it.
        const size_t first = i;
        for (; i < count && moves(i); ++i) {
            drawn_[i] = heights[i];
        }
        const QRectF before = segmentColumns(first > 0 ? first - 1 : 0);
        const QRectF after = segmentColumns(std::min(i, count - 1) - 1);
        moved += before.united(after).toAlignedRect();
    }
    update(moved);
}

QRectF Sparkline::segmentColumns(size_t segment) const
{
    const qreal step = width() / static_cast<qreal>(drawn_.size() - 1);
    // The square ends reach half the line's width past each point, and the
    // antialiasing a pixel beyond.
    const qreal reach = lineWidth_ / 2 + 1;
    return {static_cast<qreal>(segment) * step - reach, 0, step + 2 * reach, static_cast<qreal>(height())};
}

void Sparkline::setTint(const AdaptiveColor& tint)
{
    if (tint == tint_) {
        return;
    }
    tint_ = tint;
    update();
}

void Sparkline::paintEvent(QPaintEvent* event)
{
    const QColor tint = tint_.resolve(Palette::appearance(this));
    QPainter painter(this);
    const std::vector<double>& heights = drawn_;
    if (heights.size() < 2) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), Shapes::faded(tint, kBaselineOpacity));
        return;
    }
    const QSizeF area = size();
    if (showsFill_) {
        QLinearGradient gradient(0, 0, 0, area.height());
        gradient.setColorAt(0, Shapes::faded(tint, kFillTopOpacity));
        gradient.setColorAt(1, Shapes::faded(tint, kFillBottomOpacity));
        // Without antialiasing, at a ninth of the cost: its top edge lies
        // under the line and its other edges on the widget's.
        painter.fillPath(path(heights, area, true), gradient);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The line as separate segments with square ends: the raster engine
    // outlines a joined path before filling it, about ten times the cost of
    // its direct line drawing, and a live chart draws on every sample. At
    // these widths the ends overlap where the joins would be, and look alike.
    painter.setPen(QPen(tint, lineWidth_, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QList<QLineF> lines = segments(heights, area);
    // Only the segments that reach the painted columns, in their order: each
    // of their pixels takes the same strokes as in a whole repaint.
    const QRegion& exposed = event->region();
    QList<QLineF> reaching;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (exposed.intersects(segmentColumns(size_t(i)).toAlignedRect())) {
            reaching.append(lines[i]);
        }
    }
    painter.drawLines(reaching);
}

} // namespace harborlite
