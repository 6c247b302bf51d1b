/*
 * Paints a fixed square widget with an optional disc of faded tint behind a symbol pixmap centred
 * inside it. The pixmap is rebuilt only when the resolved tint colour or the device pixel ratio
 * changes, since the symbol and its side stay fixed after construction.
 */
#include "ui/monitor/MonitorSymbol.h"

#include "paint/Shapes.h"
#include "ui/theme/Symbols.h"

#include <QPainter>

#include <cmath>

namespace harborlite {

MonitorSymbol::MonitorSymbol(const QString& symbol, qreal symbolSide, qreal side, qreal backdropOpacity,
                             QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , symbolSide_(symbolSide)
    , backdropOpacity_(backdropOpacity)
    , tint_(Palette::accent())
{
    // The side is rounded up so the disc fits, for example 27.5 becomes 28.
    const int whole = static_cast<int>(std::ceil(side));
    setFixedSize(whole, whole);
}

void MonitorSymbol::setTint(const AdaptiveColor& tint)
{
    // Both the light and dark colours are compared, so a change to either one repaints.
    if (tint.light == tint_.light && tint.dark == tint_.dark) {
        return;
    }
    tint_ = tint;
    update();
}

void MonitorSymbol::paintEvent(QPaintEvent*)
{
    const QColor tint = tint_.resolve(Palette::appearance(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    if (backdropOpacity_ > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Shapes::faded(tint, backdropOpacity_));
        painter.drawEllipse(area);
    }
    const qreal ratio = devicePixelRatioF();
    // Switching appearance or moving to a screen with another pixel ratio changes the key and
    // remakes the pixmap.
    if (cached_.isNull() || cachedColor_ != tint || cached_.devicePixelRatio() != ratio) {
        cached_ = Symbols::pixmap(symbol_, symbolSide_, tint, ratio);
        cachedColor_ = tint;
    }
    // Centres the symbol's square in the widget; for example, side 28 with symbol 16 puts its
    // top-left at (6, 6).
    QRectF square(0, 0, symbolSide_, symbolSide_);
    square.moveCenter(area.center());
    painter.drawPixmap(square.topLeft(), cached_);
}

} // namespace harborlite
