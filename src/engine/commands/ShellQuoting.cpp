/*
 * Quotes text for a POSIX shell: word passes a plain, non-empty value through unchanged and sends
 * anything else to quoted, which wraps it in single quotes.
 */
#include "engine/commands/ShellQuoting.h"

#include <algorithm>

namespace harborlite::ShellQuoting {

namespace {

bool isPlain(QChar c)
{
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        return true;
    }
    return QStringLiteral("_-.,/:@%+=").contains(c);
}

} // namespace

QString quoted(const QString& value)
{
    QString text = value;
    // Each quote closes the quoting, adds an escaped quote and reopens it, so a'b ends up as
    // 'a'\''b'.
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString word(const QString& value)
{
    // An empty value is never plain, so it comes out as ''.
    const bool plain = !value.isEmpty() && std::all_of(value.begin(), value.end(), isPlain);
    return plain ? value : quoted(value);
}

} // namespace harborlite::ShellQuoting
