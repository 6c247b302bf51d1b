#pragma once

#include "engine/models/ScanItem.h"
#include "paint/Palette.h"
#include "ui/results/ItemRowPainter.h"
#include "ui/results/RowKey.h"

#include <QCache>
#include <QIcon>
#include <QRect>
#include <QSize>

class QPainter;

namespace harborlite {

// Item rows as last measured, kept by what they show and their size: a scroll
// step or a click repaints every row in view, and placing a row's parts and
// cutting its texts to fit cost more than drawing them.
class PreparedRows {
public:
    // Draws the row in `area` as ItemRowPainter::paint does.
    void paint(QPainter& painter, const QRect& area, const ScanItem& item, const QIcon& icon, bool hovering,
               bool focused, Appearance appearance);

    // Forgets every row (the fonts changed).
    void clear() { rows_.clear(); }

private:
    // Many screens of rows; each is a few short strings.
    static constexpr qsizetype kMostRows = 2000;
    QCache<RowKey, ItemRowPainter::Prepared> rows_{kMostRows};
};

} // namespace harborlite
