/*
 * Paints one symbol in a square of side_, either in a given colour at an opacity or, with no
 * colour, with the accent gradient. The widget is fixed to its size hint at construction, so the
 * side is rounded up to whole pixels and never changes afterwards.
 */
#include "ui/components/SymbolView.h"

#include "paint/Shapes.h"
#include "ui/theme/Symbols.h"

#include <QPainter>

#include <cmath>

namespace harborlite {

SymbolView::SymbolView(const QString& symbol, qreal side, std::optional<AdaptiveColor> color, qreal opacity,
                       QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , side_(side)
    , color_(std::move(color))
    , opacity_(opacity)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QSize SymbolView::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(side_));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, side_, side_);
    // With a colour the opacity is folded into that colour; without one it is set on the painter
    // so that the gradient fades as a whole.
    if (color_) {
        Symbols::paint(painter, square, symbol_, Shapes::faded(color_->resolve(appearance), opacity_));
        return;
    }
    painter.setOpacity(opacity_);
    Symbols::paint(painter, square, symbol_, QBrush(Palette::accentGradient(square, appearance)));
}

} // namespace harborlite
