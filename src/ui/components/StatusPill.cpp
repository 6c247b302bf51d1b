/*
 * Paints a capsule label: a faint tint fill, an optional symbol, then the text in the tint. The
 * static size function turns a text size into the pill's size, so sizeHint and any other caller
 * measure alike; with a Fixed size policy and minimumSizeHint equal to sizeHint, layouts give the
 * pill exactly its text's room.
 */
#include "ui/components/StatusPill.h"

#include "paint/Shapes.h"
#include "ui/paintcache/SurfaceCache.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QPainter>

#include <cmath>

namespace harborlite {

StatusPill::StatusPill(const QString& text, const AdaptiveColor& tint, std::optional<QString> symbol, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , tint_(tint)
    , symbol_(std::move(symbol))
{
    setFont(TypeStyle::pill());
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// With a symbol the width is text + kSymbolSide + kSpacing + 2·kHorizontalPadding; the height is
// the taller of text and symbol plus both vertical paddings.
QSizeF StatusPill::size(const QSizeF& textSize, bool hasSymbol)
{
    const qreal content = textSize.width() + (hasSymbol ? kSymbolSide + kSpacing : 0);
    const qreal height = std::max(textSize.height(), hasSymbol ? kSymbolSide : 0.0);
    return {content + 2 * kHorizontalPadding, height + 2 * kVerticalPadding};
}

QSizeF StatusPill::textSize() const
{
    const QFontMetricsF metrics(font());
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

QSize StatusPill::sizeHint() const
{
    const QSizeF made = size(textSize(), symbol_.has_value());
    // Rounding up keeps the integer hint from falling short of the fractional size.
    return {static_cast<int>(std::ceil(made.width())), static_cast<int>(std::ceil(made.height()))};
}

QSize StatusPill::minimumSizeHint() const
{
    return sizeHint();
}

void StatusPill::paintEvent(QPaintEvent*)
{
    const QColor tint = tint_.resolve(Palette::appearance(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A corner radius of half the height makes the fill's ends full semicircles.
    const QRectF area = rect();
    // From cached pixels: a filled outline this small still goes to the
    // raster engine's thread pool, and the pills repaint with every scroll.
    SurfaceCache::fill(painter, area, area.height() / 2, Shapes::faded(tint, kFillOpacity));
    // The text starts at the padding, moved right past the symbol and its gap only when there is a
    // symbol.
    qreal x = area.left() + kHorizontalPadding;
    if (symbol_) {
        Symbols::paint(painter, QRectF(x, area.center().y() - kSymbolSide / 2, kSymbolSide, kSymbolSide), *symbol_,
                       tint);
        x += kSymbolSide + kSpacing;
    }
    painter.setFont(font());
    painter.setPen(tint);
    // The text box runs to the right edge; it is not elided, since the fixed size already fits the
    // whole text.
    painter.drawText(QRectF(x, area.top(), area.right() - x, area.height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

} // namespace harborlite
