#pragma once

#include "model/Route.h"
#include "platform/commands/ToolTable.h"
#include "ui/desktop/ScreenServices.h"
#include "ui/scheduling/CoalescedRefresh.h"
#include "ui/shell/BannerView.h"
#include "ui/updates/UpdateSheet.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QPropertyAnimation;
class QSplitter;
class QVBoxLayout;

namespace harborlite {

class AppModel;
class AuroraBackground;
class FullDiskAccessCard;
class Sidebar;
class TopStatsBar;
class UpdateBanner;
class WindowCanvas;

// The whole content of the main window: the sidebar beside the detail column
// (top bar, update banner and access card when they apply, then the screen of
// the current route) over the aurora and the window canvas, the update sheet
// while the model asks for it and the transient banner over everything.
// Each part follows only what it shows: the canvas the theme, the top bar its
// chosen monitors and the live readings, the update banner the update
// checker, the access card the access probe, the screen the route, the sheet
// and the banner the model's own flag and banner. The screen is made anew only
// when the route changes, and the route is stored whenever it does. The live
// readings are sampled while the user can see the window.
class RootView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDetailMinimumWidth = 760;
    static constexpr int kDetailMinimumHeight = 560;
    static constexpr int kColumnInset = 26;
    static constexpr int kBannerTop = 12;

    struct Setup {
        ScreenServices services = ScreenServices::real();
        // The programs the access card opens addresses with.
        platform::ToolTable tools;
        BannerView::Wait bannerWait = BannerView::sixSeconds();
    };

    explicit RootView(AppModel& model, QWidget* parent = nullptr);
    RootView(AppModel& model, Setup setup, QWidget* parent = nullptr);
    ~RootView() override;

    Sidebar* sidebar() const { return sidebar_; }
    TopStatsBar* topBar() const { return topBar_; }
    QWidget* detailColumn() const { return detail_; }
    QWidget* screen() const { return screen_; }
    UpdateBanner* updateBanner() const { return updateBanner_; }
    FullDiskAccessCard* accessCard() const { return accessCard_; }
    UpdateSheet* updateSheet() const { return sheet_; }
    BannerView* bannerView() const { return banner_; }

    // Applies the model's state to every part now instead of at the next turn
    // of the event loop.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs `part`'s refresh on the next turn whenever `source` emits `changed`.
    template <typename Source, typename Signal>
    void follow(const Source* source, Signal changed, std::optional<CoalescedRefresh>& part)
    {
        connect(source, changed, this, [&part] { part->request(); });
    }
    // Ends the connections of everything the parts follow to this view.
    void unfollow();
    void routeChanged();
    void refreshCanvas();
    void refreshTopBar();
    void refreshUpdateBanner();
    void refreshAccessCard();
    void refreshScreen();
    void refreshOverlays();
    void refreshSheet();
    void refreshBanner();
    void placeBanner();
    void removeBanner();
    // Opens or closes the update banner's place in the column, fading the
    // banner with it; at once when nothing is on screen or motion is reduced.
    void moveUpdateSlot(bool opening);

    AppModel& model_;
    Setup setup_;
    Route persistedRoute_;
    bool started_ = false;
    WindowCanvas* canvas_;
    AuroraBackground* aurora_;
    QSplitter* split_;
    Sidebar* sidebar_;
    QWidget* detail_;
    QVBoxLayout* detailLayout_;
    TopStatsBar* topBar_;
    QWidget* updateSlot_;
    QWidget* accessSlot_;
    UpdateBanner* updateBanner_ = nullptr;
    QPointer<UpdateBanner> leavingUpdate_;
    FullDiskAccessCard* accessCard_ = nullptr;
    QWidget* screen_ = nullptr;
    std::optional<Route> screenRoute_;
    QPointer<UpdateSheet> sheet_;
    BannerView* banner_ = nullptr;
    // The banner's way in while it runs; a resize meanwhile moves its end.
    QPointer<QPropertyAnimation> bannerArrival_;
    // Each part's refresh runs in the context of the widget it stands in; the
    // sheet and the banner, both over the whole view, refresh together so the
    // banner stays above a sheet that comes with it.
    std::optional<CoalescedRefresh> canvasRefresh_;
    std::optional<CoalescedRefresh> topBarRefresh_;
    std::optional<CoalescedRefresh> updateRefresh_;
    std::optional<CoalescedRefresh> accessRefresh_;
    std::optional<CoalescedRefresh> screenRefresh_;
    std::optional<CoalescedRefresh> overlaysRefresh_;
};

} // namespace harborlite
