/*
 * A fixed-width capsule button that pops up its assigned menu just below itself when clicked,
 * showing a folder symbol, its text elided at the right and a down chevron. The hover fill shows
 * while the pointer is over it, while it is pressed and while the menu is visible. The menu's
 * aboutToHide signal triggers a repaint, so the fill leaves when the menu closes. The button takes
 * focus by Tab only, never by click.
 */
#include "ui/diskmap/RootMenuButton.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "ui/theme/FocusRing.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace harborlite {

RootMenuButton::RootMenuButton(QWidget* parent)
    : QAbstractButton(parent)
    , focusRing_(new FocusRing(this))
{
    setObjectName(QStringLiteral("rootMenu"));
    setFixedWidth(kWidth);
    setFont(TypeStyle::font(13, QFont::Medium));
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &RootMenuButton::showMenu);
}

void RootMenuButton::setMenu(QMenu* menu)
{
    menu_ = menu;
    if (menu_) {
        connect(menu_, &QMenu::aboutToHide, this, qOverload<>(&QWidget::update));
    }
}

void RootMenuButton::showMenu()
{
    if (!menu_) {
        return;
    }
    // popup returns at once, so the update below repaints with the open-menu fill; the menu opens
    // 2 pixels below the button.
    menu_->popup(mapToGlobal(QPoint(0, height() + 2)));
    update();
}

QSize RootMenuButton::sizeHint() const
{
    // At least 26 high, or the font height plus 10 when that is taller.
    return {kWidth, std::max(26, QFontMetrics(font()).height() + 10)};
}

void RootMenuButton::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge of the capsule inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool open = menu_ && menu_->isVisible();
    if (isHovering_ || open || isDown()) {
        painter.fillPath(Shapes::capsule(bounds), Shapes::faded(Palette::hoverFill().resolve(appearance), 1));
    }
    if (focusRing_->isShown()) {
        // The ring uses the full rect with a radius of half the height, to match the capsule's
        // ends.
        FocusRing::paint(painter, QRectF(rect()), height() / 2.0, appearance);
    }
    const QColor ink = Palette::ink().resolve(appearance);
    const qreal middle = bounds.center().y();
    Symbols::paint(painter, QRectF(bounds.left() + kPadding, middle - kSymbolSide / 2, kSymbolSide, kSymbolSide),
                   QStringLiteral("folder"), Palette::accent().resolve(appearance));
    const qreal chevronLeft = bounds.right() - kPadding - kChevronSide;
    Symbols::paint(painter, QRectF(chevronLeft, middle - kChevronSide / 2, kChevronSide, kChevronSide),
                   QStringLiteral("chevron.down"), Palette::inkSecondary().resolve(appearance));
    const qreal textLeft = bounds.left() + kPadding + kSymbolSide + kGap;
    // The text fills the space between the symbol and the chevron, clamped at zero on a narrow
    // button.
    const QRectF textRect(textLeft, bounds.top(), std::max<qreal>(0, chevronLeft - kGap - textLeft), bounds.height());
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

void RootMenuButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    isHovering_ = true;
    update();
}

void RootMenuButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    isHovering_ = false;
    update();
}

} // namespace harborlite
