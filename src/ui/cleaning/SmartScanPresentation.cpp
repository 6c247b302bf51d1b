/*
 * Turns a copy of the scan session's state into the Smart Scan screen's texts and flags, with no
 * widget involved. SmartScanInputs::of takes that copy; present sums the results of the smart-scan
 * categories and picks one of three dial states: scanning, with results, or at rest. shortCount
 * and dialMessage fit the scan's message into the dial's width, systemStrip turns a monitor
 * snapshot into three tile looks, and cardRoute sends a category card to its screen.
 */
#include "ui/cleaning/SmartScanPresentation.h"

#include "engine/scanners/ProgressMeter.h"
#include "model/ScanSession.h"
#include "shared/Formatting.h"
#include "ui/cleaning/CategoryTotals.h"
#include "ui/results/ReviewText.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace harborlite {

SmartScanInputs SmartScanInputs::of(const ScanSession& scans)
{
    // The values go in the order of SmartScanInputs' fields: results, scanning, progress, message,
    // last scan, removal mode, cleaning.
    return {scans.results(),       scans.isSmartScanning(), scans.smartScanProgress(), scans.smartScanMessage(),
            scans.lastSmartScan(), scans.cleanupMode(),     scans.isCleaning()};
}

namespace SmartScan {

QString cleanDetail(RemovalMode mode)
{
    if (mode == RemovalMode::trash) {
        return QCoreApplication::translate("SmartScan", "Items move to the Trash so you can put them back.");
    }
    return QCoreApplication::translate("SmartScan", "Items are removed permanently.");
}

QString shortCount(qint64 count)
{
    // Cut down rather than rounded, so the figure never says more was read.
    const auto scaled = [count](qint64 unit, const char* suffix) {
        // Worked through for unit 1'000: 1'234 gives 12 tenths, "1.2k"; 2'000 gives 20 tenths, no
        // remainder, "2k"; 11'999 gives 119 tenths, at least 100, so whole units only, "11k".
        const qint64 tenths = count * 10 / unit;
        const QString figure = tenths >= 100 || tenths % 10 == 0
            ? QString::number(tenths / 10)
            : QString::number(tenths / 10) + QLocale().decimalPoint() + QString::number(tenths % 10);
        return figure + QLatin1String(suffix);
    };
    // Below a thousand the count is shown as it is, e.g. 999.
    if (count < 1'000) {
        return QString::number(count);
    }
    if (count < 1'000'000) {
        return scaled(1'000, "k");
    }
    return scaled(1'000'000, "M");
}

QString dialMessage(const QString& message, const QFontMetrics& metrics, int width)
{
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    if (fits(message)) {
        return message;
    }
    // The count is split off the message; if there is one, its short form is tried, and if even
    // that is too wide the message is cut without any count.
    const ProgressMeter::Counted counted = ProgressMeter::splitEntries(message);
    if (counted.entries) {
        const QString shorter = ProgressMeter::withEntries(counted.message, shortCount(*counted.entries));
        if (fits(shorter)) {
            return shorter;
        }
    }
    return metrics.elidedText(counted.message, Qt::ElideRight, width);
}

SmartScanPresentation present(const SmartScanInputs& inputs)
{
    SmartScanPresentation shown;
    // Only smart-scan categories count; one without a result is skipped, and any one found sets
    // hasResults, whatever its sums.
    for (ScanCategory category : ScanCategories::smartScan) {
        const auto found = inputs.results.find(category);
        if (found == inputs.results.end()) {
            continue;
        }
        shown.hasResults = true;
        const ResultSums sums = resultSums(found->second);
        shown.selectsTrashedItems = shown.selectsTrashedItems || sums.selectsTrashedItems;
        shown.totalToReclaim += sums.found;
        shown.selectedTotal += sums.selected;
    }

    const bool scanning = inputs.isSmartScanning;
    // At rest (nothing found, not scanning) the ring shows its track only,
    // also after a clean or a stop left the model's progress behind.
    shown.ringProgress = scanning || shown.hasResults ? inputs.smartScanProgress : 0;
    // A scan below kIndeterminateBelow shows no fixed arc: progress 0.003 spins, 0.01 draws an
    // arc.
    shown.ringIsIndeterminate = scanning && inputs.smartScanProgress < kIndeterminateBelow;
    shown.ringShowsWork = scanning;

    if (scanning) {
        shown.center = {DialCenter::Kind::progress, Format::percent(inputs.smartScanProgress), inputs.smartScanMessage,
                        PaletteRole::inkSecondary};
        shown.primary = {QCoreApplication::translate("SmartScan", "Stop"), PaletteRole::danger};
    } else if (shown.hasResults) {
        // The first line is the value alone; the unit picked by Format::scale goes into the
        // caption, as in "%1 to reclaim".
        const Format::Scaled scaled = Format::scale(shown.totalToReclaim);
        shown.center = {DialCenter::Kind::total, Format::byteValue(shown.totalToReclaim),
                        QCoreApplication::translate("SmartScan", "%1 to reclaim").arg(scaled.unit),
                        PaletteRole::accentDeep};
        shown.primary = {QCoreApplication::translate("SmartScan", "Scan Again"), PaletteRole::accent};
    } else {
        shown.center = {DialCenter::Kind::ready, QString(),
                        QCoreApplication::translate("SmartScan", "Ready when you are"), PaletteRole::inkSecondary};
        shown.primary = {QCoreApplication::translate("SmartScan", "Scan"), PaletteRole::accent};
    }

    shown.showsReviewDetails = shown.hasResults && !scanning;
    // The last-scan line stays unset while scanning and before the first smart scan.
    if (inputs.lastSmartScan && !scanning) {
        shown.lastScanLine =
            QCoreApplication::translate("SmartScan", "Last scan %1").arg(Format::relativeDate(*inputs.lastSmartScan));
    }

    shown.showsSummary = shown.hasResults;
    // The bar's look is always made, but shows only with the summary; its button is enabled only
    // when some bytes are selected, and busy while cleaning.
    shown.bar = {ReviewText::selectedTitle(shown.selectedTotal),
                 removalDetail(cleanDetail(inputs.cleanupMode), QStringLiteral(" "), inputs.cleanupMode,
                               shown.selectsTrashedItems),
                 QCoreApplication::translate("SmartScan", "Clean"),
                 shown.selectedTotal > 0,
                 inputs.isCleaning,
                 PaletteRole::accent};
    return shown;
}

std::array<StatTileLook, 3> systemStrip(const SystemSnapshot& snapshot)
{
    // A whole of zero gives a fraction of 0 rather than a division by zero.
    const auto share = [](qint64 part, qint64 whole) {
        return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
    };
    return {{
        {QCoreApplication::translate("SmartScan", "CPU"), Format::percent(snapshot.cpuUsage),
         QCoreApplication::translate("SmartScan", "User %1").arg(Format::percent(snapshot.cpuUser))
             + ReviewText::kMiddleDot
             + QCoreApplication::translate("SmartScan", "System %1").arg(Format::percent(snapshot.cpuSystem)),
         snapshot.cpuUsage, QStringLiteral("cpu"), PaletteRole::accent},
        {QCoreApplication::translate("SmartScan", "Memory"), Format::byteText(snapshot.memoryUsed),
         QCoreApplication::translate("SmartScan", "of %1").arg(Format::byteText(snapshot.memoryTotal))
             + ReviewText::kMiddleDot
             + QCoreApplication::translate("SmartScan", "swap %1").arg(Format::byteText(snapshot.swapUsed)),
         share(snapshot.memoryUsed, snapshot.memoryTotal), QStringLiteral("memorychip"), PaletteRole::accentDeep},
        {QCoreApplication::translate("SmartScan", "Storage"), Format::byteText(snapshot.diskFree),
         QCoreApplication::translate("SmartScan", "free of %1").arg(Format::byteText(snapshot.diskTotal)),
         share(std::max<qint64>(0, snapshot.diskTotal - snapshot.diskFree), snapshot.diskTotal),
         QStringLiteral("internaldrive"), PaletteRole::accentBright},
    }};
}

Route cardRoute(ScanCategory category)
{
    // Malware opens protection, privacy opens privacy, and every other category opens cleanup.
    switch (category) {
    case ScanCategory::malware:
        return Route::protection;
    case ScanCategory::privacy:
        return Route::privacy;
    default:
        return Route::cleanup;
    }
}

} // namespace SmartScan

} // namespace harborlite
