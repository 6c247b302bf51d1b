/*
 * Measures and draws one sidebar row. The row paints only its hover fill, focus ring, symbol,
 * optional badge capsule and title; a selected row's background comes from the list behind it,
 * which is why its content turns white. The badge is placed from the right edge first and the
 * title gets what is left, elided at its end. Selection is set from outside through setSelected,
 * and Return or Enter go through click(), so they reach the same clicked signal as the mouse.
 */
#include "ui/shell/SidebarRow.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "ui/theme/FocusRing.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harborlite {

namespace {

// Row insets and gaps in pixels; neededWidth and paintEvent use the same values, so the measured
// width is exactly what painting lays out.
constexpr int kPaddingX = 11;
constexpr int kPaddingY = 8;
constexpr int kSpacing = 10;
constexpr qreal kSymbolFrame = 20;
constexpr qreal kSymbolSize = 13;
constexpr int kBadgePaddingX = 6;
constexpr int kBadgePaddingY = 2;
constexpr int kShortestGap = 4;

constexpr qreal kTitlePixels = 12.5;

QFont badgeFont()
{
    return TypeStyle::font(9.5, QFont::Bold);
}

qreal badgeWidth(const QString& badge)
{
    // Text advance plus 6 pixels each side; shared by measuring and painting so both agree.
    return QFontMetricsF(badgeFont()).horizontalAdvance(badge) + 2 * kBadgePaddingX;
}

} // namespace

int SidebarRow::neededWidth(const QString& title, const std::optional<QString>& badge)
{
    // Both paddings, the 20-pixel symbol frame, the spacing and the title in the selected weight;
    // a badge adds the 4-pixel gap and its width. E.g. a 100-pixel title gives 22 + 20 + 10 + 100
    // = 152, and a badge whose text is 40 pixels adds 4 + 52, giving 208.
    qreal width = 2 * kPaddingX + kSymbolFrame + kSpacing + QFontMetricsF(titleFont(true)).horizontalAdvance(title);
    if (badge) {
        width += kShortestGap + badgeWidth(*badge);
    }
    // Rounded up so a fractional width never loses its last pixel.
    return static_cast<int>(std::ceil(width));
}

QFont SidebarRow::titleFont(bool selected)
{
    return TypeStyle::font(kTitlePixels, selected ? QFont::DemiBold : QFont::Medium);
}

QString SidebarRow::shownTitle(const QString& title, qreal width, bool selected)
{
    return QFontMetricsF(titleFont(selected)).elidedText(title, Qt::ElideRight, width);
}

SidebarRow::SidebarRow(Route route, QWidget* parent)
    : QAbstractButton(parent)
    , route_(route)
    , focusRing_(new FocusRing(this))
{
    // The route's raw value makes each row's object name distinct.
    setObjectName(QStringLiteral("sidebarRow_") + rawValue(route));
    setText(title(route));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // A click takes the focus as well, as in any list, so the ring of a row
    // Tab reached never stays beside the row clicked next.
    setFocusPolicy(Qt::StrongFocus);
    // Expanding so rows fill the column's width; the height is fixed at sizeHint's.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void SidebarRow::setSelected(bool selected)
{
    if (selected == isChecked()) {
        return;
    }
    setChecked(selected);
}

void SidebarRow::setBadge(std::optional<QString> badge)
{
    // An equal badge, including two absent ones, returns before any repaint.
    if (badge == badge_) {
        return;
    }
    badge_ = std::move(badge);
    // The badge text serves as the accessible description; no badge sets an empty one.
    setAccessibleDescription(badge_.value_or(QString()));
    update();
}

QSize SidebarRow::sizeHint() const
{
    // The taller of the bold title line and the symbol plus 3, with 8 pixels above and below; the
    // width 200 is nominal.
    const int line = std::max<int>(QFontMetrics(titleFont(true)).height(), static_cast<int>(kSymbolSize) + 3);
    return {200, line + 2 * kPaddingY};
}

QSize SidebarRow::minimumSizeHint() const
{
    // A minimum of 80 lets the row shrink with a narrow column, where its title is elided.
    return {80, sizeHint().height()};
}

void SidebarRow::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeated presses are ignored, so holding Return activates the row once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SidebarRow::enterEvent(QEnterEvent* event)
{
    isHovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent* event)
{
    isHovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = rect();
    // Hover fill only on unselected rows; a selected row already sits on the list's gradient.
    if (!isSelected() && isHovering_) {
        painter.fillPath(Shapes::roundedRect(whole, kCornerRadius), Palette::hoverFill().resolve(appearance));
    }
    if (focusRing_->isShown()) {
        FocusRing::paintWithin(painter, whole, kCornerRadius, appearance);
    }

    const QColor white(Qt::white);
    const QRectF content = whole.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    // The symbol is centred in its 20-pixel frame at the content's left, 3.5 pixels in, and
    // centred vertically.
    const QRectF symbolRect(content.left() + (kSymbolFrame - kSymbolSize) / 2, content.center().y() - kSymbolSize / 2,
                            kSymbolSize, kSymbolSize);
    Symbols::paint(painter, symbolRect, symbol(route_),
                   isSelected() ? white : Palette::accentDeep().resolve(appearance));

    qreal right = content.right();
    if (badge_) {
        const QFontMetrics metrics(badgeFont());
        const qreal width = badgeWidth(*badge_);
        const qreal height = metrics.height() + 2 * kBadgePaddingY;
        const QRectF capsule(content.right() - width, content.center().y() - height / 2, width, height);
        // On the gradient the capsule is a faded white, elsewhere mint; either goes through
        // Shapes::faded again before filling.
        const QColor fill = isSelected() ? Shapes::faded(white, 0.25) : Palette::mint().resolve(appearance);
        painter.fillPath(Shapes::capsule(capsule), Shapes::faded(fill, 0.9));
        painter.setFont(badgeFont());
        painter.setPen(isSelected() ? white : Palette::accentDeep().resolve(appearance));
        painter.drawText(capsule, Qt::AlignCenter, *badge_);
        // The title's room ends 4 pixels before the capsule.
        right = capsule.left() - kShortestGap;
    }

    // The title starts after the symbol frame and spacing; its width is clamped at 0 when the
    // badge leaves no room.
    const QRectF titleRect(content.left() + kSymbolFrame + kSpacing, content.top(),
                           std::max<qreal>(0, right - (content.left() + kSymbolFrame + kSpacing)), content.height());
    // Every title keeps the list's one type size; one too long for a narrow
    // column is cut at its end.
    painter.setFont(titleFont(isSelected()));
    painter.setPen(isSelected() ? white : Palette::ink().resolve(appearance));
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, shownTitle(text(), titleRect.width(), isSelected()));
}

} // namespace harborlite
