/*
 * Builders for the Performance screen's tests: each fills every field a row shows from the label
 * or pid alone, so a test names only what it checks; process(50, 80) gets the name "process 50"
 * and start time 1050.
 */
#pragma once

#include "engine/models/RunningProcess.h"
#include "engine/models/StartupItem.h"

#include <QString>

namespace harborlite::test {

// Small builders for the tests of the Performance screen and its rows.
inline StartupItem startupItem(const QString& label, StartupItem::Scope scope = StartupItem::Scope::userAgent,
                               bool enabled = true)
{
    StartupItem item;
    item.label = label;
    item.programDescription = "/usr/bin/" + label;
    item.url = "/etc/xdg/autostart/" + label + ".desktop";
    item.scope = scope;
    item.isEnabled = enabled;
    return item;
}

inline RunningProcess process(qint32 pid, double cpu, bool application = false, qint64 memory = 1'000'000)
{
    RunningProcess made;
    made.pid = pid;
    made.name = QStringLiteral("process %1").arg(pid);
    made.cpu = cpu;
    made.memory = memory;
    made.isApplication = application;
    // The start time follows the pid, so two builds with the same pid count as the same process.
    made.startTime = 1000 + quint64(pid);
    return made;
}

} // namespace harborlite::test
