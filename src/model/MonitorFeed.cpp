/*
 * Runs the monitor's sampling loop on GUI-thread timers: subscribe counts a holder and, unless a
 * wait is under way, samples at once and schedules the next tick; each tick samples and
 * reschedules while any subscription is held. Every wait is numbered, so an interval change can
 * start a new wait and the stale tick is ignored. Samples run through the runner, and apply folds
 * each into the snapshot and the bounded series.
 */
#include "model/MonitorFeed.h"

#include "model/MonitorSettings.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace harborlite {

namespace {

constexpr double shortestInterval = 0.5;
// networkScale never goes below this: peaks of 300,000 give 1,000,000, a peak of 4,000,000 gives
// 4,000,000.
constexpr double networkScaleFloor = 1'000'000;

void waitThenTick(QObject* context, double seconds, std::function<void()> tick)
{
    // Seconds are rounded to whole milliseconds: 0.5 gives 500, 1.0004 gives 1000.
    const auto wait = std::chrono::milliseconds(std::llround(seconds * 1000));
    QTimer::singleShot(wait, context, std::move(tick));
}

} // namespace

MonitorFeed::MonitorFeed(const Engine& engine, const MonitorSettings& settings,
                         std::shared_ptr<BackgroundRunner> runner, TickScheduler scheduleTick, QObject* parent)
    : Observable(parent)
    , settings_(settings)
    , sampler_(engine.makeSampler())
    , scheduleTick_(scheduleTick ? std::move(scheduleTick) : TickScheduler(waitThenTick))
    , runner_(std::move(runner))
{
    connect(&settings_, &MonitorSettings::refreshIntervalChanged, this, &MonitorFeed::followIntervalChange);
}

MonitorFeed::Subscription::Subscription(MonitorFeed* feed)
    : feed_(feed)
{
}

MonitorFeed::Subscription::Subscription(Subscription&& other) noexcept
    : feed_(std::exchange(other.feed_, nullptr))
{
}

MonitorFeed::Subscription& MonitorFeed::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        release();
        feed_ = std::exchange(other.feed_, nullptr);
    }
    return *this;
}

MonitorFeed::Subscription::~Subscription()
{
    release();
}

void MonitorFeed::Subscription::release()
{
    // Exchanging first makes a second release do nothing; a feed already destroyed has left the
    // pointer null, so no count is touched.
    if (MonitorFeed* feed = std::exchange(feed_, nullptr)) {
        --feed->subscriptions_;
    }
}

MonitorFeed::Subscription MonitorFeed::subscribe()
{
    ++subscriptions_;
    // A wait under way goes on: its tick comes within one interval of the
    // last sample, so nothing was missed.
    if (!isWaiting_) {
        refreshSnapshot();
        scheduleNextTick();
    }
    return Subscription(this);
}

void MonitorFeed::hold(Subscription& subscription, bool wanted)
{
    if (wanted != subscription.isHeld()) {
        subscription = wanted ? subscribe() : Subscription();
    }
}

void MonitorFeed::scheduleNextTick()
{
    isWaiting_ = true;
    waitingInterval_ = std::max(shortestInterval, settings_.refreshInterval());
    // A 10 s wait numbered 3 replaced by a 1 s wait numbered 4: when wait 3 ends its number no
    // longer matches, so its tick is dropped.
    const quint64 number = ++tickNumber_;
    scheduleTick_(this, waitingInterval_, [this, number] {
        if (number == tickNumber_) {
            tick();
        }
    });
}

void MonitorFeed::tick()
{
    isWaiting_ = false;
    // isWaiting_ is already false here, so the next subscribe samples at once and starts the loop
    // again.
    if (subscriptions_ == 0) {
        return;
    }
    refreshSnapshot();
    scheduleNextTick();
}

void MonitorFeed::followIntervalChange()
{
    // Only the effective interval counts: moving the setting from 0.2 to 0.3 leaves both at 0.5
    // and the wait under way untouched.
    if (isWaiting_ && std::max(shortestInterval, settings_.refreshInterval()) != waitingInterval_) {
        scheduleNextTick();
    }
}

void MonitorFeed::refreshSnapshot()
{
    if (isSampling_) {
        return;
    }
    isSampling_ = true;
    runner_->runSampling(
        this, [sampler = sampler_] { return sampler(); },
        [this](SystemSnapshot snapshot) {
            // Cleared before apply, so the next tick may sample again; until then ticks and
            // refreshSnapshot calls start no sample.
            isSampling_ = false;
            apply(snapshot);
        });
}

void MonitorFeed::apply(const SystemSnapshot& snapshot)
{
    assign(snapshot_, snapshot, &MonitorFeed::snapshotChanged);
    assign(cpuSeries_, appended(cpuSeries_, snapshot.cpuUsage), &MonitorFeed::cpuSeriesChanged);
    publish(memorySeries_,
            appended(memorySeries_,
                     snapshot.memoryTotal > 0 ? double(snapshot.memoryUsed) / double(snapshot.memoryTotal) : 0.0));
    publish(networkInSeries_, appended(networkInSeries_, double(snapshot.networkIn)));
    publish(networkOutSeries_, appended(networkOutSeries_, double(snapshot.networkOut)));
    // Used space is clamped at zero when free exceeds total; total 500 and free 200 give 0.6, and
    // a zero total gives 0 instead of a division.
    const double used = double(std::max<qint64>(0, snapshot.diskTotal - snapshot.diskFree));
    publish(storageSeries_, appended(storageSeries_, snapshot.diskTotal > 0 ? used / double(snapshot.diskTotal) : 0.0));
}

QList<double> MonitorFeed::appended(const QList<double>& series, double value)
{
    QList<double> next = series;
    next.append(value);
    if (next.size() > seriesLength) {
        next.remove(0, next.size() - seriesLength);
    }
    return next;
}

double MonitorFeed::networkScale() const
{
    double scale = networkScaleFloor;
    for (const QList<double>* series : {&networkInSeries_, &networkOutSeries_}) {
        for (double value : *series) {
            scale = std::max(scale, value);
        }
    }
    return scale;
}

} // namespace harborlite
