#pragma once

#include <QHashFunctions>
#include <QSize>
#include <QUuid>

namespace harborlite {

// What a row's measurements are kept under: the row's id, what it shows (its
// texts and marks, hashed into one value) and its size.
struct RowKey {
    QUuid id;
    size_t content = 0;
    QSize size;

    bool operator==(const RowKey&) const = default;

    friend size_t qHash(const RowKey& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.id, key.content, key.size.width(), key.size.height());
    }
};

} // namespace harborlite
