/*
 * Copies the monitor feed's series, sample and network scale, the tools' process list and the scan
 * session's results into one MonitorInputs value. It also connects a callback to, or disconnects
 * it from, the signals of those same three stores.
 */
#include "ui/monitor/ModelMonitorInputs.h"

#include "model/MonitorFeed.h"
#include "model/ScanSession.h"
#include "model/SystemTools.h"

#include <algorithm>

namespace harborlite {

namespace {

std::vector<double> values(const QList<double>& series)
{
    // Copies the samples into a std::vector in the same order.
    return {series.begin(), series.end()};
}

} // namespace

MonitorInputs monitorInputs(const MonitorStores& stores)
{
    const MonitorFeed& feed = stores.feed;
    MonitorInputs inputs;
    inputs.snapshot = feed.snapshot();
    inputs.cpuSeries = values(feed.cpuSeries());
    inputs.memorySeries = values(feed.memorySeries());
    inputs.storageSeries = values(feed.storageSeries());
    inputs.networkInSeries = values(feed.networkInSeries());
    inputs.networkScale = feed.networkScale();
    const QList<RunningProcess>& processes = stores.tools.processes();
    inputs.processCount = static_cast<int>(processes.size());
    // std::max_element returns the first of several processes with equal CPU. On an empty list it
    // returns end(), so the top-process fields keep MonitorInputs' defaults and the count is 0.
    const auto heaviest =
        std::max_element(processes.begin(), processes.end(),
                         [](const RunningProcess& a, const RunningProcess& b) { return a.cpu < b.cpu; });
    if (heaviest != processes.end()) {
        inputs.topProcessName = heaviest->name;
        inputs.topProcessCpu = heaviest->cpu;
    }
    inputs.reclaimable = stores.scans.reclaimable();
    inputs.lastSmartScan = stores.scans.lastSmartScan();
    return inputs;
}

void watchMonitorInputs(const MonitorStores& stores, const QObject* context, const std::function<void()>& changed)
{
    // With `context` as the receiver, Qt drops these connections when the context object is
    // destroyed.
    QObject::connect(&stores.feed, &Observable::didChange, context, changed);
    QObject::connect(&stores.tools, &SystemTools::processesChanged, context, changed);
    QObject::connect(&stores.scans, &ScanSession::resultsChanged, context, changed);
    QObject::connect(&stores.scans, &ScanSession::lastSmartScanChanged, context, changed);
}

void unwatchMonitorInputs(const MonitorStores& stores, const QObject* context)
{
    // A null signal and a null slot remove every connection from the store to `context`, including
    // any that watchMonitorInputs() did not make.
    QObject::disconnect(&stores.feed, nullptr, context, nullptr);
    QObject::disconnect(&stores.tools, nullptr, context, nullptr);
    QObject::disconnect(&stores.scans, nullptr, context, nullptr);
}

} // namespace harborlite
