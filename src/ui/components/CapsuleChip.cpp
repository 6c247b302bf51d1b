/*
 * Draws and sizes a checkable capsule button whose shown selection is set only by its owner.
 * Metrics gives the two sizes, and look maps the selection to a fill, an outline and a content
 * colour. sizeHint and paintEvent share one layout: a focus margin around the capsule, insets
 * inside it, then the optional symbol, the spacing and the title.
 */
#include "ui/components/CapsuleChip.h"

#include "paint/Shapes.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QPainter>

#include <cmath>

namespace harborlite {

CapsuleChip::Metrics CapsuleChip::Metrics::small()
{
    // The values follow the order of Metrics' fields: symbol size and weight, title size and
    // weight, spacing, then horizontal and vertical inset.
    return {10, QFont::DemiBold, 11, QFont::Medium, 5, 10, 6};
}

CapsuleChip::Metrics CapsuleChip::Metrics::regular()
{
    return {11, QFont::DemiBold, 11.5, QFont::DemiBold, 6, 13, 7};
}

CapsuleChip::Look CapsuleChip::look(bool isSelected)
{
    if (isSelected) {
        // A selected chip has no outline and no content role; paintEvent draws a missing content
        // role in white.
        return {true, std::nullopt, std::nullopt};
    }
    return {false, PaletteRole::hairline, PaletteRole::inkSecondary};
}

CapsuleChip::CapsuleChip(std::optional<QString> symbol, const QString& title, bool isSelected, const Metrics& metrics,
                         QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , metrics_(metrics)
    , titleFont_(TypeStyle::font(metrics.titleSize, metrics.titleWeight))
{
    setText(title);
    // Checkable so that isChecked holds the selection, while the empty nextCheckState keeps a
    // click from flipping it.
    setCheckable(true);
    setChecked(isSelected);
    setFont(titleFont_);
    setFocusPolicy(Qt::StrongFocus);
    focusRing_ = new FocusRing(this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleChip::nextCheckState()
{
    // The owner's model decides; a click alone changes nothing shown.
}

void CapsuleChip::setSelected(bool selected)
{
    setChecked(selected);
    update();
}

qreal CapsuleChip::symbolSide() const
{
    // Symbols take the square of their point size, as the status pill's do.
    return metrics_.symbolSize;
}

QSize CapsuleChip::sizeHint() const
{
    const QFontMetricsF title(titleFont_);
    const qreal symbol = symbol_ ? symbolSide() : 0;
    // Example with the small metrics and a symbol: a title 40 wide gives 10 + 5 + 40 = 55, then 2
    // × 10 of inset and the focus margin on each side are added.
    const qreal content = (symbol_ ? symbol + metrics_.spacing : 0) + title.horizontalAdvance(text());
    const qreal height = std::max(title.height(), symbol);
    return {static_cast<int>(std::ceil(content + 2 * metrics_.horizontalInset + 2 * kFocusMargin)),
            static_cast<int>(std::ceil(height + 2 * metrics_.verticalInset + 2 * kFocusMargin))};
}

QSize CapsuleChip::minimumSizeHint() const
{
    // Equal to sizeHint, so a layout never squeezes the chip below its full symbol and title.
    return sizeHint();
}

bool CapsuleChip::hitButton(const QPoint& position) const
{
    // Only the capsule counts for a click: the focus margin and the corners outside the rounded
    // ends don't.
    const QRectF capsule = QRectF(rect()).adjusted(kFocusMargin, kFocusMargin, -kFocusMargin, -kFocusMargin);
    return Shapes::capsule(capsule).contains(QPointF(position));
}

void CapsuleChip::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    const Look chosen = look(isChecked());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // While pressed, the whole chip is drawn at 80% opacity.
    painter.setOpacity(isDown() ? 0.8 : 1.0);
    if (focusRing_->isShown()) {
        // The focus ring spans the whole widget, outside the capsule, with half the height as its
        // radius.
        FocusRing::paint(painter, QRectF(rect()), height() / 2.0, appearance);
    }
    const QRectF capsule = QRectF(rect()).adjusted(kFocusMargin, kFocusMargin, -kFocusMargin, -kFocusMargin);
    const QPainterPath shape = Shapes::capsule(capsule);
    if (chosen.gradientFill) {
        painter.fillPath(shape, QBrush(Palette::accentGradient(capsule, appearance)));
    } else {
        painter.fillPath(shape, Palette::hoverFill().resolve(appearance));
    }
    if (chosen.outline) {
        Shapes::strokeInside(painter, capsule, capsule.height() / 2,
                             Palette::color(*chosen.outline).resolve(appearance), kOutlineWidth);
    }

    const QColor content = chosen.content ? Palette::color(*chosen.content).resolve(appearance) : QColor(Qt::white);
    qreal x = capsule.left() + metrics_.horizontalInset;
    if (symbol_) {
        const qreal side = symbolSide();
        Symbols::paint(painter, QRectF(x, capsule.center().y() - side / 2, side, side), *symbol_, content);
        x += side + metrics_.spacing;
    }
    painter.setFont(titleFont_);
    painter.setPen(content);
    // The title takes the space that remains up to the capsule's right edge, aligned left and
    // centred vertically.
    painter.drawText(QRectF(x, capsule.top(), capsule.right() - x, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

} // namespace harborlite
