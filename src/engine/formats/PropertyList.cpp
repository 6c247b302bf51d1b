/*
 * Reads property lists from files or bytes into a shared, immutable tree of Node values and serves
 * typed look-ups on it. XML goes to PropertyListXmlReader. Binary bytes are first checked by
 * BinaryShape, then libplist parses a copy in which every date holds its own index, and
 * PlistTreeConverter maps those indices back to the dates BinaryShape read from the original. Each
 * PropertyList holds an aliasing shared_ptr that owns the whole tree while pointing at one node,
 * so the values look-ups return keep the tree alive.
 */
#include "engine/formats/PropertyList.h"

#include "engine/formats/BinaryShape.h"
#include "engine/formats/PlistTreeConverter.h"
#include "engine/formats/PropertyListNode.h"
#include "engine/formats/PropertyListXmlReader.h"
#include "platform/PathText.h"
#include "platform/files/FileDescriptor.h"

#include <plist/plist.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace harborlite {

namespace {

using Node = PropertyList::Node;
using Kind = PropertyList::Kind;

struct PlistDeleter {
    // Frees the libplist tree when the handle leaves scope, on every return path.
    void operator()(void* node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

template <typename T>
std::optional<T> scalarOf(const Node& node, Kind kind)
{
    // Both must match: the kind, and the alternative the variant holds; a node of the right kind
    // holding another alternative gives none.
    if (node.kind != kind) {
        return std::nullopt;
    }
    if (const T* value = std::get_if<T>(&node.scalar)) {
        return *value;
    }
    return std::nullopt;
}

} // namespace

PropertyList::PropertyList(std::shared_ptr<const Node> node)
    : node_(std::move(node))
{
}

std::optional<PropertyList> PropertyList::fromFile(const QString& path)
{
    // Rejected before any open is tried.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // Non-blocking, so a named pipe planted under a list's name cannot stall the open.
    const platform::FileDescriptor fd(
        ::open(platform::pathBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.isOpen()) {
        return std::nullopt;
    }
    struct stat st { };
    QByteArray bytes;
    // The checks run on the open descriptor, so they and the read see the same file; directories,
    // pipes and devices are rejected here.
    bool ok = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxFileBytes;
    if (ok) {
        // Only a hint; the real size is whatever the read loop gets.
        bytes.reserve(qsizetype(st.st_size));
    }
    // The size is checked again while reading: the file may grow after fstat.
    char chunk[16384];
    while (ok) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        // A read cut short by a signal is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file; any other error, including EAGAIN on the non-blocking
        // descriptor, gives none.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes.append(chunk, qsizetype(got));
        // A file of exactly maxFileBytes is accepted; one byte more stops the loop.
        ok = bytes.size() <= maxFileBytes;
    }
    if (!ok) {
        return std::nullopt;
    }
    return fromBytes(bytes);
}

std::optional<PropertyList> PropertyList::fromBytes(const QByteArray& bytes)
{
    // An empty file read by fromFile ends here with none.
    if (bytes.isEmpty() || bytes.size() > maxFileBytes) {
        return std::nullopt;
    }
    auto root = std::make_shared<Node>();
    if (!bytes.startsWith(QByteArrayView(BinaryShape::magic, BinaryShape::magicSize))) {
        if (!PropertyListXmlReader(bytes).read(*root)) {
            return std::nullopt;
        }
        return PropertyList(std::move(root));
    }
    BinaryShape shape(bytes);
    if (!shape.isSafe()) {
        return std::nullopt;
    }
    // Objects may overlap in a malformed list: the numbered copy must still be
    // safe and hold the same dates where they were.
    const QByteArray indexed = shape.withIndexedDates(bytes);
    BinaryShape indexedShape(indexed);
    if (!indexedShape.isSafe() || indexedShape.datePositions() != shape.datePositions()) {
        return std::nullopt;
    }
    const std::vector<QDateTime> numbers = indexedShape.dates();
    // In the numbered copy the i-th date must read back as i seconds after the reference date; any
    // mismatch gives none.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] != BinaryShape::dateFromReference(double(i))) {
            return std::nullopt;
        }
    }
    plist_t parsed = nullptr;
    // The cast cannot lose bits, because the size was limited to maxFileBytes above.
    plist_from_bin(indexed.constData(), uint32_t(indexed.size()), &parsed);
    const PlistHandle handle(parsed);
    // The converter gets the original dates and starts at depth 1, matching maxDepth's counting.
    if (!handle || !PlistTreeConverter(shape.dates()).convert(handle.get(), *root, 1)) {
        return std::nullopt;
    }
    return PropertyList(std::move(root));
}

PropertyList::Kind PropertyList::kind() const
{
    return node_->kind;
}

std::optional<QString> PropertyList::toString() const
{
    return scalarOf<QString>(*node_, Kind::String);
}

std::optional<qint64> PropertyList::toInteger() const
{
    return scalarOf<qint64>(*node_, Kind::Integer);
}

std::optional<double> PropertyList::toReal() const
{
    return scalarOf<double>(*node_, Kind::Real);
}

std::optional<bool> PropertyList::toBool() const
{
    return scalarOf<bool>(*node_, Kind::Boolean);
}

std::optional<QDateTime> PropertyList::toDate() const
{
    return scalarOf<QDateTime>(*node_, Kind::Date);
}

std::optional<QByteArray> PropertyList::toData() const
{
    return scalarOf<QByteArray>(*node_, Kind::Data);
}

std::optional<QList<PropertyList>> PropertyList::toArray() const
{
    if (node_->kind != Kind::Array) {
        return std::nullopt;
    }
    QList<PropertyList> result;
    result.reserve(qsizetype(node_->items.size()));
    for (const Node& item : node_->items) {
        // Each element shares ownership of the whole tree and points into it; nothing is copied.
        result.append(PropertyList(std::shared_ptr<const Node>(node_, &item)));
    }
    return result;
}

std::optional<QStringList> PropertyList::toStringList() const
{
    if (node_->kind != Kind::Array) {
        return std::nullopt;
    }
    QStringList result;
    result.reserve(qsizetype(node_->items.size()));
    for (const Node& item : node_->items) {
        const std::optional<QString> text = scalarOf<QString>(item, Kind::String);
        if (!text) {
            return std::nullopt;
        }
        result.append(*text);
    }
    return result;
}

QStringList PropertyList::keys() const
{
    // Only dictionaries fill keys, so other kinds give an empty list.
    return node_->keys;
}

std::optional<PropertyList> PropertyList::value(const QString& key) const
{
    // A linear search; keys are unique because both readers merge repeated keys, so the index
    // finds the one value.
    const qsizetype index = node_->keys.indexOf(key);
    if (node_->kind != Kind::Dictionary || index < 0) {
        return std::nullopt;
    }
    return PropertyList(std::shared_ptr<const Node>(node_, &node_->items[std::size_t(index)]));
}

std::optional<PropertyList> PropertyList::valueAt(const QStringList& keyPath) const
{
    // An empty path returns a copy of this value; the walk stops at the first missing key or
    // non-dictionary.
    std::optional<PropertyList> current = *this;
    for (const QString& key : keyPath) {
        current = current->value(key);
        if (!current) {
            break;
        }
    }
    return current;
}

std::optional<QString> PropertyList::string(const QString& key) const
{
    // Missing and wrongly typed values both give none and cannot be told apart here.
    const std::optional<PropertyList> found = value(key);
    return found ? found->toString() : std::nullopt;
}

std::optional<qint64> PropertyList::integer(const QString& key) const
{
    const std::optional<PropertyList> found = value(key);
    return found ? found->toInteger() : std::nullopt;
}

std::optional<double> PropertyList::real(const QString& key) const
{
    const std::optional<PropertyList> found = value(key);
    return found ? found->toReal() : std::nullopt;
}

std::optional<bool> PropertyList::boolean(const QString& key) const
{
    const std::optional<PropertyList> found = value(key);
    return found ? found->toBool() : std::nullopt;
}

std::optional<QDateTime> PropertyList::date(const QString& key) const
{
    const std::optional<PropertyList> found = value(key);
    return found ? found->toDate() : std::nullopt;
}

std::optional<QByteArray> PropertyList::data(const QString& key) const
{
    const std::optional<PropertyList> found = value(key);
    return found ? found->toData() : std::nullopt;
}

std::optional<QList<PropertyList>> PropertyList::array(const QString& key) const
{
    const std::optional<PropertyList> found = value(key);
    return found ? found->toArray() : std::nullopt;
}

std::optional<QStringList> PropertyList::stringList(const QString& key) const
{
    const std::optional<PropertyList> found = value(key);
    return found ? found->toStringList() : std::nullopt;
}

std::optional<PropertyList> PropertyList::dictionary(const QString& key) const
{
    std::optional<PropertyList> found = value(key);
    // Unlike the other typed getters this returns a PropertyList, and only when the value is a
    // dictionary.
    if (found && found->kind() != Kind::Dictionary) {
        return std::nullopt;
    }
    return found;
}

} // namespace harborlite
