/*
 * Flattens the scan session's results into one list of rows for a Qt list view and keeps that list
 * in step as the results change. The constructor measures the font-dependent heights once and
 * builds every section with build(). refresh() rebuilds each section and diffs it against the
 * current rows by their matching leading and trailing runs, so only the changed middle is removed
 * and inserted. Rows store indices and ids rather than data, and group() and item() look them up
 * in the session on every read, dropping rows whose ids no longer match. The per-group state kept
 * here (visible counts, measured title heights and cached headers) is keyed by group id.
 */
#include "ui/results/ResultsModel.h"

#include "model/ScanSession.h"
#include "ui/results/ItemRowPainter.h"
#include "ui/results/RowPainting.h"
#include "ui/theme/TypeStyle.h"

#include <QFontMetrics>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace harborlite {

namespace {

// The number of items listed when a group is first expanded. Each showMore() adds kPageStep, so a
// group shows 40 items, then 240, then 440.
constexpr int kFirstPage = 40;
constexpr int kPageStep = 200;

QFont sectionTextFont()
{
    return TypeStyle::font(12, QFont::Normal);
}

// The minimum content height of a group header is the largest of 17, a one-line title plus its
// 1-pixel gap and the subtitle line, and the review pill. rowHeight() adds the same gap when a
// title wraps, so the two agree for one-line titles.
int groupHeaderContentHeight()
{
    const int texts = QFontMetrics(TypeStyle::font(12.5, QFont::DemiBold)).height() + 1
        + QFontMetrics(TypeStyle::rowDetail()).height();
    const int pill =
        static_cast<int>(std::ceil(RowPainting::pillSize(ResultsPresentation::reviewPillText(), true).height()));
    return std::max({17, texts, pill});
}

int showMoreHeight()
{
    return static_cast<int>(std::ceil(RowPainting::buttonSize(QStringLiteral("Show")).height()));
}

} // namespace

ResultsModel::ResultsModel(ScanSession& scans, QList<ScanCategory> categories, QObject* parent)
    : QAbstractListModel(parent)
    , scans_(scans)
    , categories_(std::move(categories))
    , sectionSizes_(static_cast<std::size_t>(categories_.size()), 0)
{
    // Only whether origin holds a value matters to the row height, so any value serves to measure
    // the taller item layout.
    ScanItem withOrigin;
    withOrigin.origin = QString();
    heights_ = {
        .plainItem = ItemRowPainter::height(ScanItem{}),
        .itemWithOrigin = ItemRowPainter::height(withOrigin),
        .groupHeader = groupHeaderContentHeight(),
        .titleLine = QFontMetrics(TypeStyle::font(12.5, QFont::DemiBold)).height(),
        .subtitleLine = QFontMetrics(TypeStyle::rowDetail()).height(),
        .showMore = showMoreHeight(),
        .textLine = QFontMetrics(sectionTextFont()).height(),
    };
    // Sections are laid end to end in categories_ order. sectionSizes_ records each section's row
    // count so that sectionRows() and refresh() can find that section's slice of rows_.
    for (std::size_t section = 0; section < sectionSizes_.size(); ++section) {
        std::vector<Row> made = build(section);
        sectionSizes_[section] = static_cast<int>(made.size());
        rows_.insert(rows_.end(), made.begin(), made.end());
    }
    indexRows();
    // Every write to the results announces itself: a header is counted again
    // only after one.
    connect(&scans_, &Observable::didChange, this, [this] { headers_.clear(); });
}

const ResultsPresentation::GroupHeader& ResultsModel::header(const ScanGroup& group) const
{
    // Headers are computed on first request and cached by group id until the session signals a
    // change, which empties the cache. The returned reference points into that cache.
    auto found = headers_.find(group.id);
    if (found == headers_.end()) {
        found = headers_.insert(group.id, ResultsPresentation::groupHeader(group));
    }
    return *found;
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

const ScanGroup* ResultsModel::group(const Row& row) const
{
    const auto found = scans_.results().find(row.category);
    // The row's stored index is checked against the current groups, because the results may have
    // been replaced since the row was built.
    if (found == scans_.results().end() || row.group < 0 || row.group >= found->second.groups.size()) {
        return nullptr;
    }
    const ScanGroup& made = found->second.groups[row.group];
    // Group header and Show more rows store the group id as their key, so a mismatch means another
    // group now sits at that index. Item rows store the item id instead, which item() checks.
    if (row.kind != Kind::item && made.id != row.key) {
        return nullptr;
    }
    return &made;
}

const ScanItem* ResultsModel::item(const Row& row) const
{
    if (row.kind != Kind::item) {
        return nullptr;
    }
    const ScanGroup* owner = group(row);
    // Both the index range and the item id must match; otherwise the row is stale and reads as
    // empty.
    if (!owner || row.item < 0 || row.item >= owner->items.size() || owner->items[row.item].id != row.key) {
        return nullptr;
    }
    return &owner->items[row.item];
}

ResultsPresentation::Section ResultsModel::section(ScanCategory category) const
{
    const auto result = scans_.results().find(category);
    const auto progress = scans_.progress().find(category);
    // A missing result or progress entry is passed as null, which ResultsPresentation::section()
    // handles.
    return ResultsPresentation::section(category, result == scans_.results().end() ? nullptr : &result->second,
                                        scans_.runningCategories().contains(category),
                                        progress == scans_.progress().end() ? nullptr : &progress->second);
}

QString ResultsModel::text(const Row& row) const
{
    switch (row.kind) {
    case Kind::sectionText:
        return section(row.category).bodyText;
    case Kind::showMore:
        if (const auto made = paging(row)) {
            return made->title;
        }
        return {};
    case Kind::sectionHeader:
        return title(row.category);
    case Kind::groupHeader:
        if (const ScanGroup* shown = group(row)) {
            return shown->title;
        }
        return {};
    case Kind::item:
        if (const ScanItem* shown = item(row)) {
            return shown->displayName;
        }
        return {};
    }
    return {};
}

QVariant ResultsModel::checkState(const Row& row) const
{
    if (const ScanItem* shown = item(row)) {
        return shown->isSelected ? Qt::Checked : Qt::Unchecked;
    }
    // Only group headers get a tristate box; section rows and Show more rows return an invalid
    // variant.
    const ScanGroup* shown = row.kind == Kind::groupHeader ? group(row) : nullptr;
    if (!shown) {
        return {};
    }
    // The state comes from the cached header, so a group of thousands of items is not recounted on
    // each repaint.
    switch (header(*shown).state) {
    case ScanGroup::SelectionState::all:
        return Qt::Checked;
    case ScanGroup::SelectionState::partial:
        return Qt::PartiallyChecked;
    case ScanGroup::SelectionState::none:
        break;
    }
    return Qt::Unchecked;
}

std::optional<ResultsPresentation::Paging> ResultsModel::paging(const Row& row) const
{
    const ScanGroup* shown = group(row);
    if (!shown) {
        return std::nullopt;
    }
    // For example, 500 items with the default 40 visible leaves 460 hidden and gives a title
    // offering 200 more of 460.
    return ResultsPresentation::paging(static_cast<int>(shown->items.size()), visibleCount(row.key), kPageStep);
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    // Indices beyond rows_ read as an invalid variant instead of indexing out of range.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& shown = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(shown);
    case Qt::CheckStateRole:
        return checkState(shown);
    case KindRole:
        return static_cast<int>(shown.kind);
    default:
        return {};
    }
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return Qt::NoItemFlags;
    }
    // Section headers and section texts are enabled but neither selectable nor checkable.
    switch (row(index.row()).kind) {
    case Kind::groupHeader:
    case Kind::item:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    case Kind::showMore:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case Kind::sectionHeader:
    case Kind::sectionText:
        break;
    }
    return Qt::ItemIsEnabled;
}

std::pair<int, int> ResultsModel::sectionRows(int section) const
{
    // Sums the sizes of the earlier sections, so the cost grows with the section index. section
    // must be a valid index into categories_.
    int start = 0;
    for (int i = 0; i < section; ++i) {
        start += sectionSizes_[static_cast<std::size_t>(i)];
    }
    return {start, sectionSizes_[static_cast<std::size_t>(section)]};
}

int ResultsModel::find(Kind kind, ScanCategory category, const QUuid& key) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& candidate = rows_[i];
        // A null key matches any key, so the call returns the first row of that kind in the
        // category, such as its section header.
        if (candidate.kind == kind && candidate.category == category && (key.isNull() || candidate.key == key)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ResultsModel::contentTop(const Row& row)
{
    switch (row.kind) {
    case Kind::sectionHeader:
        // The first card has no spacing above it. A first section header starts 16 below its top,
        // and later ones start 14 + 16 = 30 below.
        return (row.firstSection ? 0 : kSectionSpacing) + kCardPadding;
    case Kind::sectionText:
        // A padded text gets 8 more above it: 10 + 8 = 18.
        return kStackSpacing + (row.padded ? kTextPadding : 0);
    case Kind::groupHeader:
        return kStackSpacing + kGroupPadding;
    case Kind::item:
        // The gap above the first item is its header's.
        return row.firstInBlock ? 0 : kItemSpacing;
    case Kind::showMore:
        return kShowMoreTop;
    }
    return 0;
}

int ResultsModel::contentBottom(const Row& row)
{
    // An expanded group's header that is followed by items or Show more carries the 6-pixel gap
    // above them. A collapsed header is itself lastInGroup and gets the group padding instead; for
    // example, a collapsed group that ends its section gets 16 + 11 = 27 below.
    const int block = row.kind == Kind::groupHeader && !row.lastInGroup ? kBlockTop : 0;
    const int text = row.kind == Kind::sectionText && row.padded ? kTextPadding : 0;
    return (row.lastInSection ? kCardPadding : 0) + (row.lastInGroup ? kGroupPadding : 0) + block + text;
}

std::pair<int, int> ResultsModel::contentSpan(Kind kind, int width)
{
    switch (kind) {
    case Kind::sectionHeader:
    case Kind::sectionText:
        return {kCardPadding, width - kCardPadding};
    case Kind::groupHeader:
        return {kCardPadding + kGroupPadding, width - kCardPadding - kGroupPadding};
    // Items and Show more are inset a further kBlockLeading on the left only, so their right edge
    // lines up with the group's inside.
    case Kind::item:
    case Kind::showMore:
        return {kCardPadding + kGroupPadding + kBlockLeading, width - kCardPadding - kGroupPadding};
    }
    return {0, width};
}

int ResultsModel::rowHeight(int index, int width, int headerHeight) const
{
    const Row& shown = row(index);
    const int top = contentTop(shown);
    const int bottom = contentBottom(shown);
    switch (shown.kind) {
    case Kind::sectionHeader:
        return top + headerHeight + bottom;
    case Kind::sectionText: {
        const auto [left, right] = contentSpan(shown.kind, width);
        // Padded texts are the one-line status messages and take a single line. Other texts wrap
        // within the card's inside and are measured against a very tall rectangle, so no wrapped
        // line is cut off; the width is kept at least 1.
        const int textHeight = shown.padded
            ? heights_.textLine
            : QFontMetrics(sectionTextFont())
                  .boundingRect(QRect(0, 0, std::max(1, right - left), 1 << 20), Qt::TextWordWrap, text(shown))
                  .height();
        return top + textHeight + bottom;
    }
    case Kind::groupHeader: {
        // Uses the title height the view measured when one is set, and one line otherwise. The
        // header's minimum height covers the box and pill beside a short title.
        const int texts = titleHeight(shown.key) + 1 + heights_.subtitleLine;
        return top + std::max(heights_.groupHeader, texts) + bottom;
    }
    case Kind::item: {
        const ScanItem* shownItem = item(shown);
        // A stale item row measures as a plain item.
        const bool hasOrigin = shownItem && shownItem->origin.has_value();
        return top + (hasOrigin ? heights_.itemWithOrigin : heights_.plainItem) + bottom;
    }
    case Kind::showMore:
        return top + heights_.showMore + bottom;
    }
    return 0;
}

bool ResultsModel::setTitleHeight(const QUuid& group, int height)
{
    // The height is compared against the current value, which is one line when none was stored. A
    // first measurement of exactly one line therefore reports no change, and the new height is
    // stored either way.
    const bool changed = titleHeight(group) != height;
    titleHeights_.insert(group, height);
    return changed;
}

int ResultsModel::visibleCount(const QUuid& group) const
{
    // Groups that were never paged have kFirstPage items visible.
    return visibleCounts_.value(group, kFirstPage);
}

void ResultsModel::showMore(const QUuid& group)
{
    // Rebuilds the rows at once, so the new item rows go in through refresh()'s diff.
    visibleCounts_[group] = visibleCount(group) + kPageStep;
    refresh();
}

void ResultsModel::indexRows()
{
    // Only group headers and items are indexed. A Show more row shares its group's id and, if
    // indexed, would replace the header's row.
    rowOfKey_.clear();
    rowOfKey_.reserve(static_cast<qsizetype>(rows_.size()));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.kind == Kind::groupHeader || row.kind == Kind::item) {
            rowOfKey_.insert(row.key, static_cast<int>(i));
        }
    }
}

std::vector<ResultsModel::Row> ResultsModel::build(std::size_t sectionIndex) const
{
    const ScanCategory category = categories_[static_cast<qsizetype>(sectionIndex)];
    const ResultsPresentation::Section presented = section(category);
    std::vector<Row> made;
    Row header;
    header.kind = Kind::sectionHeader;
    header.category = category;
    header.firstSection = sectionIndex == 0;
    made.push_back(header);

    // The presentation decides the body: one text row, the groups, or nothing beyond the header.
    if (presented.body == ResultsPresentation::Section::Body::text) {
        Row line;
        line.kind = Kind::sectionText;
        line.category = category;
        line.padded = presented.bodyPadded;
        made.push_back(line);
    } else if (presented.body == ResultsPresentation::Section::Body::groups) {
        // at() finds the entry here, because section() only chooses the groups body when a result
        // exists.
        const CategoryResult& result = scans_.results().at(category);
        for (int g = 0; g < result.groups.size(); ++g) {
            const ScanGroup& shown = result.groups[g];
            Row head;
            head.kind = Kind::groupHeader;
            head.category = category;
            head.group = g;
            head.key = shown.id;
            made.push_back(head);
            const int itemCount = static_cast<int>(shown.items.size());
            // Collapsed groups list no items and get no Show more row. For example, an expanded
            // group of 500 items with the default count lists 40 items followed by a Show more
            // row.
            const int listed = shown.isExpanded ? std::min(itemCount, visibleCount(shown.id)) : 0;
            for (int i = 0; i < listed; ++i) {
                Row line;
                line.kind = Kind::item;
                line.category = category;
                line.group = g;
                line.item = i;
                line.key = shown.items[i].id;
                line.firstInBlock = i == 0;
                made.push_back(line);
            }
            if (shown.isExpanded && listed < itemCount) {
                Row more;
                more.kind = Kind::showMore;
                more.category = category;
                more.group = g;
                more.key = shown.id;
                made.push_back(more);
            }
            // Whatever row closes the group carries the group's bottom padding: the header when
            // the group is collapsed, and otherwise its last item or its Show more row.
            made.back().lastInGroup = true;
        }
    }
    // In the same way, the section's last row carries the card's bottom padding. This is the
    // header alone when the section has no body.
    made.back().lastInSection = true;
    return made;
}

void ResultsModel::refresh()
{
    // Visible counts and measured heights of groups no longer in any result are dropped, so the
    // hashes follow the current results.
    QSet<QUuid> groups;
    for (const ScanCategory category : categories_) {
        const auto found = scans_.results().find(category);
        if (found != scans_.results().end()) {
            for (const ScanGroup& shown : found->second.groups) {
                groups.insert(shown.id);
            }
        }
    }
    visibleCounts_.removeIf([&](const auto& entry) { return !groups.contains(entry.key()); });
    titleHeights_.removeIf([&](const auto& entry) { return !groups.contains(entry.key()); });

    int start = 0;
    bool moved = false;
    std::vector<std::vector<Row>> sections;
    for (std::size_t section = 0; section < sectionSizes_.size(); ++section) {
        const std::vector<Row> fresh = build(section);
        const int oldSize = sectionSizes_[section];
        const int newSize = static_cast<int>(fresh.size());
        const auto oldRow = [&](int i) -> const Row& { return rows_[static_cast<std::size_t>(start + i)]; };
        int prefix = 0;
        // The longest matching run from the front. It uses sameAs, so rows whose placement flags
        // alone differ still match.
        while (prefix < oldSize && prefix < newSize && oldRow(prefix).sameAs(fresh[static_cast<std::size_t>(prefix)])) {
            ++prefix;
        }
        int suffix = 0;
        // The matching run from the back, bounded so that it never overlaps the prefix. For
        // example, old 5 rows and new 7 rows with a prefix of 2 and a suffix of 2 remove 1 row and
        // insert 3.
        while (suffix < oldSize - prefix && suffix < newSize - prefix
               && oldRow(oldSize - 1 - suffix).sameAs(fresh[static_cast<std::size_t>(newSize - 1 - suffix)])) {
            ++suffix;
        }
        const int removed = oldSize - prefix - suffix;
        const int inserted = newSize - prefix - suffix;
        // at is used only for the erase. The insert recomputes its position because erasing
        // invalidates the iterator.
        const auto at = rows_.begin() + start + prefix;
        if (removed > 0) {
            // Row numbers are absolute across sections, and start is the section's first row in
            // rows_.
            beginRemoveRows({}, start + prefix, start + prefix + removed - 1);
            rows_.erase(at, at + removed);
            sectionSizes_[section] -= removed;
            endRemoveRows();
        }
        if (inserted > 0) {
            beginInsertRows({}, start + prefix, start + prefix + inserted - 1);
            rows_.insert(rows_.begin() + start + prefix, fresh.begin() + prefix, fresh.begin() + prefix + inserted);
            sectionSizes_[section] += inserted;
            endInsertRows();
        }
        // Full equality also compares the placement flags, so a row that stayed but now starts or
        // ends a block marks the layout as moved.
        moved = moved || !std::equal(fresh.begin(), fresh.end(), rows_.begin() + start);
        sections.push_back(fresh);
        start += newSize;
    }

    // Rows that stayed may now end a card or a group and so change height;
    // views then lay the rows out again without losing their current row.
    if (moved) {
        // The kept rows are replaced wholesale by the fresh ones. Each row keeps its position, so
        // the layout signals let views hold on to their persistent indexes.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        rows_.clear();
        for (const std::vector<Row>& section : sections) {
            rows_.insert(rows_.end(), section.begin(), section.end());
        }
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // Indexed only after the rows are final, since removals and inserts shift positions.
    indexRows();
    // Rows that stayed may show new values (selection, sizes, texts).
    if (!rows_.empty()) {
        emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
    }
}

} // namespace harborlite
