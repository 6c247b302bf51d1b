#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace harborlite::test {

// Bytes that differ along the file and from one seed to the next, so that no
// two files of a test hold the same content by chance.
inline QByteArray patternedBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2166136261u ^ seed;
    for (qint64 i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

} // namespace harborlite::test
