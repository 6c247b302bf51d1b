/*
 * Turns a removal's failures into banner text: sentence punctuates a reason, namedReason puts the
 * item's quoted name before it, sorted splits refusals from other failures keeping their order,
 * and skipped builds the lines for the latter.
 */
#include "model/FailureText.h"

#include "shared/FileSystem.h"

#include <QCoreApplication>

#include <algorithm>

namespace harborlite::FailureText {

QString sentence(const QString& reason)
{
    const QString text = reason.trimmed();
    // Text already ending in a full stop, exclamation mark, question mark or an ellipsis character
    // is kept as is; empty text stays empty.
    if (text.isEmpty() || text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!'))
        || text.endsWith(QLatin1Char('?')) || text.endsWith(QChar(0x2026))) {
        return text;
    }
    return text + QLatin1Char('.');
}

QString namedReason(const CleanupReport::Failure& failure)
{
    const QString quoted = QChar(0x201C) + FS::lastPathComponent(failure.url) + QChar(0x201D);
    // A reason that already quotes the name is kept whole; otherwise "/a/b.txt" failing with
    // "Permission denied" gives the quoted b.txt, a colon, then the reason.
    return failure.reason.contains(quoted) ? failure.reason : quoted + QStringLiteral(": ") + failure.reason;
}

Sorted sorted(const QList<CleanupReport::Failure>& failures)
{
    Sorted made;
    for (const CleanupReport::Failure& failure : failures) {
        (failure.refused ? made.refused : made.failed) << failure;
    }
    return made;
}

bool anyPartly(const QList<CleanupReport::Failure>& failures)
{
    return std::any_of(failures.begin(), failures.end(),
                       [](const CleanupReport::Failure& failure) { return failure.partly; });
}

QStringList skipped(const QList<CleanupReport::Failure>& failed)
{
    QStringList sentences;
    if (!failed.isEmpty()) {
        sentences << sentence(namedReason(failed.first()));
    }
    if (failed.size() > 1) {
        sentences << QCoreApplication::translate("FailureText", "%1 more item(s) were skipped.")
                         .arg(QString::number(failed.size() - 1));
    }
    return sentences;
}

} // namespace harborlite::FailureText
