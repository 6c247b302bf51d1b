/*
 * The Applications screen: a list pane with search, sort and a loading row beside a detail pane
 * that holds either a placeholder or the uninstall pane. A click on a row selects an app and asks
 * the tools for an uninstall plan. The pane's toggles edit that plan, and its action hands the
 * plan to the tools. The selection, plan and planning flag are the shared state that refreshPane
 * shows. The list is rebuilt from the tools' apps, the query and the sort whenever any of them
 * changes.
 */
#include "ui/applications/ApplicationsView.h"

#include "model/ScanSession.h"
#include "model/SystemTools.h"
#include "ui/applications/AppIconCache.h"
#include "ui/applications/AppListModel.h"
#include "ui/applications/AppRowDelegate.h"
#include "ui/applications/UninstallPane.h"
#include "ui/applications/UninstallPresentation.h"
#include "ui/components/BarShadow.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/InnerCard.h"
#include "ui/components/PopUpPicker.h"
#include "ui/components/PrimaryActionBar.h"
#include "ui/components/ProgressRing.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenHeader.h"
#include "ui/components/SymbolView.h"
#include "ui/results/ReviewText.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace harborlite {

namespace {

// Casts the Uninstall pane's action bar shadow on the detail pane, outside
// the bar, so the bar's surface lines up with the cards above it. Only the
// part of the bar the pane's scroll area shows casts a shadow. The shadow is
// a widget under the pane's page, placed again whenever the bar, the pane or
// the page moves, changes or hides: what it covered is then repainted, so no
// shadow stays where the bar was.
class PaneBarShadow : public QObject {
public:
    // Parented to the detail pane, so it lives and dies with it.
    PaneBarShadow(QWidget* detailPane, QScrollArea* scroll, UninstallPane* pane)
        : QObject(detailPane)
        , detailPane_(detailPane)
        , scroll_(scroll)
        , pane_(pane)
        , shadow_(new BarShadow(detailPane))
    {
        // Keeps the shadow below the pane's page, so the shadow shows only outside the bar.
        shadow_->lower();
        scroll_->installEventFilter(this);
        pane_->installEventFilter(this);
    }

protected:
    // Returns false so each watched widget still gets every event it is sent.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            schedule();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Once the layouts have placed everything.
    void schedule()
    {
        // Several events in one pass of the event loop lead to a single placement.
        if (pending_) {
            return;
        }
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                place();
            },
            Qt::QueuedConnection);
    }

    void place()
    {
        // The pane may replace or remove its bar, so the filter moves to whichever bar it has now.
        // QPointer clears watched_ if the old bar is destroyed.
        PrimaryActionBar* bar = pane_->actionBar();
        if (bar != watched_) {
            if (watched_) {
                watched_->removeEventFilter(this);
            }
            watched_ = bar;
            if (bar) {
                bar->installEventFilter(this);
            }
        }
        // A hidden bar or scroll area takes the shadow away.
        if (!bar || !bar->isVisibleTo(detailPane_) || !scroll_->isVisibleTo(detailPane_)) {
            shadow_->follow(nullptr, {});
            return;
        }
        // The viewport's rectangle in detail-pane coordinates. Clipping the bar to it means that a
        // bar 40 pixels tall with 10 pixels scrolled below the viewport casts a shadow only along
        // its 30 visible pixels.
        const QRect shown(scroll_->viewport()->mapTo(detailPane_, QPoint()), scroll_->viewport()->size());
        shadow_->follow(bar, QRect(bar->mapTo(detailPane_, QPoint()), bar->size()).intersected(shown));
    }

    QWidget* detailPane_;
    QScrollArea* scroll_;
    UninstallPane* pane_;
    BarShadow* shadow_;
    QPointer<PrimaryActionBar> watched_;
    bool pending_ = false;
};

// Puts the line edit in a rounded card with a magnifying glass. The edit loses its own frame,
// background and focus rectangle so that only the card shows.
QWidget* searchCard(QLineEdit* edit)
{
    auto* card = new InnerCard(10);
    card->setObjectName(QStringLiteral("searchCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(9, 6, 9, 6);
    row->setSpacing(6);
    row->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 11, Palette::inkTertiary()), 0, Qt::AlignVCenter);
    edit->setFrame(false);
    edit->setFont(TypeStyle::font(12, QFont::Normal));
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    row->addWidget(edit, 1);
    return card;
}

} // namespace

// Builds both panes, wires the signals, then shows the current apps and the empty detail pane. The
// header starts with a count of zero until refreshList sets the real one.
ApplicationsView::ApplicationsView(SystemTools& tools, ScanSession& scans, const ScreenServices& services,
                                   QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
    , scans_(scans)
    , services_(services)
    , icons_(new AppIconCache(services, tools.runner(), this))
    , rows_(new AppListModel(this))
    , splitter_(new QSplitter(Qt::Horizontal))
    , header_(new ScreenHeader(tr("Applications"), ApplicationsPresentation::subtitle(0),
                               QStringLiteral("square.grid.2x2")))
    , search_(new QLineEdit)
    , sortPicker_(new PopUpPicker)
    , loading_(new QWidget)
    , list_(new QListView)
    , detail_(new QStackedWidget)
    , placeholder_(new EmptyStateView(
          QStringLiteral("square.grid.2x2"), tr("Select an application"),
          tr("Harborlite lists every support file, cache, preference and launch agent an app owns before anything is "
             "removed.")))
    , pane_(new UninstallPane(services, *icons_))
    , listRefresh_(this, [this] { refreshList(); })
{
    setObjectName(QStringLiteral("applicationsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(splitter_);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);

    auto* listPane = new QWidget;
    listPane->setObjectName(QStringLiteral("listPane"));
    listPane->setMinimumWidth(kListPaneMinimumWidth);
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(kPadding, kPadding, 12, 0);
    listColumn->setSpacing(12);
    listColumn->addWidget(header_);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(tr("Search apps"));
    controls->addWidget(searchCard(search_), 1, Qt::AlignVCenter);
    QStringList sorts;
    for (const SortOrder order : ApplicationsPresentation::allSortOrders) {
        sorts << ApplicationsPresentation::title(order);
    }
    sortPicker_->setItems(sorts);
    sortPicker_->setObjectName(QStringLiteral("sortPicker"));
    sortPicker_->setAccessibleName(tr("Sort by"));
    sortPicker_->setFixedWidth(106);
    controls->addWidget(sortPicker_, 0, Qt::AlignVCenter);
    listColumn->addLayout(controls);

    loading_->setObjectName(QStringLiteral("loadingRow"));
    auto* loadingRow = new QHBoxLayout(loading_);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->setSpacing(8);
    auto* spinner = new ProgressRing(0, 2, true);
    spinner->setFixedSize(14, 14);
    loadingRow->addWidget(spinner);
    loadingRow->addWidget(new RoleLabel(tr("Measuring applications") + ReviewText::kEllipsis, Palette::inkSecondary(),
                                        TypeStyle::font(11.5, QFont::Normal)));
    loadingRow->addStretch(1);
    listColumn->addWidget(loading_);

    list_->setObjectName(QStringLiteral("appList"));
    list_->setModel(rows_);
    list_->setItemDelegate(new AppRowDelegate(*icons_, list_));
    // Selection is drawn by the model from the selected bundle ID, not by the view's selection.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    list_->viewport()->setAttribute(Qt::WA_Hover);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    list_->setFocusPolicy(Qt::NoFocus);
    listColumn->addWidget(list_, 1);
    splitter_->addWidget(listPane);

    auto* detailPane = new QWidget;
    detailPane->setObjectName(QStringLiteral("detailPane"));
    detailPane->setMinimumWidth(kDetailPaneMinimumWidth);
    auto* detailColumn = new QVBoxLayout(detailPane);
    detailColumn->setContentsMargins(12, kPadding, kPadding, kPadding);
    detailColumn->addWidget(detail_);
    // The placeholder is page 0 and the pane's scroll area is page 1, as refreshPane expects.
    detail_->addWidget(placeholder_);
    auto* paneScroll = new QScrollArea;
    paneScroll->setFrameShape(QFrame::NoFrame);
    // A holder of the pane, not a control: Tab goes to what the pane holds.
    paneScroll->setFocusPolicy(Qt::NoFocus);
    paneScroll->setWidgetResizable(true);
    paneScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paneScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paneScroll->viewport()->setAutoFillBackground(false);
    paneScroll->setWidget(pane_);
    pane_->setAutoFillBackground(false);
    detail_->addWidget(paneScroll);
    new PaneBarShadow(detailPane, paneScroll, pane_);
    splitter_->addWidget(detailPane);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // The large second value gives the detail pane most of the width, and both panes stay within
    // their minimum widths.
    splitter_->setSizes({kListPaneWidth, 10000});

    connect(search_, &QLineEdit::textChanged, this, &ApplicationsView::setQuery);
    connect(sortPicker_, &PopUpPicker::activated, this, [this](int index) {
        // Picker indices outside allSortOrders are ignored.
        if (index >= 0 && index < static_cast<int>(ApplicationsPresentation::allSortOrders.size())) {
            setSort(ApplicationsPresentation::allSortOrders.at(static_cast<size_t>(index)));
        }
    });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Clicks on a row without an app do nothing.
        if (const std::optional<InstalledApp> app = rows_->app(index)) {
            select(*app);
        }
    });
    connect(icons_, &AppIconCache::iconLoaded, list_->viewport(), qOverload<>(&QWidget::update));
    // Both list signals go through listRefresh_, whose callback is refreshList.
    connect(&tools_, &SystemTools::appsChanged, this, [this] { listRefresh_.request(); });
    connect(&tools_, &SystemTools::isLoadingAppsChanged, this, [this] { listRefresh_.request(); });
    connect(pane_, &UninstallPane::leftoverToggled, this, &ApplicationsView::toggleLeftover);
    connect(pane_, &UninstallPane::residueToggled, this, &ApplicationsView::toggleResidue);
    // Requests that arrive while no plan has come back yet are dropped.
    connect(pane_, &UninstallPane::uninstallRequested, this, [this] {
        if (plan_) {
            uninstall(*plan_);
        }
    });
    // When a run starts the pane is shown again in its busy state. When a run ends, the selection
    // and plan are cleared.
    connect(&tools_, &SystemTools::isUninstallingChanged, this, [this] {
        if (tools_.isUninstalling()) {
            refreshPane();
        } else {
            uninstallFinished();
        }
    });
    refreshList();
    refreshPane();
}

ApplicationsView::~ApplicationsView() = default;

bool ApplicationsView::isRemoving() const
{
    return tools_.isUninstalling();
}

// Loads the apps the first time the screen is shown, and again on any showing while the list is
// still empty.
void ApplicationsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (tools_.apps().isEmpty()) {
        tools_.loadApps();
    }
}

void ApplicationsView::setQuery(const QString& query)
{
    // Returns early for an unchanged query, which ends the loop setText would start: setText emits
    // textChanged, which calls setQuery again with the same text.
    if (query == query_) {
        return;
    }
    query_ = query;
    if (search_->text() != query) {
        search_->setText(query);
    }
    refreshList();
}

void ApplicationsView::setSort(SortOrder sort)
{
    sort_ = sort;
    // The picker index is the order's position in allSortOrders, the same mapping the activated
    // handler uses.
    const auto at =
        std::find(ApplicationsPresentation::allSortOrders.begin(), ApplicationsPresentation::allSortOrders.end(), sort);
    sortPicker_->setCurrentIndex(static_cast<int>(at - ApplicationsPresentation::allSortOrders.begin()));
    refreshList();
}

void ApplicationsView::refreshList()
{
    listRefresh_.settle();
    // The subtitle counts every installed app, not just those the query lets through.
    header_->subtitleLabel()->setText(ApplicationsPresentation::subtitle(tools_.apps().size()));
    loading_->setVisible(tools_.isLoadingApps());
    rows_->setApps(ApplicationsPresentation::filtered(tools_.apps(), query_, sort_));
    // Sets the selected bundle ID again after the rows are replaced, so the selected app stays
    // marked if it is still listed.
    rows_->setSelectedBundleID(selection_ ? std::optional(selection_->bundleID) : std::nullopt);
}

// Also marks the selected row, because select and uninstallFinished change the selection without
// rebuilding the list.
void ApplicationsView::refreshPane()
{
    rows_->setSelectedBundleID(selection_ ? std::optional(selection_->bundleID) : std::nullopt);
    if (!selection_) {
        detail_->setCurrentIndex(0);
        return;
    }
    detail_->setCurrentIndex(1);
    // The pane gets the plan (empty while planning), whether the app is protected, and both busy
    // flags.
    pane_->present(*selection_, plan_, ApplicationsPresentation::isProtected(*selection_), isPlanning_, isRemoving());
}

void ApplicationsView::select(const InstalledApp& app)
{
    selection_ = app;
    buildPlan(app);
}

// Clears the old plan and sets the planning flag first, so the pane shows the new app as being
// planned while the tools work.
void ApplicationsView::buildPlan(const InstalledApp& app)
{
    plan_.reset();
    isPlanning_ = true;
    refreshPane();
    tools_.planUninstall(app, this, [this, bundleID = app.bundleID](UninstallPlan plan) {
        // A newer selection owns the planning flag; its own plan clears it.
        if (!selection_ || selection_->bundleID != bundleID) {
            return;
        }
        plan_ = std::move(plan);
        isPlanning_ = false;
        refreshPane();
    });
}

// Flips only the first leftover with that id. An unknown id or a missing plan changes nothing.
void ApplicationsView::toggleLeftover(const QUuid& id)
{
    if (!plan_) {
        return;
    }
    for (ScanItem& item : plan_->leftovers) {
        if (item.id == id) {
            item.isSelected = !item.isSelected;
            refreshPane();
            return;
        }
    }
}

// The same as toggleLeftover, for the installed residue of the plan.
void ApplicationsView::toggleResidue(const QUuid& id)
{
    if (!plan_) {
        return;
    }
    for (ScanItem& item : plan_->installedResidue) {
        if (item.id == id) {
            item.isSelected = !item.isSelected;
            refreshPane();
            return;
        }
    }
}

void ApplicationsView::uninstall(const UninstallPlan& plan)
{
    // Refuses a second run while one is in progress, and refuses apps that isProtected reports.
    if (isRemoving() || ApplicationsPresentation::isProtected(plan.app)) {
        return;
    }
    // The cleanup mode is read when the run starts and passed both to the run and to the banner.
    const RemovalMode mode = scans_.cleanupMode();
    // The tools outlive the screen: the list reloads and the banner shows
    // whether or not the user is still here. Whichever screen is shown when
    // the run ends clears its selection as the busy state ends.
    tools_.uninstall(plan, mode, [tools = &tools_, app = plan.app, mode](const CleanupReport& report) {
        tools->loadApps();
        const UninstallPresentation::Banner banner = UninstallPresentation::banner(app, mode, report);
        tools->raiseBanner(banner.title, banner.message, banner.isError);
    });
}

// The view is rebuilt with no selection or plan, which shows the placeholder again.
void ApplicationsView::uninstallFinished()
{
    selection_.reset();
    plan_.reset();
    refreshPane();
}

} // namespace harborlite
