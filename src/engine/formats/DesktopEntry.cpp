/*
 * Parses the first "[Desktop Entry]" group of a desktop entry file into a map of unlocalised keys,
 * and answers the launcher and autostart questions from that map. fromFile reads bounded bytes
 * through RegularFile and hands them to fromBytes, which fills values_. value, text and program
 * then read that map: text undoes string escapes, and program takes the first argument of Exec
 * from text's result. switched works on raw bytes alone, line by line, without building an entry,
 * so every line it does not touch comes back byte for byte.
 */
#include "engine/formats/DesktopEntry.h"

namespace harborlite {

namespace {

// Compared with a trimmed line; only the first group with this header is read or switched.
const QByteArray groupHeader = QByteArrayLiteral("[Desktop Entry]");
// The UTF-8 byte order mark is dropped before splitting; switched puts it back in front of its
// result.
const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// The key of a "key=value" line, blanks around it dropped; empty for other lines.
QByteArray keyOf(const QByteArray& line)
{
    // The key is cut at the first '=', so a value may hold more: "Exec=a=b" has key "Exec" and
    // value "a=b".
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArray() : line.left(equals).trimmed();
}

// Text after the first '='. It is only called on lines keyOf gave a key, so the -1 of a line
// without '=' never reaches it.
QByteArray valueOf(const QByteArray& line)
{
    return line.mid(line.indexOf('=') + 1).trimmed();
}

// Any line starting with '[' counts as a header, even a malformed one, so the keys after it fall
// outside the group.
bool isGroupHeader(const QByteArray& line)
{
    return line.trimmed().startsWith('[');
}

QStringList listValue(const std::optional<QString>& value)
{
    // "GNOME;KDE;" gives two names, because the empty piece after the last ';' is dropped; a
    // missing value gives an empty list.
    return value ? value->split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
}

bool meets(const QStringList& listed, const QStringList& desktops)
{
    // True as soon as one given desktop is listed; an empty desktops list never meets anything.
    for (const QString& desktop : desktops) {
        if (listed.contains(desktop)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::fromFile(const QString& path, platform::RegularFile::Links links)
{
    const platform::RegularFile file = platform::RegularFile::read(path, maxFileBytes, links);
    // Every status other than read (missing, not a regular file, too large, unreadable) gives
    // none.
    if (file.status != platform::RegularFile::Status::read) {
        return std::nullopt;
    }
    return fromBytes(file.bytes);
}

std::optional<DesktopEntry> DesktopEntry::fromBytes(const QByteArray& bytes)
{
    // Checked here too, so callers passing bytes directly get the same limit as files.
    if (bytes.size() > maxFileBytes) {
        return std::nullopt;
    }
    DesktopEntry entry;
    bool inGroup = false;
    bool found = false;
    const bool marked = bytes.startsWith(byteOrderMark);
    // Splitting on '\n' leaves the '\r' of a CRLF line, which trimmed() then removes.
    for (const QByteArray& raw : bytes.mid(marked ? byteOrderMark.size() : 0).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        if (isGroupHeader(line)) {
            // A later "[Desktop Entry]" header is treated like any other group and closes reading;
            // found stays true once set.
            inGroup = line == groupHeader && !found;
            found = found || inGroup;
            continue;
        }
        const QByteArray key = keyOf(line);
        // A key with '[' is a localised variant such as Name[de]; skipping it keeps values_
        // unlocalised.
        if (!inGroup || key.isEmpty() || key.contains('[')) {
            continue;
        }
        const QString name = QString::fromUtf8(key);
        // On a repeated key the first value wins.
        if (!entry.values_.contains(name)) {
            entry.values_.insert(name, QString::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed()));
        }
    }
    // Keys with no group header before them are never stored, so such a file gives none.
    if (!found) {
        return std::nullopt;
    }
    return entry;
}

std::optional<QString> DesktopEntry::value(const QString& key) const
{
    const auto found = values_.constFind(key);
    return found == values_.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<QString> DesktopEntry::text(const QString& key) const
{
    const std::optional<QString> raw = value(key);
    if (!raw) {
        return std::nullopt;
    }
    QString result;
    result.reserve(raw->size());
    for (qsizetype i = 0; i < raw->size(); ++i) {
        const QChar c = raw->at(i);
        // A backslash as the last character has nothing to escape and is kept as it stands.
        if (c != QLatin1Char('\\') || i + 1 == raw->size()) {
            result.append(c);
            continue;
        }
        // The escape pair is consumed together: raw a\\s gives a\s, not "a s", because the second
        // backslash is used up by the first.
        const QChar next = raw->at(++i);
        switch (next.unicode()) {
        case 's':
            result.append(QLatin1Char(' '));
            break;
        case 'n':
            result.append(QLatin1Char('\n'));
            break;
        case 't':
            result.append(QLatin1Char('\t'));
            break;
        case 'r':
            result.append(QLatin1Char('\r'));
            break;
        case '\\':
            result.append(QLatin1Char('\\'));
            break;
        default:
            // Not a string escape: left for the Exec rules to read.
            result.append(c).append(next);
            break;
        }
    }
    return result;
}

QString DesktopEntry::program() const
{
    // Exec is read with its string escapes already undone, then trimmed.
    const QString exec = text(QStringLiteral("Exec")).value_or(QString()).trimmed();
    if (!exec.startsWith(QLatin1Char('"'))) {
        // Unquoted: everything before the first space, so "run %u" gives "run"; an empty or
        // missing Exec gives an empty result.
        return exec.section(QLatin1Char(' '), 0, 0);
    }
    QString program;
    // Quoted: from after the opening quote up to the closing one, with a backslash taking the next
    // character literally. "\"/opt/my app/run\" %f" gives /opt/my app/run, and a missing closing
    // quote takes the rest of the line.
    for (qsizetype i = 1; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == QLatin1Char('"')) {
            break;
        }
        if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            ++i;
        }
        program.append(exec.at(i));
    }
    return program;
}

bool DesktopEntry::isVisibleApplication() const
{
    // Comparisons are exact, so "True" is not "true". A missing Type makes the entry not visible,
    // while a missing NoDisplay or Hidden does not hide it.
    return value(QStringLiteral("Type")) == QLatin1String("Application")
        && !value(QStringLiteral("Name")).value_or(QString()).isEmpty()
        && value(QStringLiteral("NoDisplay")) != QLatin1String("true")
        && value(QStringLiteral("Hidden")) != QLatin1String("true");
}

bool DesktopEntry::startsIn(const QStringList& desktops) const
{
    if (value(QStringLiteral("Hidden")) == QLatin1String("true")
        || value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false")) {
        return false;
    }
    // When OnlyShowIn is present it must name one of the desktops: "OnlyShowIn=GNOME;" with
    // desktops {KDE} gives false, and an empty OnlyShowIn value never matches.
    if (const auto only = value(QStringLiteral("OnlyShowIn")); only && !meets(listValue(only), desktops)) {
        return false;
    }
    // A missing NotShowIn gives an empty list, which excludes nothing.
    return !meets(listValue(value(QStringLiteral("NotShowIn"))), desktops);
}

QByteArray DesktopEntry::switched(const QByteArray& bytes, bool enabled)
{
    const bool marked = bytes.startsWith(byteOrderMark);
    const QList<QByteArray> lines = bytes.mid(marked ? byteOrderMark.size() : 0).split('\n');
    QList<QByteArray> result;
    result.reserve(lines.size() + 1);
    bool inGroup = false;
    bool seenGroup = false;
    bool hidden = false;
    // header is the index of the group's header line in result; lineEnd is that line's '\r' or
    // nothing, and is used for an inserted line.
    qsizetype header = -1;
    QByteArray lineEnd;
    for (const QByteArray& line : lines) {
        // Every line written keeps the file's own line ends.
        const QByteArray end = line.endsWith('\r') ? QByteArrayLiteral("\r") : QByteArray();
        // Every header closes the current group; only the first "[Desktop Entry]" header opens
        // one.
        if (isGroupHeader(line)) {
            inGroup = line.trimmed() == groupHeader && !seenGroup;
            result.append(line);
            if (inGroup) {
                seenGroup = true;
                header = result.size() - 1;
                lineEnd = end;
            }
            continue;
        }
        // Lines outside the group never get a key, so they are copied unchanged even when they
        // hold a "Hidden" key.
        const QByteArray key = inGroup ? keyOf(line) : QByteArray();
        if (key == "Hidden") {
            if (!enabled) {
                // Set in place; a repeated key goes.
                if (!hidden) {
                    result.append("Hidden=true" + end);
                }
                // Remembered so that no second "Hidden=true" is inserted after the loop.
                hidden = true;
            } else if (!(result.size() - 1 == header && line.trimmed() == "Hidden=true")) {
                // The line written when switching off, first in the group, goes;
                // one of the user's own is set in place.
                result.append("Hidden=false" + end);
            }
            continue;
        }
        // Switching on drops any value other than exactly "true", such as "false" or "0".
        if (enabled && key == "X-GNOME-Autostart-enabled" && valueOf(line) != "true") {
            continue;
        }
        result.append(line);
    }
    // No "Hidden" line was found in the group, so one goes right after the header with the
    // header's own line end; a CRLF file gets "Hidden=true\r".
    if (!enabled && seenGroup && !hidden) {
        result.insert(header + 1, "Hidden=true" + lineEnd);
    }
    // The file has no group at all. Switching off adds a group at the top whose lines have no
    // '\r'; switching on leaves the bytes as they were.
    if (!seenGroup && !enabled) {
        result.prepend(QByteArrayLiteral("Hidden=true"));
        result.prepend(groupHeader);
    }
    // Joining with '\n' undoes the split exactly, so a final newline is kept if present and stays
    // missing if absent.
    return (marked ? byteOrderMark : QByteArray()) + result.join('\n');
}

} // namespace harborlite
