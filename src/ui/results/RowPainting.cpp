/*
 * Paints a results row's small controls straight onto a QPainter: the tri-state selection box, the
 * status pill and the plain capsule button. The pill and the button each come with a size function
 * that uses the same font its painter sets, so a rect sized by pillSize or buttonSize fits the
 * text drawn into it. The box maps a group's selection state onto the toggle's look and draws
 * through the surface cache, under a key built from its resolved colours and mark. The pill and
 * button painters save and restore the painter around their changes.
 */
#include "ui/results/RowPainting.h"

#include "paint/Shapes.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/StatusPill.h"
#include "ui/components/TriStateToggle.h"
#include "ui/paintcache/PictureKey.h"
#include "ui/paintcache/SurfaceCache.h"
#include "ui/theme/FocusRing.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QPainter>

namespace harborlite::RowPainting {

namespace {

// Shared by buttonSize and paintPlainButton, so the measured title width matches the drawn one.
QFont buttonFont()
{
    return TypeStyle::font(12, QFont::DemiBold);
}

} // namespace

// The none case leaves the switch by break and takes the final return. That return also covers any
// value outside the listed cases.
TriStateToggle::State toggleState(ScanGroup::SelectionState state)
{
    switch (state) {
    case ScanGroup::SelectionState::partial:
        return TriStateToggle::State::partial;
    case ScanGroup::SelectionState::all:
        return TriStateToggle::State::all;
    case ScanGroup::SelectionState::none:
        break;
    }
    return TriStateToggle::State::none;
}

void paintBox(QPainter& painter, const QRectF& square, ScanGroup::SelectionState state, Appearance appearance)
{
    // chosen.fill is a palette role resolved for the appearance, while the edge colour comes from
    // a separate TriStateToggle call for the same state.
    const TriStateToggle::Look chosen = TriStateToggle::look(toggleState(state));
    const QColor fill = Palette::color(chosen.fill).resolve(appearance);
    const QColor edge = TriStateToggle::edgeColor(toggleState(state), appearance);
    // Every row draws one of a few boxes: each is drawn once and copied.
    const QString key = QStringLiteral("box-%1-%2-%3").arg(fill.rgba()).arg(edge.rgba()).arg(int(chosen.mark));
    // Everything the callback paints depends only on fill, edge and chosen.mark. The key encodes
    // all three, the colours as rgba integers and the mark as its enum value, so equal keys mean
    // equal drawings.
    SurfaceCache::draw(
        painter, square, TriStateToggle::kCornerRadius, key, [&](QPainter& onto, const QRectF& box, qreal radius) {
            onto.save();
            onto.setRenderHint(QPainter::Antialiasing);
            onto.fillPath(Shapes::roundedRect(box, radius), fill);
            Shapes::strokeInside(onto, box, radius, edge, TriStateToggle::kEdgeWidth);
            const QPointF centre = box.center();
            switch (chosen.mark) {
            case TriStateToggle::Mark::bar:
                // The partial state's bar is kBarWidth by kBarHeight with corner radius 1, centred
                // by subtracting half of each side from the box centre.
                onto.fillPath(Shapes::roundedRect(QRectF(centre.x() - TriStateToggle::kBarWidth / 2,
                                                         centre.y() - TriStateToggle::kBarHeight / 2,
                                                         TriStateToggle::kBarWidth, TriStateToggle::kBarHeight),
                                                  1),
                              Qt::white);
                break;
            case TriStateToggle::Mark::checkmark: {
                const qreal side = TriStateToggle::kCheckmarkSide;
                // The checkmark symbol sits in a kCheckmarkSide square, centred the same way as
                // the bar.
                Symbols::paint(onto, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                               QStringLiteral("checkmark"), Qt::white);
                break;
            }
            // With no mark, the box is only filled and stroked.
            case TriStateToggle::Mark::none:
                break;
            }
            onto.restore();
        });
}

QSizeF pillSize(const QString& text, bool hasSymbol)
{
    const QFontMetricsF metrics(TypeStyle::pill());
    // The text's advance and line height in the pill font; StatusPill::size turns them, with or
    // without symbol room, into the pill's outer size.
    return StatusPill::size({metrics.horizontalAdvance(text), metrics.height()}, hasSymbol);
}

void paintPill(QPainter& painter, const QRectF& rect, const QString& text, const QColor& tint,
               const std::optional<QString>& symbol)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The capsule takes the tint faded to kFillOpacity, while the symbol and text use the full
    // tint, so the label stands out from its own background.
    painter.fillPath(Shapes::capsule(rect), Shapes::faded(tint, StatusPill::kFillOpacity));
    // Content runs left to right from the padding: the symbol if there is one, then kSpacing, then
    // the text.
    qreal x = rect.left() + StatusPill::kHorizontalPadding;
    if (symbol) {
        const qreal side = StatusPill::kSymbolSide;
        Symbols::paint(painter, QRectF(x, rect.center().y() - side / 2, side, side), *symbol, tint);
        x += side + StatusPill::kSpacing;
    }
    painter.setFont(TypeStyle::pill());
    painter.setPen(tint);
    // The text rect starts wherever the symbol left x and spans the pill's full height, so
    // AlignVCenter centres it vertically on the pill.
    painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

QSizeF buttonSize(const QString& title)
{
    // Width is the title's advance plus the horizontal padding on both sides, and height is the
    // line height plus the vertical padding on both sides. For example, a 40-wide title with a
    // padding of 10 gives a width of 60.
    const QFontMetricsF metrics(buttonFont());
    return {metrics.horizontalAdvance(title) + 2 * GlassCompatButtonStyle::kHorizontalPadding,
            metrics.height() + 2 * GlassCompatButtonStyle::kVerticalPadding};
}

void paintPlainButton(QPainter& painter, const QRectF& rect, const QString& title, Appearance appearance, bool hovered,
                      bool focused)
{
    // The first two flags are passed as false, so here only hovering changes the fill's opacity.
    const GlassCompatButtonStyle::Fill fill = GlassCompatButtonStyle::fill(false, false, hovered);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = Shapes::capsule(rect);
    // The card colour, resolved for the appearance and faded by the fill's opacity.
    painter.fillPath(shape, Shapes::faded(Palette::card().resolve(appearance), fill.opacity));
    // A stroke radius of half the height matches the capsule's round ends.
    Shapes::strokeInside(painter, rect, rect.height() / 2, GlassCompatButtonStyle::edgeColor(false, appearance),
                         GlassCompatButtonStyle::kEdgeWidth);
    if (focused) {
        // The focus ring sits kMargin outside the button on every side. Its radius is half the
        // enlarged height, so it stays a capsule.
        const qreal margin = FocusRing::kMargin;
        const QRectF around = rect.adjusted(-margin, -margin, margin, margin);
        FocusRing::paint(painter, around, around.height() / 2, appearance);
    }
    // Same font as buttonSize, so the centred title fits a rect sized by it.
    painter.setFont(buttonFont());
    painter.setPen(GlassCompatButtonStyle::labelColor(false, appearance));
    painter.drawText(rect, Qt::AlignCenter, title);
    painter.restore();
}

} // namespace harborlite::RowPainting
