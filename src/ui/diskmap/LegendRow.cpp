/*
 * Draws one legend row: a tinted dot, the entry's label elided at the right, and its byte count
 * right-aligned, over a rounded background drawn when rowBackgroundOpacity returns a value for the
 * entry, selection and hover state. A mouse release inside the row, or Space or Return, calls the
 * stored action, but only for a browsable entry with a non-empty action. Rows that are not
 * browsable take no focus and never enter the hover state. setSelected repaints only when the flag
 * changes.
 */
#include "ui/diskmap/LegendRow.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "shared/Formatting.h"
#include "ui/theme/FocusRing.h"
#include "ui/theme/TypeStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace harborlite {

namespace P = RuvozEzazPresentation;

LegendRow::LegendRow(RuvozEzazPresentation::LegendEntry entry, bool isSelected, std::function<void()> action,
                     QWidget* parent)
    : QWidget(parent)
    , entry_(std::move(entry))
    , isSelected_(isSelected)
    , action_(std::move(action))
    , focusRing_(new FocusRing(this))
{
    setObjectName(QStringLiteral("legendRow"));
    // Fixed height: 16 + 2 × 3 = 22 pixels.
    setFixedHeight(kHeight + 2 * kPaddingY);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(entry_.detail);
    // Screen readers hear the label followed by the formatted byte count.
    setAccessibleName(entry_.label + QStringLiteral(", ") + Format::byteText(entry_.bytes));
    if (entry_.isBrowsable()) {
        setCursor(Qt::PointingHandCursor);
        // A click takes the focus as well, as in any list, so the ring of a
        // row Tab reached never stays beside the row clicked next.
        setFocusPolicy(Qt::StrongFocus);
    }
}

void LegendRow::setSelected(bool selected)
{
    if (selected != isSelected_) {
        isSelected_ = selected;
        update();
    }
}

QFont LegendRow::labelFont() const
{
    return TypeStyle::font(11, QFont::Normal);
}

QFont LegendRow::bytesFont() const
{
    return TypeStyle::font(11, QFont::DemiBold);
}

QSize LegendRow::sizeHint() const
{
    // Follows paintEvent's layout: padding on both sides, dot, spacing, the full label, spacing, a
    // 2-pixel gap and the bytes text.
    const int label = QFontMetrics(labelFont()).horizontalAdvance(entry_.label);
    const int bytes = QFontMetrics(bytesFont()).horizontalAdvance(Format::byteText(entry_.bytes));
    return {2 * kPaddingX + int(kDotSide) + kSpacing + label + kSpacing + 2 + bytes, kHeight + 2 * kPaddingY};
}

QSize LegendRow::minimumSizeHint() const
{
    const int bytes = QFontMetrics(bytesFont()).horizontalAdvance(Format::byteText(entry_.bytes));
    // The label is left out, so when space is short the label elides down to nothing while the
    // bytes stay whole.
    return {2 * kPaddingX + int(kDotSide) + 2 * kSpacing + bytes, kHeight + 2 * kPaddingY};
}

void LegendRow::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (const std::optional<double> opacity = P::rowBackgroundOpacity(entry_, isSelected_, isHovering_)) {
        painter.fillPath(Shapes::roundedRect(bounds, kCornerRadius),
                         Shapes::faded(Palette::mint().resolve(appearance), *opacity));
    }
    if (focusRing_->isShown()) {
        // The focus ring is drawn inside the bounds, over the background and under the content.
        FocusRing::paintWithin(painter, bounds, kCornerRadius, appearance);
    }
    const QRectF content = bounds.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::color(entry_.tint).resolve(appearance));
    painter.drawEllipse(QRectF(content.left(), content.center().y() - kDotSide / 2, kDotSide, kDotSide));

    const QString bytes = Format::byteText(entry_.bytes);
    const QFontMetricsF bytesMetrics(bytesFont());
    const qreal bytesWidth = bytesMetrics.horizontalAdvance(bytes);
    // The bytes are pinned to the right edge, and their width is measured first so the label can
    // fill the space that remains.
    painter.setFont(bytesFont());
    painter.setPen(Palette::ink().resolve(appearance));
    painter.drawText(QRectF(content.right() - bytesWidth, content.top(), bytesWidth, content.height()),
                     Qt::AlignRight | Qt::AlignVCenter, bytes);

    const qreal labelLeft = content.left() + kDotSide + kSpacing;
    // For example, content 200 wide with bytes 40 wide: 200 − 40 − 2 − 6 − (7 + 6) = 139 for the
    // label, clamped at 0.
    const qreal labelWidth = std::max<qreal>(0, content.right() - bytesWidth - 2 - kSpacing - labelLeft);
    painter.setFont(labelFont());
    painter.setPen(Palette::color(P::rowLabelRole(entry_)).resolve(appearance));
    painter.drawText(QRectF(labelLeft, content.top(), labelWidth, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(labelFont()).elidedText(entry_.label, Qt::ElideRight, labelWidth));
}

void LegendRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (entry_.isBrowsable()) {
        isHovering_ = true;
        update();
    }
}

void LegendRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (isHovering_) {
        isHovering_ = false;
        update();
    }
}

void LegendRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The action runs on release, and only if the pointer is still inside, so pressing and then
    // dragging off the row cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && entry_.isBrowsable()
        && action_) {
        action_();
    }
}

void LegendRow::keyPressEvent(QKeyEvent* event)
{
    if (entry_.isBrowsable() && action_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        action_();
        return;
    }
    // Other keys, and every key on a row without an action, go to the base class.
    QWidget::keyPressEvent(event);
}

} // namespace harborlite
