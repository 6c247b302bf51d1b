/*
 * Converts sort orders to and from their untranslated raw values and translated titles, filters
 * and sorts the application list, and formats what a row and the header show. It also decides
 * which applications may not be uninstalled. Each function is stateless and works only on what it
 * is given.
 */
#include "ui/applications/ApplicationsPresentation.h"

#include "engine/safety/SafetyGuard.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"
#include "ui/results/ReviewText.h"

#include <QCoreApplication>

#include <algorithm>

namespace harborlite::ApplicationsPresentation {

// Sort orders other than size and last used fall through to "Name".
QString rawValue(SortOrder order)
{
    switch (order) {
    case SortOrder::size:
        return QStringLiteral("Size");
    case SortOrder::lastUsed:
        return QStringLiteral("Last used");
    case SortOrder::name:
        break;
    }
    return QStringLiteral("Name");
}

// Checks each order in allSortOrders against its untranslated raw value, so a match never depends
// on the UI language. Text that matches none gives nullopt.
std::optional<SortOrder> sortOrderFromRawValue(const QString& raw)
{
    for (const SortOrder order : allSortOrders) {
        if (rawValue(order) == raw) {
            return order;
        }
    }
    return std::nullopt;
}

QString title(SortOrder order)
{
    switch (order) {
    case SortOrder::size:
        return QCoreApplication::translate("ApplicationsView", "Size");
    case SortOrder::lastUsed:
        return QCoreApplication::translate("ApplicationsView", "Last used");
    case SortOrder::name:
        break;
    }
    return QCoreApplication::translate("ApplicationsView", "Name");
}

// The query matches the name or the bundle ID, ignoring case; an empty query keeps every app.
QList<InstalledApp> filtered(const QList<InstalledApp>& apps, const QString& query, SortOrder sort)
{
    QList<InstalledApp> result;
    if (query.isEmpty()) {
        result = apps;
    } else {
        for (const InstalledApp& app : apps) {
            if (app.name.contains(query, Qt::CaseInsensitive) || app.bundleID.contains(query, Qt::CaseInsensitive)) {
                result.append(app);
            }
        }
    }
    // A stable sort keeps the given order among ties, and the name order keeps the input order as
    // it is.
    switch (sort) {
    case SortOrder::size:
        std::stable_sort(result.begin(), result.end(),
                         [](const InstalledApp& a, const InstalledApp& b) { return a.size > b.size; });
        break;
    case SortOrder::lastUsed:
        // A missing date is the distant past.
        std::stable_sort(result.begin(), result.end(), [](const InstalledApp& a, const InstalledApp& b) {
            // Apps with a date come first, the latest first, and undated apps keep their order at
            // the end. For example, A with no date, B at 5 and C at 9 sort as C, B, A.
            return a.lastUsed.has_value() && (!b.lastUsed.has_value() || *a.lastUsed > *b.lastUsed);
        });
        break;
    case SortOrder::name:
        break;
    }
    return result;
}

QString subtitle(qsizetype installedCount)
{
    return QCoreApplication::translate("ApplicationsView", "%1 installed").arg(ReviewText::count(installedCount));
}

QString rowSize(qint64 bytes)
{
    // Zero or negative sizes show an em dash instead of a byte count.
    return bytes > 0 ? Format::bytes(bytes) : QString(ReviewText::kEmDash);
}

bool isProtected(const InstalledApp& app)
{
    return app.isAppleSoftware || app.isManagedByPackageManager()
        || SafetyGuard::isSystemApplication(FS::path(app.url));
}

} // namespace harborlite::ApplicationsPresentation
