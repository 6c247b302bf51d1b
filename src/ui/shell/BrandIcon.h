#pragma once

#include <QIcon>
#include <QImage>
#include <QRectF>

class QPainter;

namespace harborlite {

// The application's icon: the brand mark in white on the accent gradient's
// rounded tile, as the sidebar shows it, in the light appearance.
QImage brandIconImage(int side);
// The icon's tile alone, filling `tile`.
void paintBrandTile(QPainter& painter, const QRectF& tile);
QIcon brandIcon();

} // namespace harborlite
