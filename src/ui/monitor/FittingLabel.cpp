/*
 * Draws one line of text fitted by FittedText to the widget's width and keeps it as a ShapedText,
 * together with the width it was fitted to. When shapedWidth_ is -1 or differs from the current
 * width, the shape is stale, and paintEvent reshapes it before drawing. setText reshapes at once
 * only while the label is on screen, so it can repaint just the union of the old and new glyph
 * areas. Font and alignment changes only mark the shape stale.
 */
#include "ui/monitor/FittingLabel.h"

#include "paint/FittedText.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace harborlite {

FittingLabel::FittingLabel(const QFont& font, const AdaptiveColor& color, qreal minimumScale, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , minimumScale_(minimumScale)
{
    setFont(font);
    // A fixed vertical policy holds the label at the font's height from sizeHint().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FittingLabel::setText(const QString& text)
{
    if (text == text_) {
        return;
    }
    text_ = text;
    if (widthFollowsText()) {
        updateGeometry();
    }
    // Out of sight (hidden, or scrolled away), it is shaped when painted.
    if (!isVisible() || visibleRegion().isEmpty()) {
        shapedWidth_ = -1;
        update();
        return;
    }
    // Measured before shape() replaces shaped_, so the old glyphs are erased too.
    const QRect before = shownArea();
    shape();
    update(before.united(shownArea()));
}

void FittingLabel::shape()
{
    const FittedText::Fit fit = FittedText::fit(width(), text_, font(), minimumScale_);
    shaped_ = ShapedText(fit.text, fit.font, int(alignment_ | Qt::AlignVCenter | Qt::TextSingleLine));
    shapedWidth_ = width();
}

QRect FittingLabel::shownArea() const
{
    // A stale shape says nothing about where glyphs lie at the current width, so the whole label
    // counts.
    return shapedWidth_ != width() ? rect() : shaped_.touchedPixels(QRectF(rect()));
}

bool FittingLabel::widthFollowsText() const
{
    // An ignored horizontal policy or equal minimum and maximum widths means the text's width
    // cannot change the layout.
    return sizePolicy().horizontalPolicy() != QSizePolicy::Ignored && minimumWidth() != maximumWidth();
}

void FittingLabel::setAlignment(Qt::Alignment horizontal)
{
    alignment_ = horizontal & Qt::AlignHorizontal_Mask;
    shapedWidth_ = -1;
    update();
}

QSize FittingLabel::sizeHint() const
{
    return {static_cast<int>(std::ceil(fontMetrics().horizontalAdvance(text_))) + 1, fontMetrics().height()};
}

QSize FittingLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets layouts squeeze the label; the text then shrinks and is cut with
    // an ellipsis.
    return {0, fontMetrics().height()};
}

void FittingLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        shapedWidth_ = -1;
    }
    QWidget::changeEvent(event);
}

void FittingLabel::paintEvent(QPaintEvent*)
{
    if (shapedWidth_ != width()) {
        shape();
    }
    QPainter painter(this);
    painter.setPen(color_.resolve(Palette::appearance(this)));
    shaped_.draw(painter, QRectF(rect()));
}

} // namespace harborlite
