#include "model/ModelLog.h"

#include "engine/models/CleanupReport.h"
#include "shared/Formatting.h"

#include <algorithm>
#include <cerrno>

namespace harborlite {

Q_LOGGING_CATEGORY(modelLog, "harborlite.model", QtWarningMsg)

void logEndedRemoval(const QString& run, const CleanupReport& report)
{
    // The remover reports what the stop kept it from as failed with ECANCELED.
    const auto stopped =
        std::count_if(report.failures.cbegin(), report.failures.cend(),
                      [](const CleanupReport::Failure& failure) { return failure.error == ECANCELED; });
    qCWarning(modelLog).noquote()
        << QStringLiteral("%1 stopped as the application ended: %2 item(s) removed (%3), %4 left where they are, "
                          "%5 failed.")
               .arg(run, QString::number(report.removed), Format::byteText(report.reclaimed), QString::number(stopped),
                    QString::number(report.failures.size() - stopped));
}

} // namespace harborlite
