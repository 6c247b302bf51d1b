/*
 * Assembles the Widgets screen in one scrolling ScreenFrame column: header, MonitorControls, the
 * dashboard items and the customiser. Two refreshers split the work: monitor inputs and dashboard
 * changes request the dashboard refresh, which rebuilds cards only when the chosen kinds differ
 * from those shown and otherwise feeds them new readings; settings, update and tray changes
 * request the settings refresh. Dashboard items are inserted in order from dashboardIndex_ and
 * tracked in dashboardItems_, so a rebuild deletes exactly them. Process sampling runs only while
 * the view is shown.
 */
#include "ui/dashboard/WidgetsView.h"

#include "model/MonitorFeed.h"
#include "model/SystemTools.h"
#include "quorvanekit/UpdateChecker.h"
#include "ui/components/AdaptiveGrid.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/OverhangSlot.h"
#include "ui/components/ScreenFrame.h"
#include "ui/components/ScreenHeader.h"
#include "ui/dashboard/DashboardCustomizer.h"
#include "ui/dashboard/MonitorCard.h"
#include "ui/dashboard/MonitorControls.h"
#include "ui/monitor/FeedViewer.h"
#include "ui/monitor/ModelMonitorInputs.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace harborlite {

std::vector<MonitorKind> WidgetsView::gridKinds(const MonitorSettings::Kinds& dashboard)
{
    std::vector<MonitorKind> kinds;
    // Keeps the dashboard's order, minus processes.
    std::copy_if(dashboard.begin(), dashboard.end(), std::back_inserter(kinds),
                 [](MonitorKind kind) { return kind != MonitorKind::processes; });
    return kinds;
}

std::vector<MonitorKind> WidgetsView::wideKinds(const MonitorSettings::Kinds& dashboard)
{
    std::vector<MonitorKind> kinds;
    std::copy_if(dashboard.begin(), dashboard.end(), std::back_inserter(kinds),
                 [](MonitorKind kind) { return kind == MonitorKind::processes; });
    return kinds;
}

int WidgetsView::processRefreshMilliseconds(double refreshInterval)
{
    // At least 4 s and twice the refresh interval: 1 s gives 4000 ms, 2.5 s gives 5000, 3 s gives
    // 6000.
    return static_cast<int>(std::lround(std::max(4.0, 2 * refreshInterval) * 1000));
}

WidgetsView::WidgetsView(MonitorStores stores, MonitorSettings& settings, UpdateChecker& updates,
                         std::function<void()> openUpdateSheet, const ScreenServices& services, QWidget* parent)
    : QWidget(parent)
    , stores_(stores)
    , settings_(settings)
    , updates_(updates)
    , trayPresence_(services.trayPresence)
    , processRefresh_([this] { stores_.tools.refreshProcesses(); },
                      [this] { return processRefreshMilliseconds(settings_.refreshInterval()); }, this)
{
    setObjectName(QStringLiteral("widgetsView"));
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    frame_ = new ScreenFrame({kMaxColumnWidth, kSpacing, kPadding}, ScreenFrame::Scrolling::scrolls, this);
    whole->addWidget(frame_);

    frame_->addWidget(new ScreenHeader(
        tr("Widgets"), tr("Live monitors for the window top bar, this dashboard, the menu bar and your desktop."),
        QStringLiteral("square.grid.2x2")));
    controls_ = new MonitorControls(settings_, updates_, std::move(openUpdateSheet));
    frame_->addWidget(controls_);
    // The column index the dashboard items are inserted from, the nth at dashboardIndex_ + n.
    dashboardIndex_ = frame_->column()->count() - 1;
    customizer_ = new DashboardCustomizer(settings_);
    frame_->addWidget(customizer_);

    // A sample reaches the cards alone; the controls and the customiser show
    // every preference and the update state, and no reading.
    settingsRefresher_.emplace(controls_, [this] { refreshSettings(); });
    // Changes only request a refresh rather than performing one.
    const auto requestDashboard = [this] { dashboardRefresher_.request(); };
    watchMonitorInputs(stores_, this, requestDashboard);
    connect(&settings_, &MonitorSettings::dashboardChanged, this, requestDashboard);
    const auto requestSettings = [this] { settingsRefresher_->request(); };
    connect(&settings_, &Observable::didChange, this, requestSettings);
    connect(&updates_, &Observable::didChange, this, requestSettings);
    // Optional: without this hook a tray change does not request a settings refresh.
    if (services.whenTrayChanges) {
        services.whenTrayChanges(this, requestSettings);
    }
    new FeedViewer(stores_.feed, this);
    refresh();
}

WidgetsView::~WidgetsView()
{
    // Drops the models' connections to this view at the start of destruction, while the members
    // their lambdas use still exist.
    unwatchMonitorInputs(stores_, this);
    disconnect(&settings_, nullptr, this, nullptr);
    disconnect(&updates_, nullptr, this, nullptr);
}

void WidgetsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Process sampling runs only while the view is shown; hideEvent stops it.
    processRefresh_.start();
}

void WidgetsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    processRefresh_.stop();
}

void WidgetsView::refresh()
{
    refreshDashboard();
    refreshSettings();
}

void WidgetsView::refreshDashboard()
{
    dashboardRefresher_.settle();
    const MonitorSettings::Kinds& dashboard = settings_.dashboard();
    // The first call always builds, even for an empty dashboard.
    if (!dashboardBuilt_ || dashboard != shownDashboard_) {
        rebuildDashboard(dashboard);
    }
    // With only the empty state shown there are no cards to feed, so no readings are gathered.
    if (gridCards_.empty() && wideCards_.empty()) {
        return;
    }
    const MonitorInputs inputs = monitorInputs(stores_);
    const QList<RunningProcess>& listed = stores_.tools.processes();
    // Copied once and shared by every wide card.
    const std::vector<RunningProcess> processes(listed.begin(), listed.end());
    for (MonitorCard* card : gridCards_) {
        // Grid cards get no process list; only wide cards show processes.
        card->setValues(inputs, {});
    }
    for (MonitorCard* card : wideCards_) {
        card->setValues(inputs, processes);
    }
}

void WidgetsView::refreshSettings()
{
    settingsRefresher_->settle();
    // The note shows only when a presence getter exists and reports absent.
    controls_->setTrayMissing(trayPresence_ && trayPresence_() == platform::TrayPresence::absent);
    controls_->refresh();
    customizer_->refresh();
}

void WidgetsView::clearDashboard()
{
    // Made anew from the model's notifications, never from a card's own signal.
    for (QWidget* item : dashboardItems_) {
        // Deleting each item removes it from the column; the card lists and pointers are cleared
        // after so nothing refers to freed widgets.
        delete item;
    }
    dashboardItems_.clear();
    gridCards_.clear();
    wideCards_.clear();
    emptyState_ = nullptr;
    gridSlot_ = nullptr;
}

void WidgetsView::insertDashboardItem(QWidget* item)
{
    // Each item goes after those already inserted, so insertion order is screen order.
    frame_->column()->insertWidget(dashboardIndex_ + static_cast<int>(dashboardItems_.size()), item);
    dashboardItems_.push_back(item);
}

void WidgetsView::rebuildDashboard(const MonitorSettings::Kinds& dashboard)
{
    clearDashboard();
    // Recorded so the next refreshDashboard compares against this list.
    shownDashboard_ = dashboard;
    dashboardBuilt_ = true;
    if (dashboard.empty()) {
        emptyState_ = new EmptyStateView(QStringLiteral("square.grid.2x2"), tr("No widgets on the dashboard"),
                                         tr("Turn some on below and they will appear here, updating live."),
                                         tr("Restore Defaults"), [this] { settings_.resetToDefaults(); });
        emptyState_->setObjectName(QStringLiteral("dashboardEmpty"));
        emptyState_->setMinimumHeight(kEmptyStateMinHeight);
        insertDashboardItem(emptyState_);
        return;
    }

    // Cards keep room for their shadows around their surfaces; the grid's
    // spacing and columns are measured between surfaces, so the room comes
    // off both.
    const QMargins overhang = MonitorCard::shadowMargins();
    const std::vector<MonitorKind> grid = gridKinds(dashboard);
    if (!grid.empty()) {
        auto* gridBox = new QWidget;
        gridBox->setObjectName(QStringLiteral("dashboardGrid"));
        // With shadow margins of 10 a side, a minimum of 200 becomes 220 and a spacing of 16
        // becomes -4, leaving the surfaces 16 apart.
        auto* layout = new AdaptiveGrid(kMinColumnWidth + overhang.left() + overhang.right(),
                                        kGridSpacing - overhang.left() - overhang.right(), gridBox);
        layout->setRowSpacing(kGridSpacing - overhang.top() - overhang.bottom());
        for (const MonitorKind kind : grid) {
            auto* card = new MonitorCard(kind, gridBox);
            layout->addWidget(card);
            gridCards_.push_back(card);
        }
        gridSlot_ = new OverhangSlot(gridBox, overhang);
        gridSlot_->setObjectName(QStringLiteral("dashboardGridSlot"));
        insertDashboardItem(gridSlot_);
    }
    for (const MonitorKind kind : wideKinds(dashboard)) {
        // In a box of its own, as the grid's cards are: the slot lays the page
        // out again whenever its content's layout asks, and the card's asks on
        // every process sample, the page only when the card's size changes.
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("wideCardBox"));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        auto* card = new MonitorCard(kind, box);
        boxLayout->addWidget(card);
        wideCards_.push_back(card);
        auto* slot = new OverhangSlot(box, overhang);
        slot->setObjectName(QStringLiteral("wideCardSlot"));
        insertDashboardItem(slot);
    }
}

} // namespace harborlite
