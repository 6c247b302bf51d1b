/*
 * Restyles a QCheckBox's indicator to match TriStateToggle and leaves everything else to the
 * Fusion style. apply gives each box its own style instance, parented to the box. pixelMetric
 * fixes the indicator at 15 pixels square. drawPrimitive maps the option's state to the toggle's
 * three states and paints the fill, the inner edge, the keyboard focus ring and the mark.
 */
#include "ui/components/CheckBoxStyle.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "ui/components/TriStateToggle.h"
#include "ui/theme/FocusRing.h"
#include "ui/theme/Symbols.h"

#include <QCheckBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace harborlite {

namespace {

constexpr int kBoxSide = 15;

} // namespace

CheckBoxStyle::CheckBoxStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void CheckBoxStyle::apply(QCheckBox* box)
{
    auto* style = new CheckBoxStyle;
    // As the box's child, the style is deleted together with it.
    style->setParent(box);
    box->setStyle(style);
}

int CheckBoxStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) {
        return kBoxSide;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void CheckBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (element != PE_IndicatorCheckBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const Appearance appearance = Palette::appearance(widget);
    // On wins over NoChange, and a state with neither counts as none.
    const TriStateToggle::State state = (option->state & State_On) != 0 ? TriStateToggle::State::all
        : (option->state & State_NoChange) != 0                         ? TriStateToggle::State::partial
                                                                        : TriStateToggle::State::none;
    const TriStateToggle::Look look = TriStateToggle::look(state);
    // Inset by half a pixel on each side, so the 15-pixel indicator becomes a 14 × 14 box.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // The toggle's corner radius is scaled by the ratio of this box's width to the toggle's side,
    // keeping the same rounding at 14 pixels.
    const qreal radius = TriStateToggle::kCornerRadius * box.width() / TriStateToggle::kSide;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A disabled box is drawn at 45% opacity, mark included.
    if ((option->state & State_Enabled) == 0) {
        painter->setOpacity(0.45);
    }
    painter->fillPath(Shapes::roundedRect(box, radius), Palette::color(look.fill).resolve(appearance));
    Shapes::strokeInside(*painter, box, radius, TriStateToggle::edgeColor(state, appearance),
                         TriStateToggle::kEdgeWidth);
    // The focus ring appears only when focus arrived by keyboard.
    if ((option->state & State_HasFocus) != 0 && (option->state & State_KeyboardFocusChange) != 0) {
        FocusRing::paintWithin(*painter, box, radius, appearance);
    }
    if (state == TriStateToggle::State::all) {
        // For a 14-pixel box the checkmark is 8.4 pixels square, centred.
        const qreal side = box.width() * 0.6;
        Symbols::paint(*painter, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                       QStringLiteral("checkmark"), Qt::white);
    } else if (state == TriStateToggle::State::partial) {
        // The partial mark is a white bar 55% of the box's width (7.7 pixels here) and 2.5 tall,
        // centred.
        const qreal width = box.width() * 0.55;
        painter->fillPath(
            Shapes::roundedRect(QRectF(box.center().x() - width / 2, box.center().y() - 1.25, width, 2.5), 1),
            Qt::white);
    }
    // Restores opacity and render hints before the proxied style draws anything else with the same
    // painter.
    painter->restore();
}

} // namespace harborlite
