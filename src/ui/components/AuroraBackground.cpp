/*
 * Paints the main window's backdrop and runs its drift only while motion is allowed. The four orbs
 * are blurred once per appearance at an eighth of the resolution in orbImages. composeInto lays
 * them over the canvas colour at the current drift, adds the wash, and scales the result up into a
 * reused device-pixel frame. paintEvent composes again only when the size, ratio, appearance or
 * drift has changed, and otherwise copies the frame it holds. startDrift runs on show, on
 * activation change and on the motion setting's change event, and starts or stops the frame timer
 * and the clock together; nextFrame advances the drift from that clock.
 */
#include "ui/components/AuroraBackground.h"

#include "paint/Shapes.h"
#include "ui/paintcache/SurfaceCache.h"
#include "ui/theme/Motion.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace harborlite {

namespace {

// The orbs are drawn at an eighth of the resolution and scaled up: blurred
// this much they lose nothing.
constexpr qreal kScale = 0.125;
// The blur is a Gaussian of deviation half its radius; three deviations is
// where it has faded.
constexpr qreal kSigma = AuroraBackground::kBlurRadius / 2;
// With kBlurRadius 90 the deviation is 45, so each orb's disc carries 135 logical pixels of fading
// halo on every side.
constexpr qreal kReach = 3 * kSigma;

} // namespace

AuroraBackground::AuroraBackground(QWidget* parent)
    : QWidget(parent)
{
    // The composed frame is opaque and covers every pixel, so Qt need not clear the background
    // before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    frameTimer_.setInterval(kFrameMilliseconds);
    connect(&frameTimer_, &QTimer::timeout, this, &AuroraBackground::nextFrame);
}

const std::array<AuroraOrb, 4>& AuroraBackground::orbs()
{
    // Built once and shared; the index order here is the order of orbCache_ and of the drawing in
    // composeInto. Offsets are measured from the widget's centre in logical pixels.
    static const std::array<AuroraOrb, 4> all = {{
        {PaletteRole::mint, 1.00, 700, {-120, -190}, {-200, -260}},
        {PaletteRole::accentBright, 0.75, 520, {210, 30}, {300, -70}},
        {PaletteRole::mintDeep, 0.85, 580, {-30, 230}, {-110, 300}},
        {PaletteRole::accent, 0.40, 420, {300, 320}, {210, 280}},
    }};
    return all;
}

qreal AuroraBackground::opacity(const AuroraOrb& orb, Appearance appearance)
{
    // Example: the first orb's 1.00 stays 1.00 in light mode and becomes 0.42 in dark.
    return orb.baseOpacity * (appearance == Appearance::dark ? kDarkDimming : 1.0);
}

QPointF AuroraBackground::offset(const AuroraOrb& orb, qreal drift)
{
    // A straight line between the two offsets: the second orb at drift 0.5 sits at (255, -20).
    return orb.restOffset + (orb.driftedOffset - orb.restOffset) * drift;
}

qreal AuroraBackground::driftAt(qreal elapsed)
{
    return Motion::autoreversing(elapsed, kDriftSeconds);
}

bool AuroraBackground::motionAllowed(bool windowActive, bool reduceMotion)
{
    return windowActive && !reduceMotion;
}

void AuroraBackground::startDrift()
{
    const bool allowed = isVisible() && motionAllowed(window()->isActiveWindow(), Motion::reduceMotion());
    // When the wanted state already holds, nothing is done, so repeated activation events neither
    // restart the clock nor make the drift jump.
    if (allowed == isDrifting()) {
        return;
    }
    if (allowed) {
        driftClock_.start();
        frameTimer_.start();
    } else {
        frameTimer_.stop();
        driftClock_.invalidate();
    }
    // In both cases the shown drift goes back to rest and the repaint shows it; a started drift
    // then moves on from 0 with the timer's next tick.
    frameDrift_ = 0;
    update();
}

void AuroraBackground::nextFrame()
{
    // The clock's milliseconds become seconds; paintEvent sees a new drift and composes exactly
    // one new frame.
    frameDrift_ = driftAt(driftClock_.elapsed() / 1000.0);
    update();
}

const std::array<QImage, 4>& AuroraBackground::orbImages(Appearance appearance)
{
    // One cache holds all four orbs and is keyed only by appearance: switching between light and
    // dark rebuilds every image, because colour and dimming are baked into it.
    if (hasOrbCache_ && orbCacheAppearance_ == appearance) {
        return orbCache_;
    }
    for (size_t index = 0; index < orbs().size(); ++index) {
        const AuroraOrb& orb = orbs()[index];
        // The image holds the disc plus its reach, scaled down: the 700 orb gives (700 + 270) ×
        // 0.125 = 121.25, so 122 pixels a side.
        const int side = static_cast<int>(std::ceil((orb.diameter + 2 * kReach) * kScale));
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Shapes::faded(Palette::color(orb.color).resolve(appearance), opacity(orb, appearance)));
            const qreal radius = orb.diameter / 2 * kScale;
            painter.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
        }
        // Blurred after the painter is closed, with the deviation scaled like the image: 45 ×
        // 0.125 = 5.625 pixels.
        Shapes::blur(image, kSigma * kScale);
        orbCache_[index] = image;
    }
    hasOrbCache_ = true;
    orbCacheAppearance_ = appearance;
    return orbCache_;
}

QImage AuroraBackground::compose(const QSize& size, Appearance appearance, qreal driftFraction, qreal ratio)
{
    QImage full;
    composeInto(full, size, appearance, driftFraction, ratio);
    return full;
}

void AuroraBackground::composeInto(QImage& full, const QSize& size, Appearance appearance, qreal driftFraction,
                                   qreal ratio)
{
    // At least one pixel each way, so a zero-sized widget still yields a valid image to paint
    // into.
    const QSize small(std::max(1, static_cast<int>(std::ceil(size.width() * kScale))),
                      std::max(1, static_cast<int>(std::ceil(size.height() * kScale))));
    // The backdrop is opaque: RGB32 copies and scales fastest.
    QImage reduced(small, QImage::Format_RGB32);
    reduced.fill(Palette::canvas().resolve(appearance));
    {
        QPainter painter(&reduced);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF center(size.width() / 2.0, size.height() / 2.0);
        const std::array<QImage, 4>& images = orbImages(appearance);
        for (size_t index = 0; index < orbs().size(); ++index) {
            const AuroraOrb& orb = orbs()[index];
            const QPointF at = center + offset(orb, driftFraction);
            // Each orb is placed over the full extent of its blurred image around its drifted
            // centre, and that rectangle is mapped into the reduced picture by kScale.
            const qreal half = orb.diameter / 2 + kReach;
            painter.drawImage(
                QRectF((at.x() - half) * kScale, (at.y() - half) * kScale, 2 * half * kScale, 2 * half * kScale),
                images[index]);
        }
        // The wash goes over the orbs, running from top to bottom across the reduced picture's
        // height.
        QLinearGradient wash(0, 0, 0, small.height());
        wash.setColorAt(0, Palette::washTop().resolve(appearance));
        wash.setColorAt(0.5, Palette::washMiddle().resolve(appearance));
        wash.setColorAt(1, Palette::washBottom().resolve(appearance));
        painter.fillRect(QRectF(QPointF(0, 0), small), wash);
    }
    // Scaled up straight to the frame's pixels, which it covers whole. The
    // frame of the same size is drawn over: a new picture of megabytes on
    // every frame would cost a page fault per 4 KiB of it.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio)),
                       static_cast<int>(std::ceil(size.height() * ratio)));
    // The frame is reallocated only when its pixel size or format differs. Its ratio is then set
    // to 1 so the painter below works in raw pixels.
    if (full.size() != pixels || full.format() != QImage::Format_RGB32) {
        full = QImage(pixels, QImage::Format_RGB32);
    }
    full.setDevicePixelRatio(1);
    {
        QPainter painter(&full);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Example: 1000 × 600 at ratio 2 gives a 125 × 75 reduction drawn into 2000 × 1200, a
        // factor of 16. Where ceil rounded the reduction up, the overshoot past the frame's edge
        // falls outside the image.
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(small) * (ratio / kScale)), reduced);
    }
    // Set afterwards so that paintEvent's scaled path treats the frame as having the widget's
    // logical size.
    full.setDevicePixelRatio(ratio);
}

void AuroraBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The painter's ratio, not the widget's: a widget rendered into a picture
    // of another ratio is drawn at that one.
    const qreal plain = SurfaceCache::plainRatio(painter);
    const qreal ratio = plain > 0 ? plain : devicePixelRatioF();
    const Appearance appearance = Palette::appearance(this);
    const qreal now = drift();
    // composedDrift_ starts at -1 and composedRatio_ at 0, so the first paint always composes.
    if (composedSize_ != size() || composedRatio_ != ratio || composedAppearance_ != appearance
        || composedDrift_ != now) {
        composeInto(composed_, size(), appearance, now, ratio);
        composedSize_ = size();
        composedRatio_ = ratio;
        composedAppearance_ = appearance;
        composedDrift_ = now;
    }
    // Without a positive plain ratio, the frame is drawn scaled into the widget's rectangle.
    if (plain <= 0) {
        painter.drawImage(QRectF(rect()), composed_);
        return;
    }
    // Copied in device pixels, one to one, where the device takes paint.
    const QPoint origin = painter.deviceTransform().map(QPointF(0, 0)).toPoint();
    SurfaceCache::useDevicePixels(painter);
    const QRect whole(origin, composed_.size());
    SurfaceCache::eachExposedRect(painter, whole, [&] { painter.drawImage(whole, composed_, composed_.rect()); });
}

void AuroraBackground::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startDrift();
}

void AuroraBackground::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stopped directly here, so on the next show startDrift finds no drift running and starts
    // again from rest.
    frameTimer_.stop();
    driftClock_.invalidate();
    frameDrift_ = 0;
}

void AuroraBackground::changeEvent(QEvent* event)
{
    // The window gaining or losing activation starts or stops the drift.
    if (event->type() == QEvent::ActivationChange) {
        startDrift();
    }
    QWidget::changeEvent(event);
}

bool AuroraBackground::event(QEvent* event)
{
    if (event->type() == Motion::changedEventType()) {
        // The event is consumed once the drift has been restarted or stopped for the new motion
        // setting.
        startDrift();
        return true;
    }
    return QWidget::event(event);
}

} // namespace harborlite
