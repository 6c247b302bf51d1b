/*
 * Fits one line of text into a width by shrinking its font down to a floor scale, then eliding
 * whatever still overflows on the right, and paint draws the result.
 */
#include "paint/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace harborlite::FittedText {

qreal scale(qreal textWidth, qreal width, qreal minimumScale)
{
    // The second test keeps width / textWidth from dividing by zero. Example: width 80, text 100
    // and floor 0.9 give 0.8, which is raised to 0.9.
    if (textWidth <= width || textWidth <= 0) {
        return 1;
    }
    return std::max(minimumScale, width / textWidth);
}

Fit fit(qreal width, const QString& text, const QFont& font, qreal minimumScale)
{
    const qreal fitted = scale(QFontMetricsF(font).horizontalAdvance(text), width, minimumScale);
    // Most texts fit as they are: measuring once is enough.
    if (fitted >= 1) {
        return {font, text};
    }
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * fitted);
    // Measured again with the scaled font; elidedText returns the text unchanged when the shrunk
    // version already fits.
    return {scaled, QFontMetricsF(scaled).elidedText(text, Qt::ElideRight, width)};
}

void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, qreal minimumScale,
           Qt::Alignment alignment)
{
    const Fit shown = fit(rect.width(), text, font, minimumScale);
    painter.setFont(shown.font);
    painter.drawText(rect, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown.text);
}

} // namespace harborlite::FittedText
