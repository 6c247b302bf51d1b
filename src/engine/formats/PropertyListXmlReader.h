#pragma once

#include "engine/formats/PropertyListNode.h"

#include <QByteArray>
#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QXmlStreamReader>

#include <optional>

namespace harborlite {

// XML lists are read here rather than by libplist, which frees its tree
// recursively, drops a key without a value, reads reals by the process locale,
// takes "12abc" as the integer 12 and keeps dates as 32-bit seconds (every date
// outside 1901-2038 around the reference date comes back wrong). Anything that is
// not a well-formed list of known elements gives no list.
class PropertyListXmlReader {
public:
    explicit PropertyListXmlReader(const QByteArray& bytes);

    // The list's one value into `root`; false when the bytes are no
    // well-formed list or pass PropertyList's limits.
    bool read(PropertyList::Node& root);

private:
    using Node = PropertyList::Node;

    // Moves to the next start element; false at an end element or the end.
    // Text between elements may only be white space.
    bool nextElement();

    bool isEnd(QLatin1String name) const;

    // The text of a leaf element; none when it holds an element.
    std::optional<QString> text();

    bool value(Node& to, int depth);

    // A key given twice keeps its later value, in the place of the first.
    bool dictionary(Node& to, int depth);

    template <typename T>
    static bool assign(Node& to, const std::optional<T>& parsed);

    // Decimal, with an optional sign. Values past the signed range up to 2^64 - 1
    // are kept as their unsigned bits, as binary lists store them.
    static std::optional<qint64> integerText(const QString& text);

    static std::optional<double> realText(const QString& text);

    // "YYYY-MM-DDTHH:MM:SSZ", the only form lists are written in.
    static std::optional<QDateTime> dateText(const QString& text);

    static std::optional<QByteArray> dataText(const QString& text);

    QXmlStreamReader reader_;
    qint64 values_ = 0;
};

} // namespace harborlite
