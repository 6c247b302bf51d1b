#include "model/ModelLog.h"

#include "engine/models/CleanupReport.h"
#include "engine/removal/Remover.h"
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
    // Each item it was working on or failed on, by its reason (a file left
    // partly overwritten says how much): those it never reached are as they
    // were, and the count says enough of them.
    const QString notReached = Remover::notReachedText();
    for (const CleanupReport::Failure& failure : report.failures) {
        if (failure.reason != notReached) {
            qCWarning(modelLog).noquote() << QStringLiteral("%1: %2").arg(failure.url, failure.reason);
        }
    }
}

void logCutShred(const FilesInHand::Cut& file)
{
    const QString overwritten = file.writing == 0
        ? Format::bytes(file.overwritten)
        : QStringLiteral("%1 to %2")
              .arg(Format::bytes(file.overwritten), Format::bytes(file.overwritten + file.writing));
    const QString kept = file.writing == 0
        ? QStringLiteral("it keeps its name, its length and its date")
        : QStringLiteral("it keeps its name, and its length and date are put back as the application ends");
    qCWarning(modelLog).noquote()
        << QStringLiteral("The shred of \u201C%1\u201D was cut as the application ended: %2 of its %3 were overwritten "
                          "with random bytes and the rest is as it was; %4.")
               .arg(file.path, overwritten, Format::bytes(file.total), kept);
}

} // namespace harborlite
