#include "model/MonitorFeed.h"
#include "model/FakeServices.h"
#include "model/MonitorSettings.h"
#include "shared/MemoryDefaults.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

using namespace harborlite;
using harborlite::test::Gate;
using harborlite::test::ScanScript;
using harborlite::test::waitFor;

namespace {

class MonitorFeedTest : public ::testing::Test {
protected:
    MemoryDefaults defaults;
    ScanScript script;
    std::shared_ptr<test::FakeServices> services = std::make_shared<test::FakeServices>();
    std::shared_ptr<BackgroundRunner> runner = std::make_shared<BackgroundRunner>(8);
    // Ticks the monitoring loop asked for, with their waits.
    QList<double> tickWaits;
    QList<std::function<void()>> ticks;
    std::unique_ptr<MonitorSettings> settings;
    std::unique_ptr<MonitorFeed> feed;

    ~MonitorFeedTest() override
    {
        services->openGates();
        feed.reset();
        runner->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    // The settings are read from the defaults as they are now.
    MonitorFeed& makeFeed()
    {
        settings = std::make_unique<MonitorSettings>(defaults);
        feed = std::make_unique<MonitorFeed>(test::scriptedEngine(script, services).monitorFeed(), *settings, runner,
                                             [this](QObject*, double seconds, std::function<void()> tick) {
                                                 tickWaits.append(seconds);
                                                 ticks.append(std::move(tick));
                                             });
        return *feed;
    }

    // Runs the monitoring loop's next tick as its timer would.
    void fireTick(qsizetype index)
    {
        const std::function<void()> tick = ticks.at(index);
        tick();
    }

    // Lets every sample asked for so far arrive.
    void settle()
    {
        runner->waitForDone();
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace

TEST_F(MonitorFeedTest, AFreshFeedHoldsNoReadings)
{
    const MonitorFeed& fresh = makeFeed();

    EXPECT_EQ(fresh.snapshot(), SystemSnapshot{});
    EXPECT_TRUE(fresh.cpuSeries().isEmpty());
    EXPECT_TRUE(fresh.memorySeries().isEmpty());
    EXPECT_TRUE(fresh.networkInSeries().isEmpty());
    EXPECT_TRUE(fresh.networkOutSeries().isEmpty());
    EXPECT_TRUE(fresh.storageSeries().isEmpty());
    EXPECT_EQ(services->samples, 0);
}

namespace {

SystemSnapshot sample(double cpu, qint64 used, qint64 total, qint64 free, qint64 disk, qint64 in, qint64 out)
{
    SystemSnapshot snapshot;
    snapshot.cpuUsage = cpu;
    snapshot.memoryUsed = used;
    snapshot.memoryTotal = total;
    snapshot.diskFree = free;
    snapshot.diskTotal = disk;
    snapshot.networkIn = in;
    snapshot.networkOut = out;
    return snapshot;
}

} // namespace

TEST_F(MonitorFeedTest, MonitoringSamplesAtOnceThenOncePerIntervalReadAfresh)
{
    services->snapshots = {sample(0, 50, 100, 30, 100, 0, 0), sample(0.5, 1, 0, 200, 100, 3'500'000, 10),
                           sample(1, 1, 4, 1, 0, 1, 1)};
    defaults.setValue("monitor.refreshInterval", 10);
    makeFeed();

    const MonitorFeed::Subscription window = feed->subscribe();
    const MonitorFeed::Subscription tray = feed->subscribe();
    waitFor([&] { return feed->cpuSeries().size() == 1; });
    ASSERT_EQ(ticks.size(), 1);
    EXPECT_EQ(tickWaits.at(0), 10);
    EXPECT_EQ(feed->networkScale(), 1'000'000);

    // A new interval replaces the wait under way at once; the replaced wait's
    // tick samples nothing.
    settings->setRefreshInterval(1);
    ASSERT_EQ(ticks.size(), 2);
    fireTick(0);
    EXPECT_EQ(ticks.size(), 2);
    fireTick(1);
    waitFor([&] { return feed->cpuSeries().size() == 2; });
    fireTick(2);
    waitFor([&] { return feed->cpuSeries().size() == 3; });

    EXPECT_EQ(tickWaits, QList<double>({10, 1, 1, 1}));
    EXPECT_EQ(feed->cpuSeries(), QList<double>({0, 0.5, 1}));
    EXPECT_EQ(feed->memorySeries(), QList<double>({0.5, 0, 0.25}));
    EXPECT_EQ(feed->storageSeries(), QList<double>({0.7, 0, 0}));
    EXPECT_EQ(feed->networkInSeries(), QList<double>({0, 3'500'000, 1}));
    EXPECT_EQ(feed->snapshot(), services->snapshots.at(2));
    EXPECT_EQ(feed->networkScale(), 3'500'000);
    EXPECT_EQ(services->samples, 3);
}

TEST_F(MonitorFeedTest, TheIntervalIsNeverShorterThanHalfASecond)
{
    defaults.setValue("monitor.refreshInterval", 0);
    makeFeed();
    settings->setRefreshInterval(0.1);

    const MonitorFeed::Subscription viewer = feed->subscribe();
    // Another interval below the floor is the same wait: nothing is replaced.
    settings->setRefreshInterval(0.2);
    settings->setShowMenuBarMonitor(false);

    EXPECT_EQ(tickWaits, QList<double>({0.5}));
}

TEST_F(MonitorFeedTest, ASlowSampleSkipsTicksAndNeverOverlaps)
{
    services->samplerGate = std::make_shared<Gate>();
    makeFeed();

    const MonitorFeed::Subscription viewer = feed->subscribe();
    fireTick(0);
    fireTick(1);
    fireTick(2);
    services->samplerGate->open();
    waitFor([&] { return !feed->cpuSeries().isEmpty(); });
    runner->waitForDone();
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(services->samples, 1);
    EXPECT_EQ(feed->cpuSeries().size(), 1);
    EXPECT_EQ(ticks.size(), 4);
}

TEST_F(MonitorFeedTest, SeriesKeepTheNewestNinetySamples)
{
    for (int i = 0; i < 91; ++i) {
        services->snapshots.append(sample(i / 100.0, 0, 0, 0, 0, 0, 0));
    }
    makeFeed();

    const MonitorFeed::Subscription viewer = feed->subscribe();
    for (int i = 1; i <= 90; ++i) {
        waitFor([&] { return feed->cpuSeries().size() == std::min(i, 90); });
        fireTick(i - 1);
    }
    waitFor([&] { return services->samples == 91 && feed->cpuSeries().last() == 0.9; });

    EXPECT_EQ(feed->cpuSeries().size(), 90);
    EXPECT_EQ(feed->cpuSeries().first(), 0.01);
    EXPECT_EQ(feed->storageSeries().size(), 90);
}

// The window minimised and the tray item off: the tick that comes then takes
// no sample and asks for no other, until a viewer comes back and a sample is
// taken at once. Every series holds what it held before the pause, with the
// new sample after it.
TEST_F(MonitorFeedTest, SamplingStopsWithNoViewerAndStartsAgainAtOnceWhenOneComes)
{
    services->snapshots = {sample(0.1, 0, 0, 0, 0, 0, 0), sample(0.2, 0, 0, 0, 0, 0, 0), sample(0.3, 1, 2, 0, 0, 0, 0)};
    makeFeed();
    settle();
    EXPECT_EQ(services->samples, 0);
    EXPECT_TRUE(ticks.isEmpty());

    std::optional<MonitorFeed::Subscription> window = feed->subscribe();
    std::optional<MonitorFeed::Subscription> tray = feed->subscribe();
    waitFor([&] { return feed->cpuSeries().size() == 1; });
    EXPECT_EQ(feed->subscriptions(), 2);
    window.reset();
    fireTick(0);
    waitFor([&] { return feed->cpuSeries().size() == 2; });
    EXPECT_EQ(ticks.size(), 2);

    tray.reset();
    EXPECT_EQ(feed->subscriptions(), 0);
    fireTick(1);
    settle();
    EXPECT_EQ(services->samples, 2);
    EXPECT_EQ(ticks.size(), 2);
    // A new interval starts no wait either.
    settings->setRefreshInterval(5);
    EXPECT_EQ(ticks.size(), 2);

    window = feed->subscribe();
    waitFor([&] { return services->samples == 3; });
    settle();
    EXPECT_EQ(feed->cpuSeries(), QList<double>({0.1, 0.2, 0.3}));
    EXPECT_EQ(feed->memorySeries(), QList<double>({0, 0, 0.5}));
    EXPECT_EQ(feed->networkInSeries(), QList<double>({0, 0, 0}));
    EXPECT_EQ(feed->networkOutSeries(), QList<double>({0, 0, 0}));
    EXPECT_EQ(feed->storageSeries(), QList<double>({0, 0, 0}));
    ASSERT_EQ(ticks.size(), 3);
    EXPECT_EQ(tickWaits.last(), 5);
}

// Pause after pause, the series stay one history: each viewer that comes
// back after the loop ended adds its sample to every series as it was.
TEST_F(MonitorFeedTest, PausesInARowKeepOneGrowingHistory)
{
    constexpr int pauses = 10;
    for (int i = 0; i <= pauses; ++i) {
        services->snapshots.append(sample(i / 10.0, i, 10, 10 - i, 10, 100 * i, 10 * i));
    }
    makeFeed();
    for (int i = 0; i <= pauses; ++i) {
        const QList<QList<double>> before = {feed->cpuSeries(), feed->memorySeries(), feed->storageSeries(),
                                             feed->networkInSeries(), feed->networkOutSeries()};
        {
            const MonitorFeed::Subscription window = feed->subscribe();
            waitFor([&] { return services->samples == i + 1; });
            settle();
        }
        // Nobody looks: the wait under way ends the loop.
        fireTick(ticks.size() - 1);
        settle();
        const QList<double> added = {i / 10.0, i / 10.0, i / 10.0, 100.0 * i, 10.0 * i};
        const QList<QList<double>> after = {feed->cpuSeries(), feed->memorySeries(), feed->storageSeries(),
                                            feed->networkInSeries(), feed->networkOutSeries()};
        for (qsizetype series = 0; series < after.size(); ++series) {
            EXPECT_EQ(after[series], before[series] + QList<double>{added[series]})
                << "pause " << i << ", series " << series;
        }
    }
    EXPECT_EQ(services->samples, pauses + 1);
    EXPECT_EQ(feed->cpuSeries().size(), pauses + 1);
}

// A viewer that comes back before the wait under way ends misses nothing: the
// wait goes on, no sample is added, and the series go on too.
TEST_F(MonitorFeedTest, AViewerBackWithinTheWaitKeepsTheLoopAndTheSeries)
{
    services->snapshots = {sample(0.1, 0, 0, 0, 0, 0, 0), sample(0.2, 0, 0, 0, 0, 0, 0)};
    makeFeed();
    std::optional<MonitorFeed::Subscription> window = feed->subscribe();
    waitFor([&] { return feed->cpuSeries().size() == 1; });
    window.reset();
    window = feed->subscribe();
    settle();
    EXPECT_EQ(services->samples, 1);
    ASSERT_EQ(ticks.size(), 1);

    fireTick(0);
    waitFor([&] { return feed->cpuSeries().size() == 2; });
    EXPECT_EQ(feed->cpuSeries(), QList<double>({0.1, 0.2}));
    EXPECT_EQ(ticks.size(), 2);
}

TEST_F(MonitorFeedTest, ASubscriptionMovesAndOutlivesItsFeed)
{
    makeFeed();
    MonitorFeed::Subscription held = feed->subscribe();
    MonitorFeed::Subscription moved = std::move(held);
    EXPECT_FALSE(held.isHeld());
    EXPECT_TRUE(moved.isHeld());
    EXPECT_EQ(feed->subscriptions(), 1);
    held = feed->subscribe();
    held = std::move(moved);
    EXPECT_EQ(feed->subscriptions(), 1);

    feed.reset();
    EXPECT_FALSE(held.isHeld());
}

// A viewer that follows whether it is seen holds one subscription however
// often it is told, and the loop's first sample is taken once.
TEST_F(MonitorFeedTest, HoldingTakesASubscriptionOnlyWhenNoneIsHeld)
{
    makeFeed();
    MonitorFeed::Subscription viewer;
    feed->hold(viewer, false);
    EXPECT_FALSE(viewer.isHeld());
    EXPECT_EQ(feed->subscriptions(), 0);

    feed->hold(viewer, true);
    feed->hold(viewer, true);
    EXPECT_TRUE(viewer.isHeld());
    EXPECT_EQ(feed->subscriptions(), 1);
    settle();
    EXPECT_EQ(services->samples, 1);
    EXPECT_EQ(ticks.size(), 1);

    feed->hold(viewer, false);
    feed->hold(viewer, false);
    EXPECT_FALSE(viewer.isHeld());
    EXPECT_EQ(feed->subscriptions(), 0);
}
