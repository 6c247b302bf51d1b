/*
 * Builds a horizontal row: a text column with the title and wrapping detail, a fixed spacer, and a
 * glass button. The row's margins reserve room for the soft shadow unless the shadow is drawn
 * outside the bar. buttonState turns the enabled and busy flags into the button's clickability and
 * spinner, and a click runs the stored action. paintEvent paints either the shadow or, when
 * floating, an almost opaque canvas, then the glass surface in surfaceRect.
 */
#include "ui/components/PrimaryActionBar.h"

#include "paint/Shapes.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/paintcache/SurfaceCache.h"
#include "ui/theme/GlassSurface.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace harborlite {

PrimaryActionBar::ButtonState PrimaryActionBar::buttonState(bool isEnabled, bool isBusy)
{
    // Busy wins over enabled: (true, true) is not clickable but shows a spinner; (true, false) is
    // clickable with no spinner.
    return {isEnabled && !isBusy, isBusy};
}

PrimaryActionBar::PrimaryActionBar(const QString& title, const QString& detail, const QString& buttonTitle,
                                   bool isEnabled, bool isBusy, const AdaptiveColor& tint, std::function<void()> action,
                                   QWidget* parent)
    : QWidget(parent)
    , title_(new RoleLabel(title, Palette::ink(), TypeStyle::font(15, QFont::DemiBold)))
    , detail_(new RoleLabel(detail, Palette::inkSecondary(), TypeStyle::font(11.5, QFont::Normal)))
    , button_(new GlassCompatButton(buttonTitle, true, tint))
    , action_(std::move(action))
{
    button_->setMinimumLabelWidth(kMinimumLabelWidth);
    connect(button_, &QAbstractButton::clicked, this, [this] {
        // An empty action makes the click do nothing.
        if (action_) {
            action_();
        }
    });
    setButtonState(isEnabled, isBusy);

    auto* row = new QHBoxLayout(this);
    // Margins are the shadow's room plus the padding, so the labels and button sit on the glass
    // surface.
    row->setContentsMargins(shadowRoom()
                            + QMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding));
    row->setSpacing(kSpacing);
    // The detail wraps rather than being cut when the bar is narrow; the
    // texts take the room the button leaves.
    detail_->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    // Stretch 1 gives the text column the spare width, so the button keeps its own size.
    row->addLayout(texts, 1);
    // Fixed in width, so the gap before the button neither grows nor shrinks.
    row->addSpacerItem(new QSpacerItem(kMinimumGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(button_, 0, Qt::AlignVCenter);
}

void PrimaryActionBar::setTitle(const QString& title)
{
    title_->setText(title);
}

void PrimaryActionBar::setDetail(const QString& detail)
{
    detail_->setText(detail);
}

void PrimaryActionBar::setButtonState(bool isEnabled, bool isBusy)
{
    const ButtonState state = buttonState(isEnabled, isBusy);
    button_->setEnabled(state.isClickable);
    button_->setShowsSpinner(state.showsSpinner);
}

QMargins PrimaryActionBar::shadowRoom() const
{
    if (shadowOutside_) {
        // With the shadow drawn outside, the bar is the surface alone.
        return {};
    }
    const QMarginsF shadow = shadow_.margins();
    // Each side is rounded up to whole pixels so the shadow fits. For example, a reach of 7.2
    // reserves 8.
    return {static_cast<int>(std::ceil(shadow.left())), static_cast<int>(std::ceil(shadow.top())),
            static_cast<int>(std::ceil(shadow.right())), static_cast<int>(std::ceil(shadow.bottom()))};
}

QRectF PrimaryActionBar::surfaceRect() const
{
    return QRectF(rect().marginsRemoved(shadowRoom()));
}

void PrimaryActionBar::setShadowDrawnOutside(bool outside)
{
    // An unchanged setting skips the relayout.
    if (outside == shadowOutside_) {
        return;
    }
    shadowOutside_ = outside;
    // The margins must be rebuilt because shadowRoom changed; updateGeometry tells the parent that
    // the size hint moved by those margins.
    layout()->setContentsMargins(
        shadowRoom() + QMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding));
    updateGeometry();
    update();
}

void PrimaryActionBar::paintShadow(QPainter& painter, const QRectF& surface)
{
    // Uses the same corner radius as the surface, so the shadow follows its outline.
    shadow_.paint(painter, surface, kCornerRadius, Palette::accentDeep().resolve(Palette::appearance(this)));
}

void PrimaryActionBar::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    const QRectF surface = surfaceRect();
    // Only the bar's own margins hold its shadow; otherwise whoever placed it calls paintShadow.
    if (!shadowOutside_) {
        paintShadow(painter, surface);
    } else {
        // Floating over the content, which no blur can hide here: the
        // canvas under the glass keeps the texts legible over what scrolls by.
        SurfaceCache::fill(painter, surface, kCornerRadius,
                           Shapes::faded(Palette::canvas().resolve(appearance), kFloatingBackdropOpacity));
    }
    // Drawn last, over the shadow or backdrop.
    GlassSurface::paint(painter, surface, kCornerRadius, appearance);
}

} // namespace harborlite
