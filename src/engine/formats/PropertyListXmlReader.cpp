/*
 * Reads an XML property list with QXmlStreamReader into a Node tree in a single forward pass. read
 * accepts a <plist> wrapper holding one value or a bare value. value dispatches on the element
 * name, recursing through arrays and dictionary, while the text helpers parse scalar content.
 * nextElement advances to the next start tag and fails on stray text, end tags or errors; each
 * parse step leaves the reader on the end tag of its element. values_ counts every value and key
 * against maxValues across the document, so a reader serves one read.
 */
#include "engine/formats/PropertyListXmlReader.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <limits>

namespace harborlite {

namespace {

using Kind = PropertyList::Kind;

} // namespace

template <typename T>
bool PropertyListXmlReader::assign(Node& to, const std::optional<T>& parsed)
{
    // The scalar is written only on success.
    if (parsed) {
        to.scalar = *parsed;
    }
    return parsed.has_value();
}

PropertyListXmlReader::PropertyListXmlReader(const QByteArray& bytes)
    : reader_(bytes)
{
}

bool PropertyListXmlReader::read(PropertyList::Node& root)
{
    // The XML declaration, a doctype and comments before the first element are skipped;
    // non-whitespace text fails.
    if (!nextElement()) {
        return false;
    }
    bool ok = false;
    if (reader_.name() == QLatin1String("plist")) {
        // <plist> holds exactly one value.
        ok = nextElement() && value(root, 1) && !nextElement() && isEnd(QLatin1String("plist"));
    } else {
        // A bare top-level value without a <plist> wrapper is also accepted.
        ok = value(root, 1);
    }
    while (ok && !reader_.atEnd()) {
        const QXmlStreamReader::TokenType token = reader_.readNext();
        // After the value, any further start element or Characters token fails; comments and the
        // end of the document pass.
        ok = token != QXmlStreamReader::StartElement && token != QXmlStreamReader::Characters;
    }
    // This also catches malformed or truncated XML.
    return ok && !reader_.hasError();
}

bool PropertyListXmlReader::nextElement()
{
    while (!reader_.atEnd()) {
        switch (reader_.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        // The caller tells a proper close from a failure with isEnd; Invalid is a parse error.
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::Invalid:
            return false;
        case QXmlStreamReader::Characters:
            if (!reader_.isWhitespace()) {
                return false;
            }
            break;
        // Comments, processing instructions and document tokens are skipped.
        default:
            break;
        }
    }
    return false;
}

bool PropertyListXmlReader::isEnd(QLatin1String name) const
{
    return reader_.tokenType() == QXmlStreamReader::EndElement && reader_.name() == name;
}

std::optional<QString> PropertyListXmlReader::text()
{
    // A child element inside a scalar is an error, so <string><b/></string> fails.
    const QString content = reader_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader_.hasError()) {
        return std::nullopt;
    }
    return content;
}

bool PropertyListXmlReader::value(Node& to, int depth)
{
    // Depth and count are checked before the element is looked at.
    if (depth > PropertyList::maxDepth || ++values_ > PropertyList::maxValues) {
        return false;
    }
    const QStringView name = reader_.name();
    if (name == QLatin1String("dict")) {
        to.kind = Kind::Dictionary;
        return dictionary(to, depth);
    }
    if (name == QLatin1String("array")) {
        to.kind = Kind::Array;
        while (nextElement()) {
            if (!value(to.items.emplace_back(), depth + 1)) {
                return false;
            }
        }
        // The loop also ends on errors and stray text, so the array holds only when it stopped on
        // </array>.
        return isEnd(QLatin1String("array"));
    }
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        to.kind = Kind::Boolean;
        to.scalar = name == QLatin1String("true");
        const std::optional<QString> content = text();
        // <true/> and <false/> may hold only whitespace; <true>x</true> fails.
        return content && content->trimmed().isEmpty();
    }
    const bool isString = name == QLatin1String("string");
    const bool isInteger = name == QLatin1String("integer");
    const bool isReal = name == QLatin1String("real");
    const bool isDate = name == QLatin1String("date");
    const bool isData = name == QLatin1String("data");
    if (!isString && !isInteger && !isReal && !isDate && !isData) {
        // Any other element name, such as <uid>, fails the list.
        return false;
    }
    const std::optional<QString> content = text();
    if (!content) {
        return false;
    }
    if (isString) {
        to.kind = Kind::String;
        // String content is kept untrimmed, unlike number and date text.
        to.scalar = *content;
        return true;
    }
    if (isInteger) {
        to.kind = Kind::Integer;
        return assign(to, integerText(content->trimmed()));
    }
    if (isReal) {
        to.kind = Kind::Real;
        return assign(to, realText(content->trimmed()));
    }
    if (isDate) {
        to.kind = Kind::Date;
        return assign(to, dateText(content->trimmed()));
    }
    to.kind = Kind::Data;
    // Not trimmed here, because dataText removes all whitespace itself.
    return assign(to, dataText(*content));
}

bool PropertyListXmlReader::dictionary(Node& to, int depth)
{
    QHash<QString, qsizetype> positions;
    while (nextElement()) {
        if (reader_.name() != QLatin1String("key")) {
            return false;
        }
        const std::optional<QString> key = text();
        // Keys count toward maxValues, and each key must be followed by a value element.
        if (!key || ++values_ > PropertyList::maxValues || !nextElement()) {
            return false;
        }
        Node item;
        if (!value(item, depth + 1)) {
            return false;
        }
        const auto found = positions.constFind(*key);
        // A repeated key keeps its later value in the place of the first.
        if (found != positions.constEnd()) {
            to.items[std::size_t(*found)] = std::move(item);
        } else {
            positions.insert(*key, to.keys.size());
            to.keys.append(*key);
            to.items.push_back(std::move(item));
        }
    }
    return isEnd(QLatin1String("dict"));
}

std::optional<qint64> PropertyListXmlReader::integerText(const QString& text)
{
    bool ok = false;
    if (text.startsWith(QLatin1Char('-'))) {
        // Negative text must fit in qint64: "-5" gives -5.
        const qint64 value = QLocale::c().toLongLong(text, &ok);
        return ok ? std::optional(value) : std::nullopt;
    }
    // One leading '+' is dropped, and what remains must start with a digit, so "+-1" and " 1" both
    // fail.
    const QString digits = text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    if (digits.isEmpty() || !digits.front().isDigit()) {
        return std::nullopt;
    }
    const qulonglong value = QLocale::c().toULongLong(digits, &ok);
    // Parsed as unsigned, then cast: 18446744073709551615 gives -1.
    return ok ? std::optional(qint64(value)) : std::nullopt;
}

std::optional<double> PropertyListXmlReader::realText(const QString& text)
{
    // The special names match in any case, such as "NaN", "Infinity" or "-INF".
    const QString lower = text.toLower();
    if (lower == QLatin1String("nan")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (lower == QLatin1String("+infinity") || lower == QLatin1String("infinity") || lower == QLatin1String("inf")) {
        return std::numeric_limits<double>::infinity();
    }
    if (lower == QLatin1String("-infinity") || lower == QLatin1String("-inf")) {
        return -std::numeric_limits<double>::infinity();
    }
    bool ok = false;
    // Anything else is a C-locale number with '.' as the decimal point.
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QDateTime> PropertyListXmlReader::dateText(const QString& text)
{
    // Only whole seconds in UTC, written YYYY-MM-DDTHH:MM:SSZ; fractions and offsets fail.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto part = [&](int i) { return match.captured(i).toInt(); };
    const QDate day(part(1), part(2), part(3));
    const QTime time(part(4), part(5), part(6));
    // Digits that match the pattern can still name no real day or time, such as month 13, a 30th
    // of February or hour 24.
    if (!day.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(day, time, Qt::UTC);
}

std::optional<QByteArray> PropertyListXmlReader::dataText(const QString& text)
{
    // Characters outside Latin-1 become '?', which the strict decoding then rejects.
    QByteArray compact = text.toLatin1();
    // Blanks and line breaks are removed so that base64 wrapped over lines decodes.
    compact.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // Any other character that is not base64 gives none.
    return decoded ? std::optional(*decoded) : std::nullopt;
}

} // namespace harborlite
