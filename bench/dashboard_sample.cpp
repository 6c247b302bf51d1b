// What one sample costs the window showing the Widgets screen, as a quiet
// desktop gives them: the processor's use moving every second, the network's
// a little, the memory's by a few hundred kilobytes (now and then by tens of
// megabytes), the disk's by a few kilobytes; the process list every fourth
// sample. The whole window (sidebar, top bar and screen) runs over a real
// application model whose sampler and process list are scripted, so every
// run sees the same samples: its figures are the window's own work, what
// bench/dashboard-vs-htop measures against htop on the machine as it is.
// What runs on the clock rather than on samples is left out: the backdrop's
// drift (motion is reduced) and the screen's own timer for the process list.
//
// After the series have filled, each sample is handed over and the window
// left to lay out and repaint it; for each it records the GUI thread's
// processor time, the widgets painted and the area they painted, in device
// pixels. Prints min/median/max of each over the samples. Under callgrind
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect=...) the
// instructions per sample are the same from run to run.
//
//   dashboard_sample [samples=120] [WIDTHxHEIGHT=1600x1000]
//
// The ratio comes from QT_SCALE_FACTOR; run it offscreen (QT_QPA_PLATFORM).
#include "RoundStats.h"
#include "model/AppModel.h"
#include "model/AppModelSetup.h"
#include "shared/MemoryDefaults.h"
#include "ui/dashboard/WidgetsView.h"
#include "ui/shell/RootView.h"
#include "ui/theme/Motion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPaintEvent>
#include <QTextStream>
#include <QUrl>

#include <atomic>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace harborlite;

namespace {

using harborlite::bench::stats;

constexpr qint64 kMegabyte = 1'000'000;

// The machine as the script has it at second `tick`.
SystemSnapshot sampleAt(int tick)
{
    SystemSnapshot s;
    s.cpuUser = 0.04 + 0.03 * std::sin(tick * 0.9) + 0.01 * (tick % 3);
    s.cpuSystem = 0.02 + 0.01 * std::cos(tick * 1.3);
    s.cpuUsage = s.cpuUser + s.cpuSystem;
    s.memoryTotal = 16'000 * kMegabyte;
    s.memoryUsed = 6'200 * kMegabyte + (tick % 7) * 90'000 + (tick / 10) * 24 * kMegabyte;
    s.memoryPressure = double(s.memoryUsed) / double(s.memoryTotal);
    s.diskTotal = 494'000 * kMegabyte;
    s.diskFree = 180'000 * kMegabyte - tick * 4'096 - (tick / 30) * 50 * kMegabyte;
    s.networkIn = 2'000 + (tick * 7'919) % 38'000;
    s.networkOut = 1'000 + (tick * 3'571) % 9'000;
    s.uptime = 3'600 + tick;
    return s;
}

// Forty processes whose loads move at every listing, heaviest first.
QList<RunningProcess> processesAt(int listing)
{
    QList<RunningProcess> processes;
    for (int i = 0; i < 40; ++i) {
        RunningProcess process;
        process.pid = 1'000 + i;
        process.name = QStringLiteral("process-%1").arg(i);
        process.cpu = 40.0 / (i + 1) + (listing + i) % 5 * 0.3;
        process.memory = (400 - i * 7) * kMegabyte + listing * 4'096;
        process.startTime = 100 + static_cast<quint64>(i);
        processes.append(process);
    }
    std::stable_sort(processes.begin(), processes.end(),
                     [](const RunningProcess& a, const RunningProcess& b) { return a.cpu > b.cpu; });
    return processes;
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Counts the widgets painted and the device pixels of their paint regions.
class PaintCount : public QObject {
public:
    int widgets = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const qreal ratio = static_cast<QWidget*>(watched)->devicePixelRatioF();
            ++widgets;
            for (const QRect& part : static_cast<QPaintEvent*>(event)->region()) {
                pixels += qint64(std::llround(part.width() * ratio * part.height() * ratio));
            }
        }
        return false;
    }
};

// Runs the event loop until `done` holds.
void waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10'000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

// Lets every posted event run, the window's repaint among them.
void settle()
{
    for (int pass = 0; pass < 4; ++pass) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 120;
    QSize window(1600, 1000);
    if (argc > 2) {
        const QStringList parts = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        if (parts.size() == 2) {
            window = QSize(parts[0].toInt(), parts[1].toInt());
        }
    }

    // Counted on the sampler's and the workers' threads.
    auto tick = std::make_shared<std::atomic<int>>(0);
    auto listing = std::make_shared<std::atomic<int>>(0);
    std::function<void()> nextTick;
    MemoryDefaults defaults(QJsonObject{{QStringLiteral("nav.route"), QStringLiteral("widgets")},
                                        {QStringLiteral("appearance.theme"), QStringLiteral("light")},
                                        {QStringLiteral("monitor.refreshInterval"), 1}});
    AppModel::Setup setup;
    setup.updateConfiguration = QuorvaneConfiguration(QStringLiteral("harborlite"), QUrl("http://127.0.0.1:9"));
    setup.engine.makeSampler = [tick] { return [tick] { return sampleAt((*tick)++); }; };
    setup.engine.topProcesses = [listing](int) { return processesAt((*listing)++); };
    setup.scheduleTick = [&nextTick](QObject*, double, std::function<void()> fire) { nextTick = std::move(fire); };
    AppModel model(defaults, std::move(setup));
    int applied = 0;
    int listed = 0;
    QObject::connect(&model.monitorFeed(), &MonitorFeed::cpuSeriesChanged, [&applied] { ++applied; });
    QObject::connect(&model.systemTools(), &SystemTools::processesChanged, [&listed] { ++listed; });
    Motion::setReduceMotion(true);
    RootView root(model);
    root.resize(window);
    root.show();
    waitUntil([&] { return bool(nextTick) && applied > 0; });
    if (auto* widgets = root.findChild<WidgetsView*>()) {
        widgets->processRefresh().stop();
    }

    const auto sample = [&](int index) {
        const int before = applied;
        std::function<void()> fire = std::move(nextTick);
        fire();
        waitUntil([&] { return applied > before; });
        if (index % 4 == 0) {
            const int listedBefore = listed;
            model.systemTools().refreshProcesses();
            waitUntil([&] { return listed > listedBefore; });
        }
        settle();
    };
    // Fills the series, as a window open for a minute and a half has them.
    for (int i = 0; i < 90; ++i) {
        sample(i);
    }

    PaintCount painted;
    app.installEventFilter(&painted);
    std::vector<double> milliseconds;
    std::vector<double> widgets;
    std::vector<double> pixels;
    for (int i = 0; i < samples; ++i) {
        painted.widgets = 0;
        painted.pixels = 0;
        const double start = threadSeconds();
        sample(i);
        milliseconds.push_back((threadSeconds() - start) * 1000);
        widgets.push_back(painted.widgets);
        pixels.push_back(double(painted.pixels));
    }
    app.removeEventFilter(&painted);

    QTextStream out(stdout);
    out << samples << " samples at " << window.width() << "x" << window.height() << ", ratio "
        << root.devicePixelRatioF() << "; min / median / max per sample\n";
    const auto line = [&](const char* name, const std::vector<double>& values, int decimals) {
        const auto s = stats(values);
        out << qSetFieldWidth(38) << Qt::left << name << qSetFieldWidth(0) << QString::number(s.min, 'f', decimals)
            << " / " << QString::number(s.median, 'f', decimals) << " / " << QString::number(s.max, 'f', decimals)
            << "\n";
    };
    line("GUI thread processor time, ms", milliseconds, 3);
    line("widgets painted", widgets, 0);
    line("device pixels painted", pixels, 0);
    return 0;
}
