/*
 * The main window's content: a splitter with the sidebar on the left, and on the right a detail
 * column. The column holds the top stats bar, an update slot, a full-disk-access slot and the
 * current route's screen, with a banner and an update sheet floating over everything. Each part
 * has its own CoalescedRefresh, requested through follow() by model signals and settled when its
 * refresh runs, so a burst of model changes redraws each part once. refresh() builds every part
 * once at construction. The destructor disconnects from the model before anything else goes.
 */
#include "ui/shell/RootView.h"

#include "model/AppModel.h"
#include "model/MonitorFeed.h"
#include "model/MonitorSettings.h"
#include "model/SystemTools.h"
#include "platform/desktop/DesktopSettings.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/XdgConfigHome.h"
#include "ui/components/AuroraBackground.h"
#include "ui/components/SheetOverlay.h"
#include "ui/desktop/FileManagerReveal.h"
#include "ui/monitor/FeedViewer.h"
#include "ui/monitor/ModelMonitorInputs.h"
#include "ui/monitor/TopStatsBar.h"
#include "ui/shell/DetailScreen.h"
#include "ui/shell/FullDiskAccessCard.h"
#include "ui/shell/Sidebar.h"
#include "ui/theme/Motion.h"
#include "ui/theme/SoftShadow.h"
#include "ui/theme/WindowCanvas.h"
#include "ui/updates/UpdateBanner.h"
#include "ui/updates/UpdateSheet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace harborlite {

namespace {

// kTopBarTop is the wanted gap above the top bar's glass; kSlotTop is the gap above a slot's
// content.
constexpr int kTopBarTop = 14;
constexpr int kSlotTop = 10;
constexpr int kBannerMoveMilliseconds = 400;

// The top bar draws its shadow inside its own bounds; the column's insets
// are measured to its glass, so the bar's shadow room comes off them.
constexpr qreal kTopBarShadowRadius = 10;

QMargins insetsAround(const QMarginsF& shadowRoom, int top)
{
    auto less = [](int wanted, qreal room) { return std::max(0, wanted - static_cast<int>(std::ceil(room))); };
    return {less(RootView::kColumnInset, shadowRoom.left()), less(top, shadowRoom.top()),
            less(RootView::kColumnInset, shadowRoom.right()), 0};
}

// Makes a hidden column slot with the standard insets; the refresh that puts a widget into it
// shows it.
QWidget* slot(QWidget* parent, const QString& name)
{
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(RootView::kColumnInset, kSlotTop, RootView::kColumnInset, 0);
    layout->setSpacing(0);
    box->hide();
    return box;
}

} // namespace

RootView::RootView(AppModel& model, QWidget* parent)
    : RootView(model, Setup{}, parent)
{
}

// persistedRoute_ starts at the model's route, so routeChanged persists only real changes.
RootView::RootView(AppModel& model, Setup setup, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , setup_(std::move(setup))
    , persistedRoute_(model.route())
{
    setObjectName(QStringLiteral("rootView"));
    aurora_ = new AuroraBackground(this);
    // lower() keeps the background behind the other children, and resizeEvent keeps it the size of
    // the view.
    aurora_->lower();
    canvas_ = new WindowCanvas(model_.settings().theme(), this);

    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setObjectName(QStringLiteral("split"));
    // Keeps both the sidebar and the detail column from being dragged down to zero width.
    split_->setChildrenCollapsible(false);
    split_->setHandleWidth(1);
    split_->setStyleSheet(QStringLiteral("QSplitter::handle { background: transparent; }"));
    whole->addWidget(split_);

    sidebar_ = new Sidebar(model_, model_.scanSession(), model_.monitorFeed(), split_);
    split_->addWidget(sidebar_);

    detail_ = new QWidget(split_);
    detail_->setObjectName(QStringLiteral("detailColumn"));
    detail_->setMinimumSize(kDetailMinimumWidth, kDetailMinimumHeight);
    detailLayout_ = new QVBoxLayout(detail_);
    detailLayout_->setContentsMargins(0, 0, 0, 0);
    detailLayout_->setSpacing(0);

    auto* topSlot = new QWidget(detail_);
    auto* topLayout = new QVBoxLayout(topSlot);
    // The top bar's insets come from a SoftShadow of the bar's own radius, so its glass lands
    // kTopBarTop from the top and kColumnInset from the sides.
    topLayout->setContentsMargins(insetsAround(SoftShadow(kTopBarShadowRadius, 0).margins(), kTopBarTop));
    topBar_ = new TopStatsBar(topSlot);
    topLayout->addWidget(topBar_);
    connect(topBar_, &TopStatsBar::settingsRequested, this, [this] { model_.setRoute(Route::widgets); });
    detailLayout_->addWidget(topSlot);

    updateSlot_ = slot(detail_, QStringLiteral("updateSlot"));
    detailLayout_->addWidget(updateSlot_);
    accessSlot_ = slot(detail_, QStringLiteral("accessSlot"));
    detailLayout_->addWidget(accessSlot_);

    split_->addWidget(detail_);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    // The sidebar opens at its opening width; the stretch factors give all later growth to the
    // detail column.
    split_->setSizes({Sidebar::openingWidth(), 1000});

    // Each part follows what it shows; a scan's progress and the selection
    // are the screens' own business.
    canvasRefresh_.emplace(canvas_, [this] { refreshCanvas(); });
    topBarRefresh_.emplace(topBar_, [this] { refreshTopBar(); });
    updateRefresh_.emplace(updateSlot_, [this] { refreshUpdateBanner(); });
    accessRefresh_.emplace(accessSlot_, [this] { refreshAccessCard(); });
    screenRefresh_.emplace(detail_, [this] { refreshScreen(); });
    overlaysRefresh_.emplace(this, [this] { refreshOverlays(); });
    // Each signal only requests its part's refresh; the refresh itself runs once, on a later
    // event-loop turn, in the context of that part's widget.
    const MonitorSettings& settings = model_.settings();
    follow(&settings, &MonitorSettings::themeChanged, canvasRefresh_);
    follow(&settings, &MonitorSettings::topBarChanged, topBarRefresh_);
    // Changes in the monitor stores reach the top bar through the same coalesced request.
    watchMonitorInputs(model_.monitorStores(), this, [this] { topBarRefresh_->request(); });
    follow(&model_.updates(), &Observable::didChange, updateRefresh_);
    follow(&model_.systemTools(), &SystemTools::hasFullDiskAccessChanged, accessRefresh_);
    follow(&model_, &AppModel::routeChanged, screenRefresh_);
    follow(&model_, &AppModel::showUpdateSheetChanged, overlaysRefresh_);
    follow(&model_, &AppModel::bannerChanged, overlaysRefresh_);
    // routeChanged is also connected directly rather than coalesced, so every route change is
    // persisted at once.
    connect(&model_, &AppModel::routeChanged, this, &RootView::routeChanged);
    // The top bar, the sidebar's storage footer and the live screens sample
    // while the window is seen.
    new FeedViewer(model_.monitorFeed(), this);
    // Becoming active again rechecks permissions, so the access card reflects access granted while
    // the app was in the background.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            model_.systemTools().refreshPermissions();
        }
    });
    // A reveal from any screen or the access card that showed nothing says so
    // on the window's banner, with why.
    if (setup_.services.whenRevealFails) {
        setup_.services.whenRevealFails(this, [this](const QStringList& paths, const QString& message) {
            model_.setBanner(
                AppModel::Banner{QUuid::createUuid(), FileManagerReveal::failureTitle(paths), message, true});
        });
    }
    // Builds every part from the model's current state without waiting for a signal.
    refresh();
}

RootView::~RootView()
{
    // A banner view going with the window still clears the model's banner;
    // this view must not hear of it, or of any store, half destroyed.
    unfollow();
    delete sheet_;
}

void RootView::unfollow()
{
    // Removes every connection from the model, its settings and its updates to this view, then
    // stops watching the monitor stores.
    disconnect(&model_, nullptr, this, nullptr);
    disconnect(&model_.settings(), nullptr, this, nullptr);
    disconnect(&model_.updates(), nullptr, this, nullptr);
    unwatchMonitorInputs(model_.monitorStores(), this);
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Permissions are refreshed on the first show only; later shows do nothing here.
    if (started_) {
        return;
    }
    started_ = true;
    model_.systemTools().refreshPermissions();
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    aurora_->setGeometry(rect());
    // The banner is centred on the view's width, so it has to be placed again on every resize.
    placeBanner();
}

void RootView::routeChanged()
{
    // Only a route that differs from the last persisted one is written, so setting the same route
    // again saves nothing.
    if (model_.route() != persistedRoute_) {
        persistedRoute_ = model_.route();
        model_.persistRoute();
    }
}

void RootView::refresh()
{
    refreshCanvas();
    refreshTopBar();
    refreshUpdateBanner();
    refreshAccessCard();
    refreshScreen();
    refreshOverlays();
}

void RootView::refreshCanvas()
{
    // settle() comes first because this call already brings the part up to date; any queued
    // request for it becomes a no-op. Every refresh below opens the same way.
    canvasRefresh_->settle();
    // setTheme is called only when the theme differs, so a request that changed nothing does
    // nothing.
    if (canvas_->theme() != model_.settings().theme()) {
        canvas_->setTheme(model_.settings().theme());
    }
}

void RootView::refreshTopBar()
{
    topBarRefresh_->settle();
    topBar_->setChosenKinds(model_.settings().topBar());
    topBar_->setInputs(monitorInputs(model_.monitorStores()));
}

void RootView::refreshUpdateBanner()
{
    updateRefresh_->settle();
    const std::optional<AppUpdate>& available = model_.updates().available();
    // With no update available, a banner on show becomes leavingUpdate_ and the slot shrinks away;
    // leavingUpdate_ is deleted when that ends.
    if (!available) {
        if (updateBanner_ != nullptr) {
            leavingUpdate_ = updateBanner_;
            updateBanner_ = nullptr;
            moveUpdateSlot(false);
        }
        return;
    }
    if (updateBanner_ == nullptr) {
        // A banner still leaving from an earlier removal is deleted before a new one is made.
        delete leavingUpdate_;
        updateBanner_ = new UpdateBanner(
            *available, model_.updates(), [this] { model_.setShowUpdateSheet(true); }, updateSlot_);
        updateSlot_->layout()->addWidget(updateBanner_);
        moveUpdateSlot(true);
    } else if (updateBanner_->update() != *available) {
        updateBanner_->setUpdate(*available);
    }
}

void RootView::moveUpdateSlot(bool opening)
{
    // Any grow or shrink still running is stopped and deleted first, so two animations never drive
    // maximumHeight at once. The cap is then lifted.
    for (auto* running : updateSlot_->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly)) {
        running->stop();
        delete running;
    }
    updateSlot_->setMaximumHeight(QWIDGETSIZE_MAX);
    // No animation runs while the view is hidden or motion is reduced; the change then happens at
    // once.
    const bool animated = isVisible() && !Motion::reduceMotion();
    if (opening) {
        updateSlot_->show();
        if (!animated) {
            return;
        }
        auto* grow = new QPropertyAnimation(updateSlot_, "maximumHeight", updateSlot_);
        grow->setStartValue(0);
        // Grows from 0 to the slot's size hint. The finished handler lifts the cap so the slot can
        // resize freely afterwards.
        grow->setEndValue(updateSlot_->sizeHint().height());
        grow->setDuration(kBannerMoveMilliseconds);
        grow->setEasingCurve(QEasingCurve::OutCubic);
        connect(grow, &QAbstractAnimation::finished, updateSlot_,
                [slot = updateSlot_] { slot->setMaximumHeight(QWIDGETSIZE_MAX); });
        grow->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    if (!animated) {
        delete leavingUpdate_;
        updateSlot_->hide();
        return;
    }
    // Shrinks from the current height to 0. When it finishes, the leaving banner is deleted, and
    // the slot is hidden only if no new banner arrived in the meantime.
    auto* shrink = new QPropertyAnimation(updateSlot_, "maximumHeight", updateSlot_);
    shrink->setStartValue(updateSlot_->height());
    shrink->setEndValue(0);
    shrink->setDuration(kBannerMoveMilliseconds);
    shrink->setEasingCurve(QEasingCurve::InCubic);
    connect(shrink, &QAbstractAnimation::finished, this, [this] {
        delete leavingUpdate_;
        if (updateBanner_ == nullptr) {
            updateSlot_->hide();
        }
        updateSlot_->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    shrink->start(QAbstractAnimation::DeleteWhenStopped);
}

void RootView::refreshAccessCard()
{
    accessRefresh_->settle();
    // With full disk access the card is removed and the slot hidden; without it, an existing card
    // is left as it is.
    if (model_.systemTools().hasFullDiskAccess()) {
        if (accessCard_ != nullptr) {
            delete accessCard_;
            accessCard_ = nullptr;
            accessSlot_->hide();
        }
        return;
    }
    if (accessCard_ != nullptr) {
        return;
    }
    // The card's settings action is set only when desktopSettingsCommand finds a command for this
    // desktop; otherwise openSettings stays empty.
    FullDiskAccessCard::Desktop desktop{.openSettings = {}, .reveal = setup_.services.reveal};
    if (const std::optional<platform::LaunchCommand> settings = platform::desktopSettingsCommand(
            setup_.tools, platform::currentDesktops().get(), platform::homeFolder().get())) {
        desktop.openSettings = [command = *settings] { platform::launch(command); };
    }
    accessCard_ =
        new FullDiskAccessCard([this] { model_.systemTools().refreshPermissions(); }, std::move(desktop), accessSlot_);
    // The slot insets are recomputed from the card's own shadow, so its glass lines up with the
    // column inset.
    accessSlot_->layout()->setContentsMargins(insetsAround(QMarginsF(accessCard_->shadowMargins()), kSlotTop));
    accessSlot_->layout()->addWidget(accessCard_);
    accessSlot_->show();
}

void RootView::refreshScreen()
{
    screenRefresh_->settle();
    const Route route = model_.route();
    // The same route keeps the current screen; a new route replaces it.
    if (screenRoute_ == route) {
        return;
    }
    if (screen_ != nullptr) {
        screen_->hide();
        // The old screen is hidden at once but deleted later, so a screen that changes the route
        // from inside its own handler is not deleted in the middle of that call.
        screen_->deleteLater();
    }
    screen_ = makeDetailScreen(route, model_, setup_.services, detail_);
    screenRoute_ = route;
    detailLayout_->addWidget(screen_, 1);
    screen_->show();
}

void RootView::refreshOverlays()
{
    overlaysRefresh_->settle();
    refreshSheet();
    refreshBanner();
}

void RootView::refreshSheet()
{
    // Opening creates and presents the sheet only if none exists; closing hides it and deletes it
    // later.
    if (model_.showUpdateSheet()) {
        if (!sheet_) {
            sheet_ = new UpdateSheet(
                model_.updates(), [this] { model_.setShowUpdateSheet(false); }, this);
            SheetOverlay::present(sheet_, this);
        }
        return;
    }
    if (sheet_) {
        UpdateSheet* closing = sheet_;
        sheet_ = nullptr;
        closing->hide();
        closing->deleteLater();
    }
}

void RootView::refreshBanner()
{
    // With no banner in the model, the view is removed. A changed banner updates the existing view
    // in place and places it again, since its size can change.
    const std::optional<AppModel::Banner>& current = model_.banner();
    if (!current) {
        removeBanner();
        return;
    }
    if (banner_ != nullptr) {
        if (banner_->banner() != *current) {
            banner_->setBanner(*current);
            placeBanner();
        }
        return;
    }
    // The dismiss callback holds a QPointer to the model and clears the banner only while one is
    // set, so a late dismissal, or one after the model is gone, does nothing.
    QPointer<AppModel> model(&model_);
    banner_ = new BannerView(
        *current,
        [model] {
            if (model && model->banner()) {
                model->setBanner(std::nullopt);
            }
        },
        setup_.bannerWait, this);
    placeBanner();
    banner_->raise();
    banner_->show();
    // The banner is placed first, then moved above the top edge and animated down to its resting
    // position. bannerArrival_ keeps the animation so that placeBanner can retarget it.
    if (!Motion::reduceMotion()) {
        auto* arrive = new QPropertyAnimation(banner_, "pos", banner_);
        const QPoint rest = banner_->pos();
        arrive->setStartValue(QPoint(rest.x(), -banner_->height()));
        arrive->setEndValue(rest);
        arrive->setDuration(kBannerMoveMilliseconds);
        arrive->setEasingCurve(QEasingCurve::OutCubic);
        banner_->move(rest.x(), -banner_->height());
        arrive->start(QAbstractAnimation::DeleteWhenStopped);
        bannerArrival_ = arrive;
    }
}

void RootView::removeBanner()
{
    if (banner_ == nullptr) {
        return;
    }
    BannerView* leaving = banner_;
    banner_ = nullptr;
    leaving->retire();
    leaving->setObjectName(QStringLiteral("leavingBanner"));
    // Mouse events pass through the leaving banner, so it cannot be clicked while it slides away.
    leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A hidden banner, or one leaving while motion is reduced, is deleted on a later event-loop
    // turn without sliding.
    if (Motion::reduceMotion() || !leaving->isVisible()) {
        leaving->deleteLater();
        return;
    }
    auto* leave = new QPropertyAnimation(leaving, "pos", leaving);
    leave->setStartValue(leaving->pos());
    leave->setEndValue(QPoint(leaving->x(), -leaving->height()));
    leave->setDuration(kBannerMoveMilliseconds);
    leave->setEasingCurve(QEasingCurve::InCubic);
    // The animation is a child of the leaving banner, so the banner's deletion when it finishes
    // takes the animation with it.
    connect(leave, &QAbstractAnimation::finished, leaving, &QObject::deleteLater);
    leave->start(QAbstractAnimation::DeleteWhenStopped);
}

void RootView::placeBanner()
{
    if (banner_ == nullptr) {
        return;
    }
    const QSize size = banner_->preferredSize();
    // Centred horizontally: an 800-wide view and a 300-wide banner give x = 250. y is kBannerTop
    // less the shadow's top room, so the glass's top sits at kBannerTop.
    const QRect place((width() - size.width()) / 2, kBannerTop - banner_->surfaceTop(), size.width(), size.height());
    // A banner still on its way (one there before the window was laid out,
    // or a resize while it arrives) arrives where it now belongs.
    if (bannerArrival_ && bannerArrival_->state() == QAbstractAnimation::Running) {
        bannerArrival_->setStartValue(QPoint(place.x(), -place.height()));
        bannerArrival_->setEndValue(place.topLeft());
        banner_->resize(place.size());
        return;
    }
    // With no arrival running, the banner is moved and sized at once.
    banner_->setGeometry(place);
}

} // namespace harborlite
