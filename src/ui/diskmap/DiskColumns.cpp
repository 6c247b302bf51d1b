/*
 * Lays out a strip of folder columns that scrolls sideways: one column for the root and one for
 * each node of the selection path. Widgets exist only for columns that overlap the viewport.
 * parents_[i] is the folder that column i shows. Every path edit goes through
 * DiskColumnsPresentation, then pathEdited, which drops stale list offsets, emits pathChanged,
 * resets the scroll range and scrolls to the new end, then placeColumns, which matches live_ to
 * the visible index range. evaluate fills each column from its folder's own children, or else from
 * a cached copy of the source's listing; refresh evaluates the live columns again after the source
 * changes.
 */
#include "ui/diskmap/DiskColumns.h"

#include "paint/Palette.h"
#include "ui/components/ThinScrollBar.h"
#include "ui/diskmap/DiskColumn.h"
#include "ui/diskmap/DiskRowDelegate.h"
#include "ui/theme/Motion.h"

#include <QEasingCurve>
#include <QListView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace harborlite {

namespace {

using DiskColumnsPresentation::ColumnContent;

constexpr int kMinimumHeight = 200;
// sizeHint asks for room for this many columns: 3 × kColumnStride (259) = 777 pixels wide.
constexpr int kShownColumns = 3;
// Pixels that one arrow step moves the horizontal bar; updateRange sets the page step to the
// viewport width.
constexpr int kSingleStep = 20;

// The platform's ease-out curve.
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Control points (0,0) and (0.58,1): the motion starts fast and slows into the target value.
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

// parents_ starts as the root alone, so the first column always exists. Each change to the bar's
// value, animated or not, reaches placeColumns through scrollContentsBy.
DiskColumns::DiskColumns(DiskNode root, Source source, QWidget* parent)
    : QAbstractScrollArea(parent)
    , root_(std::make_shared<const DiskNode>(std::move(root)))
    , source_(std::move(source))
    , parents_{root_}
    , scroll_(new QPropertyAnimation(this))
    , delegate_(new DiskRowDelegate(this))
{
    setObjectName(QStringLiteral("diskColumns"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBar(new ThinScrollBar(Qt::Horizontal));
    // This must follow the bar replacement above, or the animation would drive the bar that was
    // replaced.
    scroll_->setTargetObject(horizontalScrollBar());
    scroll_->setPropertyName("value");
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(kSingleStep);
    scroll_->setDuration(kScrollMilliseconds);
    scroll_->setEasingCurve(easeOut());
    // resizeEvent runs both again once the viewport has its real width.
    updateRange();
    placeColumns();
}

DiskColumns::~DiskColumns() = default;

// Every widget and cache tied to nodes or locations of the old tree is dropped before root_ is
// replaced, so no column or cached list from the old map survives.
void DiskColumns::setRoot(DiskNode root)
{
    // Stopped first, so that a running animation cannot move the bar after it is reset to 0 below.
    scroll_->stop();
    for (auto& [index, column] : live_) {
        column->hide();
        column->deleteLater();
    }
    live_.clear();
    ownEntries_.clear();
    listedEntries_.clear();
    listScroll_.clear();
    root_ = std::make_shared<const DiskNode>(std::move(root));
    // pathChanged is emitted only when a non-empty path was cleared; swapping the root while the
    // path is empty emits nothing.
    const bool hadPath = !path_.empty();
    path_.clear();
    parents_ = {root_};
    updateRange();
    horizontalScrollBar()->setValue(0);
    placeColumns();
    if (hadPath) {
        emit pathChanged();
    }
}

const DiskNode& DiskColumns::selectedNode() const
{
    return path_.empty() ? *root_ : *path_.back();
}

void DiskColumns::clearPath()
{
    if (!path_.empty()) {
        // The count is taken before the edit so that pathEdited can compare counts and scroll only
        // when they differ.
        const int before = columnCount();
        path_.clear();
        parents_ = DiskColumnsPresentation::columnParents(root_, path_);
        pathEdited(before);
        placeColumns();
    }
}

// Finds the entry by id among the nodes the column at level lists now, so a caller's copy maps
// onto the browser's own node. An out-of-range level, a column without listed entries, or an
// unknown id is ignored.
void DiskColumns::select(const DiskNode& entry, int level)
{
    if (level < 0 || level >= columnCount()) {
        return;
    }
    const std::shared_ptr<const DiskEntries> entries = evaluate(parents_[static_cast<std::size_t>(level)]).entries;
    if (!entries) {
        return;
    }
    const auto found = std::find_if(entries->nodes.begin(), entries->nodes.end(),
                                    [&entry](const DiskNode* node) { return node->id == entry.id; });
    if (found != entries->nodes.end()) {
        choose(entries, *found, level);
    }
}

void DiskColumns::choose(const std::shared_ptr<const DiskEntries>& entries, const DiskNode* entry, int level)
{
    // The entry keeps the tree or listing it lies in alive, through `entries`.
    NodeRef chosen(entries, entry);
    // The listing is registered before its column can be made, so the column
    // opens on "Measuring…".
    requestListing(*chosen);
    const int before = columnCount();
    DiskColumnsPresentation::select(path_, parents_, chosen, static_cast<std::size_t>(level));
    pathEdited(before);
    placeColumns();
}

void DiskColumns::pathEdited(int columnsBefore)
{
    for (auto kept = listScroll_.begin(); kept != listScroll_.end();) {
        // A saved list offset survives only if its column index still exists and still shows the
        // same folder reference; offsets of columns whose folder changed are dropped.
        const bool stays =
            kept->first < columnCount() && parents_[static_cast<std::size_t>(kept->first)] == kept->second.folder;
        kept = stays ? std::next(kept) : listScroll_.erase(kept);
    }
    emit pathChanged();
    // The range is updated first so that the bar's maximum already admits the new target;
    // otherwise setValue would clamp the target to the old range.
    updateRange();
    if (columnCount() != columnsBefore) {
        const int target = DiskColumnsPresentation::scrollTarget(columnCount(), kColumnStride, viewport()->width());
        scroll_->stop();
        // With reduced motion the bar jumps; otherwise the animation starts from wherever the bar,
        // or the animation stopped just above, left it.
        if (Motion::reduceMotion()) {
            horizontalScrollBar()->setValue(target);
        } else {
            scroll_->setStartValue(horizontalScrollBar()->value());
            scroll_->setEndValue(target);
            scroll_->start();
        }
    }
}

void DiskColumns::refresh()
{
    const Listings& listings = source_.listings();
    // Cached copies of listings that the source no longer holds are erased; a later evaluate
    // copies them afresh if they return.
    for (auto held = listedEntries_.begin(); held != listedEntries_.end();) {
        held = listings.contains(held->first) ? std::next(held) : listedEntries_.erase(held);
    }
    for (auto& [index, column] : live_) {
        const Column shown = evaluate(column->folder());
        column->setContent(shown.content, shown.entries);
    }
}

DiskColumn* DiskColumns::column(int index) const
{
    const auto found = live_.find(index);
    return found == live_.end() ? nullptr : found->second;
}

bool DiskColumns::isScrolling() const
{
    return scroll_->state() == QAbstractAnimation::Running;
}

QSize DiskColumns::sizeHint() const
{
    return {kShownColumns * kColumnStride, kMinimumHeight};
}

DiskColumns::Column DiskColumns::evaluate(const NodeRef& folder)
{
    // A folder that has children in the tree always shows them; only a childless folder consults
    // the source.
    if (!folder->children.empty()) {
        return {ColumnContent::entries, ownEntries(folder)};
    }
    std::shared_ptr<const DiskEntries> entries;
    std::optional<std::size_t> count;
    const Listings& listings = source_.listings();
    if (const auto found = listings.find(folder->url); found != listings.end()) {
        count = found->second.size();
        entries = listedEntries(folder->url, found->second);
    }
    // The count is empty when the folder is not listed. Entries are passed on only for
    // ColumnContent::entries, so any other state shows no rows.
    const ColumnContent content =
        DiskColumnsPresentation::columnContent(count, source_.listing().contains(folder->url));
    return {content, content == ColumnContent::entries ? entries : nullptr};
}

std::shared_ptr<const DiskEntries> DiskColumns::ownEntries(const NodeRef& folder)
{
    // Sorted once per node address and kept until setRoot. The DiskEntries holds folder, so the
    // node's tree stays alive while the list is shown.
    std::shared_ptr<const DiskEntries>& held = ownEntries_[folder.get()];
    if (!held) {
        held = std::make_shared<const DiskEntries>(
            DiskEntries{folder, DiskColumnsPresentation::sortedEntries(folder->children)});
    }
    return held;
}

std::shared_ptr<const DiskEntries> DiskColumns::listedEntries(const QString& url, const std::vector<DiskNode>& listing)
{
    // Keyed by location: the first call for a url copies and sorts the listing, and later calls
    // return that copy until refresh erases it.
    std::shared_ptr<const DiskEntries>& held = listedEntries_[url];
    if (!held) {
        // The source may replace its listings at any time; the browser keeps
        // its own copy of each one it shows.
        auto copy = std::make_shared<const std::vector<DiskNode>>(listing);
        held = std::make_shared<const DiskEntries>(DiskEntries{copy, DiskColumnsPresentation::sortedEntries(*copy)});
    }
    return held;
}

void DiskColumns::requestListing(const DiskNode& folder)
{
    // Only a directory without children in the tree, whose location the source neither lists nor
    // is listing, is requested. So calls from choose and from each new column's deferred task do
    // not ask again while a listing is pending.
    if (!folder.isDirectory || !folder.children.empty() || source_.listings().contains(folder.url)
        || source_.listing().contains(folder.url)) {
        return;
    }
    source_.expand(folder);
}

void DiskColumns::updateRange()
{
    QScrollBar* bar = horizontalScrollBar();
    // std::max keeps the page step at 1 or more while the viewport has no width.
    bar->setPageStep(std::max(1, viewport()->width()));
    bar->setRange(0, DiskColumnsPresentation::scrollTarget(columnCount(), kColumnStride, viewport()->width()));
}

void DiskColumns::placeColumns()
{
    const int offset = horizontalScrollBar()->value();
    const int width = viewport()->width();
    // first and last are the columns that overlap pixels [offset, offset+width−1]. For example,
    // offset 300 and width 600 give first = 300/259 = 1 and last = 899/259 = 3, so column 0 is
    // removed.
    const int first = std::clamp(offset / kColumnStride, 0, columnCount() - 1);
    const int last = std::clamp((offset + std::max(0, width - 1)) / kColumnStride, first, columnCount() - 1);
    for (auto it = live_.begin(); it != live_.end();) {
        const int index = it->first;
        // A live column is kept only if it is in range and still shows the folder now at its
        // index; a path edit that changes parents_[i] recreates column i.
        const bool same = index < columnCount() && it->second->folder() == parents_[static_cast<std::size_t>(index)];
        if (same && index >= first && index <= last) {
            ++it;
            continue;
        }
        DiskColumn* gone = it->second;
        // A column that only leaves the view comes back where it was scrolled.
        if (const int scrolled = gone->list()->verticalScrollBar()->value(); same && scrolled > 0) {
            // A zero offset erases the saved entry instead, so the column reopens at the top.
            listScroll_[index] = {gone->folder(), scrolled};
        } else if (same) {
            listScroll_.erase(index);
        }
        gone->hide();
        gone->deleteLater();
        it = live_.erase(it);
    }
    for (int index = first; index <= last; ++index) {
        DiskColumn* shown = column(index);
        const bool made = shown == nullptr;
        if (made) {
            // A new column evaluates its content in makeColumn; an existing column keeps its
            // content until refresh.
            shown = live_[index] = makeColumn(index);
        }
        const auto at = static_cast<std::size_t>(index);
        // Column i highlights path_[i], the entry chosen in it; columns past the end of path_
        // highlight nothing.
        shown->setSelectedUrl(at < path_.size() ? std::optional(path_[at]->url) : std::nullopt);
        // x = index × 259 − offset, so column 2 at offset 300 sits at 218.
        shown->setGeometry(index * kColumnStride - offset, 0, kColumnWidth, viewport()->height());
        shown->show();
        // A saved offset is applied only to a column made just now, whose list starts at the top.
        if (const auto kept = listScroll_.find(index); made && kept != listScroll_.end()) {
            shown->scrollListTo(kept->second.offset);
        }
    }
    // The viewport is repainted so that the dividers follow the moved columns.
    viewport()->update();
}

DiskColumn* DiskColumns::makeColumn(int index)
{
    const NodeRef& folder = parents_[static_cast<std::size_t>(index)];
    auto* made = new DiskColumn(folder, delegate_, viewport());
    const Column shown = evaluate(folder);
    made->setContent(shown.content, shown.entries);
    // The handler looks up the column's current index in live_ when clicked, rather than capturing
    // index, and passes the column's own entries, so the chosen node stays owned by the list it
    // came from.
    connect(made, &DiskColumn::entryClicked, this, [this, made](const DiskNode* entry) {
        const auto found =
            std::find_if(live_.begin(), live_.end(), [made](const auto& held) { return held.second == made; });
        if (found != live_.end() && made->entries()->entries()) {
            choose(made->entries()->entries(), entry, found->first);
        }
    });
    connect(made, &DiskColumn::revealRequested, this, [this](const QString& path) {
        if (source_.reveal) {
            source_.reveal(path);
        }
    });
    // The column's appear task: a folder shown without a listing gets one.
    QTimer::singleShot(0, made, [this, folder] { requestListing(*folder); });
    return made;
}

void DiskColumns::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    placeColumns();
}

// Columns are positioned from the bar's value rather than moved by the deltas.
void DiskColumns::scrollContentsBy(int, int)
{
    placeColumns();
}

bool DiskColumns::viewportEvent(QEvent* event)
{
    // Paint events on the viewport are consumed here; the columns paint themselves as child
    // widgets.
    if (event->type() == QEvent::Paint) {
        paintDividers();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void DiskColumns::paintDividers()
{
    QPainter painter(viewport());
    const QColor hairline = Palette::hairline().resolve(Palette::appearance(this));
    for (const auto& [index, column] : live_) {
        // The hairline starts one pixel past each live column's right edge; columns out of view
        // have no widget and so get no divider.
        painter.fillRect(QRect(column->geometry().right() + 1, 0, kDividerWidth, viewport()->height()), hairline);
    }
}

} // namespace harborlite
