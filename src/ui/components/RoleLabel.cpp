#include "ui/components/RoleLabel.h"

#include <QPainter>
#include <QStyle>

namespace harborlite {

RoleLabel::RoleLabel(const QString& text, const AdaptiveColor& color, const QFont& font, QWidget* parent)
    : QLabel(text, parent)
    , color_(color)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
}

void RoleLabel::setColor(const AdaptiveColor& color)
{
    if (color == color_) {
        return;
    }
    color_ = color;
    update();
}

void RoleLabel::setElidedOnOneLine(bool elided, Qt::TextElideMode mode)
{
    if (elided == elided_ && !wordWrap()) {
        return;
    }
    elided_ = elided;
    elideMode_ = mode;
    setWordWrap(false);
    setSizePolicy(elided ? QSizePolicy::Ignored : QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    updateGeometry();
}

bool RoleLabel::measuresOnce() const
{
    // An indent, a margin, a frame, a picture or a buddy's mnemonic change
    // what QLabel measures, and a label that never had a text measures none.
    return !text().isEmpty() && textFormat() == Qt::PlainText && !wordWrap() && margin() == 0 && indent() < 0
        && frameWidth() == 0 && pixmap().isNull() && buddy() == nullptr;
}

// As QLabel measures a text it does not wrap: the text's bounds in a box
// 2000 pixels wide less the margins, without centring (which only rounds),
// grown to the least size; the least width and the one-line height
// measure the same bounds.
QSize RoleLabel::measuredSize() const
{
    ensurePolished();
    const QString shown = text();
    // QLabel lays tabs out and takes the direction from the text itself.
    const int flags = (QStyle::visualAlignment(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment())
                       | Qt::TextExpandTabs)
        & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const QMargins margins = contentsMargins();
    if (measurements_ == 0 || shown != measuredText_ || font() != measuredFont_ || flags != measuredFlags_) {
        measuredBounds_ =
            fontMetrics().boundingRect(0, 0, 2000 - (margins.left() + margins.right()), 2000, flags, shown);
        measuredText_ = shown;
        measuredFont_ = font();
        measuredFlags_ = flags;
        ++measurements_;
    }
    const QSize margin(margins.left() + margins.right(), margins.top() + margins.bottom());
    return (measuredBounds_.size() + margin).expandedTo(minimumSize());
}

QSize RoleLabel::sizeHint() const
{
    return measuresOnce() ? measuredSize() : QLabel::sizeHint();
}

QSize RoleLabel::minimumSizeHint() const
{
    if (elided_) {
        return {0, fontMetrics().height()};
    }
    return measuresOnce() ? measuredSize() : QLabel::minimumSizeHint();
}

void RoleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_.resolve(Palette::appearance(this)));
    const QRect area = contentsRect();
    const int flags =
        static_cast<int>(alignment()) | (elided_ ? Qt::TextSingleLine : (wordWrap() ? Qt::TextWordWrap : 0));
    const int width = elided_ ? area.width() : -1;
    if (shapedFrom_ != text() || shapedWidth_ != width || shaped_.flags() != flags || shaped_.font() != font()) {
        shaped_ = ShapedText(elided_ ? fontMetrics().elidedText(text(), elideMode_, area.width()) : text(), font(),
                             flags, layoutDirection());
        shapedFrom_ = text();
        shapedWidth_ = width;
    }
    shaped_.draw(painter, area);
}

} // namespace harborlite
