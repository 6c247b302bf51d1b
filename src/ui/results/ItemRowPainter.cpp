/*
 * Measures, places and draws one scan item's row for both the painted results list and the row
 * widget. layout() works from the row's two ends inward: the box and icon from the left, then the
 * reveal symbol, size, detail and warning from the right, each taking the edge the previous part
 * left free, and the name and origin get whatever lies between. prepare() runs layout() on a
 * rectangle at the origin and cuts the texts to the widths it found. paint() then only translates
 * each part by the row's top-left corner and draws it.
 */
#include "ui/results/ItemRowPainter.h"

#include "paint/Shapes.h"
#include "shared/Formatting.h"
#include "ui/results/RowPainting.h"
#include "ui/theme/FocusRing.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harborlite::ItemRowPainter {

namespace {

QFont nameFont()
{
    return TypeStyle::rowTitle();
}

QFont detailFont()
{
    return TypeStyle::rowDetail();
}

QFont sizeFont()
{
    // Medium weight at 11.5 points, used both to measure the size column in layout() and to shape
    // the size text in prepare(), so the column and its text agree.
    return TypeStyle::font(11.5, QFont::Medium);
}

int lineHeight(const QFont& font)
{
    // The font's line height, which sets both the row's height and the heights of the name and
    // origin lines.
    return QFontMetrics(font).height();
}

// A detail never takes more than this share of the row, so the name keeps room.
constexpr qreal kDetailShare = 0.35;

} // namespace

QString warningToolTip()
{
    return QCoreApplication::translate("ItemRowPainter", "Check this one before removing it.");
}

QString revealToolTip()
{
    return QCoreApplication::translate("ItemRowPainter", "Reveal in Finder");
}

QString sizeText(const ScanItem& item)
{
    return Format::byteText(item.size);
}

int height(const ScanItem& item)
{
    // Worked case: with a 16-pixel name line and a 14-pixel origin line, texts is 30, taller than
    // the 17-pixel box, so the row is 10 + 30 = 40; without an origin, 16 is under 17 and the row
    // is 10 + 17 = 27.
    const int texts = lineHeight(nameFont()) + (item.origin ? lineHeight(detailFont()) : 0);
    return 2 * kVerticalPadding + std::max(kBoxSide, texts);
}

Layout layout(const QRect& rect, const ScanItem& item)
{
    Layout made;
    // Every part is placed inside the padding: a row 400 wide at x 0 gives an inner rectangle from
    // 9 to 390, 382 wide.
    const QRect inner = rect.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    const int middle = inner.center().y();
    const auto centred = [&](int x, int width, int height) {
        // centred puts a part's middle on the inner middle line, with an even height's extra pixel
        // falling below it; for middle 19 and height 17 the part spans 11 to 27.
        return QRect(x, middle - (height - 1) / 2, width, height);
    };

    made.box = centred(inner.left(), kBoxSide, kBoxSide);
    // right() is the last pixel inside the box, so + 1 reaches the first pixel after it; the icon
    // starts kSpacing beyond that.
    made.icon = centred(made.box.right() + 1 + kSpacing, kIconSide, kIconSide);

    // The reveal symbol's right edge lands on inner.right(): with inner.right() at 390 it spans
    // 380 to 390.
    made.reveal = centred(inner.right() + 1 - kRevealSide, kRevealSide, kRevealSide);
    // The size column is at least kSizeWidth wide and widens to a longer size text, rounded up to
    // a whole pixel.
    const int sizeWidth =
        std::max(kSizeWidth, static_cast<int>(std::ceil(QFontMetricsF(sizeFont()).horizontalAdvance(sizeText(item)))));
    // The size spans the full inner height rather than being centred, since prepare() aligns its
    // text vertically when it is drawn.
    made.size = QRect(made.reveal.left() - kSpacing - sizeWidth, inner.top(), sizeWidth, inner.height());
    // trailing is the leftmost edge taken so far by the right-hand parts; each optional part the
    // item has moves it further left.
    int trailing = made.size.left();
    if (item.detail) {
        const int wanted = static_cast<int>(std::ceil(QFontMetricsF(detailFont()).horizontalAdvance(*item.detail)));
        // The detail is capped at 35% of the inner width: in a 382-wide inner rectangle a detail
        // wanting 200 gets 133, and prepare() cuts its text to fit.
        const int width = std::min(wanted, static_cast<int>(inner.width() * kDetailShare));
        made.detail = QRect(trailing - kSpacing - width, inner.top(), width, inner.height());
        trailing = made.detail.left();
    }
    if (item.requiresReview) {
        // The warning is centred vertically like the box and sits left of the detail, or of the
        // size when there is no detail.
        made.warning = centred(trailing - kSpacing - kWarningSide, kWarningSide, kWarningSide);
        trailing = made.warning.left();
    }

    const int textLeft = made.icon.right() + 1 + kSpacing;
    // The text stops two spacings plus kMinimumSpacer short of trailing, leaving at least 26
    // pixels between the name and the first right-hand part.
    const int textRight = trailing - kSpacing - kMinimumSpacer - kSpacing;
    // On a row too narrow for both ends, textRight falls left of textLeft and the width clamps to
    // 0 rather than going negative.
    const int textWidth = std::max(0, textRight - textLeft);
    const int nameHeight = lineHeight(nameFont());
    if (item.origin) {
        const int originHeight = lineHeight(detailFont());
        // With an origin, name and origin form one block centred on the middle line: middle 19
        // with a 16 name and 14 origin gives top 4, the name on 4 to 19 and the origin on 20 to
        // 33.
        const int top = middle - (nameHeight + originHeight) / 2;
        made.name = QRect(textLeft, top, textWidth, nameHeight);
        made.origin = QRect(textLeft, top + nameHeight, textWidth, originHeight);
    } else {
        made.name = centred(textLeft, textWidth, nameHeight);
    }
    return made;
}

QString shownName(const ScanItem& item, int width)
{
    return QFontMetrics(nameFont()).elidedText(item.displayName, Qt::ElideMiddle, width);
}

QString shownOrigin(const ScanItem& item, int width)
{
    return item.origin ? QFontMetrics(detailFont()).elidedText(*item.origin, Qt::ElideMiddle, width) : QString();
}

Prepared prepare(const QSize& size, const ScanItem& item)
{
    Prepared made;
    // Laid out at (0, 0), so the result depends only on the size and the item and serves a row at
    // any position; paint() translates each part by the row's top-left corner.
    made.layout = layout(QRect(QPoint(0, 0), size), item);
    constexpr int leading = Qt::AlignLeft | Qt::AlignVCenter;
    // Each text is shaped once, with the application's layout direction as it is when the row is
    // prepared.
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    made.name = ShapedText(shownName(item, made.layout.name.width()), nameFont(), leading, direction);
    if (item.origin) {
        made.origin = ShapedText(shownOrigin(item, made.layout.origin.width()), detailFont(), leading, direction);
    }
    if (item.detail) {
        // Unlike the name and origin, the detail is cut at its end.
        made.detail =
            ShapedText(QFontMetrics(detailFont()).elidedText(*item.detail, Qt::ElideRight, made.layout.detail.width()),
                       detailFont(), leading, direction);
    }
    // The size is never cut: layout() already widened its column to hold the whole text.
    made.size = ShapedText(sizeText(item), sizeFont(), Qt::AlignRight | Qt::AlignVCenter, direction);
    return made;
}

void paint(QPainter& painter, const QRect& rect, const ScanItem& item, const QIcon& icon, bool hovering, bool focused,
           Appearance appearance)
{
    // Prepares the row afresh on every call; PreparedRows keeps prepared rows for the results list
    // instead.
    paint(painter, rect, prepare(rect.size(), item), item, icon, hovering, focused, appearance);
}

void paint(QPainter& painter, const QRect& rect, const Prepared& prepared, const ScanItem& item, const QIcon& icon,
           bool hovering, bool focused, Appearance appearance)
{
    const QPoint at = rect.topLeft();
    const Layout& parts = prepared.layout;
    // save and restore keep the antialiasing hint and the pens set below out of the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovering) {
        painter.fillPath(Shapes::roundedRect(rect, kCornerRadius),
                         Shapes::faded(Palette::mint().resolve(appearance), kHoverOpacity));
    }
    // The whole row shows that Space and the arrows act on it.
    if (focused) {
        FocusRing::paintWithin(painter, rect, kCornerRadius, appearance);
    }
    // An item maps its selected flag to only the all or none state.
    RowPainting::paintBox(painter, parts.box.translated(at),
                          item.isSelected ? ScanGroup::SelectionState::all : ScanGroup::SelectionState::none,
                          appearance);
    icon.paint(&painter, parts.icon.translated(at));

    painter.setPen(Palette::ink().resolve(appearance));
    prepared.name.draw(painter, parts.name.translated(at));
    // The origin and the detail share the tertiary ink, set once before both.
    painter.setPen(Palette::inkTertiary().resolve(appearance));
    if (item.origin) {
        prepared.origin.draw(painter, parts.origin.translated(at));
    }
    if (item.detail) {
        prepared.detail.draw(painter, parts.detail.translated(at));
    }
    if (item.requiresReview) {
        Symbols::paint(painter, parts.warning.translated(at), QStringLiteral("exclamationmark.triangle.fill"),
                       Palette::warning().resolve(appearance));
    }
    painter.setPen(Palette::inkSecondary().resolve(appearance));
    prepared.size.draw(painter, parts.size.translated(at));
    // The reveal symbol takes the deep accent whenever the pointer is anywhere over the row, not
    // only over the symbol.
    Symbols::paint(painter, parts.reveal.translated(at), QStringLiteral("arrow.up.forward.app"),
                   (hovering ? Palette::accentDeep() : Palette::inkTertiary()).resolve(appearance));
    painter.restore();
}

} // namespace harborlite::ItemRowPainter
