/*
 * Renders the application icon: a rounded tile filled with the light accent gradient, with the
 * brand mark in white centred on it. The corner radius and the mark size are fixed shares of the
 * tile's side, so every size keeps the same proportions. brandIcon puts seven square renderings
 * into one QIcon.
 */
#include "ui/shell/BrandIcon.h"

#include "paint/BrandMark.h"
#include "paint/Palette.h"
#include "paint/Shapes.h"

#include <QPainter>

#include <algorithm>

namespace harborlite {

namespace {

// The sidebar's tile is 30 wide with a corner radius of 10 and a 17-wide mark.
constexpr qreal kCornerShare = 10.0 / 30.0;
constexpr qreal kMarkShare = 17.0 / 30.0;
constexpr qreal kMarkThickness = 0.24;

} // namespace

void paintBrandTile(QPainter& painter, const QRectF& tile)
{
    painter.fillPath(Shapes::roundedRect(tile, kCornerShare * std::min(tile.width(), tile.height())),
                     Palette::accentGradient(tile, Appearance::light));
}

QImage brandIconImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBrandTile(painter, QRectF(0, 0, side, side));
    // At side 64 the mark is about 36.3 wide, inset about 13.9 on each side.
    const qreal mark = kMarkShare * side;
    BrandMark::paint(painter, QRectF((side - mark) / 2, (side - mark) / 2, mark, mark), kMarkThickness, Qt::white);
    return image;
}

QIcon brandIcon()
{
    QIcon icon;
    for (int side : {16, 22, 32, 48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(brandIconImage(side)));
    }
    return icon;
}

} // namespace harborlite
