#pragma once

#include "shared/MonitorKind.h"
#include "shared/MonitorReading.h"

#include <QString>

#include <vector>

namespace harborlite {

// What the tray item says of the machine: the compact readings of the chosen
// monitors, beside the icon where the tray shows a label, and always as the
// icon's tool tip.
namespace MenuBarLabel {

inline constexpr size_t kMaximumKinds = 4;

// The chosen kinds without processes, in order, then cut to the first four.
std::vector<MonitorKind> kinds(const std::vector<MonitorKind>& chosen);

// The reading of each of `kinds`, in order.
std::vector<MonitorReading> readings(const std::vector<MonitorKind>& kinds, const MonitorInputs& inputs);

// The compact readings joined by " · "; empty for none.
QString summary(const std::vector<MonitorReading>& readings);
QString summary(const std::vector<MonitorKind>& kinds, const MonitorInputs& inputs);

} // namespace MenuBarLabel

} // namespace harborlite
