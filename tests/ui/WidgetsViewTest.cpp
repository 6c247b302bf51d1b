/*
 * Tests the Widgets screen. First come the static rules: splitting a dashboard into grid and wide
 * cards, pacing the processes reload, and wording captions and row states. Then a live view built
 * on a tray fixture's model. Edits through its customizer rows, placement chips, interval picker,
 * switches and theme chips go straight into MonitorSettings or the update checker and are stored
 * in the defaults at once; the view redraws from them after settle plus refresh. Later tests cover
 * the tray note, sampling while visible, keeping layout work to the cards, grid geometry, and
 * restarting from a file, including one the loader repairs.
 */
#include "ui/dashboard/WidgetsView.h"
#include "TrayFixture.h"
#include "model/MonitorFeed.h"
#include "model/SampleUntil.h"
#include "shared/JsonFileDefaults.h"
#include "support/EventCount.h"
#include "ui/components/CapsuleChip.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/OverhangSlot.h"
#include "ui/components/PopUpPicker.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenFrame.h"
#include "ui/components/ScreenHeader.h"
#include "ui/components/SwitchToggle.h"
#include "ui/dashboard/AppearanceRow.h"
#include "ui/dashboard/CustomizerRow.h"
#include "ui/dashboard/DashboardCustomizer.h"
#include "ui/dashboard/MonitorCard.h"
#include "ui/dashboard/MonitorControls.h"
#include "ui/dashboard/PlacementChipRow.h"
#include "ui/dashboard/UpdatesRow.h"
#include "ui/monitor/FittingLabel.h"
#include "ui/monitor/ModelMonitorInputs.h"
#include "ui/updates/UpdateSheet.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;
using Kinds = MonitorSettings::Kinds;
using Framing = test::FeedServer::Response::Framing;

namespace {

// Short names for the kinds keep the expected lists readable.
constexpr MonitorKind cpu = MonitorKind::cpu;
constexpr MonitorKind memory = MonitorKind::memory;
constexpr MonitorKind storage = MonitorKind::storage;
constexpr MonitorKind network = MonitorKind::network;
constexpr MonitorKind battery = MonitorKind::battery;
constexpr MonitorKind processes = MonitorKind::processes;
constexpr MonitorKind junk = MonitorKind::junk;

// The default dashboard order, which both Restore Defaults buttons bring back.
const Kinds kDefaultDashboard{cpu, memory, storage, network, battery, processes};

// Collects each card's kind in display order, so a card list can be compared with a Kinds list.
Kinds kindsOf(const std::vector<MonitorCard*>& cards)
{
    Kinds kinds;
    for (const MonitorCard* card : cards) {
        kinds.push_back(card->kind());
    }
    return kinds;
}

// One flag per chip in chip order, giving the row's selection as a vector.
std::vector<bool> selection(const PlacementChipRow& row)
{
    std::vector<bool> selected;
    for (const CapsuleChip* chip : row.chips()) {
        selected.push_back(chip->isSelected());
    }
    return selected;
}

// Builds the JSON array of raw kind names that the defaults hold for a kind list, for comparing
// stored values.
QJsonArray strings(std::initializer_list<const char*> values)
{
    QJsonArray array;
    for (const char* value : values) {
        array.append(QLatin1String(value));
    }
    return array;
}

class WidgetsViewTest : public testing::Test {
protected:
    test::TrayFixture fixture;

    AppModel& model()
    {
        // The model is made on first use, so a test may first put its own model in fixture.model;
        // after that the same model is returned.
        if (!fixture.model) {
            fixture.makeTrayedModel();
        }
        return *fixture.model;
    }
    MonitorSettings& settings() { return model().settings(); }

    std::unique_ptr<WidgetsView> makeView(const ScreenServices& services = {})
    {
        // Each view gets the model's stores, settings and checker, plus a callback that opens the
        // update sheet on the model. A width of 1000 gives the three grid columns the spacing test
        // relies on.
        auto view = std::make_unique<WidgetsView>(model().monitorStores(), settings(), model().updates(),
                                                  test::opensUpdateSheet(model()), services);
        view->resize(1000, 1400);
        return view;
    }

    // settle delivers queued events, then refresh pulls the latest settings and samples into the
    // view; tests call this after each edit before reading the view.
    static void settled(WidgetsView& view)
    {
        test::WindowFixture::settle();
        view.refresh();
    }

    CustomizerRow* row(WidgetsView& view, MonitorKind kind)
    {
        // Finds the customizer row for a kind, or null when there is none.
        for (CustomizerRow* each : view.customizer()->rows()) {
            if (each->kind() == kind) {
                return each;
            }
        }
        return nullptr;
    }
};

} // namespace

TEST(WidgetsView, GridAndWideKindsKeepTheDashboardsOrder)
{
    // Processes goes to the wide list and every other kind shown here, junk included, goes to the
    // grid; both lists keep the dashboard's order.
    EXPECT_EQ(WidgetsView::gridKinds(kDefaultDashboard), (Kinds{cpu, memory, storage, network, battery}));
    EXPECT_EQ(WidgetsView::wideKinds(kDefaultDashboard), (Kinds{processes}));
    EXPECT_EQ(WidgetsView::gridKinds({junk, processes, cpu}), (Kinds{junk, cpu}));
    // A processes-only dashboard leaves the grid empty, and an empty dashboard gives empty lists.
    EXPECT_EQ(WidgetsView::gridKinds({processes}), Kinds{});
    EXPECT_EQ(WidgetsView::wideKinds({}), Kinds{});
}

TEST(WidgetsView, ProcessesReloadEveryTwoIntervalsButNeverSoonerThanFourSeconds)
{
    // The pause is twice the interval in milliseconds, with a floor of 4000. So 5 s gives 10000
    // and 10 s gives 20000, while 1 s gives 2000 and 0.5 s gives 1000, and both of those are
    // raised to 4000.
    const std::pair<double, int> rows[] = {{1, 4000}, {2, 4000}, {5, 10000}, {10, 20000}, {0.5, 4000}};
    for (const auto& [interval, pause] : rows) {
        EXPECT_EQ(WidgetsView::processRefreshMilliseconds(interval), pause) << interval;
    }
}

TEST(MonitorControls, IntervalTitles)
{
    // Only 1 takes the singular; the other intervals take the plural.
    EXPECT_EQ(MonitorControls::intervalTitle(1), QStringLiteral("1 second"));
    EXPECT_EQ(MonitorControls::intervalTitle(2), QStringLiteral("2 seconds"));
    EXPECT_EQ(MonitorControls::intervalTitle(5), QStringLiteral("5 seconds"));
    EXPECT_EQ(MonitorControls::intervalTitle(10), QStringLiteral("10 seconds"));
}

TEST(UpdatesRow, CaptionNamesVersionBuildAndHost)
{
    // The caption joins version, build in parentheses and host after a middle dot.
    const QString caption = UpdatesRow::caption(QStringLiteral("2.1"), 57, QStringLiteral("updates.example.org"));
    EXPECT_EQ(caption,
              QString::fromUtf8("Version 2.1 (57) \u00B7 checks updates.example.org once a day, sending "
                                "nothing about you"));
    // A zero version and build still print as numbers.
    EXPECT_TRUE(UpdatesRow::caption(QStringLiteral("0"), 0, QStringLiteral("h")).startsWith("Version 0 (0) "));
}

TEST(UpdatesRow, CaptionSaysPlainlyWhenTheBuildHasNoSite)
{
    // An empty host picks the no-site wording instead of naming a server.
    EXPECT_EQ(UpdatesRow::caption(QStringLiteral("2.1"), 57, QString()),
              QString::fromUtf8("Version 2.1 (57) \u00B7 this build has no update site and never checks"));
}

TEST(AppearanceRow, ThreeThemesWithTheirOwnWords)
{
    const struct {
        AppTheme theme;
        const char* title;
        const char* symbol;
        const char* description;
    } rows[] = {
        {AppTheme::system, "System", "circle.lefthalf.filled",
         "Follows the macOS appearance, including the automatic day-to-night switch."},
        {AppTheme::light, "Light", "sun.max.fill", "Always the white-and-green canvas."},
        {AppTheme::dark, "Dark", "moon.fill", "Always the deep pine canvas."},
    };
    for (const auto& row : rows) {
        // Each theme's choice carries its theme back along with its title, symbol and description.
        const AppearanceRow::Choice choice = AppearanceRow::choice(row.theme);
        EXPECT_EQ(choice.theme, row.theme);
        EXPECT_EQ(choice.title, QLatin1String(row.title));
        EXPECT_EQ(choice.symbol, QLatin1String(row.symbol));
        EXPECT_EQ(choice.description, QLatin1String(row.description));
    }
}

TEST(CustomizerRow, StateFollowsTheFirstPlaceOnTheDashboard)
{
    using State = CustomizerRow::State;
    // The four values follow the kind's first position. At index 0 the third value is false, at
    // the last index 5 the fourth is false, and in between both are true. A kind that is not on
    // the dashboard gets a default State.
    EXPECT_EQ(CustomizerRow::state(cpu, kDefaultDashboard), (State{true, 0, false, true}));
    EXPECT_EQ(CustomizerRow::state(processes, kDefaultDashboard), (State{true, 5, true, false}));
    EXPECT_EQ(CustomizerRow::state(memory, kDefaultDashboard), (State{true, 1, true, true}));
    EXPECT_EQ(CustomizerRow::state(junk, kDefaultDashboard), State{});
    // A lone kind is both first and last, so the third and fourth values are both false.
    EXPECT_EQ(CustomizerRow::state(junk, {junk}), (State{true, 0, false, false}));
    // Repeats count by the first place: cpu at index 1 of three is neither first nor last.
    EXPECT_EQ(CustomizerRow::state(cpu, {memory, cpu, cpu}), (State{true, 1, true, true}));
    EXPECT_EQ(CustomizerRow::caption(processes), QStringLiteral("The five heaviest processes running right now."));
    EXPECT_EQ(CustomizerRow::caption(junk), QStringLiteral("What the last scan found that can still be reclaimed."));
}

TEST_F(WidgetsViewTest, HeaderAndTheDefaultDashboard)
{
    auto view = makeView();
    const ScreenHeader* header = view->findChild<ScreenHeader*>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("Widgets"));
    EXPECT_EQ(header->subtitleLabel()->text(),
              QStringLiteral("Live monitors for the window top bar, this dashboard, the menu bar and your desktop."));
    // A full default dashboard has no empty state; five kinds fill the grid and processes the wide
    // list.
    EXPECT_EQ(view->emptyState(), nullptr);
    EXPECT_EQ(kindsOf(view->gridCards()), (Kinds{cpu, memory, storage, network, battery}));
    EXPECT_EQ(kindsOf(view->wideCards()), (Kinds{processes}));
}

TEST_F(WidgetsViewTest, EmptyDashboardShowsTheEmptyStateWhoseRestoreResetsEverything)
{
    // Every setting is moved off its default, so the restore can be seen to reset each one and not
    // only the dashboard.
    settings().setDashboard({});
    settings().setTopBar({junk});
    settings().setMenuBar({});
    settings().setRefreshInterval(10);
    settings().setShowMenuBarMonitor(false);
    settings().setTheme(AppTheme::dark);
    auto view = makeView();
    ASSERT_NE(view->emptyState(), nullptr);
    // The empty state keeps at least kEmptyStateMinHeight rather than shrinking to its text.
    EXPECT_GE(view->emptyState()->minimumHeight(), WidgetsView::kEmptyStateMinHeight);
    EXPECT_EQ(view->emptyState()->titleLabel()->text(), QStringLiteral("No widgets on the dashboard"));
    EXPECT_EQ(view->emptyState()->messageLabel()->text(),
              QStringLiteral("Turn some on below and they will appear here, updating live."));
    EXPECT_TRUE(view->gridCards().empty());
    EXPECT_TRUE(view->wideCards().empty());
    ASSERT_NE(view->emptyState()->button(), nullptr);
    EXPECT_EQ(view->emptyState()->button()->text(), QStringLiteral("Restore Defaults"));

    // Restore puts back the default dashboard, top bar, menu bar, the 2 second interval, the menu
    // bar monitor and the system theme, and writes them to the defaults right away.
    view->emptyState()->button()->click();
    settled(*view);
    EXPECT_EQ(view->emptyState(), nullptr);
    EXPECT_EQ(view->gridCards().size(), 5u);
    EXPECT_EQ(view->wideCards().size(), 1u);
    EXPECT_EQ(settings().topBar(), (Kinds{cpu, memory, storage, network}));
    EXPECT_EQ(settings().menuBar(), (Kinds{cpu, memory, network}));
    EXPECT_EQ(settings().refreshInterval(), 2);
    EXPECT_TRUE(settings().showMenuBarMonitor());
    EXPECT_EQ(settings().theme(), AppTheme::system);
    EXPECT_EQ(fixture.defaults.values().value("monitor.dashboard"),
              QJsonValue(strings({"cpu", "memory", "storage", "network", "battery", "processes"})));
    EXPECT_EQ(fixture.defaults.values().value("appearance.theme"), QJsonValue(QStringLiteral("system")));
}

TEST_F(WidgetsViewTest, ADashboardOfOnlyProcessesHasOneWideCardAndNoEmptyState)
{
    // With only processes there is nothing for the grid, so no grid slot exists. The dashboard is
    // still not empty, so no empty state appears.
    settings().setDashboard({processes});
    auto view = makeView();
    EXPECT_EQ(view->emptyState(), nullptr);
    EXPECT_TRUE(view->gridCards().empty());
    EXPECT_EQ(view->gridSlot(), nullptr);
    EXPECT_EQ(kindsOf(view->wideCards()), (Kinds{processes}));
}

TEST_F(WidgetsViewTest, CustomizerRowsStayInOrderWhileSwitchesAndArrowsEditTheDashboard)
{
    auto view = makeView();
    Kinds order;
    // The customizer lists every kind in a fixed order, whatever the dashboard holds.
    for (const CustomizerRow* each : view->customizer()->rows()) {
        order.push_back(each->kind());
    }
    EXPECT_EQ(order, (Kinds{cpu, memory, storage, network, battery, processes, junk}));

    CustomizerRow* reclaim = row(*view, junk);
    // A row off the dashboard is not highlighted and hides its arrow group. The first row's up
    // arrow and the last row's down arrow are disabled.
    EXPECT_FALSE(reclaim->isHighlighted());
    EXPECT_FALSE(reclaim->toggle()->isOn());
    EXPECT_TRUE(reclaim->upButton()->parentWidget()->isHidden());
    CustomizerRow* first = row(*view, cpu);
    EXPECT_TRUE(first->isHighlighted());
    EXPECT_FALSE(first->upButton()->isEnabled());
    EXPECT_TRUE(first->downButton()->isEnabled());
    EXPECT_FALSE(row(*view, processes)->downButton()->isEnabled());

    // The switch appends at the end, whichever way it was asked to go.
    reclaim->toggle()->click();
    settled(*view);
    EXPECT_EQ(settings().dashboard(), (Kinds{cpu, memory, storage, network, battery, processes, junk}));
    EXPECT_EQ(kindsOf(view->gridCards()).back(), junk);
    EXPECT_TRUE(reclaim->isHighlighted());
    EXPECT_FALSE(reclaim->downButton()->isEnabled());
    EXPECT_TRUE(row(*view, processes)->downButton()->isEnabled());

    // Down swaps memory with the kind after it; the grid follows the new order with processes left
    // out.
    row(*view, memory)->downButton()->click();
    settled(*view);
    EXPECT_EQ(settings().dashboard(), (Kinds{cpu, storage, memory, network, battery, processes, junk}));
    EXPECT_EQ(kindsOf(view->gridCards()), (Kinds{cpu, storage, memory, network, battery, junk}));
    // Up swaps storage with cpu, putting it first and disabling its up arrow.
    row(*view, storage)->upButton()->click();
    settled(*view);
    EXPECT_EQ(settings().dashboard(), (Kinds{storage, cpu, memory, network, battery, processes, junk}));
    EXPECT_FALSE(row(*view, storage)->upButton()->isEnabled());

    // Turning processes off removes its wide card and drops it from the stored list, while the
    // rows keep their fixed order.
    row(*view, processes)->toggle()->click();
    settled(*view);
    EXPECT_TRUE(view->wideCards().empty());
    EXPECT_FALSE(row(*view, processes)->isHighlighted());
    EXPECT_EQ(fixture.defaults.values().value("monitor.dashboard"),
              QJsonValue(strings({"storage", "cpu", "memory", "network", "battery", "junk"})));
    order.clear();
    for (const CustomizerRow* each : view->customizer()->rows()) {
        order.push_back(each->kind());
    }
    EXPECT_EQ(order, (Kinds{cpu, memory, storage, network, battery, processes, junk}));

    // A lone kind has both arrows disabled, but unlike a row off the dashboard its arrow group
    // stays visible.
    settings().setDashboard({battery});
    settled(*view);
    EXPECT_FALSE(row(*view, battery)->upButton()->isEnabled());
    EXPECT_FALSE(row(*view, battery)->downButton()->isEnabled());
    EXPECT_FALSE(row(*view, battery)->upButton()->parentWidget()->isHidden());

    // The customizer's own restore button resets the dashboard too.
    view->customizer()->restoreButton()->click();
    settled(*view);
    EXPECT_EQ(settings().dashboard(), kDefaultDashboard);
}

TEST_F(WidgetsViewTest, ChipRowsOfferSixKindsAndToggleThePlacesList)
{
    auto view = makeView();
    PlacementChipRow* top = view->controls()->topBarRow();
    PlacementChipRow* menu = view->controls()->menuBarRow();
    Kinds offered;
    for (const CapsuleChip* chip : top->chips()) {
        // A chip's object name holds the kind's raw value after a five-character prefix; no chip
        // offers processes.
        offered.push_back(*monitorKindFromRawValue(chip->objectName().mid(5)));
        EXPECT_NE(chip->text(), QStringLiteral("Top Processes"));
    }
    EXPECT_EQ(offered, (Kinds{cpu, memory, storage, network, battery, junk}));
    // The selections match the default top bar, cpu, memory, storage and network, and the default
    // menu bar, cpu, memory and network.
    EXPECT_EQ(selection(*top), (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(selection(*menu), (std::vector<bool>{true, true, false, true, false, false}));
    EXPECT_EQ(top->findChild<RoleLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Window top bar"));
    EXPECT_EQ(menu->findChild<RoleLabel*>(QStringLiteral("caption"))->text(),
              QStringLiteral("Values shown next to the menu bar icon. Two or three keeps it readable."));

    // Deselecting memory removes it; selecting it again appends it at the end, so list order
    // follows when each chip was turned on.
    top->chips()[1]->click();
    settled(*view);
    EXPECT_EQ(settings().topBar(), (Kinds{cpu, storage, network}));
    EXPECT_FALSE(top->chips()[1]->isSelected());
    top->chips()[1]->click();
    settled(*view);
    EXPECT_EQ(settings().topBar(), (Kinds{cpu, storage, network, memory}));
    EXPECT_EQ(fixture.defaults.values().value("monitor.topBar"),
              QJsonValue(strings({"cpu", "storage", "network", "memory"})));

    // Turning off the three selected menu chips leaves an empty list, stored as an empty array.
    // Clicking every chip then adds them back in chip order.
    for (int i : {0, 1, 3}) {
        menu->chips()[i]->click();
    }
    settled(*view);
    EXPECT_EQ(settings().menuBar(), Kinds{});
    EXPECT_EQ(selection(*menu), std::vector<bool>(6, false));
    EXPECT_EQ(fixture.defaults.values().value("monitor.menuBar"), QJsonValue(QJsonArray{}));
    for (CapsuleChip* chip : menu->chips()) {
        chip->click();
    }
    settled(*view);
    EXPECT_EQ(settings().menuBar(), (Kinds{cpu, memory, storage, network, battery, junk}));

    // A list holding processes keeps it; no chip can take it out.
    settings().setTopBar({processes, cpu});
    settled(*view);
    EXPECT_EQ(selection(*top), (std::vector<bool>{true, false, false, false, false, false}));
    top->chips()[0]->click();
    EXPECT_EQ(settings().topBar(), (Kinds{processes}));
}

TEST_F(WidgetsViewTest, RefreshPickerAndMenuBarSwitchWriteTheirKeys)
{
    auto view = makeView();
    PopUpPicker* picker = view->controls()->intervalPicker();
    // The picker offers the four intervals; activating index 2 stores 5, as a double, at once.
    EXPECT_EQ(picker->items(), (QStringList{"1 second", "2 seconds", "5 seconds", "10 seconds"}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("2 seconds"));
    EXPECT_EQ(picker->width(), MonitorControls::kPickerWidth);
    emit picker->activated(2);
    EXPECT_EQ(settings().refreshInterval(), 5.0);
    EXPECT_EQ(fixture.defaults.values().value("monitor.refreshInterval"), QJsonValue(5.0));
    // A change made in settings, not through the picker, reaches the picker after settled.
    settings().setRefreshInterval(1);
    settled(*view);
    EXPECT_EQ(picker->currentText(), QStringLiteral("1 second"));
    // The screen's loop waits twice the interval, at least four seconds.
    EXPECT_EQ(view->processRefresh().nextPause(), 4000);
    settings().setRefreshInterval(10);
    // nextPause reads the current interval with no settling needed: 10 s gives 20000.
    EXPECT_EQ(view->processRefresh().nextPause(), 20000);

    SwitchToggle* monitor = view->controls()->menuBarSwitch();
    // The switch carries a title and a caption. A click writes monitor.showMenuBar at once, and
    // the switch follows the setting.
    ASSERT_TRUE(monitor->label().has_value());
    EXPECT_EQ(monitor->label()->title, QStringLiteral("Menu bar monitor"));
    EXPECT_EQ(monitor->label()->caption,
              QStringLiteral("Shows live readings in the macOS menu bar, with a dropdown panel."));
    EXPECT_TRUE(monitor->isOn());
    monitor->click();
    settled(*view);
    EXPECT_FALSE(settings().showMenuBarMonitor());
    EXPECT_EQ(fixture.defaults.values().value("monitor.showMenuBar"), QJsonValue(false));
    EXPECT_FALSE(monitor->isOn());
    monitor->click();
    EXPECT_TRUE(settings().showMenuBarMonitor());
}

// Under the menu-bar switch the screen says when the desktop has no tray,
// and only then: not before the desktop has answered, nor where nobody tells
// the screen. The switch keeps the user's choice either way.
TEST_F(WidgetsViewTest, TheNoteUnderTheMenuBarSwitchFollowsWhetherATrayIsRunning)
{
    using Presence = platform::TrayPresence;
    // presence is read through trayPresence each time the view asks. whenTrayChanges only records
    // each listener and its context, so the test can fire them by hand.
    Presence presence = Presence::unknown;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
    ScreenServices services;
    services.trayPresence = [&] { return presence; };
    services.whenTrayChanges = [&](QObject* context, std::function<void()> changed) {
        listeners.append({context, std::move(changed)});
    };
    auto view = makeView(services);
    const RoleLabel* note = view->controls()->trayNote();
    const SwitchToggle* monitor = view->controls()->menuBarSwitch();
    // The note's text and warning colour are set from the start; only its visibility follows the
    // presence.
    EXPECT_EQ(note->text(),
              QStringLiteral("No system tray is running on this desktop, so the monitor has nowhere "
                             "to appear until one starts."));
    EXPECT_EQ(note->color(), Palette::warning());
    // Each pair is an answer and whether the note shows: only absent shows it. While the note
    // shows, the switch's accessible description repeats it; otherwise the description is empty.
    const std::pair<Presence, bool> answers[] = {
        {Presence::unknown, false}, {Presence::absent, true}, {Presence::present, false}, {Presence::absent, true}};
    for (const auto& [answer, shown] : answers) {
        SCOPED_TRACE(static_cast<int>(answer));
        presence = answer;
        // Firing each recorded listener tells the view the tray changed; each context must still
        // be alive when it is fired.
        for (const auto& [context, changed] : listeners) {
            ASSERT_FALSE(context.isNull());
            changed();
        }
        settled(*view);
        EXPECT_EQ(!note->isHidden(), shown);
        EXPECT_EQ(monitor->accessibleDescription(), shown ? note->text() : QString());
        EXPECT_TRUE(monitor->isOn());
    }
    // The view registered exactly one listener across all these changes.
    EXPECT_EQ(listeners.size(), 1);

    // Switched off, it still says why switching on would show nothing.
    settings().setShowMenuBarMonitor(false);
    settled(*view);
    EXPECT_FALSE(monitor->isOn());
    EXPECT_FALSE(note->isHidden());

    // A screen nobody tells about the tray says nothing of it.
    auto untold = makeView();
    settled(*untold);
    EXPECT_TRUE(untold->controls()->trayNote()->isHidden());
}

TEST_F(WidgetsViewTest, ThemeChipsStoreTheThemeAndShowItsDescription)
{
    auto view = makeView();
    AppearanceRow* appearance = view->controls()->appearanceRow();
    const auto& chips = appearance->chips();
    EXPECT_EQ(chips[0]->text(), QStringLiteral("System"));
    EXPECT_EQ(chips[2]->symbol(), QStringLiteral("moon.fill"));
    // Each chip's tooltip is its own theme's description, in allCases order.
    for (size_t i = 0; i < chips.size(); ++i) {
        EXPECT_EQ(chips[i]->toolTip(), AppearanceRow::choice(AppThemes::allCases[i]).description);
    }
    EXPECT_TRUE(chips[0]->isSelected());
    // Choosing dark stores it at once, shows its description under the row and leaves only that
    // chip selected.
    chips[2]->click();
    settled(*view);
    EXPECT_EQ(settings().theme(), AppTheme::dark);
    EXPECT_EQ(fixture.defaults.values().value("appearance.theme"), QJsonValue(QStringLiteral("dark")));
    EXPECT_EQ(appearance->descriptionLabel()->text(), QStringLiteral("Always the deep pine canvas."));
    EXPECT_FALSE(chips[0]->isSelected());
    EXPECT_FALSE(chips[1]->isSelected());
    EXPECT_TRUE(chips[2]->isSelected());
    // Each chip keeps its own description, whatever is chosen.
    EXPECT_EQ(chips[1]->toolTip(), QStringLiteral("Always the white-and-green canvas."));
}

TEST_F(WidgetsViewTest, UpdatesRowReadsTheCheckerAndCheckNowNeverWaits)
{
    auto view = makeView();
    UpdatesRow* updates = view->controls()->updatesRow();
    // The caption uses version 1.0, build 100 and the feed server's host.
    EXPECT_EQ(updates->captionLabel()->text(),
              UpdatesRow::caption(QStringLiteral("1.0"), 100, fixture.feed.site().host()));
    // Nothing stored: checks run automatically.
    EXPECT_TRUE(updates->automaticSwitch()->isOn());
    EXPECT_TRUE(updates->automaticSwitch()->isEnabled());
    // Switching off stores false under the kit's key at once.
    updates->automaticSwitch()->click();
    settled(*view);
    EXPECT_FALSE(model().updates().automaticallyChecks());
    EXPECT_EQ(fixture.defaults.values().value("QuorvaneKit.update.automaticallyChecks"), QJsonValue(false));
    EXPECT_FALSE(updates->automaticSwitch()->isOn());

    // A server that fails: the sheet opens at once and the row shows why.
    fixture.serve({503, "busy"});
    // A 503 makes the manual check fail; after settling, the row shows the checker's description
    // under itself.
    fixture.checkNow();
    ASSERT_TRUE(model().updates().lastManualResult().has_value());
    settled(*view);
    EXPECT_FALSE(updates->failureLabel()->isHidden());
    EXPECT_EQ(updates->failureLabel()->text(), model().updates().lastManualResult()->description);

    // One that never answers: Check Now returns at once with the sheet up.
    fixture.serve({200, {}, {}, Framing::silent});
    QStringList order;
    // At each change of the sheet flag, order records whether a result existed yet. A single plain
    // entry means the sheet opened once, before any result.
    QObject::connect(&model(), &AppModel::showUpdateSheetChanged, [&] {
        order.append(model().updates().lastManualResult() ? QStringLiteral("sheet with a result")
                                                          : QStringLiteral("sheet"));
    });
    // The click returns with the check still running and the earlier failure cleared, so the
    // failure label hides and the button keeps its usual text and stays enabled.
    updates->checkNowButton()->click();
    EXPECT_EQ(order, QStringList{"sheet"});
    EXPECT_TRUE(model().showUpdateSheet());
    EXPECT_TRUE(model().updates().isChecking());
    EXPECT_FALSE(model().updates().lastManualResult().has_value());
    settled(*view);
    EXPECT_TRUE(updates->failureLabel()->isHidden());
    EXPECT_EQ(updates->checkNowButton()->text(), QStringLiteral("Check Now"));
    EXPECT_TRUE(updates->checkNowButton()->isEnabled());
}

// Without an update site "Check Now" opens the sheet, which says so, asks
// nobody and leaves no error under the row. The automatic check, which this
// build never makes, shows off and cannot be switched; the stored choice stays.
TEST_F(WidgetsViewTest, CheckNowWithoutAnUpdateSiteSaysSoWithoutAnError)
{
    // An empty site URL gives a checker with nowhere to ask; the 503 is served so that any request
    // would still reach the server and show up in its log.
    AppModel::Setup setup = fixture.trayedSetup();
    setup.updateConfiguration = QuorvaneConfiguration(QStringLiteral("harborlite"), QUrl());
    fixture.model = std::make_unique<AppModel>(fixture.defaults, std::move(setup));
    fixture.serve({503, "busy"});
    auto view = makeView();
    UpdatesRow* updates = view->controls()->updatesRow();
    EXPECT_EQ(updates->captionLabel()->text(), UpdatesRow::caption(QStringLiteral("1.0"), 100, QString()));
    // The stored preference stays on while the switch shows off and disabled, and a click changes
    // neither.
    ASSERT_TRUE(model().updates().automaticallyChecks());
    EXPECT_FALSE(updates->automaticSwitch()->isOn());
    EXPECT_FALSE(updates->automaticSwitch()->isEnabled());
    QTest::mouseClick(updates->automaticSwitch(), Qt::LeftButton);
    settled(*view);
    EXPECT_FALSE(updates->automaticSwitch()->isOn());
    EXPECT_TRUE(model().updates().automaticallyChecks());
    EXPECT_TRUE(updates->checkNowButton()->isEnabled());

    // Neither checkIfDue nor Check Now sends a request. Check Now still opens the sheet in the
    // noSite state, with no result and nothing checking.
    model().updates().checkIfDue();
    updates->checkNowButton()->click();
    settled(*view);
    EXPECT_TRUE(model().showUpdateSheet());
    EXPECT_EQ(UpdateSheet::content(model().updates()).state, UpdateSheet::State::noSite);
    EXPECT_FALSE(model().updates().lastManualResult());
    EXPECT_FALSE(model().updates().isChecking());
    EXPECT_TRUE(updates->failureLabel()->isHidden());
    EXPECT_TRUE(fixture.feed.requests().isEmpty());
}

TEST_F(WidgetsViewTest, CardsFollowEverySampleAndProcessSample)
{
    // The snapshot sets 37% CPU and 2 of 8 GB of memory used.
    fixture.snapshot.cpuUsage = 0.37;
    fixture.snapshot.memoryTotal = 8'000'000'000;
    fixture.snapshot.memoryUsed = 2'000'000'000;
    auto view = makeView();
    model().monitorFeed().refreshSnapshot();
    // The test waits until the feed reports a nonzero CPU reading before comparing cards.
    test::waitFor([&] { return model().monitorFeed().snapshot().cpuUsage > 0; });
    settled(*view);
    const MonitorInputs inputs = monitorInputs(model().monitorStores());
    // Each grid card's reading equals what monitorReading computes from the same inputs for its
    // kind.
    for (const MonitorCard* card : view->gridCards()) {
        EXPECT_EQ(card->reading(), monitorReading(card->kind(), inputs)) << rawValue(card->kind()).toStdString();
    }
    EXPECT_EQ(view->gridCards()[0]->findChild<FittingLabel*>(QStringLiteral("headline"))->text(),
              QStringLiteral("37%"));
    // Twelve processes give five rows; the card shows at most five.
    fixture.setProcesses(test::TrayFixture::processList(12));
    fixture.sampleProcesses();
    view->refresh();
    EXPECT_EQ(view->wideCards()[0]->findChildren<QWidget*>(QStringLiteral("processRow")).size(), 5);
}

// A sample changes the cards' texts, lines and rings every second, and a
// process sample the processes card's rows: each lays out its card on its
// own, never the grid or the page around them.
TEST_F(WidgetsViewTest, ASampleLaysOutTheCardsAloneNotTheDashboardAroundThem)
{
    // Each sample reads the snapshot the test sets last.
    struct Next {
        // The mutex guards the snapshot between the test's writes and the sampler's reads.
        QMutex mutex;
        SystemSnapshot snapshot;
    };
    // The sampler lambda copies the shared pointer, so Next lives as long as any sampler holding
    // it.
    auto next = std::make_shared<Next>();
    const auto sample = [&](double cpu, qint64 memoryUsed) {
        {
            const QMutexLocker lock(&next->mutex);
            next->snapshot.cpuUsage = cpu;
            next->snapshot.cpuUser = cpu;
            next->snapshot.memoryTotal = 8'000'000'000;
            next->snapshot.memoryUsed = memoryUsed;
        }
        // sampleUntil keeps sampling until the feed reports the CPU value just written, so each
        // call returns with that sample delivered.
        test::sampleUntil(model().monitorFeed(), [&] { return model().monitorFeed().snapshot().cpuUsage == cpu; });
    };
    AppModel::Setup setup = fixture.trayedSetup();
    // Every sampler the engine makes returns a copy of the snapshot set last, taken under the
    // lock.
    setup.engine.makeSampler = [next] {
        return ModelEngine::Sampler([next] {
            const QMutexLocker lock(&next->mutex);
            return next->snapshot;
        });
    };
    fixture.model = std::make_unique<AppModel>(fixture.defaults, std::move(setup));
    auto view = makeView();
    view->show();
    // Two samples: the second brings the sparklines, which the cards grow for.
    sample(0.37, 2'000'000'000);
    sample(0.42, 2'500'000'000);
    fixture.setProcesses(test::TrayFixture::processList(12));
    fixture.sampleProcesses();
    settled(*view);
    test::WindowFixture::settle();
    ASSERT_NE(view->gridSlot(), nullptr);
    // Counting of LayoutRequest events starts here, on the grid's content and on the page column;
    // both counts must stay at zero.
    const test::EventCount onGrid(view->gridSlot()->content(), QEvent::LayoutRequest);
    const test::EventCount onColumn(view->frame()->columnWidget(), QEvent::LayoutRequest);

    // The third sample and a new process list change texts inside the cards: a 100% headline and
    // 100.0% in the processes card.
    sample(1.0, 7'123'456'789);
    fixture.setProcesses(test::TrayFixture::processList(9, 100));
    fixture.sampleProcesses();
    settled(*view);
    test::WindowFixture::settle();
    EXPECT_EQ(view->gridCards()[0]->findChild<FittingLabel*>(QStringLiteral("headline"))->text(),
              QStringLiteral("100%"));
    EXPECT_EQ(view->wideCards()[0]->findChild<RoleLabel*>(QStringLiteral("cpu"))->text(), QStringLiteral("100.0%"));
    EXPECT_EQ(onGrid.count(), 0);
    EXPECT_EQ(onColumn.count(), 0);
}

TEST_F(WidgetsViewTest, WhileShownTheScreenMonitorsAndReloadsProcesses)
{
    auto view = makeView();
    // The process reload loop runs only while the view is shown; before that, no process sample
    // has been taken.
    EXPECT_FALSE(view->processRefresh().isRunning());
    EXPECT_EQ(fixture.services->processSamples, 0);
    view->show();
    EXPECT_TRUE(view->processRefresh().isRunning());
    // At the default 2 s interval the armed pause is the 4000 ms floor.
    EXPECT_EQ(view->processRefresh().armedPause(), 4000);
    test::waitFor([&] { return fixture.services->processSamples == 1 && *fixture.samples >= 1; });
    // tick triggers the next reload without waiting out the pause.
    view->processRefresh().tick();
    test::waitFor([&] { return fixture.services->processSamples == 2; });
    view->hide();
    EXPECT_FALSE(view->processRefresh().isRunning());
}

// The screen samples while the user can see it: shown, in a window neither
// minimised nor hidden. It takes a sample at once when it comes back, and
// after it goes the wait under way ends with none.
TEST_F(WidgetsViewTest, TheScreenSamplesWhileItIsSeen)
{
    auto view = makeView();
    EXPECT_EQ(fixture.samplesTaken(), 0);
    view->show();
    // Showing the view takes a sample immediately.
    EXPECT_EQ(fixture.samplesTaken(), 1);

    // Each way has a name, an action that takes the view out of sight and one that brings it back;
    // the fixture checks that sampling follows both.
    const test::WindowFixture::ViewerWay ways[] = {
        {"hidden", [&] { view->hide(); }, [&] { view->show(); }},
        {"minimised", [&] { view->setWindowState(Qt::WindowMinimized); }, [&] { view->showNormal(); }},
    };
    for (const auto& way : ways) {
        fixture.expectSamplingFollows(way);
    }
}

TEST_F(WidgetsViewTest, TheGridsSpacingAndColumnsAreMeasuredBetweenSurfaces)
{
    auto view = makeView();
    view->show();
    test::WindowFixture::settle();
    // Shadow margins are removed so the checks compare card surfaces, not their padded frames.
    const QMargins room = MonitorCard::shadowMargins();
    ASSERT_NE(view->gridSlot(), nullptr);
    const auto surface = [&](const MonitorCard* card) {
        return QRect(card->mapTo(view.get(), QPoint(0, 0)), card->size()).marginsRemoved(room);
    };
    const QRect slot(view->gridSlot()->mapTo(view.get(), QPoint(0, 0)), view->gridSlot()->size());
    // 1000 wide: a 948-wide column holds three columns of at least 280.
    const std::vector<MonitorCard*>& cards = view->gridCards();
    EXPECT_EQ(surface(cards[0]).left(), slot.left());
    // Gaps subtract one more because QRect's right and bottom are inclusive: next left minus this
    // right minus one gives the spacing between surfaces.
    EXPECT_EQ(surface(cards[1]).left() - surface(cards[0]).right() - 1, WidgetsView::kGridSpacing);
    EXPECT_EQ(surface(cards[3]).top() - surface(cards[0]).bottom() - 1, WidgetsView::kGridSpacing);
    // The third surface ends at the slot's right edge, so three columns fill the width, and card 3
    // starts the second row at the left edge.
    EXPECT_EQ(surface(cards[2]).right(), slot.right());
    EXPECT_EQ(surface(cards[3]).left(), slot.left());
    EXPECT_GE(surface(cards[0]).width(), WidgetsView::kMinColumnWidth);
    const MonitorCard* wide = view->wideCards()[0];
    EXPECT_EQ(surface(wide).left(), slot.left());
    EXPECT_EQ(surface(wide).right(), slot.right());
    // The wide card spans the slot's full width and sits kSpacing below the grid slot.
    EXPECT_EQ(surface(wide).top() - slot.bottom() - 1, WidgetsView::kSpacing);
}

// Every change is stored at once and read back at the next start.
TEST(WidgetsViewRestart, ChangesMadeOnTheScreenSurviveARestart)
{
    // A temporary directory holds a real defaults file, so the second model reads what the first
    // one wrote.
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("defaults.json"));
    {
        JsonFileDefaults defaults(file);
        test::TrayFixture fixture;
        AppModel model(defaults, fixture.trayedSetup());
        WidgetsView view(model.monitorStores(), model.settings(), model.updates(), test::opensUpdateSheet(model),
                         ScreenServices{});
        // Chip indices follow the offered order cpu, memory, storage, network, battery, junk. Top
        // bar chip 5 adds junk, menu bar chip 0 drops cpu, picker index 3 is 10 seconds,
        // appearance chip 1 is light, and customizer row 1 takes memory off.
        view.controls()->topBarRow()->chips()[5]->click();
        view.controls()->menuBarRow()->chips()[0]->click();
        emit view.controls()->intervalPicker()->activated(3);
        view.controls()->menuBarSwitch()->click();
        view.controls()->appearanceRow()->chips()[1]->click();
        view.controls()->updatesRow()->automaticSwitch()->click();
        view.customizer()->rows()[1]->toggle()->click();
        // The fixture's runner is waited on before the scope closes, so the second model starts
        // only once it is done.
        fixture.runner->waitForDone();
    }
    JsonFileDefaults defaults(file);
    test::TrayFixture fixture;
    AppModel model(defaults, fixture.trayedSetup());
    // Every edit from the first session comes back in the new model and in the new view's
    // controls.
    EXPECT_EQ(model.settings().topBar(), (Kinds{cpu, memory, storage, network, junk}));
    EXPECT_EQ(model.settings().menuBar(), (Kinds{memory, network}));
    EXPECT_EQ(model.settings().refreshInterval(), 10);
    EXPECT_FALSE(model.settings().showMenuBarMonitor());
    EXPECT_EQ(model.settings().theme(), AppTheme::light);
    EXPECT_FALSE(model.updates().automaticallyChecks());
    EXPECT_EQ(model.settings().dashboard(), (Kinds{cpu, storage, network, battery, processes}));
    WidgetsView view(model.monitorStores(), model.settings(), model.updates(), test::opensUpdateSheet(model),
                     ScreenServices{});
    EXPECT_EQ(selection(*view.controls()->topBarRow()), (std::vector<bool>{true, true, true, true, false, true}));
    EXPECT_EQ(view.controls()->intervalPicker()->currentText(), QStringLiteral("10 seconds"));
    EXPECT_FALSE(view.controls()->menuBarSwitch()->isOn());
    EXPECT_TRUE(view.controls()->appearanceRow()->chips()[1]->isSelected());
    EXPECT_FALSE(view.controls()->updatesRow()->automaticSwitch()->isOn());
    EXPECT_EQ(kindsOf(view.gridCards()), (Kinds{cpu, storage, network, battery}));
}

// A hand-edited settings file: unknown kinds, repeats, wrong types and a list
// of thousands. The screen shows what loading made of it and stays small.
TEST(WidgetsViewRestart, ABadSettingsFileShowsTheRepairedSettings)
{
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("defaults.json"));
    // 200,000 entries, one third gpu and two thirds battery.
    QJsonArray huge;
    for (int i = 0; i < 200'000; ++i) {
        huge.append(i % 3 == 0 ? QStringLiteral("gpu") : QStringLiteral("battery"));
    }
    // Each key is wrong in its own way: unknown names, repeats and wrong case, a string where a
    // list belongs, a word for a number, an array for a bool, a number for a theme name, a word
    // for a bool.
    const QJsonObject stored{
        {QStringLiteral("monitor.topBar"), strings({"cpu", "gpu", "cpu", "Memory", "junk"})},
        {QStringLiteral("monitor.menuBar"), QStringLiteral("cpu, memory")},
        {QStringLiteral("monitor.dashboard"), huge},
        {QStringLiteral("monitor.refreshInterval"), QStringLiteral("often")},
        {QStringLiteral("monitor.showMenuBar"), QJsonArray{true}},
        {QStringLiteral("appearance.theme"), 7},
        {QStringLiteral("QuorvaneKit.update.automaticallyChecks"), QStringLiteral("no")},
    };
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(stored).toJson());
    }
    JsonFileDefaults defaults(file);
    test::TrayFixture fixture;
    AppModel model(defaults, fixture.trayedSetup());
    WidgetsView view(model.monitorStores(), model.settings(), model.updates(), test::opensUpdateSheet(model),
                     ScreenServices{});
    // The unknown gpu and the wrong-case Memory are dropped while the repeated cpu is kept, giving
    // cpu, cpu, junk.
    EXPECT_EQ(selection(*view.controls()->topBarRow()), (std::vector<bool>{true, false, false, false, false, true}));
    EXPECT_EQ(model.settings().topBar(), (Kinds{cpu, cpu, junk}));
    // A string where a list belongs falls back to the default menu bar.
    EXPECT_EQ(selection(*view.controls()->menuBarRow()), (std::vector<bool>{true, true, false, true, false, false}));
    // The dashboard comes out as storedListLimit batteries with no gpu left, so the grid stays
    // small.
    EXPECT_EQ(kindsOf(view.gridCards()), Kinds(MonitorSettings::storedListLimit, battery));
    // Wrong types fall back to defaults: the 2 second interval, the monitor on, the system theme
    // and automatic checks on.
    EXPECT_EQ(view.controls()->intervalPicker()->currentText(), QStringLiteral("2 seconds"));
    EXPECT_TRUE(view.controls()->menuBarSwitch()->isOn());
    EXPECT_TRUE(view.controls()->appearanceRow()->chips()[0]->isSelected());
    EXPECT_TRUE(view.controls()->updatesRow()->automaticSwitch()->isOn());
    // Nothing was written while loading.
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The file still holds exactly what was written, so the repairs live only in memory.
    EXPECT_EQ(QJsonDocument::fromJson(in.readAll()).object(), stored);
}
