#pragma once

#include "paint/Palette.h"

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QWidget>

#include <optional>
#include <vector>

namespace harborlite {

// A line chart of a series, oldest value on the left edge and newest on the
// right, with straight segments and an optional gradient fill below the line.
// Fewer than two values draw a faint one-pixel baseline at the bottom. The
// line's ends are square, and its joins are where its segments overlap.
//
// A live series moves with every sample, but a near-flat one (the disk's
// use, the memory's) moves its line by far less than a pixel: a point that
// moves by less than Shapes::kUnseenShift of a device pixel keeps its place
// as drawn, and new values repaint only the segments beside the points that
// moved.
class Sparkline : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kBaselineOpacity = 0.18;
    static constexpr qreal kFillTopOpacity = 0.32;
    static constexpr qreal kFillBottomOpacity = 0.02;

    Sparkline(const AdaptiveColor& tint, bool showsFill, qreal lineWidth, QWidget* parent = nullptr);

    // The series as heights of 0...1: each value divided by the scale (1 when
    // there is none) and clamped. A scale of 0 or less leaves the values as
    // they are.
    static std::vector<double> points(const std::vector<double>& values, std::optional<double> scale);

    // The line through the points in a rectangle of `size` (value 1 at the
    // top edge), or, closed, the area between it and the bottom edge. Empty
    // for fewer than two points.
    static QPainterPath path(const std::vector<double>& points, const QSizeF& size, bool closed);
    // The open line as its segments, first to last.
    static QList<QLineF> segments(const std::vector<double>& points, const QSizeF& size);

    const std::vector<double>& values() const { return values_; }
    const std::optional<double>& scale() const { return scale_; }
    // The heights the line is drawn at, as points() makes them: each point's
    // from the last values that moved it.
    const std::vector<double>& drawnHeights() const { return drawn_; }

    void setValues(std::vector<double> values, std::optional<double> scale);
    void setTint(const AdaptiveColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The columns the segment from drawn point `segment` to the next may
    // touch, square ends and antialiasing included.
    QRectF segmentColumns(size_t segment) const;

    AdaptiveColor tint_;
    bool showsFill_;
    qreal lineWidth_;
    std::vector<double> values_;
    std::optional<double> scale_;
    std::vector<double> drawn_;
};

} // namespace harborlite
