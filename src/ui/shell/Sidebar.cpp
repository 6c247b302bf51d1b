/*
 * Builds the sidebar column: a painted brand block on top, a scroll area holding one checkable row
 * per route grouped under section headings, and the storage footer at the bottom. Clicking a row
 * only asks the model for that route; each row's selection and badge are then set by refresh,
 * which the refresher runs whenever the model's route, the scan results or the monitor snapshot
 * change. Badges come from badge() reading the results map, and the footer gets its disk figures
 * from the snapshot. RowList paints the selected row's background from the shared rows_ map, and
 * the gap between sections shrinks on viewport resizes so the rows fit above the footer.
 */
#include "ui/shell/Sidebar.h"

#include "model/AppModel.h"
#include "model/MonitorFeed.h"
#include "paint/BrandMark.h"
#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "shared/Formatting.h"
#include "ui/components/RoleLabel.h"
#include "ui/shell/SidebarRow.h"
#include "ui/shell/StorageFooter.h"
#include "ui/theme/SoftShadow.h"
#include "ui/theme/TypeStyle.h"

#include <QCoreApplication>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace harborlite {

namespace {

// Geometry of the logo tile in pixels; the mark is centred in the tile, and kMarkThickness goes to
// BrandMark::paint unchanged.
constexpr qreal kTileSide = 30;
constexpr qreal kTileRadius = 10;
constexpr qreal kMarkSide = 17;
constexpr qreal kMarkThickness = 0.24;

// The logo tile, product name and tag line, with the block's insets inside it
// so the tile's shadow has room.
class BrandBlock : public QWidget {
public:
    // Insets around the tile; kLeading is also kept free to the right of the text.
    static constexpr int kLeading = 16;
    static constexpr int kTop = 18;
    static constexpr int kBottom = 14;

    explicit BrandBlock(QWidget* parent)
        : QWidget(parent)
        , shadow_(10, 0.3)
    {
        setObjectName(QStringLiteral("brand"));
        // Fixed height of 18 + 30 + 14 = 62 pixels, so the column layout never stretches the
        // block.
        setFixedHeight(kTop + static_cast<int>(kTileSide) + kBottom);
    }

    // The fonts are built at each call; paintEvent uses the same ones for metrics and drawing, so
    // the measured and drawn text always agree.
    static QFont nameFont() { return TypeStyle::font(15, QFont::Bold); }
    static QFont tagFont() { return TypeStyle::font(10, QFont::Normal); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Appearance appearance = Palette::appearance(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(kLeading, kTop, kTileSide, kTileSide);
        // The shadow goes down before the tile, so the tile covers its inner part and only the
        // spill around it shows.
        shadow_.paint(painter, tile, kTileRadius, Palette::accentDeep().resolve(appearance));
        painter.fillPath(Shapes::roundedRect(tile, kTileRadius), Palette::accentGradient(tile, appearance));
        const QRectF mark(tile.center().x() - kMarkSide / 2, tile.center().y() - kMarkSide / 2, kMarkSide, kMarkSide);
        BrandMark::paint(painter, mark, kMarkThickness, Qt::white, BrandMark::kSweep);

        const QFontMetrics nameMetrics(nameFont());
        const QFontMetrics tagMetrics(tagFont());
        const qreal textLeft = tile.right() + 10;
        // Width left after the tile, its 10-pixel gap and the right inset, clamped at 0 so a very
        // narrow block never gives a negative rect.
        const qreal textWidth = std::max<qreal>(0, width() - textLeft - kLeading);
        // The name and tag line are stacked as one block centred on the tile: top is the tile's
        // centre minus half their summed heights.
        const qreal top = tile.center().y() - (nameMetrics.height() + tagMetrics.height()) / 2.0;
        painter.setFont(nameFont());
        painter.setPen(Palette::ink().resolve(appearance));
        painter.drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QCoreApplication::translate("Sidebar", "Harborlite"));
        painter.setFont(tagFont());
        painter.setPen(Palette::inkTertiary().resolve(appearance));
        // Only the tag line is elided, at its end, to the width left; the name is drawn as is.
        painter.drawText(QRectF(textLeft, top + nameMetrics.height(), textWidth, tagMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         tagMetrics.elidedText(QCoreApplication::translate("Sidebar", "Keep your Mac light"),
                                               Qt::ElideRight, static_cast<int>(textWidth)));
    }

private:
    SoftShadow shadow_;
};

// The scrolling list of sections; it paints the selected row's gradient and
// shadow behind the rows, where the shadow may spill over its neighbours.
class RowList : public QWidget {
public:
    // Reads the sidebar's rows_ map through a pointer, so it sees the rows the sidebar adds and
    // reselects after construction.
    RowList(const std::map<Route, SidebarRow*>* rows, QWidget* parent)
        : QWidget(parent)
        , rows_(rows)
        , shadow_(8, 0.28)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Paints behind each selected row; refresh leaves only the current route's row selected.
        for (const auto& [route, row] : *rows_) {
            if (!row->isSelected()) {
                continue;
            }
            const Appearance appearance = Palette::appearance(this);
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The row's top-left in this widget's coordinates plus its size gives the area, so the
            // gradient sits exactly under the row that draws white on it.
            const QRectF area(row->mapTo(this, QPoint(0, 0)), row->size());
            shadow_.paint(painter, area, SidebarRow::kCornerRadius, Palette::accentDeep().resolve(appearance));
            painter.fillPath(Shapes::roundedRect(area, SidebarRow::kCornerRadius),
                             Palette::accentGradient(area, appearance));
        }
    }

private:
    const std::map<Route, SidebarRow*>* rows_;
    SoftShadow shadow_;
};

// Total size of one category's results, 0 when the category is absent from the map.
qint64 sizeOf(const ScanSession::Results& results, ScanCategory category)
{
    const auto found = results.find(category);
    return found == results.end() ? 0 : found->second.totalSize();
}

// A category's item count as text; no badge when the category is missing or its count is 0 or
// below.
std::optional<QString> countBadge(const ScanSession::Results& results, ScanCategory category)
{
    const auto found = results.find(category);
    const int count = found == results.end() ? 0 : found->second.itemCount();
    if (count <= 0) {
        return std::nullopt;
    }
    return QString::number(count);
}

// A byte total as text, or no badge when the sum is 0 or negative.
std::optional<QString> bytesBadge(qint64 sum)
{
    if (sum <= 0) {
        return std::nullopt;
    }
    return Format::byteText(sum);
}

} // namespace

std::optional<QString> Sidebar::badge(Route route, const ScanSession::Results& results)
{
    // Every route is listed with no default, so a compiler's switch warning can flag a route added
    // later; the return after the switch covers a value outside the enum.
    switch (route) {
    case Route::cleanup: {
        qint64 sum = 0;
        // Cleanup sums every cleanup category, e.g. 120 MB and 30 MB give one badge for the
        // formatted 150 MB; a sum of 0 gives none.
        for (ScanCategory category : ScanSession::cleanupCategories) {
            sum += sizeOf(results, category);
        }
        return bytesBadge(sum);
    }
    case Route::largeFiles:
        return countBadge(results, ScanCategory::largeAndOld);
    case Route::reclaim:
        // Reclaim adds duplicates and device backups into a single byte badge.
        return bytesBadge(sizeOf(results, ScanCategory::duplicates) + sizeOf(results, ScanCategory::deviceBackups));
    case Route::protection:
        return countBadge(results, ScanCategory::malware);
    case Route::smartScan:
    case Route::widgets:
    case Route::ruvozEzaz:
    case Route::privacy:
    case Route::applications:
    case Route::performance:
    case Route::maintenance:
    case Route::shredder:
        return std::nullopt;
    }
    return std::nullopt;
}

Sidebar::Sidebar(AppModel& model, const ScanSession& scans, const MonitorFeed& feed, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , scans_(scans)
    , feed_(feed)
{
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new BrandBlock(this));

    // The list widget exists before any row so each row is its child and sits over the selection
    // it paints; RowList gets the address of rows_, which the loop below fills.
    listContent_ = new RowList(&rows_, this);
    auto* sections = new QVBoxLayout(listContent_);
    sections_ = sections;
    sections->setContentsMargins(8, 0, 8, kListBottomInset);
    sections->setSpacing(kSectionGap);
    // One group per entry of Routes::sections(), in that order; inside a group, rows keep
    // Routes::allCases order. A route whose section is not listed gets no row, and row() for it
    // would throw from map::at.
    for (const QString& section : Routes::sections()) {
        auto* group = new QVBoxLayout;
        group->setSpacing(3);
        auto* heading =
            new RoleLabel(section.toUpper(), Palette::inkTertiary(), TypeStyle::font(10, QFont::Bold), listContent_);
        heading->setObjectName(QStringLiteral("sectionTitle"));
        heading->setContentsMargins(12, 0, 12, 3);
        group->addWidget(heading);
        for (Route route : Routes::allCases) {
            if (harborlite::section(route) != section) {
                continue;
            }
            auto* row = new SidebarRow(route, listContent_);
            rows_.emplace(route, row);
            // A click only asks the model for the route; the row's checked state changes later in
            // refresh, as the row's nextCheckState does nothing.
            connect(row, &QAbstractButton::clicked, this, [this, route] { model_.setRoute(route); });
            group->addWidget(row);
        }
        sections->addLayout(group);
    }
    // The stretch takes spare height below the last group instead of spreading it between rows.
    sections->addStretch(1);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("sidebarList"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // A holder of rows, not a control: Tab goes to the rows.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A resizable widget takes the viewport's width, so rows fill the column.
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll_->setWidget(listContent_);
    // The wash shows through: setWidget() makes the list fill its background.
    listContent_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    // The viewport's resizes drive fitSections through eventFilter.
    scroll_->viewport()->installEventFilter(this);

    footer_ = new StorageFooter(this);
    auto* footerBox = new QVBoxLayout;
    footerBox->setContentsMargins(12, 12, 12, 12);
    footerBox->addWidget(footer_);
    column->addLayout(footerBox);

    // All three sources only request the refresher rather than refreshing at once.
    connect(&model_, &AppModel::routeChanged, this, &Sidebar::scheduleRefresh);
    connect(&scans_, &ScanSession::resultsChanged, this, &Sidebar::scheduleRefresh);
    connect(&feed_, &MonitorFeed::snapshotChanged, this, &Sidebar::scheduleRefresh);
    // One direct refresh so rows, badges and footer are right before the first paint.
    refresh();
}

int Sidebar::openingWidth()
{
    // Wide badges: a byte count in the hundreds of megabytes, a count in the hundreds.
    const QString bytes = QStringLiteral("888.8 MB");
    const QString count = QStringLiteral("888");
    // E.g. a widest row of 250 gives 266; 200 gives 216, raised to 232; 300 gives 316, lowered to
    // 280.
    int widest = 0;
    for (const Route route : Routes::allCases) {
        std::optional<QString> sample;
        // Only the four routes that can carry a badge are measured with a sample; the rest by
        // title alone.
        if (route == Route::cleanup || route == Route::reclaim) {
            sample = bytes;
        } else if (route == Route::largeFiles || route == Route::protection) {
            sample = count;
        }
        // neededWidth measures in the selected, bolder weight, so the width still holds when any
        // row is selected.
        widest = std::max(widest, SidebarRow::neededWidth(title(route), sample));
    }
    // The list's own insets, 8 on each side.
    return std::clamp(widest + 16, kIdealWidth, kMaximumWidth);
}

int Sidebar::sectionGap(int available, int content, int sections)
{
    // With a single section there is no gap, but the divisor stays at least 1 so the division is
    // defined.
    const int gaps = std::max(1, sections - 1);
    // Spare height after the content and bottom inset, shared over the gaps and clamped to 8..18.
    // E.g. available 600, content 520, 4 sections: room 64, 64 / 3 = 21, clamped to 18; available
    // 560: room 24, gap 8; a negative room also gives 8.
    const int room = available - content - kListBottomInset;
    return std::clamp(room / gaps, kSmallestSectionGap, kSectionGap);
}

void Sidebar::fitSections()
{
    const int count = static_cast<int>(Routes::sections().size());
    // The layout's hint includes the current gaps and both margins; removing them gives the height
    // at no gaps, so the result does not depend on the gap chosen last time.
    const int atNoGaps = sections_->sizeHint().height() - sections_->spacing() * (count - 1)
        - sections_->contentsMargins().bottom() - sections_->contentsMargins().top();
    const int gap = sectionGap(scroll_->viewport()->height(), atNoGaps, count);
    // setSpacing relayouts the list, so it is called only when the gap really changes.
    if (gap != sections_->spacing()) {
        sections_->setSpacing(gap);
    }
}

bool Sidebar::eventFilter(QObject* watched, QEvent* event)
{
    // Only the viewport's resizes matter; every event is still passed on to the base filter.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        fitSections();
    }
    return QWidget::eventFilter(watched, event);
}

QSize Sidebar::sizeHint() const
{
    // Width from openingWidth, recomputed from titles and fonts at each call; height stays the
    // layout's own.
    return {openingWidth(), QWidget::sizeHint().height()};
}

void Sidebar::scheduleRefresh()
{
    refresher_.request();
}

void Sidebar::refresh()
{
    const Route current = model_.route();
    const ScanSession::Results& results = scans_.results();
    bool selectionMoved = false;
    for (const auto& [route, row] : rows_) {
        // Records whether any row's selection flips before setting it, so the list repaints only
        // when the selection moved.
        selectionMoved = selectionMoved || row->isSelected() != (route == current);
        row->setSelected(route == current);
        // Each row gets its badge recomputed from the current results.
        row->setBadge(badge(route, results));
    }
    if (selectionMoved) {
        // The selected gradient and shadow belong to the list, not the row, so the list itself
        // must repaint for the old and new selection.
        listContent_->update();
    }
    const SystemSnapshot& snapshot = feed_.snapshot();
    footer_->setDisk(snapshot.diskFree, snapshot.diskTotal);
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The wash covers the whole column; the list and viewport paint no background, so it shows
    // behind the rows.
    painter.fillRect(rect(), Palette::sidebarWash().resolve(Palette::appearance(this)));
}

} // namespace harborlite
