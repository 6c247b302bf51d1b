#include "TrayFixture.h"
#include "WholeWindow.h"
#include "model/DiskMap.h"
#include "model/MonitorFeed.h"
#include "model/ScanSession.h"
#include "support/FakeXEmbedTray.h"
#include "ui/components/CapsuleChip.h"
#include "ui/components/PopUpPicker.h"
#include "ui/components/SwitchToggle.h"
#include "ui/dashboard/AppearanceRow.h"
#include "ui/dashboard/CustomizerRow.h"
#include "ui/dashboard/DashboardCustomizer.h"
#include "ui/dashboard/MonitorControls.h"
#include "ui/dashboard/PlacementChipRow.h"
#include "ui/dashboard/WidgetsView.h"
#include "ui/monitor/TopStatsBar.h"
#include "ui/shell/Sidebar.h"
#include "ui/theme/WindowCanvas.h"
#include "ui/tray/MenuBarPanel.h"
#include "ui/tray/TrayItem.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace harborlite;

namespace {

// Counts the calls queued to an object and run: each coalesced refresh of a
// view is one.
class QueuedCalls : public QObject {
public:
    explicit QueuedCalls(QObject* watched) { watched->installEventFilter(this); }

    int count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall) {
            ++count_;
        }
        return false;
    }

private:
    int count_ = 0;
};

using Refreshes = std::array<int, 3>;

// The views of a whole window by name, and which of them refreshed.
class ViewRefreshes {
public:
    void watch(const QString& name, QObject* view) { views_.push_back({name, std::make_unique<QueuedCalls>(view)}); }

    // Lets the queued calls run, then names the views that refreshed since the
    // last time it was asked.
    QStringList refreshed()
    {
        test::WindowFixture::settle();
        QStringList names;
        for (auto& [name, calls] : views_) {
            if (calls->count() > seen_[name]) {
                names.append(name);
            }
            seen_[name] = calls->count();
        }
        return names;
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<QueuedCalls>>> views_;
    std::map<QString, int> seen_;
};

// A model with the tray's item and panel and the Widgets screen over it.
class LiveViewBindingTest : public testing::Test {
protected:
    test::TrayFixture fixture;
    AppModel& model = fixture.makeTrayedModel();
    TrayItem tray{model.monitorStores(), model.settings(), test::showsRoute(model),
                  TrayHosts{std::make_shared<test::FakeXEmbedTray>(true), std::nullopt}, QList<MaintenanceTask>{}};
    MenuBarPanel panel{model.monitorStores(), test::showsRoute(model), {}};
    WidgetsView widgets{model.monitorStores(), model.settings(), model.updates(), test::opensUpdateSheet(model),
                        ScreenServices{}};

    // The tray item shows readings: its first sample is in before anything is counted.
    LiveViewBindingTest() { fixture.samplesTaken(); }

    // Takes one sample and lets it arrive.
    void sample()
    {
        const int before = fixture.samplesTaken();
        model.monitorFeed().refreshSnapshot();
        ASSERT_EQ(fixture.samplesTaken(), before + 1);
    }
};

} // namespace

// The tray item's tip, the tray panel and the Widgets screen read the live
// samples, the processes and the results' totals: a scan's progress, the disk
// map, the route and the cleanup mode leave them alone.
TEST_F(LiveViewBindingTest, TheTrayAndTheWidgetsScreenRefreshOnlyForWhatTheyShow)
{
    ASSERT_TRUE(tray.isInserted());
    test::WindowFixture::settle();
    QueuedCalls trayCalls(&tray);
    QueuedCalls panelCalls(&panel);
    QueuedCalls widgetsCalls(&widgets);
    const auto refreshes = [&] {
        test::WindowFixture::settle();
        return Refreshes{trayCalls.count(), panelCalls.count(), widgetsCalls.count()};
    };

    fixture.script.setReports(ScanCategory::trash,
                              {{0.25, QStringLiteral("Looking"), 10}, {0.5, QStringLiteral("Still looking"), 20}});
    fixture.script.hold(ScanCategory::trash);
    model.scanSession().scan(ScanCategory::trash);
    test::waitFor([&] {
        const auto found = model.scanSession().progress().find(ScanCategory::trash);
        return found != model.scanSession().progress().end() && found->second.fraction == 0.5;
    });
    model.diskMap().buildDiskTree(QStringLiteral("/nowhere"));
    test::waitFor([&] { return model.diskMap().diskTree().has_value(); });
    model.setRoute(Route::maintenance);
    model.scanSession().setCleanupMode(RemovalMode::shred);
    EXPECT_EQ(refreshes(), (Refreshes{0, 0, 0}));

    const auto eachGrew = [](const Refreshes& before, const Refreshes& after) {
        return after[0] > before[0] && after[1] > before[1] && after[2] > before[2];
    };
    Refreshes before = refreshes();
    fixture.script.release(ScanCategory::trash);
    test::waitFor([&] { return model.scanSession().result(ScanCategory::trash).has_value(); });
    EXPECT_TRUE(eachGrew(before, refreshes())) << "a result";

    before = refreshes();
    sample();
    EXPECT_TRUE(eachGrew(before, refreshes())) << "a sample";

    before = refreshes();
    fixture.setProcesses(test::TrayFixture::processList(3));
    fixture.sampleProcesses();
    EXPECT_TRUE(eachGrew(before, refreshes())) << "the processes";
}

// Each part of the window's root view follows only what it shows: a sample
// reaches the top bar (and the sidebar's storage footer) but not the update
// banner, the access card, the screen's place, the sheet and banner or the
// canvas; a chip tap reaches only the views that show the value it changes,
// and on the Widgets screen the cards follow the readings and the dashboard's
// list, the controls every preference and no reading.
TEST_F(LiveViewBindingTest, EachPartOfTheWindowRefreshesOnlyForWhatItShows)
{
    ASSERT_TRUE(tray.isInserted());
    RootView root(model, test::quietRootSetup());
    test::WindowFixture::settle();
    ViewRefreshes views;
    views.watch(QStringLiteral("canvas"), root.findChild<WindowCanvas*>());
    views.watch(QStringLiteral("top bar"), root.topBar());
    views.watch(QStringLiteral("update banner"), root.findChild<QWidget*>(QStringLiteral("updateSlot")));
    views.watch(QStringLiteral("access card"), root.findChild<QWidget*>(QStringLiteral("accessSlot")));
    views.watch(QStringLiteral("screen"), root.detailColumn());
    views.watch(QStringLiteral("sheet and banner"), &root);
    views.watch(QStringLiteral("sidebar"), root.sidebar());
    views.watch(QStringLiteral("tray item"), &tray);
    views.watch(QStringLiteral("tray panel"), &panel);
    views.watch(QStringLiteral("Widgets cards"), &widgets);
    views.watch(QStringLiteral("Widgets settings"), widgets.controls());
    ASSERT_EQ(views.refreshed(), QStringList{});

    sample();
    EXPECT_EQ(views.refreshed(), (QStringList{"top bar", "sidebar", "tray item", "tray panel", "Widgets cards"}))
        << "a sample";
    fixture.setProcesses(test::TrayFixture::processList(3));
    fixture.sampleProcesses();
    EXPECT_EQ(views.refreshed(), (QStringList{"top bar", "tray item", "tray panel", "Widgets cards"}))
        << "the processes";

    MonitorControls& controls = *widgets.controls();
    controls.topBarRow()->chips()[5]->click();
    EXPECT_EQ(views.refreshed(), (QStringList{"top bar", "Widgets settings"})) << "a top-bar chip";
    controls.menuBarRow()->chips()[0]->click();
    EXPECT_EQ(views.refreshed(), (QStringList{"tray item", "Widgets settings"})) << "a menu-bar chip";
    widgets.customizer()->rows()[1]->toggle()->click();
    EXPECT_EQ(views.refreshed(), (QStringList{"Widgets cards", "Widgets settings"})) << "a dashboard switch";
    controls.appearanceRow()->chips()[2]->click();
    EXPECT_EQ(views.refreshed(), (QStringList{"canvas", "Widgets settings"})) << "an appearance chip";
    emit controls.intervalPicker()->activated(3);
    EXPECT_EQ(views.refreshed(), QStringList{"Widgets settings"}) << "the interval";
}
