#pragma once

#include "engine/models/CleanupReport.h"

#include <QStringList>

namespace harborlite::test {

// Each failure of the report as "location -> reason", in order.
inline QStringList reasons(const CleanupReport& report)
{
    QStringList result;
    for (const CleanupReport::Failure& f : report.failures) {
        result << f.url + " -> " + f.reason;
    }
    return result;
}

} // namespace harborlite::test
