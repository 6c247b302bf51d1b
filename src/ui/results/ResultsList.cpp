/*
 * Shows the scan results of a set of categories as a list view: a ResultsModel flattens the
 * session's results into section headers, group headers, items and show-more rows,
 * ResultsListPainter draws them as the item delegate, and a controller receives presses, releases,
 * keys and cursor moves. Each category's header is a real widget laid over the viewport and moved
 * onto its section's first row after every scroll, resize and geometry update. Session signals
 * feed pending requests: result and running changes schedule a row refresh that is throttled while
 * a scan runs, while the headers follow on their own request. Painting splits a region into parts,
 * measures group titles for the rows in view, and draws section and group cards under the rows.
 * With fitsContent the list sizes itself to its rows and leaves scrolling to the enclosing screen.
 */
#include "ui/results/ResultsList.h"

#include "model/ScanSession.h"
#include "ui/components/ScreenFrame.h"
#include "ui/results/CategorySectionHeader.h"
#include "ui/results/ResultsModel.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace harborlite {

using Kind = ResultsModel::Kind;

ResultsList::ResultsList(ScanSession& scans, QList<ScanCategory> categories, const ScreenServices& services,
                         QWidget* parent)
    : QListView(parent)
    , scans_(scans)
    , services_(services)
    , rows_(new ResultsModel(scans, std::move(categories), this))
    , controller_(scans, *rows_, services_.reveal, [this] {
        // Called by the controller; dropping the cached height makes the next sizeHint() sum the
        // rows again.
        contentHeight_ = -1;
        updateGeometry();
    })
{
    setObjectName(QStringLiteral("resultsList"));
    setAccessibleName(tr("Results"));
    setModel(rows_);
    // Selection belongs to the session and shows in the boxes; the view keeps none of its own.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Hover events on the viewport give rows their hover state while the pointer is over them.
    viewport()->setAttribute(Qt::WA_Hover);
    setFitsContent(true);

    for (const ScanCategory category : rows_->categories()) {
        // Each header's control scans its own category; category is captured by value, so each
        // lambda keeps its own.
        auto* header = new CategorySectionHeader(
            category, [this, category] { scans_.scan(category); }, viewport());
        header->present(rows_->section(category));
        headers_.append(header);
    }
    // Every header holds the same controls; the tallest state sets the height.
    if (!headers_.isEmpty()) {
        headerHeight_ = headers_.front()->sizeHint().height();
    }
    // The painter is made only after headerHeight_ is known, since it takes that height.
    painter_ = new ResultsListPainter(*this, *rows_, headerHeight_, services_.iconForFile);
    setItemDelegate(painter_);
    // Only result and running changes reshape the rows; progress alone is wired to the headers
    // only.
    for (auto signal : {&ScanSession::resultsChanged, &ScanSession::runningCategoriesChanged}) {
        connect(&scans_, signal, this, &ResultsList::scheduleRefresh);
    }
    // The headers follow at once, the rows on their own schedule.
    for (auto signal :
         {&ScanSession::progressChanged, &ScanSession::resultsChanged, &ScanSession::runningCategoriesChanged}) {
        connect(&scans_, signal, this, [this] { headerRefresher_.request(); });
    }
    connect(&scans_, &ScanSession::selectionChanged, this, &ResultsList::repaintSelection);
    // Expanding or collapsing adds or removes rows, so it asks for a refresh directly, without the
    // scanning throttle.
    connect(&scans_, &ScanSession::expansionChanged, this, [this] { refresher_.request(); });
    delayedRefresh_.setSingleShot(true);
    // The throttle's single-shot timer asks, when it fires, for the refresh it held back.
    connect(&delayedRefresh_, &QTimer::timeout, this, [this] { refresher_.request(); });
    if (services_.whenIconsArrive) {
        services_.whenIconsArrive(this, [this](const QStringList& paths) { showIcons(paths); });
    }
    // Sets the focus policy for the rows the model starts with; refreshNow() runs this again after
    // each change.
    followNavigableRows();
}

ResultsList::~ResultsList() = default;

void ResultsList::followNavigableRows()
{
    // A list without a row the keyboard could move to and act on (only the
    // sections' own lines, before a scan) is passed by Tab.
    bool navigable = false;
    // The loop stops at the first selectable row.
    for (int row = 0; row < rows_->rowCount() && !navigable; ++row) {
        navigable = rows_->flags(rows_->index(row)).testFlag(Qt::ItemIsSelectable);
    }
    setFocusPolicy(navigable ? Qt::StrongFocus : Qt::NoFocus);
}

const QList<ScanCategory>& ResultsList::categories() const
{
    return rows_->categories();
}

bool ResultsList::isScanning() const
{
    return std::ranges::any_of(rows_->categories(),
                               [this](ScanCategory category) { return scans_.runningCategories().contains(category); });
}

void ResultsList::scheduleRefresh()
{
    // Results and scans of categories this list does not show leave it as
    // it is.
    if (refresher_.isPending() || rowSources() == shownSources_) {
        return;
    }
    const bool scanning = isScanning();
    // While a delayed refresh waits and a scan still runs, the timer already covers this change.
    if (delayedRefresh_.isActive()) {
        if (scanning) {
            return;
        }
        // The last scan ended: what it found shows at once.
        delayedRefresh_.stop();
    }
    // With no refresh yet, since counts as a full interval, so the first refresh is never held
    // back; were the interval 500 ms and the last refresh 120 ms ago during a scan, the timer
    // would wait 380 ms.
    const qint64 since = lastRefresh_.isValid() ? lastRefresh_.elapsed() : kScanningRefreshMs;
    if (scanning && since < kScanningRefreshMs) {
        delayedRefresh_.start(static_cast<int>(kScanningRefreshMs - since));
        return;
    }
    // Not scanning, or the interval has passed: the refresh is asked for without delay.
    refresher_.request();
}

std::vector<ResultsList::RowSource> ResultsList::rowSources() const
{
    // One source per shown category, compared by the address and count of its group array, its
    // scan time and whether it runs, not by the groups' contents.
    std::vector<RowSource> sources;
    for (const ScanCategory category : rows_->categories()) {
        RowSource source;
        const auto found = scans_.results().find(category);
        if (found != scans_.results().end()) {
            // A category without results keeps the default source.
            source.groups = found->second.groups.constData();
            source.groupCount = found->second.groups.size();
            source.scannedAt = found->second.scannedAt.toMSecsSinceEpoch();
        }
        source.running = scans_.runningCategories().contains(category);
        sources.push_back(source);
    }
    return sources;
}

void ResultsList::refreshHeaders()
{
    headerRefresher_.settle();
    for (CategorySectionHeader* header : std::as_const(headers_)) {
        header->present(rows_->section(header->category()));
    }
}

void ResultsList::refreshNow()
{
    refresher_.settle();
    // The throttle's timer stops since this refresh covers what it held back; lastRefresh_ starts
    // the interval scheduleRefresh measures.
    delayedRefresh_.stop();
    lastRefresh_.start();
    // The snapshot is taken before the model refreshes, so later changes are compared against what
    // is now shown.
    shownSources_ = rowSources();
    rows_->refresh();
    followNavigableRows();
    lookUpIcons();
    refreshHeaders();
    // Row heights may have changed, so the cached content height is dropped before
    // updateGeometry() asks for it.
    contentHeight_ = -1;
    updateGeometry();
    viewport()->update();
    if (fitsContent_) {
        // The list's new height travels up the screen's layouts one posted
        // request at a time; laid out now, the screen is painted once, not
        // once before and once after.
        for (int hop = 0; hop < 4; ++hop) {
            // Each pass delivers the layout requests posted so far, for every object; a request
            // posted during one pass is delivered by the next.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }
}

void ResultsList::showBoxChange(int row)
{
    // A negative row means no row was found, so there is nothing to repaint.
    if (row < 0) {
        return;
    }
    viewport()->update(visualRect(rows_->index(row)));
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    // Assistive tools are told the cell's checked state changed; each step in the chain yields
    // nothing when an interface is missing.
    if (QAccessibleInterface* cell = table ? table->cellAt(row, 0) : nullptr) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(cell, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void ResultsList::lookUpIcons()
{
    // Asking for every listed file's icon has its kind looked up ahead, so
    // rows scrolled into view draw their own icons at once.
    if (!services_.iconForFile) {
        return;
    }
    for (int row = 0; row < rows_->rowCount(); ++row) {
        if (const ScanItem* item = rows_->row(row).kind == Kind::item ? rows_->item(rows_->row(row)) : nullptr) {
            services_.iconForFile(item->url);
        }
    }
}

void ResultsList::showIcons(const QStringList& paths)
{
    // Only the icons in view change now; the others are drawn as they come
    // into view.
    const QRect shown = viewport()->visibleRegion().boundingRect();
    // A hidden or fully covered list has nothing to repaint.
    if (shown.isEmpty()) {
        return;
    }
    const QSet<QString> arrived(paths.begin(), paths.end());
    // Starts at the row at the top of the visible area; with no row there, the walk starts from
    // row 0.
    const QModelIndex first = indexAt(QPoint(shown.center().x(), shown.top()));
    for (int row = first.isValid() ? first.row() : 0; row < rows_->rowCount(); ++row) {
        const QRect rect = visualRect(rows_->index(row));
        // Rows lie top to bottom, so the first row below the visible area ends the walk.
        if (rect.top() > shown.bottom()) {
            break;
        }
        const ResultsModel::Row& shownRow = rows_->row(row);
        const ScanItem* item = shownRow.kind == Kind::item ? rows_->item(shownRow) : nullptr;
        if (item && arrived.contains(item->url)) {
            // Only the icon's square is repainted, not the whole row.
            viewport()->update(painter_->iconRect(shownRow, rect));
        }
    }
}

void ResultsList::repaintSelection(ScanCategory category, const QUuid& id)
{
    // Selection changes in categories this list does not show are ignored.
    if (!rows_->categories().contains(category)) {
        return;
    }
    const int row = rows_->rowOf(id);
    const ResultsModel::Row* changed = row < 0 ? nullptr : &rows_->row(row);
    // The found row must belong to this category; an id found under another category counts as no
    // row.
    const ScanGroup* group = changed && changed->category == category ? rows_->group(*changed) : nullptr;
    if (!group) {
        // An item that has no row (a collapsed group, a later page) still
        // changes what its group's header shows.
        repainter_.request();
        return;
    }
    // The group's header row is repainted for its box, whose state may now differ.
    const int header = rows_->rowOf(group->id);
    showBoxChange(header);
    // An item changes only its own row; a group toggles its items, so every item row after the
    // header up to the first non-item row is repainted.
    if (changed->kind == Kind::item) {
        showBoxChange(row);
    } else {
        for (int next = header + 1; next < rows_->rowCount() && rows_->row(next).kind == Kind::item; ++next) {
            showBoxChange(next);
        }
    }
    // The "Review" pill comes or goes with the selection and gives the title
    // more or less room.
    rows_->forgetTitleHeight(group->id);
    // Measuring only the header's rectangle finds the new title height and asks for a relayout if
    // it changed.
    measureTitles(visualRect(rows_->index(header)));
}

int ResultsList::measuredTitleHeight(int row) const
{
    return painter_->measuredTitleHeight(rows_->row(row), visualRect(rows_->index(row)));
}

void ResultsList::measureTitles(const QRect& area)
{
    if (area.isEmpty() || rows_->rowCount() == 0) {
        return;
    }
    // Title heights are measured in the row's width, so a new viewport width forgets them all.
    if (titleWidth_ != viewport()->width()) {
        titleWidth_ = viewport()->width();
        rows_->forgetTitleHeights();
    }
    // The rows at the area's top and bottom edges bound the loop; with no row at an edge, the loop
    // runs to that end of the model.
    const QModelIndex first = indexAt(QPoint(area.center().x(), area.top()));
    const QModelIndex last = indexAt(QPoint(area.center().x(), area.bottom()));
    const int from = first.isValid() ? first.row() : 0;
    const int to = last.isValid() ? last.row() : rows_->rowCount() - 1;
    bool changed = false;
    for (int row = from; row <= to; ++row) {
        const ResultsModel::Row& shown = rows_->row(row);
        if (shown.kind == Kind::groupHeader && !rows_->hasTitleHeight(shown.key)) {
            // changed comes after the call so the call runs for every row.
            changed = rows_->setTitleHeight(shown.key, measuredTitleHeight(row)) || changed;
        }
    }
    if (changed) {
        // The relayout is requested rather than done here, inside the paint.
        relayouter_.request();
    }
}

void ResultsList::relayout()
{
    relayouter_.settle();
    contentHeight_ = -1;
    // Makes the view ask for row sizes again before its next paint; paintEvent runs this delayed
    // layout first.
    scheduleDelayedItemsLayout();
    updateGeometry();
    viewport()->update();
}

void ResultsList::setFitsContent(bool fits)
{
    fitsContent_ = fits;
    // Fitting content means no scroll bar and a fixed height, which sizeHint() sets to the summed
    // rows.
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateGeometry();
}

int ResultsList::headerHeight() const
{
    return headerHeight_;
}

int ResultsList::contentHeight() const
{
    const int width = viewport()->width();
    // Recomputed when dropped (-1) or when the width changed, since row heights depend on the
    // width.
    if (contentHeight_ < 0 || contentWidth_ != width) {
        int total = 0;
        const int header = headerHeight();
        for (int row = 0; row < rows_->rowCount(); ++row) {
            // Every row's height is summed, so each recompute walks the whole model.
            total += rows_->rowHeight(row, width, header);
        }
        contentHeight_ = total;
        contentWidth_ = width;
    }
    return contentHeight_;
}

QSize ResultsList::sizeHint() const
{
    if (!fitsContent_) {
        return QListView::sizeHint();
    }
    const QMargins margins = contentsMargins();
    // The width is left to QListView; the height is the rows plus the top and bottom margins.
    return {QListView::sizeHint().width(), contentHeight() + margins.top() + margins.bottom()};
}

QSize ResultsList::minimumSizeHint() const
{
    // Fitting content, the minimum height equals the full height, so layouts can't squeeze the
    // list.
    return fitsContent_ ? QSize(QListView::minimumSizeHint().width(), sizeHint().height())
                        : QListView::minimumSizeHint();
}

void ResultsList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // A width change alters row heights; the same width keeps the cached height.
    if (fitsContent_ && contentWidth_ != viewport()->width()) {
        contentHeight_ = -1;
        updateGeometry();
    }
    // Headers are widgets over the viewport, so they are moved by hand after each resize, geometry
    // update and scroll.
    placeSectionHeaders();
}

void ResultsList::updateGeometries()
{
    QListView::updateGeometries();
    placeSectionHeaders();
}

void ResultsList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeSectionHeaders();
}

void ResultsList::placeSectionHeaders()
{
    const int height = headerHeight();
    for (int section = 0; section < headers_.size(); ++section) {
        // Each header sits on its section's first row, lowered by that row's content top and
        // spanning the section header's content width.
        const int row = rows_->sectionRows(section).first;
        const QRect rect = visualRect(rows_->index(row));
        const auto [left, right] = ResultsModel::contentSpan(Kind::sectionHeader, viewport()->width());
        headers_[section]->setGeometry(left, rect.top() + ResultsModel::contentTop(rows_->row(row)), right - left,
                                       height);
    }
}

QModelIndex ResultsList::sectionIndex(ScanCategory category) const
{
    return rows_->index(rows_->find(Kind::sectionHeader, category));
}

QModelIndex ResultsList::groupIndex(ScanCategory category, const QUuid& group) const
{
    return rows_->index(rows_->find(Kind::groupHeader, category, group));
}

QModelIndex ResultsList::itemIndex(ScanCategory category, const QUuid& item) const
{
    return rows_->index(rows_->find(Kind::item, category, item));
}

QModelIndex ResultsList::showMoreIndex(ScanCategory category, const QUuid& group) const
{
    return rows_->index(rows_->find(Kind::showMore, category, group));
}

CategorySectionHeader* ResultsList::sectionHeader(ScanCategory category) const
{
    const qsizetype section = rows_->categories().indexOf(category);
    // A category this list does not show gives nullptr.
    return section < 0 ? nullptr : headers_[section];
}

int ResultsList::visibleCount(const QUuid& group) const
{
    return rows_->visibleCount(group);
}

QRect ResultsList::targetRect(const QModelIndex& index, Target target) const
{
    // An invalid index has no targets; its empty rectangle contains no point.
    return index.isValid() ? painter_->targetRect(rows_->row(index.row()), visualRect(index), target) : QRect();
}

ResultsList::Target ResultsList::targetAt(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        return Target::none;
    }
    // Order matters: the box and the chevron lie inside the header.
    for (const Target target :
         {Target::box, Target::chevron, Target::reveal, Target::warning, Target::showMore, Target::header}) {
        if (targetRect(index, target).contains(position)) {
            return target;
        }
    }
    return Target::none;
}

QString ResultsList::toolTipAt(const QPoint& position) const
{
    switch (targetAt(position)) {
    case Target::warning:
        return ItemRowPainter::warningToolTip();
    case Target::reveal:
        return ItemRowPainter::revealToolTip();
    default:
        return {};
    }
}

void ResultsList::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // Only a left press reaches a target; other buttons pass Target::none along with the index.
    controller_.press(indexAt(position), event->button() == Qt::LeftButton ? targetAt(position) : Target::none);
    QListView::mousePressEvent(event);
}

void ResultsList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second tap acts like the first.
    mousePressEvent(event);
}

void ResultsList::mouseReleaseEvent(QMouseEvent* event)
{
    // Unlike a press, the release goes to QListView before the controller.
    QListView::mouseReleaseEvent(event);
    const QPoint position = event->position().toPoint();
    controller_.release(indexAt(position), event->button() == Qt::LeftButton ? targetAt(position) : Target::none);
}

void ResultsList::keyPressEvent(QKeyEvent* event)
{
    // Keys the controller takes are accepted and may move the current row; the rest go to
    // QListView, which calls moveCursor below.
    const ResultsListController::KeyOutcome outcome = controller_.keyPress(event->key(), currentIndex());
    if (!outcome.handled) {
        QListView::keyPressEvent(event);
        return;
    }
    if (outcome.current) {
        setCurrentIndex(*outcome.current);
    }
    event->accept();
}

void ResultsList::wheelEvent(QWheelEvent* event)
{
    if (fitsContent_) {
        // The screen around the list scrolls, not the list.
        event->ignore();
        return;
    }
    QListView::wheelEvent(event);
}

QModelIndex ResultsList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    using Move = ResultsListController::Move;
    constexpr std::pair<CursorAction, Move> moves[] = {
        {MoveUp, Move::up},         {MovePrevious, Move::up},       {MoveDown, Move::down}, {MoveNext, Move::down},
        {MovePageUp, Move::pageUp}, {MovePageDown, Move::pageDown}, {MoveHome, Move::home}, {MoveEnd, Move::end},
    };
    const auto* move = std::ranges::find(moves, cursorAction, &std::pair<CursorAction, Move>::first);
    // Actions not in the table, such as moving left or right, keep the current index.
    return move == std::end(moves) ? currentIndex() : controller_.moveCursor(move->second, currentIndex());
}

void ResultsList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A list that scrolls itself uses QListView's scrolling; a self-sizing list asks its enclosing
    // frame instead.
    if (!fitsContent_) {
        QListView::scrollTo(index, hint);
        return;
    }
    ScreenFrame* frame = ScreenFrame::holding(this);
    // Without a valid index or an enclosing frame there is nothing to scroll.
    if (!index.isValid() || !frame) {
        return;
    }
    // The row with its card's padding, clear of the frame's bar.
    const QRect row = visualRect(index);
    // Were kCardPadding 8, a row spanning 100 to 139 would ask the frame to show 92 to 147.
    frame->reveal(viewport(), row.adjusted(0, -ResultsModel::kCardPadding, 0, ResultsModel::kCardPadding), 0);
}

void ResultsList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // Prepared rows were measured with the old fonts and must be measured again.
        painter_->forgetPreparedRows();
    }
    QListView::changeEvent(event);
}

void ResultsList::paintEvent(QPaintEvent* event)
{
    // Any delayed layout runs before the region is split, so every part sees the same row
    // positions.
    executeDelayedItemsLayout();
    // A selection change repaints a row and its group's header, and arriving
    // icons their own squares, which may lie far apart: each part is painted
    // by itself, not every row between them.
    const QRegion& region = event->region();
    if (region.rectCount() > 1) {
        for (const QRect& part : region) {
            // Each part gets its own event, so the base class paints only that rectangle.
            QPaintEvent partEvent(part);
            paintPart(&partEvent);
        }
        return;
    }
    paintPart(event);
}

void ResultsList::paintPart(QPaintEvent* event)
{
    // Nothing is painted outside the part, where another part may have been
    // painted already: glass laid twice would show. The appearance is looked
    // up once, not for every row: it walks the widget's parents.
    painter_->beginPart(event->rect(), Palette::appearance(this));
    // Titles are measured for the rows about to be painted; a change asks for a relayout rather
    // than altering this paint.
    measureTitles(event->rect());
    {
        // This painter is closed at the end of the scope, before QListView::paintEvent opens its
        // own on the same viewport.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(event->rect());
        // Cards are painted first, under the rows, and clipped to the part.
        painter_->paintCards(painter, cardsIn(event->rect()), event->rect());
    }
    QListView::paintEvent(event);
    painter_->endPart();
}

ResultsListPainter::Cards ResultsList::cardsIn(const QRect& area) const
{
    ResultsListPainter::Cards cards;
    const int width = viewport()->width();
    const QMargins reach = painter_->shadowReach();
    for (int section = 0; section < headers_.size(); ++section) {
        const auto [first, count] = rows_->sectionRows(section);
        const QRect top = visualRect(rows_->index(first));
        const QRect bottom = visualRect(rows_->index(first + count - 1));
        // Every section but the first starts kSectionSpacing below its first row's top, leaving a
        // gap between section cards.
        const int cardTop = top.top() + (rows_->row(first).firstSection ? 0 : ResultsModel::kSectionSpacing);
        const QRect card(0, cardTop, width, bottom.bottom() + 1 - cardTop);
        // Widened by the shadow's reach, so a card just outside the area still paints the shadow
        // that falls inside it.
        if (card.marginsAdded(reach).intersects(area)) {
            cards.sections.push_back(card);
        }
    }

    // Group cards: from the first row at the top of the area back to its
    // group's header, then on down past the area's bottom.
    const QModelIndex start = indexAt(QPoint(width / 2, area.top()));
    int row = start.isValid() ? start.row() : 0;
    // Walks back over item and show-more rows to the group's header, so a group whose header lies
    // above the area still gets its card.
    while (row > 0 && (rows_->row(row).kind == Kind::item || rows_->row(row).kind == Kind::showMore)) {
        --row;
    }
    int groupTop = -1;
    for (; row < rows_->rowCount(); ++row) {
        const ResultsModel::Row& shown = rows_->row(row);
        // Only a group's first and last rows place its card; an expanded
        // group's many rows between are passed over unmeasured.
        if (shown.kind != Kind::groupHeader && !(groupTop >= 0 && shown.lastInGroup)) {
            continue;
        }
        const QRect rect = visualRect(rows_->index(row));
        if (shown.kind == Kind::groupHeader) {
            // A header below the area ends the walk: its group and every later one lie outside.
            if (rect.top() > area.bottom()) {
                break;
            }
            // The group's card starts kStackSpacing below its header row's top.
            groupTop = rect.top() + ResultsModel::kStackSpacing;
        }
        if (groupTop >= 0 && shown.lastInGroup) {
            // The last group in a section stops kCardPadding above its row's bottom; were the
            // padding 8, a row ending at 299 would give a bottom of 292.
            const int groupBottom = rect.bottom() + 1 - (shown.lastInSection ? ResultsModel::kCardPadding : 0);
            // Group cards are inset by kCardPadding on both sides.
            cards.groups.emplace_back(ResultsModel::kCardPadding, groupTop, width - 2 * ResultsModel::kCardPadding,
                                      groupBottom - groupTop);
            groupTop = -1;
        }
    }
    return cards;
}

} // namespace harborlite
