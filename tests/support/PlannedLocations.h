#pragma once

#include "platform/files/PlannedLocation.h"

#include <QList>
#include <QStringList>

namespace harborlite::test {

// The locations as the user was shown them, in order.
inline QStringList shownPaths(const QList<platform::PlannedLocation>& locations)
{
    QStringList shown;
    for (const platform::PlannedLocation& location : locations) {
        shown << location.shown;
    }
    return shown;
}

} // namespace harborlite::test
