/*
 * Draws QMenu and QMenuBar in the kit's look as a proxy over Fusion. apply gives a menu or a menu
 * strip, and each submenu it holds at that moment, a style instance of its own. sizeFromContents
 * measures rows from the check column, label and shortcut, and drawControl paints them in the same
 * geometry with colours from rowLook. paintPanel and panelMask give the card panel and its rounded
 * cut-out, and HoverTextStyle uses both for hover texts.
 */
#include "ui/theme/MenuStyle.h"

#include "paint/Shapes.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace harborlite {

namespace {

// Side of the checkmark's square, which is centred in the check column.
constexpr qreal kCheckSide = 11;

// The label and the shortcut of a menu row, which Qt keeps in one text
// separated by a tab.
std::pair<QString, QString> splitRowText(const QString& text)
{
    // Only the first tab splits: "Open\tCtrl+O" gives "Open" and "Ctrl+O"; with no tab the
    // shortcut is empty.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        return {text, QString()};
    }
    return {text.left(tab), text.mid(tab + 1)};
}

} // namespace

void MenuStyle::paintPanel(QPainter& painter, const QRect& rect, Appearance appearance, qreal cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The rect is filled square; the corners only look round because panelMask cuts them off the
    // window.
    painter.fillRect(rect, Palette::card().resolve(appearance));
    Shapes::strokeInside(painter, QRectF(rect), cornerRadius, Palette::hairline().resolve(appearance), 1);
    painter.restore();
}

QRegion MenuStyle::panelMask(const QRect& rect, qreal cornerRadius)
{
    // A QRegion cannot hold curves, so the rounded path is flattened to an integer polygon, and
    // the mask's edge steps by whole pixels.
    return QRegion(Shapes::roundedRect(QRectF(rect), cornerRadius).toFillPolygon().toPolygon());
}

MenuStyle::RowLook MenuStyle::rowLook(bool selected, bool enabled, Appearance appearance)
{
    // Only a row that is both selected and enabled gets the mint fill; a selected disabled row
    // looks like any other disabled row, in tertiary ink with no fill.
    if (selected && enabled) {
        return {true, Palette::ink().resolve(appearance), Palette::inkSecondary().resolve(appearance),
                Palette::mint().resolve(appearance)};
    }
    const QColor text = enabled ? Palette::ink().resolve(appearance) : Palette::inkTertiary().resolve(appearance);
    return {false, text, Palette::inkTertiary().resolve(appearance), std::nullopt};
}

MenuStyle::MenuStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void MenuStyle::apply(QMenu* menu)
{
    // Each style is parented to its menu and goes with it. Only actions present at this call are
    // walked, so a submenu added later keeps the style it has.
    auto* style = new MenuStyle;
    style->setParent(menu);
    menu->setStyle(style);
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            apply(action->menu());
        }
    }
}

void MenuStyle::apply(QMenuBar* strip)
{
    // The strip gets the same treatment; its menus are styled through the QMenu overload, which
    // goes on down their submenus.
    auto* style = new MenuStyle;
    style->setParent(strip);
    strip->setStyle(style);
    for (QAction* action : strip->actions()) {
        if (action->menu() != nullptr) {
            apply(action->menu());
        }
    }
}

void MenuStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QMenu*>(widget) != nullptr) {
        widget->setFont(TypeStyle::font(13, QFont::Medium));
    } else if (qobject_cast<QMenuBar*>(widget) != nullptr) {
        widget->setFont(TypeStyle::font(12.5, QFont::Medium));
        // Hover lets the strip repaint as the pointer moves between items, which the hovered
        // capsule in drawControl depends on.
        widget->setAttribute(Qt::WA_Hover);
    }
}

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    // No frame widths: the panel paints its own hairline inside the menu's rect, and kPanelMargin
    // keeps the rows off the rounded edge.
    case PM_MenuPanelWidth:
    case PM_MenuBarPanelWidth:
    case PM_MenuDesktopFrameWidth:
        return 0;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return kPanelMargin;
    case PM_MenuBarItemSpacing:
        return 2;
    case PM_MenuBarHMargin:
        return 8;
    case PM_MenuBarVMargin:
        return 3;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int MenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_Menu_Mask:
        // The mask needs an option carrying the menu's rect; without one, 0 is returned and no
        // mask is set.
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData); mask != nullptr && option) {
            mask->region = panelMask(option->rect);
            return 1;
        }
        return 0;
    // Flash, fade-out and section support are all turned off.
    case SH_Menu_FlashTriggeredItem:
    case SH_Menu_FadeOutOnHide:
    case SH_Menu_SupportsSections:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    if (type == CT_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                return {size.width(), kSeparatorHeight};
            }
            const auto [label, shortcut] = splitRowText(item->text);
            const QFontMetrics metrics(item->font);
            // The row width adds the check column, the label and padding on both sides. When
            // shortcuts are present, it adds the gap plus the wider of this shortcut and the
            // menu's reserved shortcut width, so every row's shortcut column matches.
            int width = kCheckColumn + metrics.horizontalAdvance(label) + 2 * kRowPadding;
            if (!shortcut.isEmpty() || item->reservedShortcutWidth > 0) {
                width += kShortcutGap + std::max(metrics.horizontalAdvance(shortcut), item->reservedShortcutWidth);
            }
            if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
                // A submenu row is one check column wider.
                width += kCheckColumn;
            }
            // A row is never narrower than Qt's own measure, and never lower than kRowHeight or
            // the text height plus 8.
            return {std::max(width, size.width()), std::max(kRowHeight, metrics.height() + 8)};
        }
    }
    if (type == CT_MenuBarItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            const QFontMetrics metrics(item->font);
            return {metrics.horizontalAdvance(item->text) + 2 * kStripItemPadding,
                    std::max(kStripItemHeight, metrics.height() + 6)};
        }
    }
    if (type == CT_MenuBar) {
        // The strip keeps the size Qt computed; only its items are measured here.
        return size;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const Appearance appearance = Palette::appearance(widget);
    switch (element) {
    case PE_PanelMenu:
        paintPanel(*painter, option->rect, appearance);
        return;
    case PE_FrameMenu:
    // Nothing is drawn for these: the panel already carries the menu's edge, and the strip's
    // background comes from the empty-area and item fills.
    case PE_PanelMenuBar:
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    const Appearance appearance = Palette::appearance(widget);
    switch (element) {
    case CE_MenuEmptyArea:
    case CE_MenuHMargin:
    case CE_MenuVMargin:
        // Left unpainted because the panel beneath already shows through in these areas.
        return;
    case CE_MenuBarEmptyArea:
        painter->fillRect(option->rect, Palette::canvas().resolve(appearance));
        return;
    case CE_MenuBarItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item == nullptr) {
            // A failed cast breaks out to Fusion's drawing at the end.
            break;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Every item first repaints the canvas, so a capsule from an earlier hover state is
        // covered when the state changes.
        painter->fillRect(option->rect, Palette::canvas().resolve(appearance));
        const bool open = (option->state & State_Sunken) != 0;
        const bool hovered = (option->state & State_Selected) != 0;
        // An open item's capsule is mint at 0.9 and a hovered one at 0.55, inset 2 px at the top
        // and bottom.
        if (open || hovered) {
            const QRectF capsule = QRectF(option->rect).adjusted(0, 2, 0, -2);
            painter->fillPath(Shapes::capsule(capsule),
                              Shapes::faded(Palette::mint().resolve(appearance), open ? 0.9 : 0.55));
        }
        painter->setPen(Palette::ink().resolve(appearance));
        painter->setFont(item->font);
        painter->drawText(option->rect, Qt::AlignCenter | Qt::TextShowMnemonic, item->text);
        painter->restore();
        return;
    }
    case CE_MenuItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item == nullptr) {
            break;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF row = QRectF(option->rect);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            const qreal y = row.center().y();
            painter->setPen(QPen(Palette::hairline().resolve(appearance), 1));
            // The separator is a hairline across the row's centre, inset by half the row padding
            // at each end.
            painter->drawLine(QPointF(row.left() + kRowPadding / 2.0, y), QPointF(row.right() - kRowPadding / 2.0, y));
            painter->restore();
            return;
        }
        const bool enabled = (option->state & State_Enabled) != 0;
        const RowLook look = rowLook((option->state & State_Selected) != 0, enabled, appearance);
        if (look.fill) {
            painter->fillPath(Shapes::roundedRect(row, kRowRadius), *look.fill);
        }
        if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
            const QColor check = Palette::accentDeep().resolve(appearance);
            // The checkmark's square is centred in the check column, shifted right by half the row
            // padding to line up with the text box.
            const QRectF square(row.left() + (kCheckColumn - kCheckSide) / 2 + kRowPadding / 2.0,
                                row.center().y() - kCheckSide / 2, kCheckSide, kCheckSide);
            Symbols::paint(*painter, square, QStringLiteral("checkmark"), check);
        }
        const auto [label, shortcut] = splitRowText(item->text);
        // The label and the shortcut share one box that starts after the check column: the label
        // is aligned left, the shortcut right.
        const QRectF text = row.adjusted(kCheckColumn + kRowPadding / 2.0, 0, -kRowPadding, 0);
        painter->setFont(item->font);
        painter->setPen(look.text);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, label);
        if (!shortcut.isEmpty()) {
            painter->setPen(look.shortcut);
            painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, shortcut);
        }
        painter->restore();
        return;
    }
    default:
        break;
    }
    // Elements not handled above, and items whose cast failed, are drawn by Fusion.
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace harborlite
