/*
 * Turns chosen monitor kinds into the tray item's text: kinds() drops processes and keeps at most
 * kMaximumKinds in their order, readings() asks monitorReading for each, and summary() joins their
 * compact texts with a middle dot.
 */
#include "ui/tray/MenuBarLabel.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace harborlite::MenuBarLabel {

std::vector<MonitorKind> kinds(const std::vector<MonitorKind>& chosen)
{
    std::vector<MonitorKind> shown;
    std::copy_if(chosen.begin(), chosen.end(), std::back_inserter(shown),
                 [](MonitorKind kind) { return kind != MonitorKind::processes; });
    // Cutting after the filter keeps the first four shown kinds, e.g. six chosen without processes
    // leave the first four.
    if (shown.size() > kMaximumKinds) {
        shown.resize(kMaximumKinds);
    }
    return shown;
}

std::vector<MonitorReading> readings(const std::vector<MonitorKind>& kinds, const MonitorInputs& inputs)
{
    std::vector<MonitorReading> made;
    made.reserve(kinds.size());
    for (const MonitorKind kind : kinds) {
        made.push_back(monitorReading(kind, inputs));
    }
    return made;
}

QString summary(const std::vector<MonitorReading>& readings)
{
    QStringList parts;
    for (const MonitorReading& reading : readings) {
        parts.append(reading.compact);
    }
    // No readings give an empty string; one gives its compact text with no separator.
    return parts.join(QStringLiteral(u" \u00B7 "));
}

QString summary(const std::vector<MonitorKind>& kinds, const MonitorInputs& inputs)
{
    return summary(readings(kinds, inputs));
}

} // namespace harborlite::MenuBarLabel
