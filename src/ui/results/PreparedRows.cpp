/*
 * Caches each item row's Prepared measurements under the item's id, a hash of every field that
 * shapes its layout or texts, and the row size. Repaints of an unchanged row then skip layout and
 * text cutting.
 */
#include "ui/results/PreparedRows.h"

#include <memory>

namespace harborlite {

void PreparedRows::paint(QPainter& painter, const QRect& area, const ScanItem& item, const QIcon& icon, bool hovering,
                         bool focused, Appearance appearance)
{
    // The has_value flags keep an absent origin or detail apart from an empty one.
    const RowKey key{
        .id = item.id,
        .content = qHashMulti(0, item.displayName, item.origin.value_or(QString()), item.origin.has_value(),
                              item.detail.value_or(QString()), item.detail.has_value(), item.size, item.requiresReview),
        .size = area.size(),
    };
    const ItemRowPainter::Prepared* prepared = rows_.object(key);
    if (prepared == nullptr) {
        auto made = std::make_unique<ItemRowPainter::Prepared>(ItemRowPainter::prepare(area.size(), item));
        prepared = made.get();
        // From here the cache owns the row and drops the least recently used rows once it passes
        // kMostRows.
        rows_.insert(key, made.release());
    }
    ItemRowPainter::paint(painter, area, *prepared, item, icon, hovering, focused, appearance);
}

} // namespace harborlite
