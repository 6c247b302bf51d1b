/*
 * Checks monitorReading, which turns a MonitorKind and a MonitorInputs into the texts, fraction,
 * tint, series and scale that one monitor shows, and checks the title and symbol lookups for each
 * kind. Each test is driven by a table of rows: a row fills fresh inputs, calls monitorReading and
 * compares every text field and the fraction through expectReading. The rows pin the edge cases:
 * empty inputs, NaN values, zero totals, free space above total, the largest qint64, values above
 * a gauge's scale, and scan times measured against a pinned clock.
 */
#include "shared/MonitorReading.h"
#include "platform/machine/Clock.h"
#include "shared/Formatting.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace harborlite;

namespace {

// An em dash, expected in headline and compact wherever a kind has nothing to show yet.
const QString kDash = QStringLiteral(u"\u2014");

// The texts and gauge value one row expects; fraction is compared with EXPECT_DOUBLE_EQ, so a
// value such as 0.124 need not match to the last bit.
struct Expected {
    QString headline;
    QString compact;
    QString caption;
    double fraction;
    bool isAvailable;
};

// The label what is streamed after each failing check, so a failure names the row that broke
// rather than only the line inside the loop.
void expectReading(const MonitorReading& reading, const Expected& expected, const char* what)
{
    EXPECT_EQ(reading.headline, expected.headline) << what;
    EXPECT_EQ(reading.compact, expected.compact) << what;
    EXPECT_EQ(reading.caption, expected.caption) << what;
    EXPECT_DOUBLE_EQ(reading.fraction, expected.fraction) << what;
    EXPECT_EQ(reading.isAvailable, expected.isAvailable) << what;
}

} // namespace

TEST(MonitorReading, TitlesAndSymbolsOfEveryKind)
{
    const struct {
        MonitorKind kind;
        const char* title;
        const char* symbol;
    } rows[] = {
        {MonitorKind::cpu, "CPU", "cpu"},
        {MonitorKind::memory, "Memory", "memorychip"},
        {MonitorKind::storage, "Storage", "internaldrive"},
        {MonitorKind::network, "Network", "arrow.up.arrow.down"},
        {MonitorKind::battery, "Battery", "battery.100"},
        {MonitorKind::processes, "Top Processes", "list.bullet.rectangle"},
        {MonitorKind::junk, "Reclaimable", "trash.circle"},
    };
    // Only the kinds listed in rows are checked; a kind added to the enum goes unchecked here
    // until a row is added.
    for (const auto& row : rows) {
        EXPECT_EQ(title(row.kind), QString::fromUtf8(row.title));
        EXPECT_EQ(symbol(row.kind), QString::fromUtf8(row.symbol));
    }
}

TEST(MonitorReading, BeforeTheFirstSample)
{
    // Default-constructed inputs stand for the moment before any sample arrives.
    const MonitorInputs none;
    // The compact zero is taken from Format itself, so these rows do not depend on how
    // compactBytes spells zero, while the headlines pin "0 KB".
    const QString zero = Format::compactBytes(0);
    const struct {
        MonitorKind kind;
        Expected expected;
    } rows[] = {
        {MonitorKind::cpu, {"0%", "0%", QStringLiteral(u"User 0% \u00B7 System 0%"), 0, true}},
        {MonitorKind::memory, {"0 KB", zero, QStringLiteral(u"of 0 KB \u00B7 swap 0 KB"), 0, true}},
        {MonitorKind::storage, {"0 KB", zero, "free of 0 KB", 0, true}},
        {MonitorKind::network, {"0 KB/s", zero + "/s", "Up 0 KB/s", 0, true}},
        {MonitorKind::battery, {kDash, kDash, "No battery in this Mac", 0, false}},
        {MonitorKind::processes, {kDash, kDash, QStringLiteral(u"Sampling\u2026"), 0, false}},
        {MonitorKind::junk, {kDash, kDash, "Run a scan to measure", 0, false}},
    };
    for (const auto& row : rows) {
        const MonitorReading reading = monitorReading(row.kind, none);
        // rawValue names the kind in failure messages, since these rows carry no label of their
        // own.
        expectReading(reading, row.expected, qPrintable(rawValue(row.kind)));
        EXPECT_EQ(reading.tint, tint(row.kind));
        // Even with no inputs, every kind keeps its default tint and shows no series.
        EXPECT_TRUE(reading.series.empty());
    }
    // Network has a scale even with no inputs, 1,000,000, while CPU reports none.
    EXPECT_EQ(monitorReading(MonitorKind::network, none).scale, 1'000'000);
    EXPECT_EQ(monitorReading(MonitorKind::cpu, none).scale, std::nullopt);
}

TEST(MonitorReading, SampledValues)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // Pins the clock to 1 March 12:00 UTC for this test, so the junk captions are fixed: a scan at
    // 10:00 reads "2 hr. ago" and one at 28 February 12:00 reads "1 day ago".
    platform::Seam<QDateTime>::Override pinned(platform::clock(), now);
    // The largest qint64 is fed as a disk total and as a network rate, and the texts it should
    // give are built with Format rather than written out.
    const qint64 huge = std::numeric_limits<qint64>::max();

    const struct {
        const char* what;
        MonitorKind kind;
        void (*fill)(MonitorInputs&);
        Expected expected;
    } rows[] = {
        {"cpu",
         MonitorKind::cpu,
         [](MonitorInputs& in) {
             // Usage 0.423 shows as 42%, and user 0.3 and system 0.123 show as 30% and 12%, all
             // whole percents, while the fraction keeps 0.423.
             in.snapshot.cpuUsage = 0.423;
             in.snapshot.cpuUser = 0.3;
             in.snapshot.cpuSystem = 0.123;
         },
         {"42%", "42%", QStringLiteral(u"User 30% \u00B7 System 12%"), 0.423, true}},
        {"cpu above one stays unclamped",
         MonitorKind::cpu,
         [](MonitorInputs& in) { in.snapshot.cpuUsage = 1.25; },
         {"125%", "125%", QStringLiteral(u"User 0% \u00B7 System 0%"), 1.25, true}},
        {"cpu not a number",
         MonitorKind::cpu,
         [](MonitorInputs& in) { in.snapshot.cpuUsage = std::numeric_limits<double>::quiet_NaN(); },
         {"0%", "0%", QStringLiteral(u"User 0% \u00B7 System 0%"), 0, true}},
        {"memory",
         MonitorKind::memory,
         [](MonitorInputs& in) {
             // 4e9 of 16e9 gives a fraction of 0.25; compact keeps three significant digits here
             // (4.00G), as 250G and 10.0M do in later rows.
             in.snapshot.memoryUsed = 4'000'000'000;
             in.snapshot.memoryTotal = 16'000'000'000;
             in.snapshot.swapUsed = 0;
         },
         {"4 GB", "4.00G", QStringLiteral(u"of 16 GB \u00B7 swap 0 KB"), 0.25, true}},
        {"memory with zero total",
         MonitorKind::memory,
         [](MonitorInputs& in) { in.snapshot.memoryUsed = 5'000; },
         {"5 KB", "5.00K", QStringLiteral(u"of 0 KB \u00B7 swap 0 KB"), 0, true}},
        {"storage",
         MonitorKind::storage,
         [](MonitorInputs& in) {
             // The storage fraction is the used share, 1 - 250e9/1e12 = 0.75, although the
             // headline shows the free bytes.
             in.snapshot.diskFree = 250'000'000'000;
             in.snapshot.diskTotal = 1'000'000'000'000;
         },
         {"250 GB", "250G", "free of 1 TB", 0.75, true}},
        {"storage free above total",
         MonitorKind::storage,
         [](MonitorInputs& in) {
             // Free above total would give 1 - 2 = -1; the reading shows 0 instead of a negative
             // gauge.
             in.snapshot.diskFree = 2'000;
             in.snapshot.diskTotal = 1'000;
         },
         {"2 KB", "2.00K", "free of 1 KB", 0, true}},
        {"storage of a huge disk",
         MonitorKind::storage,
         [](MonitorInputs& in) {
             // A total of qint64 max with nothing free must give exactly 1, with no overflow on
             // the way.
             in.snapshot.diskFree = 0;
             in.snapshot.diskTotal = std::numeric_limits<qint64>::max();
         },
         {"0 KB", "0", "free of " + Format::bytes(huge), 1, true}},
        {"network at half the scale",
         MonitorKind::network,
         [](MonitorInputs& in) {
             // 2,000,000 in against a scale of 4,000,000 gives 0.5; the caption shows the upload
             // rate, with 1,500 bytes shown as 2 KB/s.
             in.snapshot.networkIn = 2'000'000;
             in.snapshot.networkOut = 1'500;
             in.networkScale = 4'000'000;
             in.networkInSeries = {1, 2, 3};
         },
         {"2 MB/s", "2.00M/s", "Up 2 KB/s", 0.5, true}},
        {"network above the scale",
         MonitorKind::network,
         [](MonitorInputs& in) { in.snapshot.networkIn = std::numeric_limits<qint64>::max(); },
         {Format::bytes(huge) + "/s", Format::compactBytes(huge) + "/s", "Up 0 KB/s", 1, true}},
        {"battery low, nothing to say",
         MonitorKind::battery,
         [](MonitorInputs& in) { in.snapshot.batteryLevel = 0.15; },
         {"15%", "15%", "On battery", 0.15, true}},
        {"battery level not a number",
         MonitorKind::battery,
         [](MonitorInputs& in) { in.snapshot.batteryLevel = std::numeric_limits<double>::quiet_NaN(); },
         {"0%", "0%", "On battery", 0, true}},
        {"process use not a number",
         MonitorKind::processes,
         [](MonitorInputs& in) {
             // A NaN CPU share shows 0% with fraction 0, while the headline is still the process
             // name.
             in.processCount = 2;
             in.topProcessName = QStringLiteral("x");
             in.topProcessCpu = std::numeric_limits<double>::quiet_NaN();
         },
         {"x", "0%", "2 processes sampled", 0, true}},
        {"battery charging with cycles",
         MonitorKind::battery,
         [](MonitorInputs& in) {
             // Charging and the cycle count join the caption with middle dots; with neither, as at
             // 0.15, the caption reads "On battery".
             in.snapshot.batteryLevel = 0.2;
             in.snapshot.batteryIsCharging = true;
             in.snapshot.batteryCycleCount = 312;
         },
         {"20%", "20%", QStringLiteral(u"Charging \u00B7 312 cycles"), 0.2, true}},
        {"battery with everything",
         MonitorKind::battery,
         [](MonitorInputs& in) {
             in.snapshot.batteryLevel = 0.8;
             in.snapshot.batteryIsCharging = true;
             in.snapshot.batteryCycleCount = 5;
             // Health, when present, comes last in the caption.
             in.snapshot.batteryHealth = QStringLiteral("Good");
         },
         {"80%", "80%", QStringLiteral(u"Charging \u00B7 5 cycles \u00B7 Good"), 0.8, true}},
        {"processes",
         MonitorKind::processes,
         [](MonitorInputs& in) {
             in.processCount = 40;
             in.topProcessName = QStringLiteral("cc1plus");
             // 250 is above the gauge: the fraction is 250/100 clamped to 1, while compact still
             // shows 250%.
             in.topProcessCpu = 250;
         },
         {"cc1plus", "250%", "40 processes sampled", 1, true}},
        {"processes light",
         MonitorKind::processes,
         [](MonitorInputs& in) {
             in.processCount = 1;
             in.topProcessName = QStringLiteral("init");
             // 12.4 gives a fraction of 0.124 and compact 12%; the caption keeps "processes" even
             // for a count of one.
             in.topProcessCpu = 12.4;
         },
         {"init", "12%", "1 processes sampled", 0.124, true}},
        {"junk, a quarter of the disk saturates",
         MonitorKind::junk,
         [](MonitorInputs& in) {
             in.reclaimable = 250'000'000;
             // 250 MB on a 1 GB disk fills the gauge, reaching 1.
             in.snapshot.diskTotal = 1'000'000'000;
         },
         {"250 MB", "250M", "Run a scan to measure", 1, true}},
        {"junk, a hundredth of the disk",
         MonitorKind::junk,
         [](MonitorInputs& in) {
             in.reclaimable = 10'000'000;
             in.snapshot.diskTotal = 1'000'000'000;
             // A hundredth of the disk is expected to give 0.08, twice the 0.04 that a straight
             // line up to the quarter mark would give; the scan two hours before the pinned time
             // sets the caption.
             in.lastSmartScan = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
         },
         {"10 MB", "10.0M", "Found 2 hr. ago", 0.08, true}},
        {"junk, nothing after a scan",
         MonitorKind::junk,
         [](MonitorInputs& in) { in.lastSmartScan = QDateTime(QDate(2026, 2, 28), QTime(12, 0), Qt::UTC); },
         {"Nothing found", kDash, "Found 1 day ago", 0, false}},
        {"junk without a disk total",
         MonitorKind::junk,
         [](MonitorInputs& in) { in.reclaimable = 5'000; },
         {"5 KB", "5.00K", "Run a scan to measure", 0, true}},
    };
    for (const auto& row : rows) {
        // Each row starts from fresh inputs, so one row's fill cannot leak into the next.
        MonitorInputs inputs;
        row.fill(inputs);
        expectReading(monitorReading(row.kind, inputs), row.expected, row.what);
    }
}

TEST(MonitorReading, TintsSeriesAndScale)
{
    MonitorInputs inputs;
    inputs.cpuSeries = {0.1, 0.2};
    inputs.memorySeries = {0.3};
    inputs.storageSeries = {0.4, 0.5, 0.6};
    inputs.networkInSeries = {7, 8};
    // A scale given in the inputs replaces the 1,000,000 default, and each kind passes its own
    // series through unchanged.
    inputs.networkScale = 2'500'000;

    EXPECT_EQ(monitorReading(MonitorKind::cpu, inputs).series, inputs.cpuSeries);
    EXPECT_EQ(monitorReading(MonitorKind::memory, inputs).series, inputs.memorySeries);
    EXPECT_EQ(monitorReading(MonitorKind::storage, inputs).series, inputs.storageSeries);
    const MonitorReading network = monitorReading(MonitorKind::network, inputs);
    EXPECT_EQ(network.series, inputs.networkInSeries);
    EXPECT_EQ(network.scale, 2'500'000);
    // Network keeps its info tint whatever the rate.
    EXPECT_EQ(network.tint, PaletteRole::info);

    inputs.snapshot.batteryLevel = 0.15;
    EXPECT_EQ(monitorReading(MonitorKind::battery, inputs).tint, PaletteRole::danger);
    inputs.snapshot.batteryLevel = 0.2;
    // The battery tint is danger at 0.15 and accent at 0.2, so the threshold lies between the two.
    EXPECT_EQ(monitorReading(MonitorKind::battery, inputs).tint, PaletteRole::accent);
    // Battery has no series even when the other kinds have theirs filled.
    EXPECT_TRUE(monitorReading(MonitorKind::battery, inputs).series.empty());
}
