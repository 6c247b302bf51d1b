/*
 * Tests SystemMetrics, which reads proc and sys text into SystemSnapshots. Levels such as memory,
 * uptime and battery come from each read alone, while CPU shares and network rates are differences
 * from the previous good snapshot, the rates divided by the steady-clock time between the two. The
 * fixture points the proc, sys and home roots and the steady clock at a FixtureTree through
 * platform seams, so a test rewrites counter text, moves the clock with at() and calls snapshot()
 * again. The first snapshot only sets the baseline. One test reads the real machine.
 */
#include "shared/SystemMetrics.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/KernelRoots.h"
#include "platform/machine/SteadyClock.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using namespace std::chrono_literals;

namespace {

// A proc and sys tree for one sampler. Files are rewritten in place, as the
// kernel's are, so the sampler's open descriptors see the new text.
class SystemMetricsTest : public ::testing::Test {
protected:
    SystemMetricsTest()
    {
        // Baseline counters of 1000 ticks in all, 800 of them idle; later stat text in each test
        // is measured against these.
        proc("stat", "cpu  100 0 100 800 0 0 0 0 0 0\ncpu0 100 0 100 800\n");
        // Used is total minus available, 750 kB, so pressure is 0.75; swap used is 100 - 40 = 60
        // kB, and snapshots report bytes, kB times 1024.
        proc("meminfo", "MemTotal: 1000 kB\nMemAvailable: 250 kB\nSwapTotal: 100 kB\nSwapFree: 40 kB\n");
        proc("uptime", "3600.25 7000.00\n");
        net(0, 0);
        // An empty power_supply folder means no battery unless a test adds one.
        tree.folder("sys/class/power_supply");
        tree.folder("home");
        // The clock starts at zero, so the values given to at() read as time since the fixture
        // began.
        at(0s);
    }

    void proc(const QString& name, const QByteArray& text) { rewrite("proc/" + name, text); }

    // The first write creates the file through the tree; later writes truncate and refill that
    // same file.
    void rewrite(const QString& relative, const QByteArray& text)
    {
        const QString path = tree.path(relative);
        if (!QFile::exists(path)) {
            tree.file(relative, text);
            return;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Builds net/dev with its two header lines and one row each for lo and enp3s0; in each row the
    // first number is bytes received and the ninth is bytes sent.
    void net(quint64 received, quint64 sent, quint64 loopback = 0)
    {
        const QByteArray lo = QByteArray::number(loopback);
        proc("net/dev",
             "Inter-|   Receive |  Transmit\n face |bytes packets|bytes packets\n"
             "    lo: "
                 + lo + " 1 0 0 0 0 0 0 " + lo
                 + " 1 0 0 0 0 0 0\n"
                   "enp3s0: "
                 + QByteArray::number(received) + " 1 0 0 0 0 0 0 " + QByteArray::number(sent) + " 1 0 0 0 0 0 0\n");
    }

    void battery(const QString& name, const QList<QPair<QString, QByteArray>>& attributes)
    {
        for (const auto& [attribute, value] : attributes) {
            rewrite("sys/class/power_supply/" + name + "/" + attribute, value + "\n");
        }
    }

    void at(std::chrono::milliseconds moment)
    {
        // Resetting first ends the previous clock override before the new one begins, rather than
        // nesting one inside the other.
        clock.reset();
        clock.emplace(platform::steadyClock(), std::chrono::steady_clock::time_point(moment));
    }

    // The tree is declared before the overrides, so its paths exist when they are built and it
    // outlives them.
    FixtureTree tree;
    platform::Seam<QString>::Override procRoot{platform::procRoot(), tree.path("proc")};
    platform::Seam<QString>::Override sysRoot{platform::sysRoot(), tree.path("sys")};
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    // Optional so that at() can replace the clock override in place.
    std::optional<platform::Seam<std::chrono::steady_clock::time_point>::Override> clock;
};

} // namespace

TEST_F(SystemMetricsTest, FirstSnapshotHasNoRatesButEveryLevel)
{
    // Traffic counted before the first snapshot gives no rate, only a baseline.
    net(1000, 2000);
    SystemMetrics metrics;
    const SystemSnapshot first = metrics.snapshot();
    EXPECT_EQ(first.cpuUsage, 0.0);
    EXPECT_EQ(first.cpuUser, 0.0);
    EXPECT_EQ(first.cpuSystem, 0.0);
    EXPECT_EQ(first.networkIn, 0);
    EXPECT_EQ(first.networkOut, 0);
    EXPECT_EQ(first.memoryTotal, 1000 * 1024);
    EXPECT_EQ(first.memoryUsed, 750 * 1024);
    EXPECT_EQ(first.memoryPressure, 0.75);
    EXPECT_EQ(first.swapUsed, 60 * 1024);
    EXPECT_GT(first.diskTotal, 0);
    EXPECT_GT(first.diskFree, 0);
    EXPECT_EQ(first.uptime, 3600.25);
    // With no pressure/memory file there is no stall value at all, not a zero.
    EXPECT_FALSE(first.memoryStall.has_value());
}

TEST_F(SystemMetricsTest, RatesCoverTheIntervalSinceThePreviousSnapshot)
{
    SystemMetrics metrics;
    metrics.snapshot();

    // 1000 ticks pass: 300 user + 100 nice, 200 system (interrupts included),
    // 400 idle (waiting for input included).
    proc("stat", "cpu  400 100 250 1100 100 30 20 0 0 0\n");
    // Loopback carries 999999 bytes here, which must not show in the rates.
    net(10000, 4000, 999999);
    at(2s);
    const SystemSnapshot second = metrics.snapshot();
    // Of 1000 ticks, user is 300 + 100 nice = 400, system is 150 + 30 + 20 = 200, and idle is 300
    // + 100 = 400, so usage is 0.6.
    EXPECT_DOUBLE_EQ(second.cpuUsage, 0.6);
    EXPECT_DOUBLE_EQ(second.cpuUser, 0.4);
    EXPECT_DOUBLE_EQ(second.cpuSystem, 0.2);
    // The loopback interface's traffic counts for nothing.
    EXPECT_EQ(second.networkIn, 5000);
    // 10000 bytes in and 4000 out over 2 s give 5000 and 2000 per second.
    EXPECT_EQ(second.networkOut, 2000);

    // Less than 50 ms later: no rate, but the new totals become the baseline.
    net(20000, 4000);
    at(2s + 40ms);
    const SystemSnapshot third = metrics.snapshot();
    EXPECT_EQ(third.networkIn, 0);
    EXPECT_EQ(third.networkOut, 0);

    net(21000, 4500);
    at(3s + 40ms);
    const SystemSnapshot fourth = metrics.snapshot();
    // 1000 and 500 bytes over the single second since the 40 ms sample: the rate runs from the new
    // baseline, not from the one at 2 s.
    EXPECT_EQ(fourth.networkIn, 1000);
    EXPECT_EQ(fourth.networkOut, 500);
}

TEST_F(SystemMetricsTest, CountersGoingBackwardsGiveNoNegativeOrHugeValues)
{
    SystemMetrics metrics;
    metrics.snapshot();
    // Waiting time for input can fall on idle processors; the interface was reset.
    proc("stat", "cpu  200 0 200 900 0 0 0 0 0 0\n");
    net(0, 0);
    at(1s);
    const SystemSnapshot later = metrics.snapshot();
    // 100 user plus 100 system ticks busy against 100 idle gives 200/300.
    EXPECT_DOUBLE_EQ(later.cpuUsage, 200.0 / 300.0);
    EXPECT_EQ(later.networkIn, 0);
    EXPECT_EQ(later.networkOut, 0);
}

TEST_F(SystemMetricsTest, UnreadableCountersKeepTheLastGoodBaseline)
{
    SystemMetrics metrics;
    metrics.snapshot();
    proc("stat", "cpu  garbage\n");
    proc("net/dev", "");
    at(1s);
    // Garbage stat text and an empty net/dev both give zeros, not an error.
    const SystemSnapshot broken = metrics.snapshot();
    EXPECT_EQ(broken.cpuUsage, 0.0);
    EXPECT_EQ(broken.networkIn, 0);

    proc("stat", "cpu  200 0 100 900\n");
    net(3000, 0);
    at(3s);
    const SystemSnapshot recovered = metrics.snapshot();
    // Measured from the first snapshot: 100 busy and 100 idle ticks give 0.5, and 3000 bytes over
    // 3 s give 1000 per second, so the broken read at 1 s never moved the baseline.
    EXPECT_DOUBLE_EQ(recovered.cpuUsage, 0.5);
    EXPECT_EQ(recovered.networkIn, 1000);
}

TEST_F(SystemMetricsTest, MissingFilesGiveZeros)
{
    QFile::remove(tree.path("proc/meminfo"));
    QFile::remove(tree.path("proc/uptime"));
    // A cpu line with too few counters.
    proc("stat", "cpu 1 2\n");
    SystemMetrics metrics;
    const SystemSnapshot snapshot = metrics.snapshot();
    EXPECT_EQ(snapshot.memoryTotal, 0);
    EXPECT_EQ(snapshot.memoryUsed, 0);
    EXPECT_EQ(snapshot.memoryPressure, 0.0);
    EXPECT_EQ(snapshot.swapUsed, 0);
    EXPECT_EQ(snapshot.uptime, 0.0);

    // Total memory reported as 0 yields no pressure.
    proc("meminfo", "MemTotal: 0 kB\nMemAvailable: 0 kB\n");
    EXPECT_EQ(metrics.snapshot().memoryPressure, 0.0);
}

TEST_F(SystemMetricsTest, MemoryStallWhenTheKernelReportsIt)
{
    // The "some" avg10 of 2.00 percent becomes 0.02; the "full" line does not set it.
    proc("pressure/memory", "some avg10=2.00 avg60=1.00 avg300=0.50 total=1\nfull avg10=1.00 avg60=0 avg300=0 total=1");
    SystemMetrics metrics;
    EXPECT_EQ(metrics.snapshot().memoryStall, 0.02);
}

TEST_F(SystemMetricsTest, NoBatteryLeavesTheBatteryFieldsAbsent)
{
    battery("AC", {{"type", "Mains"}, {"online", "1"}});
    // A mains supply is not a battery, and BAT0 reports zero for both its current and its full
    // energy, so no battery field is filled and charging is false.
    battery("BAT0", {{"type", "Battery"}, {"energy_now", "0"}, {"energy_full", "0"}});
    SystemMetrics metrics;
    const SystemSnapshot snapshot = metrics.snapshot();
    EXPECT_FALSE(snapshot.batteryLevel.has_value());
    EXPECT_FALSE(snapshot.batteryIsCharging);
    EXPECT_FALSE(snapshot.batteryCycleCount.has_value());
    EXPECT_FALSE(snapshot.batteryHealth.has_value());
}

TEST_F(SystemMetricsTest, FirstReadableSystemBatteryGivesTheBatteryFields)
{
    struct Row {
        QList<QPair<QString, QByteArray>> attributes;
        double level;
        bool charging;
        std::optional<int> cycles;
        std::optional<QString> health;
    };
    const Row rows[] = {
        {{{"energy_now", "30000000"},
          {"energy_full", "40000000"},
          {"capacity", "50"},
          {"status", "Charging"},
          {"cycle_count", "321"},
          {"health", "Good"}},
         0.75,
         true,
         321,
         QStringLiteral("Good")},
        {{{"charge_now", "1000"}, {"charge_full", "4000"}, {"status", "Discharging"}},
         0.25,
         false,
         std::nullopt,
         std::nullopt},
        {{{"energy_now", "10"}, {"energy_full", "0"}, {"capacity", "42"}, {"cycle_count", "99999999999"}},
         0.42,
         false,
         std::nullopt,
         std::nullopt},
    };
    for (const Row& row : rows) {
        FixtureTree sys;
        // Each row gets its own sys tree and override, so batteries from one row do not carry
        // over; this override replaces the fixture's sysRoot while it lives.
        platform::Seam<QString>::Override root(platform::sysRoot(), sys.root());
        // A wireless mouse's battery and one that cannot tell its charge come first by name.
        sys.file("class/power_supply/AAA_mouse/type", "Battery\n");
        // The Device scope marks the mouse's battery, which must be passed over even though it
        // reports a capacity.
        sys.file("class/power_supply/AAA_mouse/scope", "Device\n");
        sys.file("class/power_supply/AAA_mouse/capacity", "10\n");
        sys.file("class/power_supply/BAT0/type", "Battery");
        sys.file("class/power_supply/BAT0/energy_full", "100\n");
        sys.file("class/power_supply/BAT1/type", "Battery\n");
        // BAT1's rows: energy 30/40 = 0.75 wins over capacity 50; charge 1000/4000 = 0.25 with
        // Discharging is not charging; a full energy of 0 falls back to capacity, 0.42, and a
        // cycle count too large for int is dropped.
        for (const auto& [attribute, value] : row.attributes) {
            sys.file("class/power_supply/BAT1/" + attribute, value + "\n");
        }
        SystemMetrics metrics;
        const SystemSnapshot snapshot = metrics.snapshot();
        EXPECT_EQ(snapshot.batteryLevel, row.level);
        EXPECT_EQ(snapshot.batteryIsCharging, row.charging);
        EXPECT_EQ(snapshot.batteryCycleCount, row.cycles);
        EXPECT_EQ(snapshot.batteryHealth, row.health);
    }
}

// A plain test with no fixture, reading the real proc and sys; only bounds are checked, and the
// second snapshot, having a baseline, must give a usage between 0 and 1.
TEST(SystemMetrics, ReadsThisMachine)
{
    SystemMetrics metrics;
    const SystemSnapshot first = metrics.snapshot();
    EXPECT_GT(first.memoryTotal, 0);
    EXPECT_GT(first.memoryUsed, 0);
    EXPECT_GT(first.uptime, 0.0);
    const SystemSnapshot second = metrics.snapshot();
    EXPECT_GE(second.cpuUsage, 0.0);
    EXPECT_LE(second.cpuUsage, 1.0);
}
