/*
 * Draws and animates a capsule button. The GlassCompatButtonStyle functions choose fill opacity,
 * label and edge colours and paint the capsule, from cached pixels, and the spinner; the button's
 * paintButton puts them together. Hover and press each drive an eased animation whose value goes
 * into hoverAmount_ or pressAmount_, and paintButton blends the fills and shrinks the capsule by
 * those amounts. While the spinner shows, a 33 ms timer repaints and an elapsed clock gives its
 * phase. A disabled button is painted through DisabledLayer.
 */
#include "ui/components/GlassCompatButton.h"

#include "paint/Shapes.h"
#include "ui/components/DisabledLayer.h"
#include "ui/paintcache/SurfaceCache.h"
#include "ui/theme/Contrast.h"
#include "ui/theme/GlassSurface.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QEnterEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harborlite {

namespace GlassCompatButtonStyle {

Fill fill(bool isProminent, bool pressed, bool hovered)
{
    if (isProminent) {
        // Pressed beats hovered, which beats rest: a prominent button both pressed and hovered
        // gets 0.95.
        return {true, pressed ? 0.95 : hovered ? 0.90 : 0.82};
    }
    return {false, pressed ? 0.85 : hovered ? 0.70 : 0.50};
}

QColor labelColor(bool isProminent, Appearance appearance)
{
    return isProminent ? QColor(Qt::white) : Palette::ink().resolve(appearance);
}

QColor labelColor(bool isProminent, const QColor& tint, Appearance appearance)
{
    // Only the prominent kind tests the tint; the plain kind always falls through to ink.
    if (isProminent && Contrast::luminance(tint) >= kLightTintLuminance) {
        // The light appearance's ink is used in either appearance, because the tint is bright in
        // both.
        return Palette::ink().light;
    }
    return labelColor(isProminent, appearance);
}

QColor edgeColor(bool isProminent, Appearance appearance)
{
    return isProminent ? Shapes::faded(Qt::black, 0.12) : Palette::surfaceStroke().resolve(appearance);
}

void paintSpinner(QPainter& painter, const QRectF& square, const QColor& color, qreal phase)
{
    // The stroke is 14% of the side, and the circle is inset by half a stroke so the line stays
    // inside the square: a side of 14 gives a stroke of 1.96 and an inset of 0.98.
    const qreal width = square.width() * 0.14;
    const QRectF circle = square.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A faint full ring at 0.3 forms the track under the moving arc.
    painter.setPen(QPen(Shapes::faded(color, 0.3), width));
    painter.drawEllipse(circle);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree and run counter-clockwise, so the negated phase
    // turns the 100° arc clockwise; phase 0.25 starts it at -1440.
    painter.drawArc(circle, static_cast<int>(-phase * 360 * 16), 100 * 16);
    painter.restore();
}

void paintCapsule(QPainter& painter, const QRectF& capsule, const QColor& body, const QColor& edge,
                  Appearance appearance)
{
    const QColor material = GlassSurface::material(appearance);
    // A radius of half the height makes the ends semicircles. The cache key names only the three
    // colours; the rect and radius are passed separately.
    SurfaceCache::draw(painter, capsule, capsule.height() / 2,
                       QStringLiteral("button-%1-%2-%3").arg(material.rgba()).arg(body.rgba()).arg(edge.rgba()),
                       [&](QPainter& onto, const QRectF& surface, qreal radius) {
                           const QPainterPath shape = Shapes::roundedRect(surface, radius);
                           onto.save();
                           onto.setRenderHint(QPainter::Antialiasing);
                           // The material goes down first, the body is laid over it, and the edge
                           // is stroked inside the outline last.
                           onto.fillPath(shape, material);
                           onto.fillPath(shape, body);
                           Shapes::strokeInside(onto, surface, radius, edge, kEdgeWidth);
                           onto.restore();
                       });
}

} // namespace GlassCompatButtonStyle

using namespace GlassCompatButtonStyle;

GlassCompatButton::GlassCompatButton(const QString& title, bool isProminent, const AdaptiveColor& tint, QWidget* parent)
    : QAbstractButton(parent)
    , isProminent_(isProminent)
    , tint_(tint)
{
    setText(title);
    setFont(TypeStyle::font(13, QFont::DemiBold));
    setFocusPolicy(Qt::StrongFocus);
    focusRing_ = new FocusRing(this);
    // Asks Qt for hover events and a repaint on entering and leaving.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Fixed in both directions, so the button keeps its sizeHint in any layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (QVariantAnimation* animation : {&hoverAnimation_, &pressAnimation_}) {
        animation->setDuration(kAnimationMilliseconds);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // Control points (0,0) and (0.58,1) give an ease-out that starts fast and settles gently.
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        animation->setEasingCurve(curve);
    }
    connect(&hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hoverAmount_ = value.toReal();
        update();
    });
    connect(&pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        pressAmount_ = value.toReal();
        update();
    });
    // Release animates back to 0 whether or not the press became a click.
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(pressAnimation_, pressAmount_, 1); });
    connect(this, &QAbstractButton::released, this, [this] { animateTo(pressAnimation_, pressAmount_, 0); });
    // About thirty repaints a second while the spinner runs.
    spinnerTimer_.setInterval(33);
    connect(&spinnerTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void GlassCompatButton::setTint(const AdaptiveColor& tint)
{
    if (tint == tint_) {
        return;
    }
    tint_ = tint;
    update();
}

void GlassCompatButton::setShowsSpinner(bool shows)
{
    if (shows == showsSpinner_) {
        return;
    }
    showsSpinner_ = shows;
    if (shows) {
        // The clock restarts each time the spinner is switched on, so the arc begins at phase 0.
        spinnerClock_.start();
        spinnerTimer_.start();
    } else {
        spinnerTimer_.stop();
    }
    // The spinner changes both the width and the height of the size hint.
    updateGeometry();
    update();
}

void GlassCompatButton::setSymbol(std::optional<QString> symbol)
{
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

void GlassCompatButton::setSymbolSide(qreal side)
{
    symbolSide_ = side;
    updateGeometry();
    update();
}

void GlassCompatButton::setMinimumLabelWidth(qreal width)
{
    minimumLabelWidth_ = width;
    // Only the geometry changes; paintButton reads labelWidth on its next paint.
    updateGeometry();
}

Fill GlassCompatButton::currentFill() const
{
    // Built from the real states, not the animated amounts.
    return fill(isProminent_, isDown(), isHovering_);
}

qreal GlassCompatButton::contentWidth() const
{
    const qreal title = QFontMetricsF(font()).horizontalAdvance(text());
    qreal width = title;
    if (symbol_) {
        // The gap goes only between symbol and title; a symbol alone has none.
        width += symbolSide_ + (text().isEmpty() ? 0 : kSymbolGap);
    }
    // A title of 40 with a symbol gives 40 + 13 + 6 = 59, and the spinner brings it to 14 + 7 + 59
    // = 80.
    return showsSpinner_ ? kSpinnerSide + kSpinnerGap + width : width;
}

qreal GlassCompatButton::labelWidth() const
{
    return std::max(contentWidth(), minimumLabelWidth_);
}

QSize GlassCompatButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal height = std::max({metrics.height(), showsSpinner_ ? kSpinnerSide : 0.0, symbol_ ? symbolSide_ : 0.0});
    // The smaller padding applies only to a bare symbol; a spinner counts as label content and
    // keeps the normal padding.
    const bool symbolOnly = symbol_ && text().isEmpty() && !showsSpinner_;
    const qreal padding = symbolOnly ? kSymbolOnlyPadding : kHorizontalPadding;
    // A label of 80 gives 80 + 32 + 2 × kFocusMargin, rounded up.
    return {static_cast<int>(std::ceil(labelWidth() + 2 * padding + 2 * kFocusMargin)),
            static_cast<int>(std::ceil(height + 2 * kVerticalPadding + 2 * kFocusMargin))};
}

QSize GlassCompatButton::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout never squeezes the label.
    return sizeHint();
}

void GlassCompatButton::animateTo(QVariantAnimation& animation, qreal& value, qreal target)
{
    // Stopping first lets a new animation start from wherever the old one had reached: leaving at
    // a hover of 0.4 eases from 0.4 to 0.
    animation.stop();
    // With reduced motion the amount jumps straight to the target and the button repaints.
    if (Motion::reduceMotion()) {
        value = target;
        update();
        return;
    }
    animation.setStartValue(value);
    animation.setEndValue(target);
    animation.start();
}

void GlassCompatButton::enterEvent(QEnterEvent* event)
{
    isHovering_ = true;
    animateTo(hoverAnimation_, hoverAmount_, 1);
    QAbstractButton::enterEvent(event);
}

void GlassCompatButton::leaveEvent(QEvent* event)
{
    isHovering_ = false;
    animateTo(hoverAnimation_, hoverAmount_, 0);
    QAbstractButton::leaveEvent(event);
}

void GlassCompatButton::changeEvent(QEvent* event)
{
    // Only on becoming disabled are hover and press reset, so re-enabling starts from rest instead
    // of a stale amount.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        isHovering_ = false;
        hoverAmount_ = 0;
        pressAmount_ = 0;
    }
    QAbstractButton::changeEvent(event);
}

void GlassCompatButton::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter target(this);
    if (focusRing_->isShown()) {
        // The ring is drawn outside DisabledLayer, in the focus margin around the capsule.
        FocusRing::paint(target, QRectF(rect()), height() / 2.0, appearance);
    }
    if (isEnabled()) {
        paintButton(target, appearance);
        return;
    }
    // A disabled button is painted through a lambda that DisabledLayer calls with its own painter.
    DisabledLayer::paint(target, size(), devicePixelRatioF(),
                         [&](QPainter& painter) { paintButton(painter, appearance); });
}

void GlassCompatButton::paintButton(QPainter& painter, Appearance appearance) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(kFocusMargin, kFocusMargin, -kFocusMargin, -kFocusMargin);
    // Between animations the amounts are the states themselves, so a press or
    // hover set without an event shows at once.
    const qreal press = pressAnimation_.state() == QAbstractAnimation::Running ? pressAmount_ : (isDown() ? 1 : 0);
    const qreal hover = hoverAnimation_.state() == QAbstractAnimation::Running ? hoverAmount_ : (isHovering_ ? 1 : 0);
    // The capsule shrinks around its own centre: press 1 gives 0.97 and press 0.5 gives 0.985.
    const qreal scale = 1 - (1 - kPressedScale) * press;
    painter.translate(outer.center());
    painter.scale(scale, scale);
    painter.translate(-outer.center());

    const Fill rest = fill(isProminent_, false, false);
    const Fill hovered = fill(isProminent_, false, true);
    const Fill pressed = fill(isProminent_, true, false);
    // The opacity is blended from rest toward hover, then toward pressed. A prominent button at
    // hover 0.5 and press 0 gets 0.82 + 0.08 × 0.5 = 0.86; at press 1 it gets 0.95 whatever the
    // hover.
    const qreal unpressed = rest.opacity + (hovered.opacity - rest.opacity) * hover;
    const qreal opacity = unpressed + (pressed.opacity - unpressed) * press;
    // usesTint is the same for every fill of one kind, so the rest fill decides the base colour.
    const QColor base = rest.usesTint ? tint_.resolve(appearance) : Palette::card().resolve(appearance);
    paintCapsule(painter, outer, Shapes::faded(base, opacity), edgeColor(isProminent_, appearance), appearance);

    // The tint is resolved even for the plain kind, where labelColor ignores it.
    const QColor label = labelColor(isProminent_, tint_.resolve(appearance), appearance);
    const qreal width = labelWidth();
    // Centres the label width in the capsule, then the content within that width. With a minimum
    // of 100, content of 60 and a centre of 80: 80 − 50 + 20 = 50.
    qreal x = outer.center().x() - width / 2 + (width - contentWidth()) / 2;
    if (showsSpinner_) {
        // The fractional part of the elapsed seconds is the phase, one turn a second: 2.25 s gives
        // 0.25, and an unstarted clock gives 0.
        const qreal phase = std::fmod(spinnerClock_.isValid() ? spinnerClock_.elapsed() / 1000.0 : 0.0, 1.0);
        paintSpinner(painter, QRectF(x, outer.center().y() - kSpinnerSide / 2, kSpinnerSide, kSpinnerSide), label,
                     phase);
        x += kSpinnerSide + kSpinnerGap;
    }
    if (symbol_) {
        Symbols::paint(painter, QRectF(x, outer.center().y() - symbolSide_ / 2, symbolSide_, symbolSide_), *symbol_,
                       label);
        x += symbolSide_ + kSymbolGap;
    }
    painter.setPen(label);
    painter.setFont(font());
    // The title runs from the current x to the capsule's right edge, left-aligned and vertically
    // centred.
    painter.drawText(QRectF(x, outer.top(), outer.right() - x, outer.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

} // namespace harborlite
