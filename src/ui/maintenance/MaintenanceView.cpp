/*
 * Builds the maintenance screen inside a ScreenFrame: a header, a notice, an AdaptiveGrid with one
 * MaintenanceCard per task, and a "Recent runs" panel placed straight after the grid. Each card's
 * action passes its own task to tools_.runMaintenance(). Changes to the running task, the log and
 * the local snapshots, and every feed snapshot, call refresher_.request() instead of redrawing on
 * the spot. refreshNow() recomputes each card's look from the tools' current state and rebuilds
 * the runs panel only when its rows differ. The local snapshots are measured again when a run ends
 * and when the application shows the view.
 */
#include "ui/maintenance/MaintenanceView.h"

#include "model/MonitorFeed.h"
#include "model/SystemTools.h"
#include "paint/Palette.h"
#include "platform/commands/ToolTable.h"
#include "ui/components/AdaptiveGrid.h"
#include "ui/components/GlassPanel.h"
#include "ui/components/InnerCard.h"
#include "ui/components/NoticeBlock.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenFrame.h"
#include "ui/components/ScreenHeader.h"
#include "ui/components/SymbolView.h"
#include "ui/maintenance/MaintenanceCard.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace harborlite {

namespace {

constexpr int kRowPaddingX = 12;
constexpr int kRowPaddingY = 8;
constexpr int kRowSpacing = 10;
constexpr qreal kRowSymbolSide = 12;

// One row of "Recent runs" on an inner card.
QWidget* recentRunRow(const MaintenancePresentation::RecentRun& run, QWidget* parent)
{
    auto* card = new InnerCard(MaintenanceView::kRowCornerRadius, false, parent);
    card->setObjectName(QStringLiteral("recentRun"));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(kRowPaddingX, kRowPaddingY, kRowPaddingX, kRowPaddingY);
    layout->setSpacing(kRowSpacing);
    // Stretch 0 keeps the symbol at its own size, vertically centred.
    layout->addWidget(new SymbolView(run.symbol, kRowSymbolSide, Palette::color(run.symbolRole), 1, card), 0,
                      Qt::AlignVCenter);
    auto* message = new RoleLabel(run.message, Palette::inkSecondary(), TypeStyle::font(11.5, QFont::Normal), card);
    message->setObjectName(QStringLiteral("recentRunMessage"));
    message->setWordWrap(true);
    // Stretch 1 gives the message all the spare width, so long messages wrap there while the time
    // stays at its natural width on the right.
    layout->addWidget(message, 1);
    auto* time = new RoleLabel(run.time, Palette::inkTertiary(), TypeStyle::font(10, QFont::Normal), card);
    time->setObjectName(QStringLiteral("recentRunTime"));
    layout->addWidget(time, 0, Qt::AlignVCenter);
    return card;
}

} // namespace

MaintenanceView::MaintenanceView(SystemTools& tools, MonitorFeed& feed, QList<MaintenanceTask> tasks, QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
    , tasks_(std::move(tasks))
    , frame_(new ScreenFrame({kMaxColumnWidth}))
{
    setObjectName(QStringLiteral("maintenanceView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    auto* header = new ScreenHeader(MaintenancePresentation::title(), MaintenancePresentation::subtitle(),
                                    MaintenancePresentation::headerSymbol());
    header->setObjectName(QStringLiteral("header"));
    frame_->addWidget(header);
    auto* notice = new NoticeBlock(QStringLiteral("key.fill"), PaletteRole::info, MaintenancePresentation::notice());
    notice->setObjectName(QStringLiteral("notice"));
    frame_->addWidget(notice);

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("taskGrid"));
    auto* layout = new AdaptiveGrid(kGridMinColumn, kGridSpacing, grid);
    for (const MaintenanceTask& task : tasks_) {
        // The lambda captures a copy of the task, so the action does not read tasks_ when it runs.
        auto* card = new MaintenanceCard(task, [this, task] { tools_.runMaintenance(task); });
        layout->addWidget(card);
        cards_.append(card);
    }
    frame_->addWidget(grid);
    // Kept so showRecentRuns() can insert its panel directly after the grid.
    grid_ = grid;
    // A short page keeps to the top.
    frame_->addStretch(1);

    // A run that ends, however it ends, may have changed the snapshots.
    connect(&tools_, &SystemTools::runningMaintenanceChanged, this, [this] {
        // The signal also fires when a run starts. Only the change to no running task triggers a
        // new measurement.
        if (!tools_.runningMaintenance()) {
            tools_.refreshLocalSnapshots();
        }
    });
    for (auto changed : {&SystemTools::runningMaintenanceChanged, &SystemTools::maintenanceLogChanged,
                         &SystemTools::localSnapshotsChanged}) {
        // All three signals only request a refresh, so several changes close together lead to one
        // refreshNow() rather than one redraw each.
        connect(&tools_, changed, this, [this] { refresher_.request(); });
    }
    connect(&feed, &MonitorFeed::snapshotChanged, this, [this] { refresher_.request(); });
    // The first refresh runs at once, so the cards and the runs panel are correct before the view
    // is first shown.
    refreshNow();
}

void MaintenanceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Only a show caused by the application measures the snapshots again.
    if (!event->spontaneous()) {
        tools_.refreshLocalSnapshots();
    }
}

void MaintenanceView::refreshNow()
{
    refresher_.settle();
    const std::optional<QString>& running = tools_.runningMaintenance();
    const auto& log = tools_.maintenanceLog();
    for (MaintenanceCard* card : cards_) {
        const MaintenanceTask& task = card->task();
        // The tool's file is checked on every refresh, so a tool that is installed or removed
        // shows up at the next refresh.
        const MaintenancePresentation::CardInputs inputs = MaintenancePresentation::cardInputs(
            task, running, log, tools_.localSnapshots(), platform::isExecutableFile(task.requiredTool));
        card->setLook(MaintenancePresentation::cardLook(task, inputs));
    }
    showRecentRuns(MaintenancePresentation::recentRuns(log));
}

void MaintenanceView::showRecentRuns(const QList<MaintenancePresentation::RecentRun>& rows)
{
    // The panel should exist exactly when the rows are non-empty. For example, an empty log on the
    // first call has rows equal to the empty rows_ and no panel, so nothing is built. Equal
    // non-empty rows with a panel already present return as well.
    if (rows == rows_ && (recentRuns_ != nullptr) == !rows.isEmpty()) {
        return;
    }
    rows_ = rows;
    // Deleting the old panel also takes it out of the frame's layout, so a rebuild never leaves
    // two panels.
    delete recentRuns_;
    recentRuns_ = nullptr;
    if (rows.isEmpty()) {
        return;
    }
    recentRuns_ = new GlassPanel(kLogCornerRadius);
    recentRuns_->setObjectName(QStringLiteral("recentRuns"));
    auto* column = new QVBoxLayout(recentRuns_);
    column->setContentsMargins(kLogPadding, kLogPadding, kLogPadding, kLogPadding);
    column->setSpacing(kLogSpacing);
    auto* title = new RoleLabel(MaintenancePresentation::recentRunsTitle(), Palette::ink(), TypeStyle::sectionTitle(),
                                recentRuns_);
    title->setObjectName(QStringLiteral("recentRunsTitle"));
    column->addWidget(title);
    for (const MaintenancePresentation::RecentRun& run : rows) {
        column->addWidget(recentRunRow(run, recentRuns_));
    }
    // Inserting it just after the grid keeps it above the stretch the constructor added at the end
    // of the column.
    frame_->column()->insertWidget(frame_->column()->indexOf(grid_) + 1, recentRuns_);
}

} // namespace harborlite
