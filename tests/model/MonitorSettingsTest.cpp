/*
 * Tests MonitorSettings over an in-memory store and a JSON file store. A table of stored values
 * shows how loading repairs what it cannot use without writing anything back. Each setter writes
 * only its own key, keeping its JSON type, and announces once through objectWillChange, didChange
 * and its own change signal. Toggle and move edit a kind list through the same save path. Reset
 * writes all six keys. Saved values survive a reload, and a file of wrong types loads as defaults
 * and is left byte for byte unchanged. Announcements counts the signals for the checks.
 */
#include "model/MonitorSettings.h"
#include "model/Route.h"
#include "shared/JsonFileDefaults.h"
#include "shared/MemoryDefaults.h"

#include <QFile>
#include <QJsonArray>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace harborlite;

namespace {

using Kinds = MonitorSettings::Kinds;
using List = MonitorSettings::List;

// Short names keep the table rows readable.
constexpr MonitorKind cpu = MonitorKind::cpu;
constexpr MonitorKind memory = MonitorKind::memory;
constexpr MonitorKind storage = MonitorKind::storage;
constexpr MonitorKind network = MonitorKind::network;
constexpr MonitorKind battery = MonitorKind::battery;
constexpr MonitorKind processes = MonitorKind::processes;
constexpr MonitorKind junk = MonitorKind::junk;

// The lists that loading yields when nothing usable is stored, and the starting value of every
// LoadCase row.
const Kinds kDefaultTopBar{cpu, memory, storage, network};
const Kinds kDefaultDashboard{cpu, memory, storage, network, battery, processes};
const Kinds kDefaultMenuBar{cpu, memory, network};

// Builds a JSON array of strings in the given order.
QJsonArray strings(std::initializer_list<const char*> values)
{
    QJsonArray array;
    for (const char* value : values) {
        array.append(QLatin1String(value));
    }
    return array;
}

// What a freshly loaded object holds; each row names only what differs from
// the defaults.
struct LoadCase {
    const char* name;
    QJsonObject stored;
    bool showMenuBar = true;
    double interval = 2;
    Kinds topBar = kDefaultTopBar;
    Kinds dashboard = kDefaultDashboard;
    Kinds menuBar = kDefaultMenuBar;
    AppTheme theme = AppTheme::system;
};

// Builds arrays far longer than the stored list limit.
QJsonArray repeated(const QString& value, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(value);
    }
    return array;
}

// A stored object with a single key.
QJsonObject one(const char* key, const QJsonValue& value)
{
    return {{QLatin1String(key), value}};
}

std::vector<LoadCase> loadCases()
{
    // As the rows expect: an interval loads only if it is 1, 2, 5 or 10, so 3, 0, 2.5 and -5 give
    // 2. The text "5" loads as 5, but a word or a list does not. Unknown kind names are dropped
    // and repeats are kept. Any non-string element, an empty list, or a list of only unknown names
    // gives the default list. Only known kinds count toward the limit, so the "gpu" run still
    // leaves seven kinds. Theme names are case sensitive. Only false and 0 turn the menu bar off.
    return {
        {.name = "nothing stored", .stored = {}},
        {.name = "interval 3", .stored = one("monitor.refreshInterval", 3)},
        {.name = "interval 0", .stored = one("monitor.refreshInterval", 0)},
        {.name = "interval 2.5", .stored = one("monitor.refreshInterval", 2.5)},
        {.name = "interval -5", .stored = one("monitor.refreshInterval", -5)},
        {.name = "interval 1", .stored = one("monitor.refreshInterval", 1), .interval = 1},
        {.name = "interval 5", .stored = one("monitor.refreshInterval", 5), .interval = 5},
        {.name = "interval 10", .stored = one("monitor.refreshInterval", 10), .interval = 10},
        {.name = "interval as text", .stored = one("monitor.refreshInterval", QStringLiteral("5")), .interval = 5},
        {.name = "interval as a word", .stored = one("monitor.refreshInterval", QStringLiteral("often"))},
        {.name = "interval as a list", .stored = one("monitor.refreshInterval", QJsonArray{5})},
        {.name = "unknown kind dropped",
         .stored = one("monitor.topBar", strings({"cpu", "gpu", "memory"})),
         .topBar = {cpu, memory}},
        {.name = "a number among the kinds", .stored = one("monitor.topBar", QJsonArray{QStringLiteral("cpu"), 3})},
        {.name = "repeated kind kept", .stored = one("monitor.topBar", strings({"cpu", "cpu"})), .topBar = {cpu, cpu}},
        {.name = "a huge list keeps its first seven kinds",
         .stored = one("monitor.topBar", repeated(QStringLiteral("memory"), 100'000)),
         .topBar = Kinds(MonitorSettings::storedListLimit, memory)},
        {.name = "unknown kinds do not count against the limit",
         .stored = one("monitor.menuBar",
                       strings({"gpu", "gpu", "gpu", "gpu", "gpu", "gpu", "gpu", "cpu", "junk", "cpu", "network", "cpu",
                                "cpu", "battery", "storage", "memory"})),
         .menuBar = {cpu, junk, cpu, network, cpu, cpu, battery}},
        {.name = "a huge list with a number in it",
         .stored = one("monitor.dashboard",
                       [] {
                           // A single number after 50,000 valid entries still sends the list back
                           // to its default, so the whole array is checked and not just the kinds
                           // kept under the limit.
                           QJsonArray array = repeated(QStringLiteral("cpu"), 50'000);
                           array.append(7);
                           return array;
                       }())},
        {.name = "emptied list", .stored = one("monitor.topBar", QJsonArray{})},
        {.name = "only unknown kinds", .stored = one("monitor.topBar", strings({"gpu", "CPU"}))},
        {.name = "list as a string", .stored = one("monitor.topBar", QStringLiteral("cpu"))},
        {.name = "dashboard",
         .stored = one("monitor.dashboard", strings({"junk", "battery"})),
         .dashboard = {junk, battery}},
        {.name = "menu bar", .stored = one("monitor.menuBar", strings({"storage"})), .menuBar = {storage}},
        {.name = "menu bar with a null",
         .stored = one("monitor.menuBar", QJsonArray{QStringLiteral("cpu"), QJsonValue()})},
        {.name = "theme dark", .stored = one("appearance.theme", QStringLiteral("dark")), .theme = AppTheme::dark},
        {.name = "theme light", .stored = one("appearance.theme", QStringLiteral("light")), .theme = AppTheme::light},
        {.name = "theme Dark", .stored = one("appearance.theme", QStringLiteral("Dark"))},
        {.name = "theme as a number", .stored = one("appearance.theme", 2)},
        {.name = "menu bar off", .stored = one("monitor.showMenuBar", false), .showMenuBar = false},
        {.name = "menu bar 0", .stored = one("monitor.showMenuBar", 0), .showMenuBar = false},
        {.name = "menu bar 1", .stored = one("monitor.showMenuBar", 1)},
        {.name = "menu bar 2", .stored = one("monitor.showMenuBar", 2)},
        {.name = "menu bar as text", .stored = one("monitor.showMenuBar", QStringLiteral("false"))},
        {.name = "menu bar null", .stored = one("monitor.showMenuBar", QJsonValue())},
    };
}

// Compares all six loaded values, not just the one a row changed.
void expectLoaded(const MonitorSettings& settings, const LoadCase& row)
{
    EXPECT_EQ(settings.showMenuBarMonitor(), row.showMenuBar);
    EXPECT_EQ(settings.refreshInterval(), row.interval);
    EXPECT_EQ(settings.topBar(), row.topBar);
    EXPECT_EQ(settings.dashboard(), row.dashboard);
    EXPECT_EQ(settings.menuBar(), row.menuBar);
    EXPECT_EQ(settings.theme(), row.theme);
}

// Counts the announcements of the settings, and names the values whose own
// change signals came, in order.
struct Announcements {
    // The lambdas capture this, so an Announcements must stay where it was built while the
    // settings can still signal.
    explicit Announcements(const MonitorSettings& settings)
    {
        QObject::connect(&settings, &Observable::objectWillChange, [this] { ++willChange; });
        QObject::connect(&settings, &Observable::didChange, [this] { ++didChange; });
        // Pairs each per-value change signal with the name recorded when it fires.
        const std::pair<void (MonitorSettings::*)(), const char*> perValue[] = {
            {&MonitorSettings::showMenuBarMonitorChanged, "showMenuBarMonitor"},
            {&MonitorSettings::refreshIntervalChanged, "refreshInterval"},
            {&MonitorSettings::topBarChanged, "topBar"},
            {&MonitorSettings::dashboardChanged, "dashboard"},
            {&MonitorSettings::menuBarChanged, "menuBar"},
            {&MonitorSettings::themeChanged, "theme"},
        };
        for (const auto& [changed, name] : perValue) {
            // The init-capture copies the name pointer into each lambda.
            QObject::connect(&settings, changed, [this, name = name] { values.append(QLatin1String(name)); });
        }
    }
    int willChange = 0;
    int didChange = 0;
    QStringList values;
};

} // namespace

TEST(MonitorSettings, LoadingRepairsWhatItCannotUseAndWritesNothing)
{
    // A fresh store per row. Loading must write nothing and must leave the stored object exactly
    // as given, even when it repairs a value.
    for (const LoadCase& row : loadCases()) {
        SCOPED_TRACE(row.name);
        MemoryDefaults defaults(row.stored);

        const MonitorSettings settings(defaults);

        expectLoaded(settings, row);
        EXPECT_TRUE(defaults.writes().isEmpty());
        EXPECT_EQ(defaults.values(), row.stored);
    }
}

// The "unchanged" rows assign the value already held, and they still write and announce once. The
// interval is written as a double (5.0), which the type check below tells apart from an integer.
TEST(MonitorSettings, EveryAssignmentWritesItsKeyWithItsTypeAndAnnounces)
{
    const struct {
        const char* name;
        std::function<void(MonitorSettings&)> assign;
        const char* key;
        QJsonValue stored;
        // The value whose own change signal comes, alone.
        const char* value;
    } cases[] = {
        {"menu bar off", [](MonitorSettings& s) { s.setShowMenuBarMonitor(false); }, "monitor.showMenuBar", false,
         "showMenuBarMonitor"},
        {"menu bar unchanged", [](MonitorSettings& s) { s.setShowMenuBarMonitor(true); }, "monitor.showMenuBar", true,
         "showMenuBarMonitor"},
        {"interval", [](MonitorSettings& s) { s.setRefreshInterval(5); }, "monitor.refreshInterval", 5.0,
         "refreshInterval"},
        {"interval unchanged", [](MonitorSettings& s) { s.setRefreshInterval(2); }, "monitor.refreshInterval", 2.0,
         "refreshInterval"},
        {"top bar",
         [](MonitorSettings& s) {
             s.setTopBar({junk, cpu, junk});
         },
         "monitor.topBar", strings({"junk", "cpu", "junk"}), "topBar"},
        {"top bar unchanged", [](MonitorSettings& s) { s.setTopBar(kDefaultTopBar); }, "monitor.topBar",
         strings({"cpu", "memory", "storage", "network"}), "topBar"},
        {"dashboard emptied", [](MonitorSettings& s) { s.setDashboard({}); }, "monitor.dashboard", QJsonArray{},
         "dashboard"},
        {"menu bar list", [](MonitorSettings& s) { s.setKinds(List::menuBar, {battery}); }, "monitor.menuBar",
         strings({"battery"}), "menuBar"},
        {"theme", [](MonitorSettings& s) { s.setTheme(AppTheme::dark); }, "appearance.theme", QStringLiteral("dark"),
         "theme"},
        {"theme unchanged", [](MonitorSettings& s) { s.setTheme(AppTheme::system); }, "appearance.theme",
         QStringLiteral("system"), "theme"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MemoryDefaults defaults;
        MonitorSettings settings(defaults);
        Announcements announced(settings);

        row.assign(settings);

        // writes() lists the keys written, in order, and here only the assigned key is expected.
        EXPECT_EQ(defaults.writes(), QStringList{QLatin1String(row.key)});
        const QJsonValue stored = defaults.values().value(QLatin1String(row.key));
        EXPECT_EQ(stored, row.stored);
        EXPECT_EQ(stored.type(), row.stored.type());
        EXPECT_EQ(announced.willChange, 1);
        EXPECT_EQ(announced.didChange, 1);
        EXPECT_EQ(announced.values, QStringList{QLatin1String(row.value)});
    }
}

// Observers of objectWillChange still see the old theme (system). By didChange, the new value is
// already in the store.
TEST(MonitorSettings, AnnouncesBeforeTheValueChangesAndSavesBeforeItIsDone)
{
    MemoryDefaults defaults;
    MonitorSettings settings(defaults);
    std::vector<AppTheme> themeBefore;
    std::vector<QJsonValue> storedAfter;
    QObject::connect(&settings, &Observable::objectWillChange, [&] { themeBefore.push_back(settings.theme()); });
    QObject::connect(&settings, &Observable::didChange,
                     [&] { storedAfter.push_back(defaults.values().value(QStringLiteral("appearance.theme"))); });

    settings.setTheme(AppTheme::light);

    EXPECT_EQ(themeBefore, std::vector<AppTheme>{AppTheme::system});
    EXPECT_EQ(storedAfter, std::vector<QJsonValue>{QJsonValue(QStringLiteral("light"))});
}

// Toggle removes the first occurrence of a kind, or appends the kind if it is absent. Move swaps
// the kind's first occurrence with the entry the offset points to, for example moving cpu by 2 in
// {cpu, memory, storage} swaps indexes 0 and 2, giving {storage, memory, cpu}. A target outside
// the list, or an absent kind, writes and announces nothing. A move by zero still saves.
TEST(MonitorSettings, ToggleAndMoveEditTheListThroughItsSave)
{
    const struct {
        const char* name;
        List list;
        Kinds before;
        std::function<void(MonitorSettings&, List)> edit;
        Kinds after;
        bool written;
    } cases[] = {
        {"toggle removes the first of two",
         List::topBar,
         {cpu, cpu},
         [](MonitorSettings& s, List l) { s.toggle(cpu, l); },
         {cpu},
         true},
        {"toggle removes from the middle",
         List::dashboard,
         {cpu, memory, storage},
         [](MonitorSettings& s, List l) { s.toggle(memory, l); },
         {cpu, storage},
         true},
        {"toggle appends an absent kind",
         List::menuBar,
         {cpu, memory},
         [](MonitorSettings& s, List l) { s.toggle(junk, l); },
         {cpu, memory, junk},
         true},
        {"toggle appends to an empty list",
         List::topBar,
         {},
         [](MonitorSettings& s, List l) { s.toggle(battery, l); },
         {battery},
         true},
        {"move swaps, never shifts",
         List::topBar,
         {cpu, memory, storage},
         [](MonitorSettings& s, List l) { s.move(cpu, 2, l); },
         {storage, memory, cpu},
         true},
        {"move up by one",
         List::dashboard,
         {cpu, memory, storage},
         [](MonitorSettings& s, List l) { s.move(storage, -1, l); },
         {cpu, storage, memory},
         true},
        {"move takes the first occurrence",
         List::menuBar,
         {cpu, memory, cpu},
         [](MonitorSettings& s, List l) { s.move(cpu, 1, l); },
         {memory, cpu, cpu},
         true},
        {"move by zero still saves",
         List::topBar,
         {cpu, memory},
         [](MonitorSettings& s, List l) { s.move(memory, 0, l); },
         {cpu, memory},
         true},
        {"move before the start",
         List::topBar,
         {cpu, memory, storage},
         [](MonitorSettings& s, List l) { s.move(cpu, -1, l); },
         {cpu, memory, storage},
         false},
        {"move past the end",
         List::dashboard,
         {cpu, memory, storage},
         [](MonitorSettings& s, List l) { s.move(cpu, 3, l); },
         {cpu, memory, storage},
         false},
        {"move a kind that is absent",
         List::menuBar,
         {cpu, memory},
         [](MonitorSettings& s, List l) { s.move(junk, 1, l); },
         {cpu, memory},
         false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MemoryDefaults defaults;
        MonitorSettings settings(defaults);
        // The starting list is set before the baselines and the Announcements are taken, so its
        // own write and signals are not counted.
        settings.setKinds(row.list, row.before);
        const QJsonObject storedBefore = defaults.values();
        const qsizetype writesBefore = defaults.writes().size();
        Announcements announced(settings);

        row.edit(settings, row.list);

        EXPECT_EQ(settings.kinds(row.list), row.after);
        const int expectedWrites = row.written ? 1 : 0;
        EXPECT_EQ(defaults.writes().size() - writesBefore, expectedWrites);
        EXPECT_EQ(announced.willChange, expectedWrites);
        // A chip tap is heard by the views of its own list alone.
        const QString listValue = row.list == List::topBar ? QStringLiteral("topBar")
            : row.list == List::dashboard                  ? QStringLiteral("dashboard")
                                                           : QStringLiteral("menuBar");
        // Only the edited list's own change signal fires, and nothing fires when nothing is
        // written.
        EXPECT_EQ(announced.values, row.written ? QStringList{listValue} : QStringList{});
        // When nothing is written, the stored values must also match exactly.
        if (!row.written) {
            EXPECT_EQ(defaults.values(), storedBefore);
        }
    }
}

// Reset writes and announces every key in this fixed order, even when a value already matches its
// default.
TEST(MonitorSettings, ResetWritesAllSixKeysInOrderEvenWhenAlreadyDefault)
{
    MemoryDefaults defaults;
    MonitorSettings settings(defaults);
    Announcements announced(settings);

    settings.resetToDefaults();

    const QStringList order{QStringLiteral("monitor.topBar"),      QStringLiteral("monitor.dashboard"),
                            QStringLiteral("monitor.menuBar"),     QStringLiteral("monitor.refreshInterval"),
                            QStringLiteral("monitor.showMenuBar"), QStringLiteral("appearance.theme")};
    EXPECT_EQ(defaults.writes(), order);
    EXPECT_EQ(announced.willChange, 6);
    EXPECT_EQ(announced.values,
              (QStringList{"topBar", "dashboard", "menuBar", "refreshInterval", "showMenuBarMonitor", "theme"}));
    // A row with nothing stored stands for the defaults.
    expectLoaded(settings, LoadCase{.name = "defaults", .stored = {}});
    const QJsonObject expected{
        {QStringLiteral("monitor.topBar"), strings({"cpu", "memory", "storage", "network"})},
        {QStringLiteral("monitor.dashboard"), strings({"cpu", "memory", "storage", "network", "battery", "processes"})},
        {QStringLiteral("monitor.menuBar"), strings({"cpu", "memory", "network"})},
        {QStringLiteral("monitor.refreshInterval"), 2.0},
        {QStringLiteral("monitor.showMenuBar"), true},
        {QStringLiteral("appearance.theme"), QStringLiteral("system")},
    };
    // Once reset, the store holds every default, with the interval stored as the double 2.0.
    EXPECT_EQ(defaults.values(), expected);
}

TEST(MonitorSettings, TheNextLaunchReadsBackWhatWasSaved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("defaults.json"));
    {
        JsonFileDefaults defaults(path);
        MonitorSettings settings(defaults);
        settings.setShowMenuBarMonitor(false);
        settings.setRefreshInterval(10);
        settings.setTopBar({network, cpu, cpu});
        settings.setDashboard({});
        // Toggling junk into the default menu bar appends it, giving {cpu, memory, network, junk}.
        settings.toggle(junk, List::menuBar);
        settings.setTheme(AppTheme::dark);
    }

    JsonFileDefaults defaults(path);
    const MonitorSettings settings(defaults);

    expectLoaded(settings,
                 LoadCase{.name = "saved",
                          .stored = {},
                          .showMenuBar = false,
                          .interval = 10,
                          .topBar = {network, cpu, cpu},
                          .menuBar = {cpu, memory, network, junk},
                          .theme = AppTheme::dark});
    // The emptied dashboard stays stored as an empty list but loads as the default.
    EXPECT_EQ(defaults.object(QStringLiteral("monitor.dashboard")), QJsonValue(QJsonArray{}));
}

TEST(MonitorSettings, AFileWithWrongTypesEverywhereLoadsDefaultsAndStaysUntouched)
{
    const QByteArray contents = R"({
        "monitor.showMenuBar": "yes",
        "monitor.refreshInterval": [2],
        "monitor.topBar": ["cpu", 1],
        "monitor.dashboard": {"cpu": true},
        "monitor.menuBar": "cpu",
        "appearance.theme": true,
        "nav.route": "Reclaim"
    })";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("defaults.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Every value has the wrong type, so loading falls back to defaults for each one.
    JsonFileDefaults defaults(path);
    const MonitorSettings settings(defaults);

    expectLoaded(settings, LoadCase{.name = "defaults", .stored = {}});
    // restoredRoute reads from the same store and yields smartScan for this stored route.
    EXPECT_EQ(restoredRoute(defaults), Route::smartScan);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Identical bytes show that loading wrote nothing to the file.
    EXPECT_EQ(file.readAll(), contents);
}

TEST(MonitorSettings, IntervalChoicesAndThemeRawValues)
{
    // The choices are exactly 1, 2, 5 and 10 seconds, in that order.
    EXPECT_EQ(std::vector<double>(MonitorSettings::intervalChoices.begin(), MonitorSettings::intervalChoices.end()),
              (std::vector<double>{1, 2, 5, 10}));
    ASSERT_EQ(AppThemes::allCases.size(), 3u);
    const char* raws[] = {"system", "light", "dark"};
    for (size_t index = 0; index < AppThemes::allCases.size(); ++index) {
        // Each theme's raw value is lowercase and reads back to the same theme; the capitalised
        // "Dark" is rejected.
        EXPECT_EQ(rawValue(AppThemes::allCases.at(index)), QLatin1String(raws[index]));
        EXPECT_EQ(appThemeFromRawValue(QLatin1String(raws[index])), AppThemes::allCases.at(index));
    }
    EXPECT_EQ(appThemeFromRawValue(QStringLiteral("Dark")), std::nullopt);
}

TEST(MonitorSettings, ChangesAreAnnouncedOncePerAssignment)
{
    MemoryDefaults defaults;
    MonitorSettings settings(defaults);
    Announcements announced(settings);

    // The interval write and the toggle each announce. Moving junk, which is absent from the top
    // bar, writes nothing, so the total is two.
    settings.setRefreshInterval(1);
    settings.toggle(cpu, List::topBar);
    settings.move(junk, 1, List::topBar);

    EXPECT_EQ(announced.willChange, 2);
    EXPECT_EQ(announced.didChange, 2);
}
