#pragma once

#include "model/BackgroundRunner.h"
#include "shared/Observable.h"
#include "shared/SystemSnapshot.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

namespace harborlite {

class MonitorSettings;

// The live readings: the latest system sample and the rolling series of the
// monitors. Nothing is sampled for nobody: the views that show readings hold
// a subscription while the user can see them, and the loop runs while one is
// held. It takes a sample at once, then one every max(0.5 s, refresh
// interval), reading the interval from the settings before every wait; a new
// interval replaces the wait under way at once, so a change from 10 s to 1 s
// shows in the next second. A tick that finds a sample in flight is skipped;
// one that finds no subscription ends the loop. A subscription taken while
// the wait under way has not ended lets that wait go on, so nothing is
// missed; one taken after starts the loop again. A pause keeps the series as
// they were: nothing is added while nobody looks, and the next sample is
// added to what they held, so a minimise never empties a chart. Samples run
// on the runner's sampler thread. Lives on the GUI thread.
class MonitorFeed : public Observable {
    Q_OBJECT
    Q_PROPERTY(harborlite::SystemSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QList<double> cpuSeries READ cpuSeries NOTIFY cpuSeriesChanged)
    // Announced only by didChange(): they change in the same sample as the
    // processor's series, which is what the views follow.
    Q_PROPERTY(QList<double> memorySeries READ memorySeries)
    Q_PROPERTY(QList<double> networkInSeries READ networkInSeries)
    Q_PROPERTY(QList<double> networkOutSeries READ networkOutSeries)
    Q_PROPERTY(QList<double> storageSeries READ storageSeries)

public:
    // A view's hold on the loop, given back when it is destroyed or replaced;
    // one held after the feed is gone does nothing.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();

        bool isHeld() const { return !feed_.isNull(); }

    private:
        friend class MonitorFeed;
        explicit Subscription(MonitorFeed* feed);
        void release();

        QPointer<MonitorFeed> feed_;
    };

    // Waits `seconds`, then runs `tick` on the GUI thread unless `context` is
    // gone by then.
    using TickScheduler = std::function<void(QObject* context, double seconds, std::function<void()> tick)>;

    // The part of the engine the feed calls.
    struct Engine {
        // Takes one reading of the machine; keeps its previous readings and
        // is called one sample at a time, on the sampler thread.
        using Sampler = std::function<SystemSnapshot()>;
        // Makes the feed's one sampler.
        std::function<Sampler()> makeSampler;
    };

    // Series keep this many of the newest samples.
    static constexpr qsizetype seriesLength = 90;

    // The sampler comes from `engine`; `settings` gives the refresh interval
    // and must outlive the feed. `scheduleTick` defaults to a single-shot timer.
    MonitorFeed(const Engine& engine, const MonitorSettings& settings, std::shared_ptr<BackgroundRunner> runner,
                TickScheduler scheduleTick = {}, QObject* parent = nullptr);

    MonitorFeed(const MonitorFeed&) = delete;
    MonitorFeed& operator=(const MonitorFeed&) = delete;

    const SystemSnapshot& snapshot() const { return snapshot_; }
    const QList<double>& cpuSeries() const { return cpuSeries_; }
    const QList<double>& memorySeries() const { return memorySeries_; }
    const QList<double>& networkInSeries() const { return networkInSeries_; }
    const QList<double>& networkOutSeries() const { return networkOutSeries_; }
    const QList<double>& storageSeries() const { return storageSeries_; }

    // Keeps the loop running while the subscription is held; the first one
    // (or the first after the loop ended) takes a sample at once.
    [[nodiscard]] Subscription subscribe();
    // Makes `subscription` held while `wanted` and given back when not; one
    // already as wanted is left alone, so no further subscription is taken.
    void hold(Subscription& subscription, bool wanted);
    // How many subscriptions are held.
    int subscriptions() const { return subscriptions_; }
    // Takes one sample unless one is in flight.
    void refreshSnapshot();
    // The full scale of both network charts: their peak, at least 1,000,000.
    double networkScale() const;

signals:
    void snapshotChanged();
    void cpuSeriesChanged();

private:
    void scheduleNextTick();
    void tick();
    void followIntervalChange();
    void apply(const SystemSnapshot& snapshot);
    // `series` with `value` after it, keeping the newest seriesLength values.
    static QList<double> appended(const QList<double>& series, double value);

    const MonitorSettings& settings_;
    SystemSnapshot snapshot_;
    QList<double> cpuSeries_;
    QList<double> memorySeries_;
    QList<double> networkInSeries_;
    QList<double> networkOutSeries_;
    QList<double> storageSeries_;

    Engine::Sampler sampler_;
    bool isSampling_ = false;
    int subscriptions_ = 0;
    // Whether a wait is under way, which one, and its number: a tick whose
    // number is no longer the newest belongs to a wait that a new interval
    // replaced.
    bool isWaiting_ = false;
    double waitingInterval_ = 0;
    quint64 tickNumber_ = 0;
    TickScheduler scheduleTick_;
    // Last, so that it is released first.
    std::shared_ptr<BackgroundRunner> runner_;
};

} // namespace harborlite
