/*
 * Paints a ring gauge while redrawing only what each change needs. setFraction either jumps or
 * starts animation_, whose steps go through setShownFraction; that compares the quantised sweeps
 * before and after and repaints either the whole widget or, via ringPart, only the ring between
 * the two ends. paintEvent turns the exposed region back into an angle range with reachedArc, and
 * paintRing draws the cached track plus only the stretch of arc near that range. The centre text
 * is shaped lazily: centerText_ lags centerString_ while out of sight and paintEvent catches it
 * up.
 */
#include "ui/dashboard/RingGauge.h"

#include "paint/Shapes.h"
#include "ui/paintcache/PictureCache.h"
#include "ui/paintcache/SurfaceCache.h"
#include "ui/theme/Motion.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace harborlite {

namespace {

double clampedFraction(double fraction)
{
    // NaN and anything at or below zero become 0, anything above 1 becomes 1; 1.3 gives 1 and -0.2
    // gives 0.
    if (std::isnan(fraction) || fraction <= 0) {
        return 0;
    }
    return std::min(1.0, fraction);
}

} // namespace

RingGauge::RingGauge(double fraction, const AdaptiveColor& tint, qreal lineWidth, QWidget* parent)
    : QWidget(parent)
    , fraction_(fraction)
    , shownFraction_(clampedFraction(fraction))
    , tint_(tint)
    , lineWidth_(lineWidth)
{
    animation_.setDuration(kAnimationMilliseconds);
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setShownFraction(value.toDouble()); });
}

qreal RingGauge::spanDegrees(double fraction)
{
    return 360 * clampedFraction(fraction);
}

int RingGauge::drawnSweep(double fraction)
{
    const qreal span = spanDegrees(fraction);
    // A zero-length arc with round caps would still paint a dot.
    if (span <= 0) {
        return kNoArc;
    }
    if (span >= 360) {
        // kWholeCircle is 5761, one above the largest rounded sweep of 5760, so it never equals
        // one.
        return kWholeCircle;
    }
    // Fraction 0.25 gives 90 degrees and 1440 sixteenths; fractions that round to the same
    // sixteenth share a sweep and repaint nothing.
    return static_cast<int>(std::lround(span * 16));
}

void RingGauge::setShownFraction(double shown)
{
    const int before = drawnSweep(shownFraction_);
    const int after = drawnSweep(shown);
    // Stored before the early return, so the fraction keeps moving even when no pixel changes.
    shownFraction_ = shown;
    if (after == before) {
        return;
    }
    // The whole circle is drawn as one, without ends, and an arc that goes
    // leaves nothing to bound it by.
    if (before == kWholeCircle || after == kWholeCircle || after == kNoArc) {
        update();
        return;
    }
    // An arc growing from nothing changes the ring from twelve o'clock: from kNoArc to 1440
    // repaints ringPart(0, 1440).
    const int from = before == kNoArc ? 0 : before;
    update(ringPart(std::min(from, after), std::max(from, after)));
}

void RingGauge::setFraction(double fraction, bool eases)
{
    // NaN never equals itself, so the second test is what stops a repeated NaN from counting as a
    // change; 1.2 after 1.5 does count, though both clamp to 1, and then repaints nothing.
    if (fraction == fraction_ || (std::isnan(fraction) && std::isnan(fraction_))) {
        return;
    }
    fraction_ = fraction;
    const double target = clampedFraction(fraction);
    // Stopped before either branch so a running ease cannot overwrite the new value.
    animation_.stop();
    if (!eases || !isVisible() || Motion::reduceMotion()) {
        setShownFraction(target);
        return;
    }
    // Starting from the shown fraction lets an interrupted ease carry on from where the arc
    // stands.
    animation_.setStartValue(shownFraction_);
    animation_.setEndValue(target);
    animation_.start();
}

void RingGauge::setTint(const AdaptiveColor& tint)
{
    if (tint == tint_) {
        return;
    }
    tint_ = tint;
    update();
}

void RingGauge::setCenterText(const QString& text)
{
    if (text == centerString_) {
        return;
    }
    setAccessibleDescription(text);
    // Out of sight (hidden, or scrolled away), it is shaped when painted.
    if (!isVisible() || visibleRegion().isEmpty()) {
        centerString_ = text;
        update();
        return;
    }
    // Taken before the text changes, so the old glyphs are cleared as well as the new ones drawn.
    const QRect before = centerTextArea();
    centerString_ = text;
    centerText_ = ShapedText(text, font(), Qt::AlignCenter, layoutDirection());
    update(before.united(centerTextArea()));
}

void RingGauge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        // Shaped at once, as a new font or direction changes where the glyphs fall.
        centerText_ = ShapedText(centerString_, font(), Qt::AlignCenter, layoutDirection());
        update();
    }
    QWidget::changeEvent(event);
}

QRect RingGauge::centerTextArea() const
{
    // While the shaped text lags the string its glyphs' place is unknown, so the whole widget is
    // given.
    return centerText_.text() != centerString_ ? rect() : centerText_.touchedPixels(QRectF(rect()));
}

QRectF RingGauge::circle() const
{
    // For a 100 by 80 gauge with an 8-wide line, side is 72, placed at (14, 4), so half the stroke
    // fits on either side.
    const qreal side = std::min(width(), height()) - lineWidth_;
    if (side <= 0) {
        return {};
    }
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

int RingGauge::endReach(const QRectF& line) const
{
    // The round end is a disc as wide as the stroke on the circle; it spans
    // this angle from the middle, and a pixel of antialiasing more.
    const qreal radius = line.width() / 2;
    // Capped at the radius so that the argument to asin stays at most 1.
    const qreal half = std::min(radius, lineWidth_ / 2 + 1);
    // The end disc's half-angle, in sixteenths, plus a degree: radius 36 and line width 8 give
    // asin(5/36) of about 7.98 degrees, 128 sixteenths, then 144.
    return static_cast<int>(std::ceil(std::asin(half / radius) * 180 / std::numbers::pi * 16)) + 16;
}

QRect RingGauge::ringPart(int from, int to) const
{
    const QRectF line = circle();
    if (line.isEmpty()) {
        return {};
    }
    const int reach = endReach(line);
    // The stroke's inner and outer radii, each a pixel wider for antialiasing.
    const qreal inner = line.width() / 2 - lineWidth_ / 2 - 1;
    const qreal outer = line.width() / 2 + lineWidth_ / 2 + 1;
    const QPointF middle = line.center();
    QRectF bounds;
    const auto take = [&](int angle) {
        const qreal radians = angle / 16.0 * std::numbers::pi / 180;
        // Angles run clockwise from twelve o'clock with y pointing down, so 90 degrees points
        // right.
        const QPointF direction(std::sin(radians), -std::cos(radians));
        bounds |= QRectF(middle + direction * inner, middle + direction * outer).normalized();
    };
    // Every ten degrees: the ring bulges at most a tenth of a pixel between.
    for (int angle = from - reach; angle < to + reach; angle += 160) {
        take(angle);
    }
    // A last sample at the exact end, which the ten-degree steps may stop short of.
    take(to + reach);
    return bounds.toAlignedRect().adjusted(-1, -1, 1, 1);
}

std::optional<RingGauge::Arc> RingGauge::reachedArc(const QRegion& region) const
{
    const QRectF line = circle();
    // A pixel short of the stroke's inner edge, whose antialiasing reaches
    // into the pixels beside it.
    const qreal inside = line.width() / 2 - lineWidth_ / 2 - 1;
    const QPointF middle = line.center();
    const auto within = [&](const QPointF& corner) {
        const QPointF offset = corner - middle;
        return QPointF::dotProduct(offset, offset) < inside * inside;
    };
    std::optional<Arc> reached;
    for (const QRect& part : region) {
        const QRectF box(part);
        const QPointF corners[] = {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()};
        // The hole is a disc and so convex: a rectangle whose four corners lie in it touches no
        // stroke.
        if (std::all_of(std::begin(corners), std::end(corners), within)) {
            continue;
        }
        // A rectangle over the middle, or across the line straight up from it where angles wrap
        // from 360 to 0, cannot be bounded by its corners' angles.
        if (box.contains(middle) || (box.left() <= middle.x() && box.right() >= middle.x() && box.top() < middle.y())) {
            return kAllAround;
        }
        for (const QPointF& corner : corners) {
            // A corner straight right of the middle gives 90 degrees, one straight below gives
            // 180.
            const qreal degrees = std::atan2(corner.x() - middle.x(), middle.y() - corner.y()) * 180 / std::numbers::pi;
            const qreal clockwise = degrees < 0 ? degrees + 360 : degrees;
            const int from = static_cast<int>(std::floor(clockwise * 16));
            const int to = static_cast<int>(std::ceil(clockwise * 16));
            // Widened to take in every corner seen so far.
            reached = reached ? Arc{std::min(reached->from, from), std::max(reached->to, to)} : Arc{from, to};
        }
    }
    // Empty when every rectangle lay in the hole, as for a text-only repaint, and then no ring is
    // painted.
    return reached;
}

QPixmap RingGauge::track(const QColor& tint, const QRectF& circle, qreal ratio) const
{
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Kept by its look, so the same width, tint, size and ratio reuse one pixmap.
    return PictureCache::made(
        {PictureLook::of(u"gauge-track", lineWidth_, tint), pixels, ratio},
        [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(
                QPen(Shapes::faded(tint, kTrackOpacity), lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
            painter.drawEllipse(circle);
        },
        PictureCache::DrawnOnto::logicalPixels);
}

void RingGauge::paintEvent(QPaintEvent* event)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    const QRectF line = circle();
    if (!line.isEmpty()) {
        if (const std::optional<Arc> reached = reachedArc(event->region())) {
            paintRing(painter, line, tint_.resolve(appearance), *reached);
        }
    }
    // Catches up shaping that setCenterText left for the paint.
    if (centerText_.text() != centerString_) {
        centerText_ = ShapedText(centerString_, font(), Qt::AlignCenter, layoutDirection());
    }
    painter.setPen(Palette::ink().resolve(appearance));
    centerText_.draw(painter, QRectF(rect()));
}

void RingGauge::paintRing(QPainter& painter, const QRectF& line, const QColor& tint, Arc reached) const
{
    // The painter's own scale: a widget rendered onto another device may
    // draw at another ratio than its screen's.
    const qreal plain = SurfaceCache::plainRatio(painter);
    // A ratio that is not positive falls back to the widget's own.
    const QPixmap kept = track(tint, line, plain > 0 ? plain : devicePixelRatioF());
    SurfaceCache::eachExposedRect(painter, rect(), [&] { painter.drawPixmap(0, 0, kept); });

    const int sweep = drawnSweep(shownFraction_);
    if (sweep == kNoArc) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Running from the top of the stroke's outer edge to its bottom, faded above and full below.
    QLinearGradient gradient(0, line.top() - lineWidth_ / 2, 0, line.bottom() + lineWidth_ / 2);
    gradient.setColorAt(0, Shapes::faded(tint, kArcTopOpacity));
    gradient.setColorAt(1, tint);
    painter.setPen(QPen(QBrush(gradient), lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    if (sweep == kWholeCircle) {
        painter.drawEllipse(line);
    } else {
        // Only the part of the arc that reaches the painted pixels, begun and
        // ended far enough outside them that a round end drawn there leaves
        // them alone; from twelve o'clock and to its end, the arc's own ends.
        const int reach = endReach(line);
        const int from = std::max(0, reached.from - reach);
        const int to = std::min(sweep, reached.to + reach);
        // A positive fraction under a thirty-second of a degree has sweep 0 and still draws its
        // round-capped dot; any other empty range draws nothing.
        if (from < to || (from == 0 && to == 0)) {
            // Qt counts angles counter-clockwise from three o'clock, so 90 * 16 starts at twelve
            // and a negative span runs clockwise: 0 to 1440 becomes drawArc(line, 1440, -1440).
            painter.drawArc(line, 90 * 16 - from, -(to - from));
        }
    }
    painter.restore();
}

} // namespace harborlite
