#pragma once

#include "engine/models/CleanupReport.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the failures of a removal read on its banner: the cleanup, the Shredder
// and the uninstall say them alike. Only what the safety guard refused is
// "protected"; any other failure says why it happened.
namespace harborlite::FailureText {

// A reason as a sentence of a banner: a full stop added unless one ends it.
QString sentence(const QString& reason);

// Why an item was not removed, naming the item when the reason does not.
QString namedReason(const CleanupReport::Failure& failure);

// The failures the safety guard refused, and the others, each in order.
struct Sorted {
    QList<CleanupReport::Failure> refused;
    QList<CleanupReport::Failure> failed;
};
Sorted sorted(const QList<CleanupReport::Failure>& failures);

// Whether something was done to any of them before it failed.
bool anyPartly(const QList<CleanupReport::Failure>& failures);

// What failed other than a refusal: why the first did, then "<n> more
// item(s) were skipped." when there are more; nothing for none.
QStringList skipped(const QList<CleanupReport::Failure>& failed);

} // namespace harborlite::FailureText
