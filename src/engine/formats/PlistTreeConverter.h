#pragma once

#include "engine/formats/PropertyListNode.h"

#include <QDateTime>

#include <plist/plist.h>

#include <vector>

namespace harborlite {

// Converts libplist's tree of a binary list, giving up on a value of an
// unknown type or past the limits (which BinaryShape's checks already keep it
// within).
class PlistTreeConverter {
public:
    // The list's dates, in the order BinaryShape::withIndexedDates numbered them.
    explicit PlistTreeConverter(std::vector<QDateTime> dates);

    // `from`, at nesting level `depth` (the top-level value is at 1), into `to`.
    bool convert(plist_t from, PropertyList::Node& to, int depth);

private:
    using Node = PropertyList::Node;

    bool convertArray(plist_t from, Node& to, int depth);

    // A key given twice keeps its later value, in the place of the first.
    bool convertDictionary(plist_t from, Node& to, int depth);

    std::vector<QDateTime> dates_;
    qint64 values_ = 0;
};

} // namespace harborlite
