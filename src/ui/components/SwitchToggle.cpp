/*
 * Builds on QAbstractButton's check machinery with one change: nextCheckState only emits flipped,
 * so a click never changes isChecked. The owner answers with setOn, whose setChecked reaches
 * checkStateSet, the one place the knob is moved or animated. knobPosition_, from 0 to 1, is
 * written by that method and the slide animation and read by paintSwitch; trackRect puts the track
 * at the trailing edge with the label before it, and a disabled switch is painted through
 * DisabledLayer.
 */
#include "ui/components/SwitchToggle.h"

#include "paint/Shapes.h"
#include "ui/components/DisabledLayer.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/theme/Motion.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harborlite {

namespace {

// The off track: the tertiary ink, faint, so the knob stands out in both appearances.
constexpr qreal kOffTrackOpacity = 0.32;
// The opacity of the black shadow under the knob.
constexpr qreal kKnobShadowOpacity = 0.22;

} // namespace

// The regular size is the fallback after the switch, so any value not matched also gets 38 × 22.
QSizeF SwitchToggle::trackSize(ControlSize size)
{
    switch (size) {
    case ControlSize::mini:
        return {26, 15};
    case ControlSize::small:
        return {32, 18};
    case ControlSize::regular:
        break;
    }
    return {38, 22};
}

// The knob's radius is half the track height less the inset, so at both ends it stays kKnobInset
// from the track's edge. Example: a mini track 26 × 15 at x 0 gives radius 6, start 7.5 and end
// 18.5, so position 0.5 puts the centre at 13.
qreal SwitchToggle::knobCenterX(const QRectF& track, qreal position)
{
    const qreal radius = track.height() / 2 - kKnobInset;
    const qreal start = track.left() + kKnobInset + radius;
    const qreal end = track.right() - kKnobInset - radius;
    return start + (end - start) * std::clamp(position, 0.0, 1.0);
}

SwitchToggle::SwitchToggle(bool isOn, ControlSize size, const AdaptiveColor& tint, QWidget* parent)
    : QAbstractButton(parent)
    , size_(size)
    , tint_(tint)
    , knobPosition_(isOn ? 1 : 0)
{
    // Being checkable is what lets setChecked store the state and reach checkStateSet.
    setCheckable(true);
    setChecked(isOn);
    setFocusPolicy(Qt::StrongFocus);
    focusRing_ = new FocusRing(this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    slide_.setDuration(kSlideMilliseconds);
    slide_.setEasingCurve(QEasingCurve::InOutCubic);
    // Each animation step stores the position and repaints, and paintSwitch draws from
    // knobPosition_.
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knobPosition_ = value.toReal();
        update();
    });
}

// Replaces the default toggle: it asks for the opposite of the current state and leaves isChecked
// alone, so nothing moves until the owner calls setOn.
void SwitchToggle::nextCheckState()
{
    emit flipped(!isChecked());
}

void SwitchToggle::setOn(bool on)
{
    setChecked(on);
}

// Stopping first keeps a running slide from writing knobPosition_ further; the new slide starts
// from wherever the knob is, so a reversal mid-slide turns back without a jump.
void SwitchToggle::checkStateSet()
{
    const qreal target = isChecked() ? 1 : 0;
    slide_.stop();
    // A hidden switch, as during construction, jumps straight to its end so it never appears
    // mid-slide.
    if (Motion::reduceMotion() || !isVisible()) {
        knobPosition_ = target;
        update();
        return;
    }
    slide_.setStartValue(knobPosition_);
    slide_.setEndValue(target);
    slide_.start();
}

// The label changes the size hint, so the geometry is refreshed as well as the picture.
void SwitchToggle::setLabel(std::optional<Label> label)
{
    label_ = std::move(label);
    setAccessibleName(label_ ? label_->title : QString());
    updateGeometry();
    update();
}

// The width is the wider of title and caption; the height is the title's, plus the spacing and the
// caption's when there is a caption.
QSizeF SwitchToggle::labelSize() const
{
    if (!label_) {
        return {0, 0};
    }
    const QFontMetricsF title(label_->titleFont);
    qreal width = title.horizontalAdvance(label_->title);
    qreal height = title.height();
    if (label_->caption) {
        const QFontMetricsF caption(label_->captionFont);
        width = std::max(width, caption.horizontalAdvance(*label_->caption));
        height += label_->spacing + caption.height();
    }
    return {width, height};
}

QSize SwitchToggle::sizeHint() const
{
    const QSizeF track = trackSize(size_);
    const QSizeF text = labelSize();
    // Example: a regular switch with no label hints at 38 × 22 plus twice kFocusMargin each way.
    const qreal width = track.width() + (label_ ? text.width() + kLabelGap : 0);
    const qreal height = std::max(track.height(), text.height());
    return {static_cast<int>(std::ceil(width + 2 * kFocusMargin)),
            static_cast<int>(std::ceil(height + 2 * kFocusMargin))};
}

QSize SwitchToggle::minimumSizeHint() const
{
    return sizeHint();
}

QRectF SwitchToggle::trackRect() const
{
    const QSizeF track = trackSize(size_);
    // The track sits kFocusMargin in from the right edge, leaving room for its focus ring, and is
    // centred vertically; the label takes the space to its left.
    return {width() - kFocusMargin - track.width(), (height() - track.height()) / 2, track.width(), track.height()};
}

// The whole widget, label included, counts as a hit, so clicking the label flips the switch too.
bool SwitchToggle::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void SwitchToggle::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter target(this);
    if (isEnabled()) {
        paintSwitch(target, appearance);
        return;
    }
    // A disabled switch is drawn through DisabledLayer, which is given the widget's size and
    // device pixel ratio and calls back into paintSwitch.
    DisabledLayer::paint(target, size(), devicePixelRatioF(),
                         [&](QPainter& painter) { paintSwitch(painter, appearance); });
}

void SwitchToggle::paintSwitch(QPainter& painter, Appearance appearance) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (label_) {
        const QSizeF text = labelSize();
        qreal y = (height() - text.height()) / 2;
        // The label ends kLabelGap before the track, and both lines are elided to that width.
        const qreal right = trackRect().left() - kLabelGap;
        const QFontMetricsF titleMetrics(label_->titleFont);
        painter.setFont(label_->titleFont);
        painter.setPen(Palette::ink().resolve(appearance));
        painter.drawText(QRectF(kFocusMargin, y, right - kFocusMargin, titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(label_->title, Qt::ElideRight, right - kFocusMargin));
        if (label_->caption) {
            y += titleMetrics.height() + label_->spacing;
            const QFontMetricsF captionMetrics(label_->captionFont);
            painter.setFont(label_->captionFont);
            painter.setPen(Palette::inkSecondary().resolve(appearance));
            painter.drawText(QRectF(kFocusMargin, y, right - kFocusMargin, captionMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             captionMetrics.elidedText(*label_->caption, Qt::ElideRight, right - kFocusMargin));
        }
    }

    const QRectF track = trackRect();
    const QColor on = tint_.resolve(appearance);
    const QColor off = Shapes::faded(Palette::inkTertiary().resolve(appearance), kOffTrackOpacity);
    const qreal position = knobPosition_;
    const QPainterPath capsule = Shapes::capsule(track);
    // The off colour is laid down in full and the tint over it at the knob's position as opacity,
    // so the track cross-fades while the knob slides: at 0.5 the tint is at half strength.
    painter.fillPath(capsule, off);
    painter.fillPath(capsule, Shapes::faded(on, position));
    // The ring is drawn around the track only, as a capsule, not around the label.
    if (focusRing_->isShown()) {
        const QRectF around = track.adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin);
        FocusRing::paint(painter, around, around.height() / 2, appearance);
    }

    const qreal radius = track.height() / 2 - kKnobInset;
    const QPointF center(knobCenterX(track, position), track.center().y());
    painter.setPen(Qt::NoPen);
    // The shadow is a disc slightly larger than the knob and half a pixel lower, drawn before the
    // white knob so it shows only below its edge.
    painter.setBrush(Shapes::faded(Qt::black, kKnobShadowOpacity));
    painter.drawEllipse(center + QPointF(0, 0.5), radius + 0.3, radius + 0.3);
    painter.setBrush(Qt::white);
    painter.drawEllipse(center, radius, radius);
}

} // namespace harborlite
