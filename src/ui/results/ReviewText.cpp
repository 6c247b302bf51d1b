/*
 * Builds the short count, percent and selection texts shared by the cleaning screens, on top of
 * the shared byte and percent formatting.
 */
#include "ui/results/ReviewText.h"

#include "shared/Formatting.h"

#include <QCoreApplication>

namespace harborlite::ReviewText {

QString count(qint64 value)
{
    // QString::number formats without locale grouping.
    return QString::number(value);
}

QString percent(double fraction)
{
    const QString text = Format::percent(fraction);
    // An empty result from Format::percent falls back to 0%.
    return text.isEmpty() ? QStringLiteral("0%") : text;
}

QString selectedTitle(qint64 bytes)
{
    return QCoreApplication::translate("ReviewText", "%1 selected").arg(Format::byteText(bytes));
}

QString itemsFound(qint64 value)
{
    return QCoreApplication::translate("ReviewText", "%1 item(s) found").arg(count(value));
}

QString itemsSelected(qint64 value)
{
    return QCoreApplication::translate("ReviewText", "%1 item(s) selected").arg(count(value));
}

} // namespace harborlite::ReviewText
