#pragma once

#include "WindowFixture.h"
#include "model/MonitorFeed.h"
#include "model/SampleUntil.h"
#include "model/SystemTools.h"
#include "ui/monitor/ModelMonitorInputs.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <functional>
#include <memory>

namespace harborlite::test {

// A window fixture whose process samples are the test's list, counted as they
// are asked for, whose system samples are the test's latest snapshot and whose
// maintenance runs are recorded by task id.
struct TrayFixture : WindowFixture {
    struct Services {
        QMutex mutex;
        QList<RunningProcess> processes;
        SystemSnapshot sample;
        QStringList maintenance;
        std::atomic<int> processSamples = 0;
    };
    std::shared_ptr<Services> services = std::make_shared<Services>();

    AppModel::Setup trayedSetup()
    {
        AppModel::Setup made = setup();
        services->sample = snapshot;
        made.engine.makeSampler = [services = services, samples = samples] {
            return ModelEngine::Sampler([services, samples] {
                ++*samples;
                const QMutexLocker lock(&services->mutex);
                return services->sample;
            });
        };
        made.engine.topProcesses = [services = services](int limit) {
            ++services->processSamples;
            const QMutexLocker lock(&services->mutex);
            return services->processes.mid(0, limit);
        };
        made.engine.runMaintenance = [services = services](const MaintenanceTask& task) {
            const QMutexLocker lock(&services->mutex);
            services->maintenance.append(task.id);
            return QString();
        };
        return made;
    }

    AppModel& makeTrayedModel()
    {
        model = std::make_unique<AppModel>(defaults, trayedSetup());
        return *model;
    }

    void setProcesses(QList<RunningProcess> processes)
    {
        const QMutexLocker lock(&services->mutex);
        services->processes = std::move(processes);
    }

    // Takes a system sample of `sample` and waits until the model holds it.
    void sampleSystem(const SystemSnapshot& sample)
    {
        {
            const QMutexLocker lock(&services->mutex);
            services->sample = sample;
        }
        sampleUntil(model->monitorFeed(), [&] { return model->monitorFeed().snapshot() == sample; });
        settle();
    }

    QStringList maintenanceRuns()
    {
        const QMutexLocker lock(&services->mutex);
        return services->maintenance;
    }

    // `count` processes, the heaviest first, from `cpu` percent down by one each.
    static QList<RunningProcess> processList(int count, double cpu = 90)
    {
        QList<RunningProcess> list;
        for (int i = 0; i < count; ++i) {
            RunningProcess process;
            process.pid = 1000 + i;
            process.name = QStringLiteral("proc%1").arg(i);
            process.cpu = cpu - i;
            process.memory = 1'000'000LL * (i + 1);
            list.append(process);
        }
        return list;
    }

    // Asks for a process sample and waits until the model holds it.
    void sampleProcesses()
    {
        const int before = services->processSamples;
        model->systemTools().refreshProcesses();
        waitFor([&] { return services->processSamples > before; });
        runner->waitForDone();
        settle();
    }
};

// A view's way to show a route or the update sheet: the model's, as the
// application wires it.
inline std::function<void(Route)> showsRoute(AppModel& model)
{
    return [&model](Route route) { model.setRoute(route); };
}

inline std::function<void()> opensUpdateSheet(AppModel& model)
{
    return [&model] { model.setShowUpdateSheet(true); };
}

} // namespace harborlite::test
