/*
 * Builds the disk map screen and keeps it in step with the DiskMap, ScanSession and SystemTools
 * stores. The constructor lays out the header, the storage panel and three stacked pages, then
 * routes store signals to a coalesced refresh. refreshNow reads the stores, relabels the controls,
 * picks the main state and shows the matching page, creating or re-rooting the column browser when
 * a map is shown. select and rebuild clear the column path, ask the map for a build from root_ and
 * refresh at once. The event filter paints the browser's shadow on the frame's column and places
 * the selection bar by hand over its slot.
 */
#include "ui/diskmap/RuvozEzazView.h"

#include "model/DiskMap.h"
#include "model/ScanSession.h"
#include "model/SystemTools.h"
#include "paint/Palette.h"
#include "shared/FileSystem.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/GlassPanel.h"
#include "ui/components/ProgressRing.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenFrame.h"
#include "ui/components/ScreenHeader.h"
#include "ui/diskmap/DiskColumns.h"
#include "ui/diskmap/RootMenuButton.h"
#include "ui/diskmap/SelectionBar.h"
#include "ui/diskmap/StoragePanel.h"
#include "ui/theme/MenuStyle.h"
#include "ui/theme/SoftShadow.h"
#include "ui/theme/TypeStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace harborlite {

namespace P = RuvozEzazPresentation;

namespace {

constexpr qreal kShadowRadius = 20;
constexpr qreal kShadowOpacity = 0.1;
constexpr int kBuildingSpacing = 16;

} // namespace

// When no `exists` is given, a plain directory check is used. The storage panel is handed exists_
// during construction, which works only because exists_ is declared, and so initialised, before
// storagePanel_.
RuvozEzazView::RuvozEzazView(DiskMap& map, ScanSession& scans, SystemTools& tools, ScreenServices services,
                             RuvozEzazPresentation::FolderExists exists, QWidget* parent)
    : QWidget(parent)
    , map_(map)
    , scans_(scans)
    , tools_(tools)
    , services_(std::move(services))
    , exists_(exists ? std::move(exists) : P::FolderExists([](const QString& path) { return FS::isDirectory(path); }))
    , root_(FS::home())
    , frame_(new ScreenFrame({QWIDGETSIZE_MAX, kSpacing, kPadding}))
    , rootMenu_(new RootMenuButton)
    , menu_(new QMenu(this))
    , buildButton_(new GlassCompatButton(QString(), true, Palette::accent()))
    , storagePanel_(new StoragePanel([this](const QString& folder) { select(folder); }, exists_))
    , browserShadow_(std::make_unique<SoftShadow>(kShadowRadius, kShadowOpacity))
{
    setObjectName(QStringLiteral("ruvozEzazView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    auto* headerRow = new QWidget;
    headerRow->setObjectName(QStringLiteral("headerRow"));
    auto* header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    auto* screenHeader = new ScreenHeader(P::title(), P::subtitle(), P::headerSymbol());
    screenHeader->setObjectName(QStringLiteral("header"));
    header->addWidget(screenHeader, 1, Qt::AlignTop);
    header->addSpacing(12);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(kControlsSpacing);
    MenuStyle::apply(menu_);
    menu_->setObjectName(QStringLiteral("rootMenuItems"));
    // The items are rebuilt each time the menu opens, so the choices follow which folders exist at
    // that moment.
    connect(menu_, &QMenu::aboutToShow, this, &RuvozEzazView::fillRootMenu);
    rootMenu_->setMenu(menu_);
    controls->addWidget(rootMenu_, 0, Qt::AlignVCenter);
    buildButton_->setObjectName(QStringLiteral("buildButton"));
    // One button does two jobs: while the map is building it stops the scan through the scan
    // session, otherwise it maps the current root again.
    connect(buildButton_, &QAbstractButton::clicked, this, [this] {
        if (map_.isBuildingTree()) {
            scans_.cancelScan();
        } else {
            rebuild();
        }
    });
    controls->addWidget(buildButton_, 0, Qt::AlignVCenter);
    header->addLayout(controls);
    header->setAlignment(controls, Qt::AlignTop);
    frame_->addWidget(headerRow);

    // The panel stays hidden until showStorage finds a breakdown worth showing.
    storagePanel_->hide();
    frame_->addWidget(storagePanel_);

    auto* mainArea = new QWidget;
    mainArea->setObjectName(QStringLiteral("mainArea"));
    // One page shows at a time; the hidden ones take no room, so the empty
    // state and the ring do not ask for the height the map needs.
    auto* pages = new QVBoxLayout(mainArea);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);

    buildingPage_ = new GlassPanel(kPanelRadius);
    buildingPage_->setObjectName(QStringLiteral("buildingState"));
    auto* building = new QVBoxLayout(buildingPage_);
    building->setSpacing(kBuildingSpacing);
    building->addStretch(1);
    auto* ringArea = new QWidget;
    // The ring and the percent label share this square, both placed at its origin with its full
    // size, so the centred label sits inside the ring without a layout.
    ringArea->setFixedSize(int(kRingSide), int(kRingSide));
    ring_ = new ProgressRing(0, kRingLine, false, ringArea);
    ring_->setObjectName(QStringLiteral("buildRing"));
    ring_->setGeometry(0, 0, int(kRingSide), int(kRingSide));
    auto* percent = new RoleLabel(P::percentText(0), Palette::ink(), TypeStyle::font(26, QFont::Bold), ringArea);
    percent->setObjectName(QStringLiteral("buildPercent"));
    percent->setAlignment(Qt::AlignCenter);
    percent->setGeometry(0, 0, int(kRingSide), int(kRingSide));
    ringPercent_ = percent;
    building->addWidget(ringArea, 0, Qt::AlignHCenter);
    measuring_ = new RoleLabel(QString(), Palette::inkSecondary(), TypeStyle::font(12, QFont::Normal));
    measuring_->setObjectName(QStringLiteral("measuringLabel"));
    measuring_->setAlignment(Qt::AlignHCenter);
    measuring_->setElidedOnOneLine(true);
    building->addWidget(measuring_);
    building->addStretch(1);
    pages->addWidget(buildingPage_, 1);

    mappedPage_ = new QWidget;
    mappedPage_->setObjectName(QStringLiteral("mappedState"));
    auto* mapped = new QVBoxLayout(mappedPage_);
    mapped->setContentsMargins(0, 0, 0, 0);
    mapped->setSpacing(kSpacing);
    browserPanel_ = new GlassPanel(kPanelRadius);
    browserPanel_->setObjectName(QStringLiteral("browserPanel"));
    // Room for the browser's minimum plus its padding on both sides: 400 + 2 × 6 = 412.
    browserPanel_->setMinimumHeight(kBrowserMinHeight + 2 * kBrowserPadding);
    auto* browser = new QVBoxLayout(browserPanel_);
    browser->setContentsMargins(kBrowserPadding, kBrowserPadding, kBrowserPadding, kBrowserPadding);
    mapped->addWidget(browserPanel_, 1);
    // The slot is an empty widget in the layout that only reserves height; the bar is a child of
    // the page outside any layout, so placeSelectionBar can move it freely.
    selectionSlot_ = new QWidget;
    selectionSlot_->setObjectName(QStringLiteral("selectionSlot"));
    mapped->addWidget(selectionSlot_);
    selectionBar_ = new SelectionBar(
        [this](const QString& path) {
            if (services_.reveal) {
                services_.reveal({path});
            }
        },
        mappedPage_);
    // Slot and bar start at the same height; the filter keeps them matched when the bar asks for a
    // new layout.
    selectionSlot_->setFixedHeight(selectionBar_->sizeHint().height());
    pages->addWidget(mappedPage_, 1);
    // The browser's shadow falls outside its page, on the screen's column.
    frame_->columnWidget()->installEventFilter(this);
    // The bar follows its room, the scrolled content and the viewport's foot.
    for (QObject* watched : {static_cast<QObject*>(selectionSlot_), static_cast<QObject*>(selectionBar_),
                             static_cast<QObject*>(frame_->scrollArea()->widget()),
                             static_cast<QObject*>(frame_->scrollArea()->viewport())}) {
        watched->installEventFilter(this);
    }

    emptyState_ = new EmptyStateView(P::headerSymbol(), P::emptyTitle(), P::emptyMessage(), P::mapActionTitle(root_),
                                     [this] { rebuild(); });
    emptyState_->setObjectName(QStringLiteral("emptyState"));
    pages->addWidget(emptyState_, 1);
    frame_->addWidget(mainArea, 1);

    // Tree, building and progress changes only request a refresh, so a burst of progress signals
    // costs one refresh rather than one per signal.
    for (auto changed : {&DiskMap::diskTreeChanged, &DiskMap::isBuildingTreeChanged, &DiskMap::treeProgressChanged}) {
        connect(&map_, changed, this, [this] { refresher_.request(); });
    }
    // Expansion changes touch only the columns, not the whole screen, and are ignored until the
    // first map has created them.
    for (auto changed : {&DiskMap::expandedChildrenChanged, &DiskMap::expandingDirectoriesChanged}) {
        connect(&map_, changed, this, [this] {
            if (columns_) {
                columns_->refresh();
            }
        });
    }
    connect(&tools_, &SystemTools::storageChanged, this, [this] { refresher_.request(); });
    // The first refresh picks the starting page and hides the other two.
    refreshNow();
}

RuvozEzazView::~RuvozEzazView() = default;

void RuvozEzazView::select(const QString& folder)
{
    // The path is cleared before the build so the old selection is not kept against a tree from
    // another root.
    root_ = FS::path(folder);
    if (columns_) {
        columns_->clearPath();
    }
    map_.buildDiskTree(root_);
    refreshNow();
}

void RuvozEzazView::chooseFolder()
{
    if (!services_.chooseFolder) {
        return;
    }
    // The chooser opens at the home folder; a cancelled choice (no value) or an empty path leaves
    // the root as it was.
    const std::optional<QString> chosen = services_.chooseFolder(this, FS::home());
    if (chosen && !chosen->isEmpty()) {
        select(*chosen);
    }
}

void RuvozEzazView::rebuild()
{
    if (columns_) {
        columns_->clearPath();
    }
    map_.buildDiskTree(root_);
    refreshNow();
}

QMenu* RuvozEzazView::preparedRootMenu()
{
    // Fills the menu the same way aboutToShow would, so callers get the items without opening it.
    fillRootMenu();
    return menu_;
}

void RuvozEzazView::fillRootMenu()
{
    // Clearing first keeps items from piling up across openings.
    menu_->clear();
    for (const P::RootChoice& choice : P::rootChoices(FS::home(), FS::library(), exists_)) {
        QAction* action = menu_->addAction(choice.title);
        action->setData(choice.path);
        // The path is captured by value, so each action maps its own folder even after `choice` is
        // gone.
        connect(action, &QAction::triggered, this, [this, path = choice.path] { select(path); });
    }
    menu_->addSeparator();
    QAction* choose = menu_->addAction(P::chooseFolderTitle());
    // The chooser runs its own event loop: it starts once the menu has closed.
    connect(choose, &QAction::triggered, this, &RuvozEzazView::chooseFolder, Qt::QueuedConnection);
}

void RuvozEzazView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a window; only shows the
    // application asks for measure the storage again.
    if (!event->spontaneous()) {
        tools_.refreshStorageBreakdown();
    }
}

bool RuvozEzazView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the column's paint before the column does, so the shadow is drawn
    // underneath; the painter ends with this block, before the column starts its own painter.
    if (watched == frame_->columnWidget() && event->type() == QEvent::Paint && state_ == P::MainState::mapped
        && browserPanel_->isVisible()) {
        QPainter painter(frame_->columnWidget());
        painter.setRenderHint(QPainter::Antialiasing);
        // The panel's origin is mapped into the column's coordinates, since the shadow is painted
        // on the column, not on the panel.
        const QRect surface(browserPanel_->mapTo(frame_->columnWidget(), QPoint(0, 0)), browserPanel_->size());
        browserShadow_->paint(painter, QRectF(surface), kPanelRadius,
                              Palette::accentDeep().resolve(Palette::appearance(this)));
    }
    const QEvent::Type type = event->type();
    // The bar's own moves and resizes are left out, because placeSelectionBar sets its geometry
    // and would otherwise call itself again.
    if (watched == selectionBar_ && type == QEvent::LayoutRequest) {
        selectionSlot_->setFixedHeight(selectionBar_->sizeHint().height());
    } else if (watched != selectionBar_ && (type == QEvent::Move || type == QEvent::Resize)) {
        placeSelectionBar();
    }
    return QWidget::eventFilter(watched, event);
}

void RuvozEzazView::refreshNow()
{
    refresher_.settle();
    rootMenu_->setText(P::rootLabel(root_));
    rootMenu_->setToolTip(root_);
    const bool building = map_.isBuildingTree();
    const P::BuildButtonLook look = P::buildButton(building);
    buildButton_->setText(look.title);
    buildButton_->setTint(Palette::color(look.tint));
    // The title differs between building and idle, so the layout is told the button's width may
    // change.
    buildButton_->updateGeometry();
    if (GlassCompatButton* button = emptyState_->button()) {
        button->setText(P::mapActionTitle(root_));
        button->updateGeometry();
    }
    showStorage();

    // The state comes from two facts only: whether a build runs and whether the store holds a
    // tree.
    state_ = P::mainState(building, map_.diskTree().has_value());
    switch (state_) {
    case P::MainState::building:
        ring_->setProgress(map_.treeProgress().fraction);
        ring_->setWorking(true);
        ringPercent_->setText(P::percentText(map_.treeProgress().fraction));
        measuring_->setText(P::measuringText(map_.treeProgress().name));
        showPage(buildingPage_);
        break;
    case P::MainState::mapped:
        ring_->setWorking(false);
        showTree();
        showPage(mappedPage_);
        break;
    case P::MainState::nothingMapped:
        ring_->setWorking(false);
        showPage(emptyState_);
        break;
    }
    // The column is repainted so the browser's shadow appears or disappears with the state.
    frame_->columnWidget()->update();
}

void RuvozEzazView::showPage(QWidget* page)
{
    // The focus is read before anything is hidden, while it still points into the page that is
    // about to go.
    QWidget* focused = QApplication::focusWidget();
    for (QWidget* each : {buildingPage_, mappedPage_, static_cast<QWidget*>(emptyState_)}) {
        if (each == page) {
            continue;
        }
        // Hiding the focused button would pass the focus on to the next in
        // the chain, a volume of the storage panel, and the next Space would
        // map that volume: the build button keeps it instead.
        if (focused != nullptr && (focused == each || each->isAncestorOf(focused))) {
            buildButton_->setFocus(Qt::OtherFocusReason);
        }
        each->hide();
    }
    // The target page is shown last, after the others are hidden.
    page->show();
}

void RuvozEzazView::showTree()
{
    // Called only in the mapped state, where the store holds a tree, so the dereference has a
    // value.
    const DiskNode& tree = *map_.diskTree();
    // A tree with the same id is the one already shown; skipping keeps the columns' expansion and
    // selection.
    if (columns_ && shownTree_ == tree.id) {
        return;
    }
    shownTree_ = tree.id;
    // The browser is created once, on the first map, and re-rooted with setRoot after that.
    if (!columns_) {
        DiskColumns::Source source{[this]() -> const DiskColumns::Listings& { return map_.expandedChildren(); },
                                   [this]() -> const DiskColumns::Locations& { return map_.expandingDirectories(); },
                                   [this](const DiskNode& folder) { map_.expandChildren(folder); },
                                   [this](const QString& path) {
                                       if (services_.reveal) {
                                           services_.reveal({path});
                                       }
                                   }};
        columns_ = new DiskColumns(tree, std::move(source));
        columns_->setObjectName(QStringLiteral("diskColumns"));
        browserPanel_->layout()->addWidget(columns_);
        // Every change of the chosen path updates the bar and its place.
        connect(columns_, &DiskColumns::pathChanged, this, &RuvozEzazView::showSelection);
    } else {
        columns_->setRoot(tree);
    }
    showSelection();
}

void RuvozEzazView::showSelection()
{
    if (!columns_) {
        return;
    }
    // The node the columns report as selected becomes the bar's content.
    selectionBar_->setNode(columns_->selectedNode());
    placeSelectionBar();
}

void RuvozEzazView::placeSelectionBar()
{
    const QRect slot = selectionSlot_->geometry();
    int top = slot.top();
    // In a short window the bar's place lies below the browser, out of view:
    // a chosen row brings the bar, and its "Reveal", to the viewport's foot,
    // the screen's padding below it, rather than scrolling the page away
    // from the header and from the row under the pointer.
    if (columns_ && !columns_->path().empty()) {
        const QWidget* viewport = frame_->scrollArea()->viewport();
        // The viewport's bottom edge is mapped into the page's coordinates, the ones the bar is
        // placed in.
        const int foot = mappedPage_->mapFrom(viewport, QPoint(0, viewport->height())).y();
        // Example: slot top 600, height 60, foot 500: min(600, 500 − 26 − 60 = 414) gives 414, so
        // the bar floats. With the foot at 800, min(600, 714) keeps 600 and the bar rests on its
        // slot. max(0, …) keeps it from going above the page.
        top = std::max(0, std::min(top, foot - kPadding - slot.height()));
    }
    selectionBar_->setGeometry(slot.left(), top, slot.width(), slot.height());
    // The bar counts as floating exactly when it has left its slot, which gives it an opaque
    // backing.
    selectionBar_->setFloating(top != slot.top());
    // Raised so it lies above the browser it may cover.
    selectionBar_->raise();
}

void RuvozEzazView::showStorage()
{
    const std::optional<StorageBreakdown>& storage = tools_.storage();
    // The panel hides whenever the presentation declines to show it, including when there is no
    // breakdown at all.
    if (!P::showsPanel(storage)) {
        storagePanel_->hide();
        return;
    }
    storagePanel_->setStorage(*storage, root_);
    storagePanel_->setVisible(true);
}

} // namespace harborlite
