/*
 * Tests MonitorProvider against fake samplers and a fixed clock. The placeholder snapshot must
 * hold fixed values. Placeholder and preview requests must be answered at once on the calling
 * thread without sampling. Live snapshots and timelines must come from a new sampler's second
 * sample, taken on a worker, and requests at the same time must each use a sampler of their own. A
 * last test uses the real machine sampler. FakeSampling supplies the Sampling hooks, numbering
 * each sampler it makes and counting pauses. Delivery turns a worker's completion into a blocking
 * wait and records which thread delivered.
 */
#include "widgets/extension/MonitorProvider.h"
#include "platform/machine/Clock.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

using namespace harborlite;

namespace {

// A fixed instant installed through the clock seam, so entry dates and reload dates compare
// exactly.
const QDateTime kNow = QDateTime(QDate(2024, 5, 6), QTime(10, 30), Qt::UTC);

// Samplers that record what they were asked. Each returns zeros on its first
// call, as a new SystemMetrics does, and its own marked sample after that.
struct FakeSampling {
    // Shared between the test and the sampling closure; number is the 1-based order of creation.
    struct Sampler {
        int calls = 0;
        int number = 0;
    };

    // makeSampler runs on worker threads, so the list of made samplers is only touched under this
    // lock.
    std::mutex mutex;
    std::vector<std::shared_ptr<Sampler>> made;
    // Incremented from workers, hence atomic; the test compares it against the number of live
    // requests.
    std::atomic<int> pauses{0};
    // Does nothing by default; the concurrency test replaces it to hold each worker inside its
    // pause.
    std::function<void()> pause = [] {};

    MonitorProvider::Sampling sampling()
    {
        MonitorProvider::Sampling s;
        s.makeSampler = [this] {
            auto sampler = std::make_shared<Sampler>();
            {
                std::lock_guard lock(mutex);
                // Numbering under the lock gives requests made at the same time distinct numbers,
                // 1 and 2.
                sampler->number = static_cast<int>(made.size()) + 1;
                made.push_back(sampler);
            }
            return MonitorProvider::Sampler([sampler] {
                SystemSnapshot snapshot;
                // The first call sees 0 and returns an all-zero snapshot; later calls from sampler
                // 2, for example, give cpu 0.5, networkIn 2000 and networkOut 20.
                if (sampler->calls++ > 0) {
                    snapshot.cpuUsage = 0.5;
                    snapshot.networkIn = 1000 * sampler->number;
                    snapshot.networkOut = 10 * sampler->number;
                }
                return snapshot;
            });
        };
        // Counts the pause first, then runs the test's hook, so the count already includes a
        // worker that is blocked in the hook.
        s.pause = [this] {
            ++pauses;
            pause();
        };
        return s;
    }

    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return made.size();
    }
};

// Waits for a value a worker hands over.
template <typename T>
struct Delivery {
    std::mutex mutex;
    std::optional<T> value;
    QThread* thread = nullptr;

    std::function<void(T)> completion()
    {
        // The closure captures this, so the Delivery must outlive the request; the value and the
        // delivering thread are stored under the lock before waiters are woken.
        return [this](T delivered) {
            {
                std::lock_guard lock(mutex);
                value = std::move(delivered);
                thread = QThread::currentThread();
            }
            test::wakeWaiters();
        };
    }

    // Blocks through test::waitFor until a completion has stored a value, then returns a copy of
    // it.
    T wait()
    {
        test::waitFor([this] {
            std::lock_guard lock(mutex);
            return value.has_value();
        });
        std::lock_guard lock(mutex);
        return *value;
    }
};

} // namespace

TEST(MonitorProvider, ThePlaceholderSampleHoldsTheFixedValues)
{
    const SystemSnapshot s = MonitorProvider::placeholderSnapshot();
    EXPECT_DOUBLE_EQ(s.cpuUsage, 0.22);
    EXPECT_DOUBLE_EQ(s.cpuUser, 0.14);
    EXPECT_DOUBLE_EQ(s.cpuSystem, 0.08);
    EXPECT_EQ(s.memoryUsed, 12'600'000'000);
    EXPECT_EQ(s.memoryTotal, 17'180'000'000);
    EXPECT_DOUBLE_EQ(s.memoryPressure, 0.73);
    EXPECT_EQ(s.swapUsed, 1'380'000'000);
    EXPECT_EQ(s.diskFree, 161'000'000'000);
    EXPECT_EQ(s.diskTotal, 494'000'000'000);
    EXPECT_EQ(s.networkIn, 1'200'000);
    EXPECT_EQ(s.networkOut, 88'000);
    // The battery level is a fraction, 0.61 here, not a percentage.
    EXPECT_EQ(s.batteryLevel, 0.61);
    EXPECT_FALSE(s.batteryIsCharging);
    EXPECT_EQ(s.batteryCycleCount, 155);
    EXPECT_FALSE(s.batteryHealth.has_value());
    EXPECT_DOUBLE_EQ(s.uptime, 0);
    EXPECT_FALSE(s.memoryStall.has_value());
}

TEST(MonitorProvider, PlaceholderAndPreviewAnswerAtOnceWithoutMeasuring)
{
    // The override holds for the scope of the test, so every now() inside the provider returns
    // kNow.
    platform::Seam<QDateTime>::Override clock(platform::clock(), kNow);
    FakeSampling fake;
    const MonitorProvider provider(fake.sampling());

    // The placeholder returns its entry directly, dated now, with no completion involved.
    EXPECT_EQ(provider.placeholder({}), (MonitorEntry{kNow, MonitorProvider::placeholderSnapshot()}));

    std::optional<MonitorEntry> preview;
    QThread* answeredOn = nullptr;
    // The second field set to true makes this the preview request the test's name speaks of.
    provider.getSnapshot({WidgetFamily::systemMedium, true, {}}, [&](MonitorEntry entry) {
        preview = entry;
        answeredOn = QThread::currentThread();
    });
    // The completion must already have run when getSnapshot returns, on this thread, with no
    // sampler made and no pause taken.
    ASSERT_TRUE(preview.has_value()) << "the preview is answered before the call returns";
    EXPECT_EQ(*preview, (MonitorEntry{kNow, MonitorProvider::placeholderSnapshot()}));
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_EQ(fake.count(), 0u);
    EXPECT_EQ(fake.pauses, 0);
}

TEST(MonitorProvider, ALiveSnapshotIsTheSecondSampleOfANewSamplerTakenOnAWorker)
{
    platform::Seam<QDateTime>::Override clock(platform::clock(), kNow);
    FakeSampling fake;
    const MonitorProvider provider(fake.sampling());
    Delivery<MonitorEntry> delivery;

    // A live request: the entry's cpu 0.5 and networkIn 1000 can only come from sampler 1's second
    // call.
    provider.getSnapshot({WidgetFamily::systemSmall, false, {}}, delivery.completion());
    const MonitorEntry entry = delivery.wait();

    EXPECT_EQ(entry.date, kNow);
    // The discarded baseline's zero rates never reach the entry.
    EXPECT_DOUBLE_EQ(entry.snapshot.cpuUsage, 0.5);
    EXPECT_EQ(entry.snapshot.networkIn, 1000);
    EXPECT_NE(delivery.thread, QThread::currentThread());
    ASSERT_EQ(fake.count(), 1u);
    // Two calls and one pause show the order: a baseline sample, the pause, then the sample that
    // is kept.
    EXPECT_EQ(fake.made[0]->calls, 2);
    EXPECT_EQ(fake.pauses, 1);
}

TEST(MonitorProvider, ATimelineHoldsOneEntryAndReloadsFiveMinutesAfterIt)
{
    platform::Seam<QDateTime>::Override clock(platform::clock(), kNow);
    FakeSampling fake;
    const MonitorProvider provider(fake.sampling());
    Delivery<Timeline<MonitorEntry>> delivery;

    // The timeline's single entry carries networkOut 10, sampler 1's value, and reloads at kNow
    // plus 300 seconds, 10:35 UTC.
    provider.getTimeline({WidgetFamily::systemLarge, false, {}}, delivery.completion());
    const Timeline<MonitorEntry> timeline = delivery.wait();

    ASSERT_EQ(timeline.entries.size(), 1u);
    EXPECT_EQ(timeline.entries[0].date, kNow);
    EXPECT_EQ(timeline.entries[0].snapshot.networkOut, 10);
    EXPECT_EQ(timeline.policy, ReloadPolicy::after(kNow.addSecs(300)));
    EXPECT_NE(delivery.thread, QThread::currentThread());
}

TEST(MonitorProvider, RequestsAtTheSameTimeMeasureWithSamplersOfTheirOwn)
{
    platform::Seam<QDateTime>::Override clock(platform::clock(), kNow);
    FakeSampling fake;
    // Both requests take their baseline before either measures: each worker
    // waits in its pause until the other has arrived there too.
    std::mutex mutex;
    std::condition_variable arrived;
    int paused = 0;
    // Each worker waits up to 30 seconds for the other, so a worker never hangs if the other never
    // arrives.
    fake.pause = [&] {
        std::unique_lock lock(mutex);
        ++paused;
        arrived.notify_all();
        arrived.wait_for(lock, std::chrono::seconds(30), [&] { return paused >= 2; });
    };
    QThreadPool pool;
    // Two threads let both workers sit in the pause at once; the distinct delivering threads are
    // checked below.
    pool.setMaxThreadCount(2);
    MonitorProvider::Sampling sampling = fake.sampling();
    // Setting queue sends the provider's work to this pool.
    sampling.queue = &pool;
    const MonitorProvider provider(sampling);
    Delivery<Timeline<MonitorEntry>> first;
    Delivery<Timeline<MonitorEntry>> second;

    provider.getTimeline({}, first.completion());
    provider.getTimeline({}, second.completion());
    // Which request got sampler 1 or sampler 2 is not fixed, so the values are compared as a set
    // below.
    const qint64 a = first.wait().entries.at(0).snapshot.networkIn;
    const qint64 b = second.wait().entries.at(0).snapshot.networkIn;

    EXPECT_EQ(paused, 2);
    ASSERT_EQ(fake.count(), 2u);
    EXPECT_EQ(fake.made[0]->calls, 2);
    EXPECT_EQ(fake.made[1]->calls, 2);
    // Each entry carries its own sampler's measurement.
    EXPECT_EQ(std::set<qint64>({a, b}), std::set<qint64>({1000, 2000}));
    EXPECT_NE(first.thread, second.thread);
}

TEST(MonitorProvider, TheMachineSamplerMeasuresOverThePause)
{
    // A default-constructed provider samples the real machine and uses the real clock.
    const MonitorProvider provider;
    Delivery<Timeline<MonitorEntry>> delivery;
    const QDateTime before = platform::now();

    provider.getTimeline({}, delivery.completion());
    const Timeline<MonitorEntry> timeline = delivery.wait();

    ASSERT_EQ(timeline.entries.size(), 1u);
    const MonitorEntry& entry = timeline.entries[0];
    // The pause lies between the two samples, so the entry is dated at least kSamplePause after
    // the request began.
    EXPECT_GE(before.msecsTo(entry.date), MonitorProvider::kSamplePause.count());
    EXPECT_EQ(timeline.policy.kind, ReloadPolicy::Kind::after);
    EXPECT_GE(entry.date.secsTo(timeline.policy.date), 300);
    // A positive memoryTotal shows a real measurement reached the entry rather than the zero
    // baseline.
    EXPECT_GT(entry.snapshot.memoryTotal, 0);
}
