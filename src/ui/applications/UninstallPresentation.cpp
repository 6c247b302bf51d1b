/*
 * Pure functions that turn the engine's models into the texts, tints and states the uninstall pane
 * and the screen's banner show. None keeps state, and all user-facing text is translated in the
 * "UninstallPane" context. header() and bar() feed the pane's header card and action bar, middle()
 * chooses between the planning row and the cards, total(), removalTotal() and
 * selectedSupportCount() give its figures, and banner() sums up a finished removal from its
 * CleanupReport. Every size is added with saturatingAdd, so very large totals stop at the type's
 * limit instead of wrapping.
 */
#include "ui/applications/UninstallPresentation.h"

#include "engine/removal/Uninstaller.h"
#include "model/FailureText.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"
#include "shared/SaturatingAdd.h"
#include "ui/results/ReviewText.h"

#include <QCoreApplication>

#include <algorithm>

namespace harborlite::UninstallPresentation {

namespace {

// Adds only the items the user has ticked; total() below counts every item.
qint64 selectedTotal(const QList<ScanItem>& items)
{
    qint64 sum = 0;
    for (const ScanItem& item : items) {
        if (item.isSelected) {
            sum = saturatingAdd(sum, item.size);
        }
    }
    return sum;
}

} // namespace

// The detail reads "Version <version>", a middle dot, then the identity. The size pill is always
// first; the System-wide and Protected pills follow only when they apply.
Header header(const InstalledApp& app, bool isProtected)
{
    Header made;
    made.name = app.name;
    // An AppImage's identity is its path, shown as the user knows it.
    const QString identity =
        app.kind == InstalledApp::Kind::appImage ? FS::abbreviatingHome(app.bundleID) : app.bundleID;
    made.detail =
        QCoreApplication::translate("UninstallPane", "Version %1").arg(app.version) + ReviewText::kMiddleDot + identity;
    made.pills.append({Format::byteText(app.size), PaletteRole::accentDeep, std::nullopt});
    if (app.isSystemScope) {
        made.pills.append(
            {QCoreApplication::translate("UninstallPane", "System-wide"), PaletteRole::info, QStringLiteral("lock")});
    }
    if (isProtected) {
        made.pills.append({QCoreApplication::translate("UninstallPane", "Protected"), PaletteRole::warning,
                           QStringLiteral("shield")});
    }
    return made;
}

// Planning wins over a plan that is already held, so the planning row shows while a new plan is
// worked out.
Middle middle(bool isPlanning, bool hasPlan)
{
    if (isPlanning) {
        return Middle::planning;
    }
    return hasPlan ? Middle::cards : Middle::nothing;
}

// The card totals use this sum, so they give the size of everything listed, whether it is selected
// or not.
qint64 total(const QList<ScanItem>& items)
{
    qint64 sum = 0;
    for (const ScanItem& item : items) {
        sum = saturatingAdd(sum, item.size);
    }
    return sum;
}

// The application always counts, plus the selected items of both lists. For example, an app of 100
// MB with 20 MB of selected leftovers and 5 MB of selected residue gives 125 MB.
qint64 removalTotal(const UninstallPlan& plan)
{
    return saturatingAdd(saturatingAdd(plan.app.size, selectedTotal(plan.leftovers)),
                         selectedTotal(plan.installedResidue));
}

// Counts only selected leftovers; selected system-wide items are not part of this count.
qsizetype selectedSupportCount(const UninstallPlan& plan)
{
    qsizetype count = 0;
    for (const ScanItem& item : plan.leftovers) {
        count += item.isSelected ? 1 : 0;
    }
    return count;
}

// A protected application gets a disabled button, and its detail text explains why. The busy state
// comes only from isRemoving, so a protected application can also show busy.
Bar bar(const UninstallPlan& plan, bool isProtected, bool isRemoving)
{
    Bar made;
    made.title = QCoreApplication::translate("UninstallPane", "Removes %1").arg(Format::byteText(removalTotal(plan)));
    if (!isProtected) {
        made.detail = QCoreApplication::translate("UninstallPane", "The app and %1 support item(s).")
                          .arg(ReviewText::count(selectedSupportCount(plan)));
    } else if (plan.app.isManagedByPackageManager()) {
        // The package manager owns its files: no figure of what would go.
        made.title = QCoreApplication::translate("UninstallPane", "Nothing is removed here");
        made.detail = Uninstaller::packagedReason();
    } else {
        made.detail =
            QCoreApplication::translate("UninstallPane", "This is Apple system software and cannot be removed here.");
    }
    made.isEnabled = !isProtected;
    made.isBusy = isRemoving;
    return made;
}

QString noLeftoversText(const InstalledApp& app)
{
    // A package's files are the package manager's; nothing is guessed for it.
    return app.isManagedByPackageManager()
        ? QCoreApplication::translate("UninstallPane", "No support files are listed for a packaged app.")
        : QCoreApplication::translate("UninstallPane", "This app keeps everything inside its own bundle.");
}

// Zero or a negative count gives no line; one receipt takes the singular wording.
std::optional<QString> receiptLine(qsizetype receipts)
{
    if (receipts <= 0) {
        return std::nullopt;
    }
    const char* const line = receipts == 1
        ? "Removing these also forgets %1 installer receipt, which needs an administrator password."
        : "Removing these also forgets %1 installer receipts, which needs an administrator password.";
    return QCoreApplication::translate("UninstallPane", line).arg(ReviewText::count(receipts));
}

// Builds the title and message after a removal. The title depends on whether the application
// itself is among the failures (matched by url) and whether it was partly removed as
// administrator. The message then adds, in order: the reclaimed figure, the partial-removal note,
// the items kept with the app, the protected count, the skipped items and the administrator note.
// isError is set whenever there is any failure, even if the application itself was removed.
Banner banner(const InstalledApp& app, RemovalMode mode, const CleanupReport& report)
{
    const auto isApp = [&](const CleanupReport::Failure& failure) { return failure.url == app.url; };
    const auto appFailure = std::find_if(report.failures.begin(), report.failures.end(), isApp);
    const bool appStayed = appFailure != report.failures.end();
    const bool partly = report.partlyRemovedPermanentlyAsAdministrator.contains(app.url);
    const bool shredding = mode == RemovalMode::shred;
    FailureText::Sorted failures = FailureText::sorted(report.failures);
    // The application's own failure is said first, on its own.
    failures.failed.removeIf(isApp);

    Banner made;
    QStringList sentences;
    // The application was removed. Failures of other items change only the title's wording.
    if (!appStayed) {
        made.title = report.failures.isEmpty()
            ? QCoreApplication::translate("UninstallPane", "%1 removed").arg(app.name)
            : QCoreApplication::translate("UninstallPane", "Removed with skips");
    } else if (partly) {
        made.title = QCoreApplication::translate("UninstallPane", "%1 partly removed").arg(app.name);
    } else {
        made.title = QCoreApplication::translate("UninstallPane", "Could not remove %1").arg(app.name);
        // The application's own reason is the message's first sentence, ahead of the reclaimed
        // figure.
        sentences << FailureText::sentence(appFailure->reason);
    }
    // A run with no failures always reports the figure, even with zero items. When nothing was
    // removed but some bytes were still reclaimed, only the byte figure is given.
    if (report.removed > 0 || report.failures.isEmpty()) {
        sentences << QCoreApplication::translate("UninstallPane", "%1 reclaimed from %2 item(s).")
                         .arg(Format::byteText(report.reclaimed), ReviewText::count(report.removed));
    } else if (report.reclaimed > 0) {
        sentences
            << QCoreApplication::translate("UninstallPane", "%1 reclaimed.").arg(Format::byteText(report.reclaimed));
    }
    if (partly) {
        const char* const text = shredding
            ? "%1 was partly removed permanently as administrator, without shredding; the rest stayed: %2"
            : "%1 was partly removed permanently as administrator; the rest stayed: %2";
        sentences << QCoreApplication::translate("UninstallPane", text)
                         .arg(app.name, FailureText::sentence(appFailure->reason));
    }
    // What goes with the application stays with it when it stays.
    if (!report.keptWithApp.isEmpty()) {
        // Only the first kept item is named, by its last path component and in curly quotes; the
        // others are counted.
        const QString first = QChar(0x201C) + FS::lastPathComponent(report.keptWithApp.first()) + QChar(0x201D);
        sentences << (report.keptWithApp.size() == 1
                          ? QCoreApplication::translate("UninstallPane", "%1 stayed with %2.").arg(first, app.name)
                          : QCoreApplication::translate("UninstallPane", "%1 and %2 more item(s) stayed with %3.")
                                .arg(first, ReviewText::count(report.keptWithApp.size() - 1), app.name));
    }
    if (!failures.refused.isEmpty()) {
        sentences << QCoreApplication::translate("UninstallPane", "%1 item(s) were protected.")
                         .arg(ReviewText::count(failures.refused.size()));
    }
    // Lists the skipped failures, without the application's own failure, which was taken out
    // above.
    sentences << FailureText::skipped(failures.failed);
    // Whatever the mode asked for, the administrator's command deleted it.
    if (report.removedPermanentlyAsAdministrator.contains(app.url)) {
        const char* const text = shredding ? "%1 was removed permanently as administrator, without shredding."
                                           : "%1 was removed permanently as administrator.";
        sentences << QCoreApplication::translate("UninstallPane", text).arg(app.name);
    }
    made.message = sentences.join(QLatin1Char(' '));
    made.isError = !report.failures.isEmpty();
    return made;
}

} // namespace harborlite::UninstallPresentation
