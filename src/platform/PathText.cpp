/*
 * Converts between raw path bytes and QString without losing bytes that are not valid UTF-8.
 * pathText decodes each valid run with fromUtf8 and stores each invalid byte b as the lone code
 * unit 0xDC00 + b. pathBytes turns such units back into their byte and encodes all other text as
 * UTF-8. Both functions take a single-call fast path when no such byte or unit occurs. The
 * remaining helpers work on '/' purely as text: they drop trailing slashes and never resolve links
 * or dot steps.
 */
#include "platform/PathText.h"

namespace harborlite::platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence starting at `i`, or 0.
std::size_t sequenceLength(std::string_view bytes, std::size_t i)
{
    // Bytes are compared as unsigned so the ranges hold whether char is signed or not.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms. Continuation bytes
    // 0x80..0xBF and leads 0xF5 and above fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid, so its lead byte gets escaped.
    if (i + length > bytes.size()) {
        return 0;
    }
    // The second byte's range depends on the lead: E0 80 80 is rejected because 0x80 is below
    // 0xA0.
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isEscape(char16_t unit)
{
    // Only 0xDC80..0xDCFF can be escapes, since every byte pathText escapes is at least 0x80;
    // bytes below 0x80 always decode alone.
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

} // namespace

QString pathText(std::string_view bytes)
{
    std::size_t i = 0;
    // This first scan finds the first invalid byte, if any.
    while (i < bytes.size()) {
        const std::size_t length = sequenceLength(bytes, i);
        if (length == 0) {
            break;
        }
        i += length;
    }
    if (i == bytes.size()) {
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    // From the first invalid byte on, the loop alternates one valid run with one escaped byte.
    // "a\xFFb" becomes "a", U+DCFF, "b".
    QString text = QString::fromUtf8(bytes.data(), qsizetype(i));
    while (i < bytes.size()) {
        const std::size_t start = i;
        while (i < bytes.size()) {
            const std::size_t length = sequenceLength(bytes, i);
            if (length == 0) {
                break;
            }
            i += length;
        }
        // The run is empty when two invalid bytes are adjacent.
        text += QString::fromUtf8(bytes.data() + start, qsizetype(i - start));
        if (i < bytes.size()) {
            // Only the failing byte is escaped, and the bytes after it are examined afresh. For E0
            // 80, E0 fails, and 0x80 then fails as a lead, so both are escaped.
            text += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
        }
    }
    return text;
}

QByteArray pathBytes(const QString& text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    qsizetype first = 0;
    for (; first < size; ++first) {
        const char16_t unit = units[first];
        // A whole surrogate pair is skipped because its low half may fall in 0xDC80..0xDCFF and
        // must not be read as an escape.
        if (unit >= 0xD800 && unit <= 0xDBFF && first + 1 < size && units[first + 1] >= 0xDC00
            && units[first + 1] <= 0xDFFF) {
            ++first; // a pair stands for one character
        } else if (isEscape(unit)) {
            break;
        }
    }
    if (first == size) {
        return text.toUtf8();
    }
    // The text before the first escape is encoded in one call.
    QByteArray bytes = QStringView(units, first).toUtf8();
    for (qsizetype i = first; i < size;) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            bytes += QStringView(units + i, 2).toUtf8();
            i += 2;
        } else if (isEscape(unit)) {
            // Subtracting the base gives back the original byte 0x80..0xFF.
            bytes += char(unit - kEscapeBase);
            ++i;
        } else {
            bytes += QStringView(units + i, 1).toUtf8();
            ++i;
        }
    }
    return bytes;
}

// Trailing slashes are dropped but a lone "/" is kept: "/a//" gives "/a" and "//" gives "/".
QString path(const QString& location)
{
    QString result = location;
    while (result.size() >= 2 && result.endsWith(QLatin1Char('/'))) {
        result.chop(1);
    }
    return result;
}

QString join(const QString& folder, const QString& relative)
{
    // An empty relative returns the folder untouched. A folder already ending in '/' adds none, so
    // join("/", "x") gives "/x".
    if (relative.isEmpty()) {
        return folder;
    }
    if (folder.endsWith(QLatin1Char('/'))) {
        return folder + relative;
    }
    return folder + QLatin1Char('/') + relative;
}

QString lastPathComponent(const QString& location)
{
    // "/a/b/" gives "b", "/" stays "/", and text without a slash is returned whole.
    const QString trimmed = path(location);
    if (trimmed == QLatin1String("/")) {
        return trimmed;
    }
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

QString parentPath(const QString& location)
{
    const QString trimmed = path(location);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a", "/a" gives "/", and "a" gives an empty string.
    if (slash <= 0) {
        return slash == 0 ? QStringLiteral("/") : QString();
    }
    return trimmed.left(slash);
}

bool isBelow(const QString& location, const QString& root)
{
    // The safety guard asks this of every removed item against each of its
    // dozens of roots: the cheap tests come first, and the prefix is compared
    // as plain memory.
    const qsizetype length = root.size();
    // The root holds every absolute location.
    if (length == 1 && root.front() == QLatin1Char('/')) {
        return location.startsWith(QLatin1Char('/'));
    }
    // The location must equal the root or continue with '/' right after it, so "/ab" is not below
    // "/a", but "/a" is below itself.
    if (location.size() < length || (location.size() > length && location.at(length) != QLatin1Char('/'))) {
        return false;
    }
    return QStringView(location).first(length) == QStringView(root);
}

} // namespace harborlite::platform
