/*
 * Converts a tree libplist parsed from a binary list into PropertyList::Node values, with one
 * convert call per value; arrays and dictionaries recurse one level deeper. values_ is kept across
 * the whole walk, so the maxValues limit counts every value and dictionary key of the list, and
 * one converter serves one tree. Dates are not taken from libplist's date values: the tree was
 * parsed from a copy in which each date holds its index, and the converter looks that index up in
 * dates_. Any failure returns false, and the caller then drops the whole list.
 */
#include "engine/formats/PlistTreeConverter.h"

#include <QHash>
#include <QString>

#include <cstdlib>
#include <utility>

namespace harborlite {

namespace {

using Kind = PropertyList::Kind;

} // namespace

PlistTreeConverter::PlistTreeConverter(std::vector<QDateTime> dates)
    : dates_(std::move(dates))
{
}

bool PlistTreeConverter::convert(plist_t from, PropertyList::Node& to, int depth)
{
    // Depth is checked first; the count is increased on every call, including calls that then
    // fail.
    if (depth > PropertyList::maxDepth || ++values_ > PropertyList::maxValues) {
        return false;
    }
    switch (plist_get_node_type(from)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(from, &length);
        to.kind = Kind::String;
        to.scalar = QString::fromUtf8(text, qsizetype(length));
        // A null string pointer fails the value, even though kind is already set.
        return text != nullptr;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(from, &value);
        to.kind = Kind::Integer;
        // The cast wraps values above 2^63-1: 2^64-1 becomes -1.
        to.scalar = qint64(value);
        return true;
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(from, &value);
        to.kind = Kind::Uid;
        to.scalar = qint64(value);
        return true;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(from, &value);
        to.kind = Kind::Real;
        to.scalar = value;
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(from, &value);
        to.kind = Kind::Boolean;
        to.scalar = value != 0;
        return true;
    }
    case PLIST_DATE: {
        int32_t index = 0;
        int32_t microseconds = 0;
        plist_get_date_val(from, &index, &microseconds);
        // A date must be a whole index into dates_; a fraction of a second or an index outside the
        // vector means it is not one of the numbered dates.
        if (index < 0 || std::size_t(index) >= dates_.size() || microseconds != 0) {
            return false;
        }
        to.kind = Kind::Date;
        to.scalar = dates_[std::size_t(index)];
        return true;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(from, &length);
        to.kind = Kind::Data;
        // An empty data value never reads the pointer.
        to.scalar = length == 0 ? QByteArray() : QByteArray(bytes, qsizetype(length));
        return length == 0 || bytes != nullptr;
    }
    case PLIST_ARRAY:
        to.kind = Kind::Array;
        return convertArray(from, to, depth);
    case PLIST_DICT:
        to.kind = Kind::Dictionary;
        return convertDictionary(from, to, depth);
    default:
        return false;
    }
}

bool PlistTreeConverter::convertArray(plist_t from, Node& to, int depth)
{
    to.items.reserve(plist_array_get_size(from));
    plist_array_iter iter = nullptr;
    plist_array_new_iter(from, &iter);
    // If no iterator can be made, the array fails.
    bool ok = iter != nullptr;
    plist_t item = nullptr;
    if (ok) {
        plist_array_next_item(from, iter, &item);
    }
    while (ok && item != nullptr) {
        // Stops at the first element that fails, leaving ok false.
        ok = convert(item, to.items.emplace_back(), depth + 1);
        plist_array_next_item(from, iter, &item);
    }
    // The iterator is released on every path, failure included.
    std::free(iter);
    return ok;
}

bool PlistTreeConverter::convertDictionary(plist_t from, Node& to, int depth)
{
    QHash<QString, qsizetype> positions;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(from, &iter);
    bool ok = iter != nullptr;
    char* key = nullptr;
    plist_t item = nullptr;
    if (ok) {
        plist_dict_next_item(from, iter, &key, &item);
    }
    while (ok && item != nullptr) {
        const QString name = QString::fromUtf8(key);
        // Keys count toward maxValues, as the XML reader counts them.
        ++values_;
        Node value;
        // A null key fails the dictionary.
        ok = key != nullptr && convert(item, value, depth + 1);
        if (ok) {
            const auto found = positions.constFind(name);
            if (found != positions.constEnd()) {
                // Keys a, b, a give keys [a, b], with a holding the third value.
                to.items[std::size_t(*found)] = std::move(value);
            } else {
                positions.insert(name, to.keys.size());
                to.keys.append(name);
                to.items.push_back(std::move(value));
            }
        }
        std::free(key);
        // Reset so that the free after the loop releases only the key that the last next_item call
        // returned.
        key = nullptr;
        plist_dict_next_item(from, iter, &key, &item);
    }
    std::free(key);
    std::free(iter);
    return ok;
}

} // namespace harborlite
