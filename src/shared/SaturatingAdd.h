#pragma once

#include <QtGlobal>

#include <limits>

namespace harborlite {

// a + b, held at the largest (or smallest) count rather than wrapping: sizes
// are far below the limit in practice, and a sum past it must not wrap.
inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return sum;
}

} // namespace harborlite
