/*
 * Draws a faint circular track under an accent arc with a glow. The arc shows determinate progress
 * from twelve o'clock, or spins and breathes when indeterminate, and a glint runs round it while
 * working. A QVariantAnimation eases shownProgress_ towards progress_ and repaints only the
 * changed span. A 16 ms timer, run by start() only while visible, animating and allowed to move,
 * advances the clock for the spin and the glint. A ring at rest is one picture shared through
 * PictureCache by its look. While it moves, a track image and a one-entry arc picture on the
 * widget keep unchanged parts from being stroked again.
 */
#include "ui/components/ProgressRing.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "ui/paintcache/PictureCache.h"
#include "ui/paintcache/RowBands.h"
#include "ui/theme/Motion.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace harborlite {

namespace {

// The track: the faint circle under the arc and its inner line.
void paintTrack(QPainter& painter, const QRectF& circle, qreal lineWidth, const QColor& accent)
{
    painter.setBrush(Qt::NoBrush);
    // Outer stroke at 0.16 of the accent, then a 1 px line at 0.1 half a line width inside it.
    painter.setPen(QPen(Shapes::faded(accent, 0.16), lineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(circle);
    const qreal inset = lineWidth / 2;
    painter.setPen(QPen(Shapes::faded(accent, 0.1), 1));
    painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
}

// Draws a layer of the widget's size at its origin, in bands (RowBands).
void drawLayer(QPainter& painter, const QImage& layer)
{
    const qreal scale = layer.devicePixelRatio();
    // The image is in device pixels, so each logical band maps to its rows times the scale. At
    // scale 2, band (0, 10, 48, 8) reads source (0, 20, 96, 16).
    const QSize logical = (QSizeF(layer.size()) / scale).toSize();
    RowBands::forEach(QRect(QPoint(0, 0), logical), [&](const QRect& rows) {
        painter.drawImage(QRectF(rows), layer,
                          QRectF(rows.x() * scale, rows.y() * scale, rows.width() * scale, rows.height() * scale));
    });
}

} // namespace

ProgressRing::ProgressRing(double progress, qreal lineWidth, bool isIndeterminate, QWidget* parent)
    : QWidget(parent)
    , progress_(progress)
    , shownProgress_(progress)
    , lineWidth_(lineWidth)
    , isIndeterminate_(isIndeterminate)
{
    setAccessibleName(tr("Progress"));
    progressAnimation_.setDuration(kProgressMilliseconds);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // An ease-in-out cubic: slow at both ends.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    progressAnimation_.setEasingCurve(curve);
    connect(&progressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Only the arc between the two lengths changes, with the end caps and glow.
        const double before = shownProgress_;
        shownProgress_ = value.toDouble();
        if (isIndeterminate_) {
            update();
            return;
        }
        const auto degrees = [](double fraction) { return 360 * std::clamp(fraction, 0.0, 1.0); };
        // Degrees run clockwise from twelve o'clock. Going from 0.25 to 0.5 repaints only the
        // quarter from three to six o'clock, widened by the glow's overhang.
        update(arcBounds(degrees(std::min(before, shownProgress_)), degrees(std::max(before, shownProgress_)),
                         overhang(lineWidth_)));
    });
    // About 60 frames a second.
    frameTimer_.setInterval(16);
    connect(&frameTimer_, &QTimer::timeout, this, &ProgressRing::showFrame);
}

RingArc ProgressRing::arc(double progress, bool isIndeterminate, bool reduceMotion, qreal elapsed)
{
    if (!isIndeterminate) {
        // Length is floored at 0 but not capped; paintArc caps it at one turn. The -90 rotation
        // puts the arc's start at twelve o'clock.
        return {std::max(progress, 0.0), -90};
    }
    if (reduceMotion) {
        // With motion reduced, the arc is the longest sweep, standing still.
        return {kLongestSweep, 0};
    }
    const qreal turn = std::fmod(std::max<qreal>(elapsed, 0), kTurnSeconds) / kTurnSeconds;
    const qreal breath = Motion::autoreversing(elapsed, kSweepSeconds);
    // The start turns once per kTurnSeconds. At 1.5 turns' worth of time it is at 180. The length
    // swings between the shortest and longest sweeps.
    return {kShortestSweep + (kLongestSweep - kShortestSweep) * breath, 360 * turn};
}

qreal ProgressRing::glintDegrees(qreal elapsed)
{
    // At a quarter of kGlintSeconds, the head is at 90 degrees, three o'clock.
    return 360 * std::fmod(std::max<qreal>(elapsed, 0), kGlintSeconds) / kGlintSeconds;
}

RingArc ProgressRing::currentArc() const
{
    // Without a running clock, elapsed is 0, so a ring that is not moving gets a fixed arc.
    return arc(shownProgress_, isIndeterminate_, !isMoving(),
               motionClock_.isValid() ? motionClock_.elapsed() / 1000.0 : 0.0);
}

void ProgressRing::setProgress(double progress)
{
    // An exactly equal value changes nothing and leaves a running animation alone.
    if (progress == progress_) {
        return;
    }
    progress_ = progress;
    progressAnimation_.stop();
    // Indeterminate, hidden or reduced-motion rings jump straight to the value.
    if (isIndeterminate_ || !isVisible() || Motion::reduceMotion()) {
        shownProgress_ = progress;
        update();
        return;
    }
    // The animation starts from what is shown, so a change mid-animation goes on from there
    // without a jump.
    progressAnimation_.setStartValue(shownProgress_);
    progressAnimation_.setEndValue(progress);
    progressAnimation_.start();
}

void ProgressRing::setIndeterminate(bool indeterminate)
{
    if (indeterminate == isIndeterminate_) {
        return;
    }
    isIndeterminate_ = indeterminate;
    // The shown value snaps to the target, and start() starts or stops the timer for the new mode.
    shownProgress_ = progress_;
    start();
    update();
}

void ProgressRing::setWorking(bool working)
{
    if (working == isWorking_) {
        return;
    }
    isWorking_ = working;
    start();
    update();
}

void ProgressRing::start()
{
    // The timer runs only while indeterminate or working, motion is allowed and the ring is
    // visible. An already running timer keeps its clock, so the spin does not jump.
    if ((isIndeterminate_ || isWorking_) && !Motion::reduceMotion() && isVisible()) {
        if (!frameTimer_.isActive()) {
            motionClock_.start();
            glintHead_ = 0;
            frameTimer_.start();
        }
        return;
    }
    // Invalidating the clock makes currentArc and showFrame use elapsed 0.
    frameTimer_.stop();
    motionClock_.invalidate();
}

void ProgressRing::showFrame()
{
    glintHead_ = glintDegrees(motionClock_.isValid() ? motionClock_.elapsed() / 1000.0 : 0.0);
    // Indeterminate frames repaint everything because the whole arc turns.
    if (isIndeterminate_ || !isWorking_) {
        update();
        return;
    }
    // While working on a determinate arc, only the last painted glint, to erase it, and the new
    // one are repainted.
    update(QRegion(paintedGlint_) | glintBounds(glintHead_));
}

QRectF ProgressRing::circle() const
{
    // Inset by the glow's overhang so the glow stays inside. The largest centred square fits, and
    // its side is never negative.
    const qreal margin = overhang(lineWidth_);
    const QRectF frame = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    const qreal side = std::max<qreal>(0, std::min(frame.width(), frame.height()));
    const QPointF center = frame.center();
    return {center.x() - side / 2, center.y() - side / 2, side, side};
}

QRect ProgressRing::arcBounds(qreal fromDegrees, qreal toDegrees, qreal reach) const
{
    const QRectF circle = this->circle();
    const QPointF center = circle.center();
    const qreal radius = circle.width() / 2;
    // Points every few degrees: the track bulges less than a pixel between them.
    constexpr qreal step = 5;
    const auto at = [&](qreal degrees) {
        const qreal radians = qDegreesToRadians(degrees);
        // 0 degrees is twelve o'clock and 90 is three o'clock, clockwise, as in arc().
        return center + QPointF(radius * std::sin(radians), -radius * std::cos(radians));
    };
    QPointF least = at(fromDegrees);
    QPointF most = least;
    const auto take = [&](qreal degrees) {
        const QPointF point = at(degrees);
        least = {std::min(least.x(), point.x()), std::min(least.y(), point.y())};
        most = {std::max(most.x(), point.x()), std::max(most.y(), point.y())};
    };
    // Samples every 5 degrees and always the end, so short spans get both ends. The box is then
    // widened by the reach plus 2 and clipped to the widget.
    for (qreal degrees = fromDegrees + step; degrees < toDegrees; degrees += step) {
        take(degrees);
    }
    take(toDegrees);
    const qreal margin = reach + 2;
    return QRectF(least, most).adjusted(-margin, -margin, margin, margin).toAlignedRect() & rect();
}

QRect ProgressRing::glintBounds(qreal headDegrees) const
{
    // The glint covers kGlintLength of a turn behind its head.
    return arcBounds(headDegrees - kGlintLength * 360, headDegrees, lineWidth_);
}

QSize ProgressRing::sizeHint() const
{
    // A 48 px circle plus the overhang on each side.
    const int side = static_cast<int>(std::ceil(48 + 2 * overhang(lineWidth_)));
    return {side, side};
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    start();
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    frameTimer_.stop();
    // A hidden ring stops its frames; showEvent calls start() again.
    motionClock_.invalidate();
}

bool ProgressRing::event(QEvent* event)
{
    if (event->type() == Motion::changedEventType()) {
        // The motion setting changed: the timer is started or stopped to match, and the event is
        // taken.
        start();
        update();
        return true;
    }
    return QWidget::event(event);
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = this->circle();
    // Cleared on each paint, so showFrame never erases a glint that was not drawn.
    paintedGlint_ = {};
    if (circle.width() <= 0) {
        return;
    }
    const RingArc shown = currentArc();
    // At rest with no animation running, the cached picture is blitted.
    if (!isMoving() && progressAnimation_.state() != QAbstractAnimation::Running) {
        drawLayer(painter, still(circle, shown, appearance));
        return;
    }
    paintMoving(painter, circle, shown, appearance);
    if (isWorking_ && !isIndeterminate_ && isMoving()) {
        paintGlint(painter, circle, appearance);
        // Recorded for showFrame's next partial repaint.
        paintedGlint_ = glintBounds(glintHead_);
    }
}

PictureKey ProgressRing::pictureKey(const RingArc& shown, Appearance appearance) const
{
    const qreal scale = devicePixelRatioF();
    // The key holds the look, the arc, the pixel size and the scale, so a different size or screen
    // density gets its own picture.
    return {PictureLook::of(u"ring", lineWidth_, appearance, Palette::accent().resolve(appearance), shown.startDegrees,
                            shown.length),
            (QSizeF(size()) * scale).toSize(), scale};
}

QImage ProgressRing::layer(const std::function<void(QPainter&)>& paint) const
{
    // The widget's own rectangle, so what it holds lies on the pixels it
    // would be drawn on directly.
    const qreal scale = devicePixelRatioF();
    QImage image((QSizeF(size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

QImage ProgressRing::picture(const QRectF& circle, const RingArc& shown, Appearance appearance)
{
    const QImage& trackLayer = track(circle, Palette::accent().resolve(appearance));
    return layer([&](QPainter& painter) {
        drawLayer(painter, trackLayer);
        paintArc(painter, circle, shown, appearance);
    });
}

QImage ProgressRing::still(const QRectF& circle, const RingArc& shown, Appearance appearance)
{
    // A ring at rest is one picture, the same on every visit to its screen:
    // it is kept by its look, not by the widget, which a visit makes anew.
    const PictureKey key = pictureKey(shown, appearance);
    QPixmap kept;
    // On a miss the picture is drawn once and kept for later visits.
    if (!PictureCache::find(key, &kept)) {
        kept = QPixmap::fromImage(picture(circle, shown, appearance));
        PictureCache::keep(key, kept);
    }
    return kept.toImage();
}

void ProgressRing::paintMoving(QPainter& painter, const QRectF& circle, const RingArc& shown, Appearance appearance)
{
    // While the glint runs round a progress that holds still, every frame
    // would stroke the same arc again: the second frame keeps a picture. While
    // the progress moves on, a picture would serve one frame only.
    const PictureKey key = pictureKey(shown, appearance);
    // The first frame with a new key strokes directly and drops the old picture. The second frame
    // with the same key builds moving_, and later frames only blit it.
    if (key == movingKey_) {
        if (moving_.isNull()) {
            moving_ = picture(circle, shown, appearance);
        }
        drawLayer(painter, moving_);
        return;
    }
    movingKey_ = key;
    moving_ = QImage();
    drawLayer(painter, track(circle, Palette::accent().resolve(appearance)));
    paintArc(painter, circle, shown, appearance);
}

const QImage& ProgressRing::track(const QRectF& circle, const QColor& accent)
{
    const qreal scale = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * scale).toSize();
    // Rebuilt when the pixel size, scale or accent change; the circle follows from the size and
    // line width.
    if (track_.size() != pixels || track_.devicePixelRatio() != scale || trackAccent_ != accent) {
        track_ = layer([&](QPainter& painter) { paintTrack(painter, circle, lineWidth_, accent); });
        trackAccent_ = accent;
    }
    return track_;
}

void ProgressRing::paintArc(QPainter& painter, const QRectF& circle, const RingArc& shown, Appearance appearance) const
{
    // A zero-length round-capped stroke would still draw a dot.
    if (shown.length <= 0) {
        return;
    }
    const QColor accent = Palette::accent().resolve(appearance);
    // Capped at one full turn.
    const qreal length = std::min<qreal>(shown.length, 1);
    const qreal side = circle.width();
    painter.save();
    painter.translate(circle.center());
    painter.rotate(shown.startDegrees);
    const QRectF local(-side / 2, -side / 2, side, side);
    QPainterPath path;
    path.arcMoveTo(local, 0);
    // Qt's 0 degrees is three o'clock in the rotated frame, and a negative sweep runs clockwise.
    // Progress 0.25 from -90 draws twelve to three o'clock.
    path.arcTo(local, 0, -length * 360);

    // The glow: wider, fainter strokes of the accent under the arc.
    const qreal glow = glowRadius(lineWidth_);
    // Three strokes, widest first, each at 0.35/3 of the accent: the line width plus 2/3, 4/3 and
    // 2 times the glow radius.
    for (int layer = 3; layer >= 1; --layer) {
        painter.setPen(
            QPen(Shapes::faded(accent, 0.35 / 3), lineWidth_ + 2 * glow * layer / 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(path);
    }
    painter.setPen(
        QPen(QBrush(Palette::dialGradient(QPointF(0, 0), appearance)), lineWidth_, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(path);
    painter.restore();
}

void ProgressRing::paintGlint(QPainter& painter, const QRectF& circle, Appearance appearance) const
{
    // A short stroke of the accent fading towards its tail, its head running
    // clockwise along the track.
    const qreal head = glintHead_;
    const QColor light = Palette::accentBright().resolve(appearance);
    constexpr int steps = 16;
    painter.save();
    for (int step = 0; step < steps; ++step) {
        const qreal fade = qreal(step + 1) / steps;
        QColor color = light;
        // Alpha grows with the square of the step: the tail piece is at 1/256 and the head at
        // full.
        color.setAlphaF(light.alphaF() * fade * fade);
        // Only the head is rounded; the tail's pieces meet flat.
        painter.setPen(QPen(color, lineWidth_ * 0.6, Qt::SolidLine, step == steps - 1 ? Qt::RoundCap : Qt::FlatCap));
        const qreal length = kGlintLength * 360 / steps;
        // Qt's angles run anticlockwise from three o'clock.
        const qreal start = 90 - (head - kGlintLength * 360 + step * length);
        painter.drawArc(circle, static_cast<int>(start * 16), static_cast<int>(-length * 16));
    }
    painter.restore();
}

} // namespace harborlite
