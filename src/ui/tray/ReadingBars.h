#pragma once

#include "shared/MonitorReading.h"

#include <QIcon>
#include <QImage>
#include <QRectF>

#include <vector>

class QPainter;

namespace harborlite {

// The tray icon where no text can stand beside it: the brand's tile with one
// upright bar per chosen monitor, left to right in the label's order, each
// filled from the bottom as far as its reading's fraction. At 22 pixels a
// bar's step is one pixel, so the icon changes only when a bar would.
namespace ReadingBars {

// Steps of a bar from empty to full.
inline constexpr int kSteps = 16;

// Each reading's bar in steps: its fraction rounded, at least one step for any
// fraction above zero, so a quiet monitor still shows.
std::vector<int> levels(const std::vector<MonitorReading>& readings);

// Draws the tile and the bars into the square centred in `area`, bar edges on
// whole device pixels.
void paint(QPainter& painter, const QRectF& area, const std::vector<int>& levels);

// The icon `side` pixels square at the device pixel ratio.
QImage image(const std::vector<int>& levels, int side, qreal ratio = 1);

// An icon drawn afresh at whatever size the tray asks for.
QIcon icon(const std::vector<int>& levels);

} // namespace ReadingBars

} // namespace harborlite
