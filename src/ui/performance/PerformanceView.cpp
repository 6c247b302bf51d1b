/*
 * Builds the Performance screen and keeps it in step with the monitor feed and the system tools.
 * The constructor lays out the header, the gauges (the tile row and the processor chart), the
 * launch-item card and the process card, then wires the model's signals. Snapshot, launch-item and
 * process changes only ask refresher_, whose callback is refreshNow. A new processor series
 * redraws the chart at once, but only while the screen is visible. refreshNow reuses existing
 * tiles and rows, matched by identity, and moves them into the model's order. Showing the screen
 * starts the 4 s process sampling and hiding it stops it. While the pointer is over the process
 * list or a Quit is held, the list keeps its order; it catches up through processesLetGo.
 */
#include "ui/performance/PerformanceView.h"

#include "model/MonitorFeed.h"
#include "model/SystemTools.h"
#include "paint/Palette.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/GlassPanel.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenFrame.h"
#include "ui/components/ScreenHeader.h"
#include "ui/components/StatTile.h"
#include "ui/performance/CpuHistoryChart.h"
#include "ui/performance/ProcessRow.h"
#include "ui/performance/StartupRow.h"
#include "ui/theme/TypeStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace harborlite {

namespace P = PerformancePresentation;

namespace {

// Both cards use this look for their refresh button; the caller names it and connects its click.
GlassCompatButton* refreshButton(QWidget* parent)
{
    auto* button = new GlassCompatButton(P::refresh(), false, Palette::accent(), parent);
    button->setFont(TypeStyle::font(12, QFont::DemiBold));
    return button;
}

// Returns the panel and hands its inner vertical layout back through `column` for the caller to
// fill; the padding applies on all four sides.
GlassPanel* card(qreal radius, int padding, int spacing, QVBoxLayout*& column)
{
    auto* panel = new GlassPanel(radius);
    column = new QVBoxLayout(panel);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    return panel;
}

// Moves the widgets of a list layout into the given order, after whatever
// sits before them (`first` items).
template <typename Row>
void order(QVBoxLayout* list, const QList<Row*>& rows, int first)
{
    // Only a row out of place is moved, and a new row not yet in the layout (indexOf gives -1) is
    // inserted here, so this also adds rows. Example: rows [A,B,C] with the layout holding C,A,B
    // and first 0. At i=0, A sits at 1, so it moves to 0, giving A,C,B. At i=1, B sits at 2, so it
    // moves to 1, giving A,B,C. At i=2, C is already at 2.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (list->indexOf(rows[i]) != first + i) {
            list->removeWidget(rows[i]);
            list->insertWidget(first + int(i), rows[i]);
        }
    }
}

} // namespace

PerformanceView::PerformanceView(SystemTools& tools, MonitorFeed& feed, QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
    , feed_(feed)
    , frame_(new ScreenFrame({kMaxColumnWidth}))
{
    setObjectName(QStringLiteral("performanceView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    auto* header = new ScreenHeader(P::title(), P::subtitle(), P::headerSymbol());
    header->setObjectName(QStringLiteral("header"));
    frame_->addWidget(header);
    frame_->addWidget(gauges());
    frame_->addWidget(startupSection());
    frame_->addWidget(processSection());
    frame_->addStretch(1);

    // The timer calls the tools' sampling directly; it is started only in showEvent, so nothing is
    // sampled before the screen is first shown.
    refreshTimer_.setInterval(P::kRefreshMilliseconds);
    connect(&refreshTimer_, &QTimer::timeout, &tools_, &SystemTools::refreshProcesses);
    // These changes go through refresher_, whose callback is refreshNow, rather than refreshing
    // the widgets at once.
    connect(&feed_, &MonitorFeed::snapshotChanged, this, [this] { refresher_.request(); });
    // The chart alone follows each new series directly, and only while visible; showEvent catches
    // it up when the screen appears.
    connect(&feed_, &MonitorFeed::cpuSeriesChanged, this, [this] {
        if (isVisible()) {
            showHistory();
        }
    });
    connect(&tools_, &SystemTools::startupItemsChanged, this, [this] { refresher_.request(); });
    connect(&tools_, &SystemTools::processesChanged, this, [this] { refresher_.request(); });
    // One full pass at construction, so the tiles, counts and rows reflect the model before any
    // signal arrives.
    refreshNow();
}

QWidget* PerformanceView::gauges()
{
    auto* gauges = new QWidget;
    gauges->setObjectName(QStringLiteral("gauges"));
    auto* column = new QVBoxLayout(gauges);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGaugeSpacing);
    // Kept in tileRow_ because showTiles adds and removes the tiles later; the row starts empty.
    tileRow_ = new QHBoxLayout;
    tileRow_->setSpacing(kTileSpacing);
    column->addLayout(tileRow_);

    QVBoxLayout* chartColumn = nullptr;
    GlassPanel* chartCard = card(kChartCornerRadius, kChartPadding, kChartSpacing, chartColumn);
    chartCard->setObjectName(QStringLiteral("chartCard"));
    auto* titleRow = new QHBoxLayout;
    auto* chartTitle = new RoleLabel(P::chartTitle(), Palette::inkSecondary(), TypeStyle::font(11, QFont::DemiBold));
    chartTitle->setObjectName(QStringLiteral("chartTitle"));
    titleRow->addWidget(chartTitle);
    titleRow->addStretch(1);
    uptime_ = new RoleLabel(QString(), Palette::inkTertiary(), TypeStyle::font(10.5, QFont::Normal));
    uptime_->setObjectName(QStringLiteral("uptime"));
    titleRow->addWidget(uptime_);
    chartColumn->addLayout(titleRow);
    chart_ = new CpuHistoryChart;
    chartColumn->addWidget(chart_);
    column->addWidget(chartCard);
    return gauges;
}

QWidget* PerformanceView::startupSection()
{
    QVBoxLayout* column = nullptr;
    GlassPanel* section = card(kCardCornerRadius, kCardPadding, kCardSpacing, column);
    section->setObjectName(QStringLiteral("startupSection"));
    auto* header = new QHBoxLayout;
    auto* title = new RoleLabel(P::startupTitle(), Palette::ink(), TypeStyle::sectionTitle());
    title->setObjectName(QStringLiteral("startupTitle"));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    startupCount_ = new RoleLabel(QString(), Palette::inkSecondary(), TypeStyle::font(11, QFont::Normal));
    startupCount_->setObjectName(QStringLiteral("startupCount"));
    header->addWidget(startupCount_, 0, Qt::AlignVCenter);
    GlassCompatButton* refresh = refreshButton(section);
    refresh->setObjectName(QStringLiteral("refreshStartupItems"));
    // The reload's result reaches the list through startupItemsChanged and the refresher, not
    // through this connection.
    connect(refresh, &QAbstractButton::clicked, &tools_, &SystemTools::loadStartupItems);
    header->addWidget(refresh, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Sits above the list; showStartupItems shows it only when there are no items.
    noStartupItems_ = new RoleLabel(P::noStartupItems(), Palette::inkTertiary(), TypeStyle::font(12, QFont::Normal));
    noStartupItems_->setObjectName(QStringLiteral("noStartupItems"));
    noStartupItems_->setWordWrap(true);
    column->addWidget(noStartupItems_);
    // This layout holds only StartupRows, which is why order() is called on it with first = 0.
    startupList_ = new QVBoxLayout;
    startupList_->setSpacing(kStartupRowSpacing);
    column->addLayout(startupList_);
    return section;
}

QWidget* PerformanceView::processSection()
{
    QVBoxLayout* column = nullptr;
    GlassPanel* section = card(kCardCornerRadius, kCardPadding, kCardSpacing, column);
    section->setObjectName(QStringLiteral("processSection"));
    auto* header = new QHBoxLayout;
    auto* title = new RoleLabel(P::processTitle(), Palette::ink(), TypeStyle::sectionTitle());
    title->setObjectName(QStringLiteral("processTitle"));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    GlassCompatButton* refresh = refreshButton(section);
    refresh->setObjectName(QStringLiteral("refreshProcesses"));
    connect(refresh, &QAbstractButton::clicked, &tools_, &SystemTools::refreshProcesses);
    header->addWidget(refresh, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Column labels over the rows' columns: the rows' padding, then the same widths.
    auto* labels = new QHBoxLayout;
    labels->setContentsMargins(ProcessRow::kPaddingX, 0, ProcessRow::kPaddingX, 0);
    labels->setSpacing(ProcessRow::kSpacing);
    const QFont labelFont = TypeStyle::font(10, QFont::DemiBold);
    // A width of 0 marks the stretching name column, which stays left-aligned; a figure column
    // gets the rows' fixed width and right alignment, so it sits over their numbers.
    const auto label = [&](const QString& text, int width, const char* name) {
        auto* shown = new RoleLabel(text, Palette::inkTertiary(), labelFont);
        shown->setObjectName(QLatin1String(name));
        if (width > 0) {
            shown->setFixedWidth(width);
            shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return shown;
    };
    labels->addWidget(label(P::processColumn(), 0, "processColumn"), 1);
    labels->addWidget(label(P::cpuColumn(), ProcessRow::kCpuWidth, "cpuColumn"));
    labels->addWidget(label(P::memoryColumn(), ProcessRow::kMemoryWidth, "memoryColumn"));
    // A widget rather than a spacer: a layout leaves out its spacing before a
    // spacer, and the rows have that spacing before their button column.
    auto* actionColumn = new QWidget;
    actionColumn->setObjectName(QStringLiteral("actionColumn"));
    actionColumn->setFixedWidth(ProcessRow::kActionWidth);
    labels->addWidget(actionColumn);
    column->addLayout(labels);

    // The rows live in their own widget so that Enter and Leave on it, caught by eventFilter, tell
    // when the pointer is over the list as a whole.
    processBox_ = new QWidget;
    processBox_->setObjectName(QStringLiteral("processList"));
    processBox_->installEventFilter(this);
    processList_ = new QVBoxLayout(processBox_);
    processList_->setContentsMargins(0, 0, 0, 0);
    processList_->setSpacing(kProcessRowSpacing);
    column->addWidget(processBox_);
    return section;
}

void PerformanceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The model has kept sampling: the chart shows its history at once.
    showHistory();
    // A spontaneous show comes from the window system, and a running timer means sampling is
    // already under way; both leave things as they are. Only a show by the application reloads the
    // launch items, samples the processes and starts the timer.
    if (event->spontaneous() || refreshTimer_.isActive()) {
        return;
    }
    tools_.loadStartupItems();
    tools_.refreshProcesses();
    refreshTimer_.start();
}

void PerformanceView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only a hide by the application stops sampling; a spontaneous hide from the window system
    // leaves the timer running.
    if (!event->spontaneous()) {
        refreshTimer_.stop();
    }
}

bool PerformanceView::eventFilter(QObject* watched, QEvent* event)
{
    // Enter marks the pointer as over the list; Leave clears it and may release a deferred
    // reorder. The event is always passed on to the base filter.
    if (watched == processBox_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        pointerOverProcesses_ = event->type() == QEvent::Enter;
        if (!pointerOverProcesses_) {
            processesLetGo();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool PerformanceView::processesHeld() const
{
    // With no rows and the pointer elsewhere this is false.
    return pointerOverProcesses_
        || std::any_of(processRows_.begin(), processRows_.end(), [](ProcessRow* row) { return row->isHeld(); });
}

void PerformanceView::processesLetGo()
{
    // On the next turn, so a click being released reaches its row first.
    if (processOrderDeferred_ && !processesHeld()) {
        // Runs both on Leave and on each row's heldChanged, so whichever release comes last
        // triggers the deferred reorder.
        refresher_.request();
    }
}

void PerformanceView::showHistory()
{
    // Comparing with the values last shown skips setHistory when the series has not changed, as
    // when a show and a series signal come close together.
    std::vector<double> history = P::recentHistory(feed_.cpuSeries());
    if (history != history_) {
        history_ = std::move(history);
        chart_->setHistory(history_);
    }
}

void PerformanceView::refreshNow()
{
    // refreshNow is both refresher_'s callback and a public call, so the refresher is settled
    // before the model is read.
    refresher_.settle();
    const SystemSnapshot& snapshot = feed_.snapshot();
    showTiles(P::tiles(snapshot));
    uptime_->setText(P::uptimeText(snapshot.uptime));
    showStartupItems();
    showProcesses();
}

void PerformanceView::showTiles(const QList<StatTileLook>& tiles)
{
    // Tiles are rebuilt only when their kinds differ, judged by count, title, symbol and tint.
    // Example: when a battery level appears, four looks replace three and all tiles are recreated.
    // Otherwise only the value, caption and fraction change in place.
    const bool sameKinds = tiles.size() == shownTiles_.size()
        && std::equal(tiles.begin(), tiles.end(), shownTiles_.begin(),
                      [](const StatTileLook& a, const StatTileLook& b) {
                          return a.title == b.title && a.symbol == b.symbol && a.tint == b.tint;
                      });
    if (!sameKinds) {
        for (StatTile* tile : tiles_) {
            tileRow_->removeWidget(tile);
            // deleteLater leaves the destruction to the event loop after the tile has left the
            // row.
            tile->deleteLater();
        }
        tiles_.clear();
        for (const StatTileLook& tile : tiles) {
            auto* shown = new StatTile(tile.title, tile.value, tile.caption, tile.fraction, tile.symbol,
                                       Palette::color(tile.tint));
            shown->setObjectName(QStringLiteral("tile"));
            tileRow_->addWidget(shown, 1, Qt::AlignVCenter);
            tiles_.append(shown);
        }
    } else {
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            tiles_[i]->setValue(tiles[i].value);
            tiles_[i]->setCaption(tiles[i].caption);
            tiles_[i]->setFraction(tiles[i].fraction);
        }
    }
    // The looks are kept for the next comparison.
    shownTiles_ = tiles;
}

void PerformanceView::showStartupItems()
{
    const QList<StartupItem>& items = tools_.startupItems();
    startupCount_->setText(P::startupCount(items));
    noStartupItems_->setVisible(items.isEmpty());
    QList<StartupRow*> rows;
    for (const StartupItem& item : items) {
        // Each item reuses the row with the same id, and that row is taken out of startupRows_, so
        // the rows left over belong to items that are gone. Example: rows a, b, c and items c, d
        // give c kept, d new, and a and b deleted.
        const auto kept = std::find_if(startupRows_.begin(), startupRows_.end(),
                                       [&](StartupRow* row) { return row->item().id() == item.id(); });
        StartupRow* row = nullptr;
        if (kept != startupRows_.end()) {
            row = *kept;
            startupRows_.erase(kept);
            // setItem runs only when the item differs, so an unchanged row is left alone.
            if (!(row->item() == item)) {
                row->setItem(item);
            }
        } else {
            // The item as its row shows it now.
            row = new StartupRow(item, [this, id = item.id()](bool enabled) {
                for (StartupRow* current : startupRows_) {
                    if (current->item().id() == id) {
                        tools_.setStartupItem(current->item(), enabled);
                        return;
                    }
                }
            });
        }
        rows.append(row);
    }
    for (StartupRow* gone : startupRows_) {
        startupList_->removeWidget(gone);
        gone->deleteLater();
    }
    startupRows_ = rows;
    // Inserts the new rows and moves the kept ones into the model's order.
    order(startupList_, startupRows_, 0);
}

void PerformanceView::showProcesses()
{
    // Only the first kShownProcesses (15) of the tools' list are shown; mid returns fewer when the
    // list is shorter.
    const QList<RunningProcess> shown = tools_.processes().mid(0, P::kShownProcesses);
    // A row stays with one process: a pid reused by a later process is a new row.
    const auto sameProcess = [](const RunningProcess& a, const RunningProcess& b) {
        return a.pid == b.pid && a.startTime == b.startTime && a.isApplication == b.isApplication;
    };
    // Held: no row is added, removed or moved.
    if (processesHeld()) {
        // Each row keeps its place with its process's newer figures. A
        // process the sample leaves out may only have dropped below the
        // busiest: its row is greyed, with nothing left to quit, only once
        // its pid no longer names it.
        const QList<RunningProcess>& sampled = tools_.processes();
        // Rows are matched against the whole sample, not only the first 15, so a process that
        // merely fell out of the busiest keeps updating.
        for (ProcessRow* row : processRows_) {
            const auto now = std::find_if(sampled.begin(), sampled.end(), [&](const RunningProcess& process) {
                return sameProcess(process, row->process());
            });
            if (now != sampled.end()) {
                row->setProcess(*now);
            } else if (!row->hasEnded() && tools_.hasEnded(row->process())) {
                row->setEnded();
            }
        }
        // The flag lets processesLetGo request a refresh once the list is let go.
        processOrderDeferred_ = true;
        return;
    }
    // Not held: the reorder happens now, so nothing is left pending.
    processOrderDeferred_ = false;
    QList<ProcessRow*> rows;
    for (const RunningProcess& process : shown) {
        const auto kept = std::find_if(processRows_.begin(), processRows_.end(),
                                       [&](ProcessRow* row) { return sameProcess(row->process(), process); });
        ProcessRow* row = nullptr;
        if (kept != processRows_.end()) {
            row = *kept;
            processRows_.erase(kept);
            row->setProcess(process);
        } else {
            // The row hands over the process it showed when pressed.
            row = new ProcessRow(process,
                                 [this](const RunningProcess& pressed, bool force) { tools_.quit(pressed, force); });
            // Each new row's heldChanged reaches processesLetGo, so letting go of its Quit or
            // closing its menu can release a deferred reorder.
            connect(row, &ProcessRow::heldChanged, this, &PerformanceView::processesLetGo);
        }
        rows.append(row);
    }
    // The rows left over are for processes no longer among those shown; they go now, whether ended
    // or not.
    for (ProcessRow* gone : processRows_) {
        processList_->removeWidget(gone);
        gone->deleteLater();
    }
    processRows_ = rows;
    order(processList_, processRows_, 0);
}

} // namespace harborlite
