/*
 * Builds the Shredder screen's texts as plain strings, translated in the "ShredderView" context,
 * from counts, sizes, targets and a cleanup report. The subtitle and the confirmation switch from
 * an unrecoverable wording to one that admits earlier copies whenever keepingCopies is not zero.
 * dialogMessage then adds a note about link targets found with isLink. banner sorts a report's
 * failures into a title, joined sentences and an error flag.
 */
#include "ui/cleaning/ShredderPresentation.h"

#include "model/CopiesNote.h"
#include "model/FailureText.h"
#include "shared/Formatting.h"
#include "ui/results/ReviewText.h"

#include <QCoreApplication>

#include <algorithm>

namespace harborlite::ShredderPresentation {

QString barTitle(qsizetype targets, qint64 totalSize)
{
    // The count goes through ReviewText::count and the size through Format::byteText, joined by
    // ReviewText::kMiddleDot.
    return QCoreApplication::translate("ShredderView", "%1 item(s)").arg(ReviewText::count(targets))
        + ReviewText::kMiddleDot + Format::byteText(totalSize);
}

QString dialogTitle(qsizetype targets)
{
    return QCoreApplication::translate("ShredderView", "Permanently destroy %1 item(s)?")
        .arg(ReviewText::count(targets));
}

QString destroyButtonTitle(qint64 totalSize)
{
    return QCoreApplication::translate("ShredderView", "Shred %1").arg(Format::byteText(totalSize));
}

QString subtitle(qsizetype keepingCopies)
{
    return keepingCopies == 0
        ? QCoreApplication::translate("ShredderView",
                                      "Overwrites a file's contents before deleting it, so it cannot be recovered.")
        : QCoreApplication::translate("ShredderView",
                                      "Overwrites a file's contents before deleting it; earlier copies may remain on "
                                      "this disk.");
}

QString dialogMessage(const QList<ScanItem>& targets, qsizetype keepingCopies)
{
    // When copies are kept, the claim that nothing can be recovered is dropped.
    // CopiesNote::sentence(keepingCopies) follows instead, after a space.
    QString message = keepingCopies == 0
        ? QCoreApplication::translate("ShredderView",
                                      "The contents are overwritten with random data and then deleted. "
                                      "There is no way to recover them afterwards.")
        : QCoreApplication::translate("ShredderView", "The contents are overwritten with random data and then deleted.")
            + QLatin1Char(' ') + CopiesNote::sentence(keepingCopies);
    // Links are counted first so the note can name a single link but only count several. For
    // example, one link gives its quoted display name, three give the counted form, and zero adds
    // nothing.
    const qsizetype links = std::count_if(targets.begin(), targets.end(), isLink);
    if (links == 1) {
        // Exactly one link was counted, so find_if cannot return end here.
        const auto link = std::find_if(targets.begin(), targets.end(), isLink);
        message += QLatin1Char(' ')
            + QCoreApplication::translate("ShredderView",
                                          "\u201C%1\u201D is a link: only the link is removed, not what it points to.")
                  .arg(link->displayName);
    } else if (links > 1) {
        message += QLatin1Char(' ')
            + QCoreApplication::translate("ShredderView",
                                          "%1 of these items are links: only the links are removed, not what they "
                                          "point to.")
                  .arg(ReviewText::count(links));
    }
    return message;
}

bool isLink(const ScanItem& target)
{
    return target.location().kind == platform::PlannedLocation::Kind::link;
}

std::optional<QString> linkNote(const ScanItem& target)
{
    if (!isLink(target)) {
        return std::nullopt;
    }
    return QCoreApplication::translate("ShredderView", "A link: only the link is removed, not what it points to.");
}

Banner banner(const CleanupReport& report)
{
    const FailureText::Sorted failures = FailureText::sorted(report.failures);
    Banner made;
    // With no failures the title is "Shredded". Otherwise, anything removed or any failure
    // FailureText::anyPartly reports gives "with skips". For example, 0 removed with only a plain
    // refusal gives "Nothing was shredded".
    if (report.failures.isEmpty()) {
        made.title = QCoreApplication::translate("ShredderView", "Shredded");
    } else if (report.removed > 0 || FailureText::anyPartly(report.failures)) {
        made.title = QCoreApplication::translate("ShredderView", "Shredded with skips");
    } else {
        made.title = QCoreApplication::translate("ShredderView", "Nothing was shredded");
    }
    // The destroyed-and-reclaimed sentence always comes first, even when nothing was removed.
    QStringList sentences{QCoreApplication::translate("ShredderView", "%1 item(s) destroyed, %2 reclaimed.")
                              .arg(ReviewText::count(report.removed), Format::byteText(report.reclaimed))};
    if (!report.copiesMayRemain.isEmpty()) {
        sentences << CopiesNote::sentence(report.copiesMayRemain.size());
    }
    // Refused failures get their own counted sentence; the other failures are described by
    // FailureText::skipped.
    if (!failures.refused.isEmpty()) {
        sentences << QCoreApplication::translate("ShredderView", "%1 item(s) were protected and left alone.")
                         .arg(ReviewText::count(failures.refused.size()));
    }
    sentences << FailureText::skipped(failures.failed);
    made.message = sentences.join(QLatin1Char(' '));
    // The flag follows the raw failure list, so a run whose only failures are refusals is still
    // shown as an error.
    made.isError = !report.failures.isEmpty();
    return made;
}

} // namespace harborlite::ShredderPresentation
