#include "ui/theme/HoverTextStyle.h"

#include "paint/Palette.h"
#include "ui/theme/MenuStyle.h"
#include "ui/theme/TypeStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace harborlite {

namespace {

// Qt's hover texts are labels of this private class.
bool isHoverText(const QWidget* widget)
{
    return widget != nullptr && widget->inherits("QTipLabel");
}

} // namespace

QFont HoverTextStyle::font()
{
    return TypeStyle::font(12, QFont::Normal);
}

HoverTextStyle::HoverTextStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void HoverTextStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (!isHoverText(widget)) {
        return;
    }
    // Qt gives the label the stock palette of its own and the desktop's tip
    // type: ink on the card, in the kit's type, instead.
    const Appearance appearance = Palette::appearance(widget);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::ToolTipBase, Palette::card().resolve(appearance));
    colours.setColor(QPalette::ToolTipText, Palette::ink().resolve(appearance));
    widget->setPalette(colours);
    widget->setFont(font());
}

int HoverTextStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_ToolTipLabelFrameWidth) {
        return kPadding;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int HoverTextStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ToolTip_Mask:
        // Without a compositor a window cannot be see-through at its corners: they are cut.
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData); mask != nullptr && option) {
            mask->region = MenuStyle::panelMask(option->rect, kCornerRadius);
            return 1;
        }
        return 0;
    case SH_ToolTipLabel_Opacity:
        return 255;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void HoverTextStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    if (element == PE_PanelTipLabel) {
        MenuStyle::paintPanel(*painter, option->rect, Palette::appearance(widget), kCornerRadius);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace harborlite
