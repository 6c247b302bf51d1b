/*
 * Paints the results list's cards and every row but the section headers, and computes where each
 * part of a row lies for hit testing and tooltips. Group headers are laid out by groupParts, used
 * for both painting and targets so that clicks land on what was drawn. Their shaped texts are kept
 * in a bounded cache keyed by what they show and their size. The list brackets each painted part
 * with beginPart and endPart, which set the clip and the appearance the row paints use. Section
 * cards get a soft shadow that is blurred at a fixed height and drawn in clipped slices to fit
 * cards of any height.
 */
#include "ui/results/ResultsListPainter.h"

#include "paint/Shapes.h"
#include "ui/components/InnerCard.h"
#include "ui/paintcache/PictureKey.h"
#include "ui/results/ItemRowPainter.h"
#include "ui/results/ResultsList.h"
#include "ui/results/RowPainting.h"
#include "ui/theme/FocusRing.h"
#include "ui/theme/GlassSurface.h"
#include "ui/theme/LayerStack.h"
#include "ui/theme/ShapedText.h"
#include "ui/theme/SoftShadow.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <memory>

namespace harborlite {

namespace {

using Kind = ResultsModel::Kind;

constexpr int kGroupSpacing = 10;
constexpr int kGroupSymbolWidth = 17;
constexpr qreal kGroupSymbolSide = 13;
constexpr int kGroupSizeWidth = 68;
constexpr int kChevronSide = 10;
// The chevron's square for placement and clicks; the chevron itself is drawn kChevronSide wide
// inside it.
constexpr int kChevronTarget = 18;
constexpr int kCountPaddingX = 6;
constexpr int kCountPaddingY = 2;
constexpr qreal kCountFillOpacity = 0.7;
constexpr int kMinimumSpacer = 8;
constexpr qreal kShadowRadius = 16;
constexpr qreal kShadowOpacity = 0.08;
// A card shorter than this is shaded as the ends of a card this tall: the
// upper half of that shadow over the card's top, the lower half over its
// bottom.
constexpr int kShadowLeastRows = 128;
// Small targets take a few pixels more than they draw.
constexpr int kTargetSlack = 3;
// How far the current group header's mark stands off its parts: as far as the
// gap above an expanded group's items, which its row keeps below it.
constexpr int kCurrentMarkOutset = ResultsModel::kBlockTop;

QFont groupTitleFont()
{
    return TypeStyle::font(12.5, QFont::DemiBold);
}

QFont countFont()
{
    return TypeStyle::font(10.5, QFont::DemiBold);
}

QFont groupSizeFont()
{
    return TypeStyle::font(12, QFont::Bold);
}

QFont sectionTextFont()
{
    return TypeStyle::font(12, QFont::Normal);
}

// Rounds up, so a text 40.2 pixels wide gets 41 and its slot never cuts it.
int textWidth(const QFont& font, const QString& text)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// Group titles have no line limit: they wrap between words, and inside a word
// longer than the line.
QTextOption titleOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Counts the lines the title breaks into at `width` and multiplies by one line's height, so three
// lines of a 17-pixel font give 51.
int wrappedTitleHeight(const QString& title, int width)
{
    const QFont font = groupTitleFont();
    QTextLayout layout(title, font);
    layout.setTextOption(titleOption());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of 0 or less is taken as 1, so every line still takes at least one glyph and the
        // loop ends.
        line.setLineWidth(std::max(1, width));
        ++lines;
    }
    layout.endLayout();
    // At least one line's height, even when the layout made no line.
    return std::max(1, lines) * QFontMetrics(font).height();
}

// Where the parts of a group header lie inside its content rectangle.
struct GroupParts {
    QRect box;
    QRect symbol;
    QRect title;
    QRect subtitle;
    QRect pill;
    QRect count;
    QRect size;
    QRect chevron;
};

// `titleHeight` is the title's height at the width it gets (one line unless measured).
GroupParts groupParts(const QRect& content, const ResultsPresentation::GroupHeader& header, bool hasSubtitle,
                      int titleHeight)
{
    GroupParts made;
    const int middle = content.center().y();
    const auto centred = [&](int x, int width, int height) {
        // Centres on the content's middle row with any odd pixel below: height 13 at middle 20
        // spans 14 to 26, and height 18 spans 12 to 29.
        return QRect(x, middle - (height - 1) / 2, width, height);
    };
    made.box = centred(content.left(), ItemRowPainter::kBoxSide, ItemRowPainter::kBoxSide);
    made.symbol = centred(made.box.right() + 1 + kGroupSpacing, kGroupSymbolWidth, kGroupSymbolWidth);
    made.chevron = centred(content.right() + 1 - kChevronTarget, kChevronTarget, kChevronTarget);
    const int sizeWidth = std::max(kGroupSizeWidth, textWidth(groupSizeFont(), header.size));
    // The size spans the content's full height and is centred by its text's vertical alignment
    // instead.
    made.size = QRect(made.chevron.left() - kGroupSpacing - sizeWidth, content.top(), sizeWidth, content.height());
    const QFontMetrics countMetrics(countFont());
    const int countWidth = textWidth(countFont(), header.count) + 2 * kCountPaddingX;
    made.count =
        centred(made.size.left() - kGroupSpacing - countWidth, countWidth, countMetrics.height() + 2 * kCountPaddingY);
    int trailing = made.count.left();
    if (header.showsReview) {
        const QSizeF pill = RowPainting::pillSize(ResultsPresentation::reviewPillText(), true);
        const int width = static_cast<int>(std::ceil(pill.width()));
        made.pill = centred(trailing - kGroupSpacing - width, width, static_cast<int>(std::ceil(pill.height())));
        trailing = made.pill.left();
    }
    const int left = made.symbol.right() + 1 + kGroupSpacing;
    const int right = trailing - kGroupSpacing - kMinimumSpacer - kGroupSpacing;
    // A row too narrow for the trailing parts gives the title a width of 0 rather than a negative
    // one.
    const int width = std::max(0, right - left);
    const int subtitleHeight = hasSubtitle ? QFontMetrics(TypeStyle::rowDetail()).height() : 0;
    // Title and subtitle are centred as one block, with one pixel between them.
    const int top = middle - (titleHeight + (hasSubtitle ? 1 + subtitleHeight : 0)) / 2;
    made.title = QRect(left, top, width, titleHeight);
    if (hasSubtitle) {
        made.subtitle = QRect(left, top + titleHeight + 1, width, subtitleHeight);
    }
    return made;
}

// Centred across the content and placed at its top: content from 0 to 399 has centre 199, so a
// 100-wide button starts at 149.
QRect showMoreButton(const QRect& content, const QString& title)
{
    const QSizeF size = RowPainting::buttonSize(title);
    const int width = static_cast<int>(std::ceil(size.width()));
    const int height = static_cast<int>(std::ceil(size.height()));
    return QRect(content.center().x() - width / 2, content.top(), width, height);
}

} // namespace

// A group header as measured for its size: where its parts lie (in a content
// rectangle at the origin) and its texts shaped, so a repaint only draws them.
struct PreparedGroupHeader {
    // Placed in a content rectangle at the origin; paintGroup moves the parts to the row's place,
    // so one prepared header serves the row wherever it is scrolled.
    GroupParts parts;
    // Empty when the title wraps.
    ShapedText title;
    // When set, the title is drawn by drawText on every paint instead of from `title`.
    bool titleWraps = false;
    ShapedText subtitle;
    ShapedText count;
    ShapedText size;
};

namespace {

// The title height decides the parts' vertical places, so a new measurement needs a new
// preparation, which the cache key in paintGroup ensures.
PreparedGroupHeader prepareGroupHeader(const QSize& size, const ScanGroup& group,
                                       const ResultsPresentation::GroupHeader& header, int titleHeight)
{
    PreparedGroupHeader made;
    made.parts = groupParts(QRect(QPoint(0, 0), size), header, !group.subtitle.isEmpty(), titleHeight);
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    // A title on one line is drawn as drawText lays it out; a wrapped one
    // is left to drawText, which places its lines.
    made.titleWraps = titleHeight > QFontMetrics(groupTitleFont()).height()
        || textWidth(groupTitleFont(), group.title) > made.parts.title.width();
    if (!made.titleWraps) {
        made.title = ShapedText(group.title, groupTitleFont(), Qt::AlignLeft | Qt::AlignTop, direction);
    }
    if (!made.parts.subtitle.isEmpty()) {
        // The subtitle keeps one line: it is elided at the right to its slot's width.
        made.subtitle = ShapedText(QFontMetrics(TypeStyle::rowDetail())
                                       .elidedText(group.subtitle, Qt::ElideRight, made.parts.subtitle.width()),
                                   TypeStyle::rowDetail(), Qt::AlignLeft | Qt::AlignVCenter, direction);
    }
    made.count = ShapedText(header.count, countFont(), Qt::AlignCenter, direction);
    made.size = ShapedText(header.size, groupSizeFont(), Qt::AlignRight | Qt::AlignVCenter, direction);
    return made;
}

} // namespace

// A group's header row: box, symbol, title (and subtitle), "Review" pill,
// count, size and chevron, from its texts as prepared for its size.
void ResultsListPainter::paintGroup(QPainter& painter, const QRect& area, const ScanGroup& group,
                                    const ResultsPresentation::GroupHeader& header, int titleHeight,
                                    Appearance appearance, bool focused) const
{
    // Any change to a shown text, the review pill, the title height or the row size gives a new
    // key, so an outdated preparation is never drawn; old entries leave the cache once it holds
    // more than kMostGroups.
    const RowKey key{
        .id = group.id,
        .content =
            qHashMulti(0, group.title, group.subtitle, header.count, header.size, header.showsReview, titleHeight),
        .size = area.size(),
    };
    const PreparedGroupHeader* prepared = preparedGroups_.object(key);
    if (prepared == nullptr) {
        auto made = std::make_unique<PreparedGroupHeader>(prepareGroupHeader(area.size(), group, header, titleHeight));
        prepared = made.get();
        // QCache owns the header from here, so the unique_ptr lets go of it only after the insert.
        preparedGroups_.insert(key, made.release());
        // Counts every preparation for preparedGroupHeaders; it is not reset when the cache is
        // cleared.
        ++groupsPrepared_;
    }
    const QPoint at = area.topLeft();
    const auto placed = [&](const QRect& part) { return part.translated(at); };
    const GroupParts& parts = prepared->parts;
    // The whole header shows that Space and Return act on it: the mark
    // stands off its parts, inside the group's card and the header's row.
    if (focused) {
        // The ring grows past the content on every side, and its corner radius shrinks by the same
        // amount.
        const QRect mark =
            area.marginsAdded(QMargins(kCurrentMarkOutset, kCurrentMarkOutset, kCurrentMarkOutset, kCurrentMarkOutset));
        FocusRing::paintWithin(painter, mark, ResultsModel::kGroupRadius - kCurrentMarkOutset, appearance);
    }
    RowPainting::paintBox(painter, placed(parts.box), header.state, appearance);
    const QRect symbolPart = placed(parts.symbol);
    // The 13-pixel symbol is centred one pixel right of and below the slot's centre(): a slot at x
    // 0 gives centre 8, so the symbol spans 2.5 to 15.5.
    const QRectF symbol(symbolPart.center().x() + 1 - kGroupSymbolSide / 2,
                        symbolPart.center().y() + 1 - kGroupSymbolSide / 2, kGroupSymbolSide, kGroupSymbolSide);
    Symbols::paint(painter, symbol, group.symbol, Palette::accentDeep().resolve(appearance));

    painter.setPen(Palette::ink().resolve(appearance));
    if (prepared->titleWraps) {
        painter.setFont(groupTitleFont());
        // The same wrap option as wrappedTitleHeight, so the lines break where they were counted.
        painter.drawText(QRectF(placed(parts.title)), group.title, titleOption());
    } else {
        prepared->title.draw(painter, placed(parts.title));
    }
    if (!parts.subtitle.isEmpty()) {
        painter.setPen(Palette::inkTertiary().resolve(appearance));
        prepared->subtitle.draw(painter, placed(parts.subtitle));
    }
    if (header.showsReview) {
        RowPainting::paintPill(painter, placed(parts.pill), ResultsPresentation::reviewPillText(),
                               Palette::warning().resolve(appearance), QStringLiteral("hand.raised.fill"));
    }
    // The count sits on a capsule of the hairline colour at 70% opacity.
    painter.fillPath(Shapes::capsule(placed(parts.count)),
                     Shapes::faded(Palette::hairline().resolve(appearance), kCountFillOpacity));
    painter.setPen(Palette::inkTertiary().resolve(appearance));
    prepared->count.draw(painter, placed(parts.count));

    painter.setPen(Palette::ink().resolve(appearance));
    prepared->size.draw(painter, placed(parts.size));

    const QPointF centre = QRectF(placed(parts.chevron)).center();
    // Rotating about the chevron's centre turns it down by 90 degrees when the group is expanded;
    // restore undoes the move and the turn for the parts painted after it.
    painter.save();
    painter.translate(centre);
    painter.rotate(group.isExpanded ? 90 : 0);
    Symbols::paint(painter, QRectF(-kChevronSide / 2.0, -kChevronSide / 2.0, kChevronSide, kChevronSide),
                   QStringLiteral("chevron.right"), Palette::inkSecondary().resolve(appearance));
    painter.restore();
}

// Parented to the list, so Qt deletes it with the list. The shadow is made once, at its fixed
// radius and opacity.
ResultsListPainter::ResultsListPainter(ResultsList& list, const ResultsModel& rows, int headerHeight,
                                       std::function<QIcon(const QString&)> iconForFile)
    : QStyledItemDelegate(&list)
    , list_(list)
    , rows_(rows)
    , headerHeight_(headerHeight)
    , iconForFile_(std::move(iconForFile))
    , shadow_(std::make_unique<SoftShadow>(kShadowRadius, kShadowOpacity))
{
}

ResultsListPainter::~ResultsListPainter() = default;

// Needed after a font change, because both caches hold sizes and shaped texts measured in the old
// fonts.
void ResultsListPainter::forgetPreparedRows()
{
    preparedRows_.clear();
    preparedGroups_.clear();
}

// The horizontal span and the top inset come from the model for the row's kind. The height is
// fixed for section headers and measured for items. Group headers, section texts and show-more
// rows fill the row down to the model's bottom inset. For example, a row from 100 to 159 with
// insets of 8 gives content from 108, 44 tall.
QRect ResultsListPainter::content(const ResultsModel::Row& row, const QRect& rect) const
{
    const auto [left, right] = ResultsModel::contentSpan(row.kind, rect.width());
    const int top = rect.top() + ResultsModel::contentTop(row);
    int height = 0;
    switch (row.kind) {
    case Kind::sectionHeader:
        height = headerHeight_;
        break;
    case Kind::item:
        // An item that is gone is measured as a default item, so the rectangle stays defined.
        height = ItemRowPainter::height(rows_.item(row) ? *rows_.item(row) : ScanItem{});
        break;
    case Kind::groupHeader:
    case Kind::sectionText:
    case Kind::showMore:
        height = rect.bottom() + 1 - ResultsModel::contentBottom(row) - top;
        break;
    }
    return QRect(rect.left() + left, top, right - left, height);
}

QRect ResultsListPainter::targetRect(const ResultsModel::Row& row, const QRect& rect, RowTarget target) const
{
    const QRect area = content(row, rect);
    switch (row.kind) {
    // Uses the same groupParts and title height as painting, so the box and chevron targets lie
    // exactly where they are drawn.
    case Kind::groupHeader: {
        const ScanGroup* group = rows_.group(row);
        if (!group) {
            return {};
        }
        const GroupParts parts =
            groupParts(area, rows_.header(*group), !group->subtitle.isEmpty(), rows_.titleHeight(group->id));
        switch (target) {
        case RowTarget::box:
            // Boxes take kTargetSlack pixels more on each side: a 16-pixel box answers clicks over
            // 22 pixels.
            return parts.box.adjusted(-kTargetSlack, -kTargetSlack, kTargetSlack, kTargetSlack);
        case RowTarget::chevron:
            return parts.chevron;
        case RowTarget::header:
            return area.adjusted(-ResultsModel::kGroupPadding, -ResultsModel::kGroupPadding,
                                 ResultsModel::kGroupPadding, row.lastInGroup ? ResultsModel::kGroupPadding : 0);
        default:
            return {};
        }
    }
    case Kind::item: {
        const ScanItem* item = rows_.item(row);
        if (!item) {
            return {};
        }
        const ItemRowPainter::Layout parts = ItemRowPainter::layout(area, *item);
        switch (target) {
        case RowTarget::box:
            return parts.box.adjusted(-kTargetSlack, -kTargetSlack, kTargetSlack, kTargetSlack);
        case RowTarget::reveal:
            return parts.reveal.adjusted(-4, -4, 4, 4);
        case RowTarget::warning:
            return parts.warning;
        default:
            return {};
        }
    }
    case Kind::showMore:
        if (target == RowTarget::showMore) {
            if (const auto paging = rows_.paging(row)) {
                return showMoreButton(area, paging->title);
            }
        }
        return {};
    case Kind::sectionHeader:
    case Kind::sectionText:
        // Section headers and texts have no targets, since their widgets and plain text take no
        // clicks here.
        break;
    }
    return {};
}

QRect ResultsListPainter::iconRect(const ResultsModel::Row& row, const QRect& rect) const
{
    const ScanItem* item = row.kind == Kind::item ? rows_.item(row) : nullptr;
    return item ? ItemRowPainter::layout(content(row, rect), *item).icon : QRect();
}

// The title's width does not depend on its height, so placing the parts with the stored height
// still gives the width to wrap at.
int ResultsListPainter::measuredTitleHeight(const ResultsModel::Row& row, const QRect& rect) const
{
    const ScanGroup* group = rows_.group(row);
    if (!group) {
        return rows_.titleHeight(row.key);
    }
    const GroupParts parts =
        groupParts(content(row, rect), rows_.header(*group), !group->subtitle.isEmpty(), rows_.titleHeight(group->id));
    return wrappedTitleHeight(group->title, parts.title.width());
}

// Held until endPart, so every row painted in between clips to the part and reuses its appearance.
void ResultsListPainter::beginPart(const QRect& part, Appearance appearance)
{
    part_ = part;
    appearance_ = appearance;
}

void ResultsListPainter::endPart()
{
    part_ = {};
    // Outside a part, rows are not clipped and look up their appearance for each row.
    appearance_.reset();
}

QSize ResultsListPainter::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Every row takes the viewport's full width; its height comes from the model for that width,
    // including measured title heights.
    const int width = list_.viewport()->width();
    return {width, rows_.rowHeight(index.row(), width, headerHeight_)};
}

void ResultsListPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ResultsModel::Row& row = rows_.row(index.row());
    const Appearance appearance = appearance_ ? *appearance_ : Palette::appearance(&list_);
    const QRect area = content(row, option.rect);
    // Only the current row of a focused list shows the focus mark.
    const bool focused = list_.hasFocus() && list_.currentIndex() == index;
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!part_.isNull()) {
        painter->setClipRect(part_, Qt::IntersectClip);
    }
    switch (row.kind) {
    case Kind::sectionHeader:
        // Nothing is drawn: the section header widget covers this row.
        break;
    case Kind::sectionText:
        painter->setFont(sectionTextFont());
        painter->setPen(Palette::inkTertiary().resolve(appearance));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, rows_.text(row));
        break;
    case Kind::groupHeader:
        if (const ScanGroup* group = rows_.group(row)) {
            // A title measured taller than its row was laid out for
            // stays inside the row until the rows are laid out again.
            painter->setClipRect(option.rect, Qt::IntersectClip);
            paintGroup(*painter, area, *group, rows_.header(*group), rows_.titleHeight(group->id), appearance, focused);
        }
        break;
    case Kind::item:
        if (const ScanItem* item = rows_.item(row)) {
            // An empty icon when the list gave no icon source.
            const QIcon icon = iconForFile_ ? iconForFile_(item->url) : QIcon();
            preparedRows_.paint(*painter, area, *item, icon, hovered, focused, appearance);
        }
        break;
    case Kind::showMore:
        if (const auto paging = rows_.paging(row)) {
            const QRect button = showMoreButton(area, paging->title);
            // The row's hover state covers the whole row, so the button is shown as hovered only
            // while the cursor, mapped into the viewport, lies inside the button.
            const bool overButton = hovered && button.contains(list_.viewport()->mapFromGlobal(QCursor::pos()));
            RowPainting::paintPlainButton(*painter, button, paging->title, appearance, overButton, focused);
        }
        break;
    }
    painter->restore();
}

// Tooltips for valid rows come from the list's toolTipAt at the event's viewport point. An empty
// tip hides any tooltip still shown and reports the event unhandled. Other events and invalid
// indexes go to the base class.
bool ResultsListPainter::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString tip = list_.toolTipAt(event->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

QMargins ResultsListPainter::shadowReach() const
{
    // One pixel more on each side, rounded to whole pixels, so the painted part fully holds a blur
    // edge that falls between pixels.
    return (shadow_->margins() + QMarginsF(1, 1, 1, 1)).toMargins();
}

// A short card splits at half its height, so 90 gives 45. A tall card splits at the largest of 64
// and the shadow's unsteady depth plus or minus its vertical offset, rounded up; a depth of 20
// with an offset of 4 gives max(64, 24, 16) = 64.
int ResultsListPainter::shadowSplit(const QRect& card) const
{
    if (card.height() < kShadowLeastRows) {
        return card.height() / 2;
    }
    const qreal depth = shadow_->unsteadyDepth(ResultsModel::kCardRadius);
    return std::max(
        {kShadowLeastRows / 2, int(std::ceil(depth + shadow_->offsetY())), int(std::ceil(depth - shadow_->offsetY()))});
}

// Tall cards get the shadow drawn at their own size. A shorter card gets the shadow of a 128-tall
// card twice, each copy clipped to one half.
void ResultsListPainter::paintCardShadow(QPainter& painter, const QRect& card, const QColor& color)
{
    if (card.height() >= kShadowLeastRows) {
        shadow_->paint(painter, QRectF(card), ResultsModel::kCardRadius, color);
        return;
    }
    // The upper half of a tall card's shadow down to the middle row (which
    // it keeps when the card's rows are odd), the lower half below.
    const QMargins reach = shadowReach();
    // A card at 0 that is 90 tall splits at 45; one 91 tall splits at 46, so the middle row 45
    // stays with the upper half.
    const int lower = card.top() + card.height() - card.height() / 2;
    const auto half = [&](int top, int end, int surfaceTop) {
        painter.save();
        painter.setClipRect(
            QRect(card.left() - reach.left(), top, card.width() + reach.left() + reach.right(), end - top),
            Qt::IntersectClip);
        shadow_->paint(painter, QRectF(card.left(), surfaceTop, card.width(), kShadowLeastRows),
                       ResultsModel::kCardRadius, color);
        painter.restore();
    };
    half(card.top() - reach.top(), lower, card.top());
    // The lower copy is placed so its bottom meets the card's bottom: for the 90-tall card it
    // starts at 90 - 128 = -38.
    half(lower, card.bottom() + 1 + reach.bottom(), card.bottom() + 1 - kShadowLeastRows);
}

// Sections are added first, each with its shadow and then its glass, and every group's inner card
// after them. Each layer carries a look made from its kind, its surface look or colour, and its
// left edge and width.
void ResultsListPainter::paintCards(QPainter& painter, const Cards& cards, const QRect& area)
{
    const Appearance appearance = appearance_ ? *appearance_ : Palette::appearance(&list_);
    const QColor shadowColor = Palette::accentDeep().resolve(appearance);
    const QString glassLook = GlassSurface::look(appearance);
    const QString innerLook = InnerCard::surfaceLook(false, appearance);
    // Shadow, glass and a group's inner card lie over one another down most
    // of the list: laid as one stack, their rows between the corners blend once.
    LayerStack stack;
    const QMargins reach = shadowReach();
    for (const QRect& card : cards.sections) {
        const int split = shadowSplit(card);
        // The shadow layer reaches past the card by the shadow's reach; the rows from top + split
        // to bottom - split are the ones shadowSplit says are alike.
        stack.add(
            card.top() - reach.top(), card.bottom() + reach.bottom(), card.top() + split, card.bottom() - split,
            [this, card, shadowColor](QPainter& onto) { paintCardShadow(onto, card, shadowColor); },
            PictureLook::of(u"card-shadow", card.left(), card.width(), shadowColor));
        stack.addRoundedRect(
            card, ResultsModel::kCardRadius,
            [card, appearance](QPainter& onto) {
                GlassSurface::paint(onto, QRectF(card), ResultsModel::kCardRadius, appearance);
            },
            PictureLook::of(u"card", glassLook, card.left(), card.width()));
    }
    for (const QRect& card : cards.groups) {
        stack.addRoundedRect(
            card, ResultsModel::kGroupRadius,
            [card, appearance](QPainter& onto) {
                InnerCard::paintFill(onto, card, ResultsModel::kGroupRadius, false, appearance);
                InnerCard::paintBorder(onto, card, ResultsModel::kGroupRadius, false, appearance);
            },
            PictureLook::of(u"card", innerLook, card.left(), card.width()));
    }
    // Only `area` of the stacked layers is painted.
    stack.paint(painter, area);
}

} // namespace harborlite
