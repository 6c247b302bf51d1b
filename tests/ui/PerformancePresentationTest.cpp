/*
 * Checks the texts and figures PerformancePresentation gives the Performance screen, built from
 * SystemSnapshot values and startup item lists alone, with no widget. Tiles come from one
 * snapshot: three for CPU, memory and network, and a fourth once the snapshot has a battery level.
 * Expected texts are built with the same Format helpers the presentation uses, so these tests pin
 * which figure goes where rather than how a number is spelled.
 */
#include "ui/performance/PerformancePresentation.h"

#include "shared/Formatting.h"
#include "ui/PerformanceSamples.h"

#include <gtest/gtest.h>

using namespace harborlite;
using namespace harborlite::test;
namespace P = harborlite::PerformancePresentation;
using Scope = StartupItem::Scope;

TEST(PerformancePresentation, BeforeTheFirstSampleThreeEmptyTiles)
{
    // A default snapshot has every figure at zero, so each tile reads zero with a zero fraction,
    // and no battery tile is added.
    const QList<StatTileLook> tiles = P::tiles(SystemSnapshot{});
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[0], (StatTileLook{"CPU", "0%", "User 0% \u00B7 System 0%", 0, "cpu", PaletteRole::accent}));
    EXPECT_EQ(tiles[1], (StatTileLook{"Memory", "0%", "0 KB of 0 KB", 0, "memorychip", PaletteRole::accentDeep}));
    EXPECT_EQ(tiles[2], (StatTileLook{"Network", "0 KB/s", "Up 0 KB/s", 0, "arrow.up.arrow.down", PaletteRole::info}));
}

TEST(PerformancePresentation, TilesFollowTheSample)
{
    SystemSnapshot snapshot;
    snapshot.cpuUsage = 0.423;
    snapshot.cpuUser = 0.3;
    snapshot.cpuSystem = 0.123;
    snapshot.memoryUsed = 4'000'000'000;
    snapshot.memoryTotal = 16'000'000'000;
    snapshot.networkIn = 5'000'000;
    snapshot.networkOut = 120'000;
    const QList<StatTileLook> tiles = P::tiles(snapshot);
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[0].value, Format::percent(0.423));
    EXPECT_EQ(tiles[0].caption, "User " + Format::percent(0.3) + " \u00B7 System " + Format::percent(0.123));
    // Memory's fraction is used over total: 4'000'000'000 of 16'000'000'000 gives 0.25, and the
    // value text is that fraction as a percent.
    EXPECT_EQ(tiles[1].value, Format::percent(0.25));
    EXPECT_EQ(tiles[1].fraction, 0.25);
    EXPECT_EQ(tiles[1].caption, Format::bytes(4'000'000'000) + " of " + Format::bytes(16'000'000'000));
    EXPECT_EQ(tiles[2].value, Format::bytes(5'000'000) + "/s");
    EXPECT_EQ(tiles[2].caption, "Up " + Format::bytes(120'000) + "/s");
    // Incoming traffic alone sets the network fraction: 5'000'000 bytes a second gives 0.5 here,
    // while the 120'000 going out shows only in the caption.
    EXPECT_EQ(tiles[2].fraction, 0.5);
    // Fast traffic is capped: 25'000'000 and 10'000'000 both give 1.0, so the bar is full from
    // 10'000'000 up.
    snapshot.networkIn = 25'000'000;
    EXPECT_EQ(P::tiles(snapshot)[2].fraction, 1.0);
    snapshot.networkIn = 10'000'000;
    EXPECT_EQ(P::tiles(snapshot)[2].fraction, 1.0);
}

TEST(PerformancePresentation, TheBatteryTileAndItsCaption)
{
    struct Case {
        const char* name;
        double level;
        bool charging;
        std::optional<int> cycles;
        std::optional<QString> health;
        QString caption;
        QString symbol;
        PaletteRole tint;
    };
    // The caption joins whatever is known (cycles, health, charging) in that order; with none of
    // them and not charging it reads "On battery". The tint is danger only at 0.19 while
    // discharging; at 0.2 while charging and at 0.9 it is accentBright.
    const std::vector<Case> cases = {
        {"charging with cycles and health", 0.5, true, 312, QStringLiteral("Normal"),
         "312 cycles \u00B7 Normal \u00B7 Charging", "battery.100.bolt", PaletteRole::accentBright},
        {"discharging, nothing known", 0.19, false, {}, {}, "On battery", "battery.75", PaletteRole::danger},
        {"charging alone", 0.2, true, {}, {}, "Charging", "battery.100.bolt", PaletteRole::accentBright},
        {"health alone", 0.9, false, {}, QStringLiteral("Service"), "Service", "battery.75", PaletteRole::accentBright},
    };
    for (const Case& c : cases) {
        SystemSnapshot snapshot;
        snapshot.batteryLevel = c.level;
        snapshot.batteryIsCharging = c.charging;
        snapshot.batteryCycleCount = c.cycles;
        snapshot.batteryHealth = c.health;
        EXPECT_EQ(P::batteryCaption(snapshot), c.caption) << c.name;
        const QList<StatTileLook> tiles = P::tiles(snapshot);
        // Any battery level brings a fourth tile, whose caption is the same text batteryCaption
        // gives.
        ASSERT_EQ(tiles.size(), 4) << c.name;
        EXPECT_EQ(tiles[3].title, "Battery") << c.name;
        EXPECT_EQ(tiles[3].value, Format::percent(c.level)) << c.name;
        EXPECT_EQ(tiles[3].caption, c.caption) << c.name;
        EXPECT_EQ(tiles[3].fraction, c.level) << c.name;
        EXPECT_EQ(tiles[3].symbol, c.symbol) << c.name;
        EXPECT_EQ(tiles[3].tint, c.tint) << c.name;
    }
}

TEST(PerformancePresentation, HistoryKeepsTheLastSixtyAndTextsReadExactly)
{
    QList<double> series;
    for (int i = 0; i < 90; ++i) {
        series.append(i / 100.0);
    }
    // Ninety values 0.00 to 0.89 keep only the newest sixty, 0.30 to 0.89; a shorter series comes
    // back whole and an empty one stays empty.
    const std::vector<double> history = P::recentHistory(series);
    ASSERT_EQ(history.size(), 60u);
    EXPECT_EQ(history.front(), 0.30);
    EXPECT_EQ(history.back(), 0.89);
    EXPECT_EQ(P::recentHistory({0.2, 0.4}), (std::vector<double>{0.2, 0.4}));
    EXPECT_TRUE(P::recentHistory({}).empty());

    QList<StartupItem> items;
    // Only the first three of seven are enabled, which the count text reports as "3 enabled of 7".
    for (int i = 0; i < 7; ++i) {
        items.append(startupItem(QString::number(i), Scope::userAgent, i < 3));
    }
    EXPECT_EQ(P::startupCount(items), "3 enabled of 7");
    EXPECT_EQ(P::startupCount({}), "0 enabled of 0");
    EXPECT_EQ(P::title(), "Performance");
    EXPECT_EQ(P::subtitle(), "What is running, what starts with your Mac, and what it is costing you.");
    EXPECT_EQ(P::headerSymbol(), "speedometer");
    EXPECT_EQ(P::chartTitle(), "CPU load, last two minutes");
    EXPECT_EQ(P::uptimeText(3 * 3600 + 12 * 60), "Uptime " + Format::duration(3 * 3600 + 12 * 60));
    EXPECT_EQ(P::startupTitle(), "Login & Launch Items");
    EXPECT_EQ(P::noStartupItems(), "No third-party launch agents or daemons are installed.");
    EXPECT_EQ(P::processTitle(), "Top Processes");
}
