#pragma once

#include "platform/files/PlannedLocation.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace harborlite {

// One reclaimable file or folder. Equality covers every field, the identifier
// included, so two scans of one file never give equal items.
struct ScanItem {
    QUuid id = QUuid::createUuid();
    QString url;
    QString displayName;
    std::optional<QString> origin;
    qint64 size = 0;
    std::optional<QDateTime> modified;
    bool requiresReview = false;
    std::optional<QString> detail;
    bool isSelected = true;
    // Where the item was when it was listed, as the removal checks it.
    platform::PlannedLocation planned;

    // The planned location of `url`, with the size measured when it was
    // listed; an unplanned one when no plan was made for it, which the
    // removal never acts on.
    platform::PlannedLocation location() const
    {
        if (planned.shown != url) {
            return platform::PlannedLocation::unplanned(url);
        }
        platform::PlannedLocation located = planned;
        located.size = size;
        return located;
    }

    bool operator==(const ScanItem&) const = default;
};

} // namespace harborlite
