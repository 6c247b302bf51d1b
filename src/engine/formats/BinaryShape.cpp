/*
 * Checks a binary property list before libplist parses it. readTrailer validates the sizes and
 * positions in the 32-byte trailer. walk then visits the object graph depth-first from the top
 * object with an explicit stack. Each object is examined once, and its height and value count are
 * kept in heights_ and weights_ for later references; a reference to an object still on the stack
 * is a cycle. Dictionary keys are checked through the per-object keyStates_ cache, and every date
 * met is recorded in dates_. isSafe must succeed before the date accessors or withIndexedDates are
 * used.
 */
#include "engine/formats/BinaryShape.h"

#include "engine/formats/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace harborlite {

namespace {

constexpr qsizetype binaryTrailerSize = 32;
// Seconds from the Unix epoch to 2001-01-01T00:00:00Z, where list dates count from.
constexpr qint64 referenceDateOffset = 978307200;
// Dates beyond about 3 million years either way are not dates anyone wrote.
constexpr double maxDateSeconds = 1e14;

// width is 1 to 8 bytes; 01 02 with width 2 gives 0x0102.
quint64 readBigEndian(const uchar* bytes, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

} // namespace

QDateTime BinaryShape::dateFromReference(double seconds)
{
    // Rounded to whole milliseconds; maxDateSeconds keeps seconds * 1000 within llround's range.
    // 86400.5 gives 2001-01-02T00:00:00.500Z.
    const auto msecs = qint64(std::llround(seconds * 1000));
    return QDateTime::fromMSecsSinceEpoch(referenceDateOffset * 1000 + msecs, Qt::UTC);
}

// Keeps a pointer into bytes' buffer, so that array must outlive this object and stay unchanged.
BinaryShape::BinaryShape(const QByteArray& bytes)
    : data_(reinterpret_cast<const uchar*>(bytes.constData()))
    , size_(bytes.size())
{
}

bool BinaryShape::readTrailer()
{
    if (size_ < magicSize + binaryTrailerSize) {
        return false;
    }
    const uchar* trailer = data_ + size_ - binaryTrailerSize;
    // Trailer layout: byte 6 is the offset width, byte 7 the reference width, 8..15 the object
    // count, 16..23 the top object and 24..31 the offset table position.
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    objectCount_ = readBigEndian(trailer + 8, 8);
    topObject_ = readBigEndian(trailer + 16, 8);
    tableAt_ = readBigEndian(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) {
        return false;
    }
    if (objectCount_ < 1 || objectCount_ > quint64(PropertyList::maxValues) || topObject_ >= objectCount_) {
        return false;
    }
    const auto trailerAt = quint64(size_ - binaryTrailerSize);
    // The table must lie between the magic and the trailer and hold objectCount_ offsets, so every
    // objectAt read stays in bounds.
    return tableAt_ >= quint64(magicSize) && tableAt_ <= trailerAt
        && objectCount_ * offsetSize_ <= trailerAt - tableAt_;
}

std::optional<quint64> BinaryShape::objectAt(quint64 object) const
{
    // Callers pass an index below objectCount_. An offset outside the magic..table range is
    // rejected, so the object's first byte lies before the table.
    const quint64 at = readBigEndian(data_ + tableAt_ + object * offsetSize_, offsetSize_);
    if (at < quint64(magicSize) || at >= tableAt_) {
        return std::nullopt;
    }
    return at;
}

std::optional<quint64> BinaryShape::reference(const Container& container, quint64 index) const
{
    // container() has already checked that count references fit before the table.
    const quint64 ref = readBigEndian(data_ + container.refsAt + index * refSize_, refSize_);
    if (ref >= objectCount_) {
        return std::nullopt;
    }
    return ref;
}

std::optional<std::pair<quint64, quint64>> BinaryShape::counted(quint64 at) const
{
    quint64 position = at + 1;
    // The low nibble is the count; 0xF means an integer object follows with 2^N bytes. 5F 10 20
    // gives count 32 with contents at at + 3.
    quint64 count = data_[at] & 0x0F;
    if (count == 0x0F) {
        if (position >= tableAt_ || (data_[position] >> 4) != 0x1) {
            return std::nullopt;
        }
        const int width = 1 << (data_[position] & 0x0F);
        if (width > 8 || position + 1 + quint64(width) > tableAt_) {
            return std::nullopt;
        }
        count = readBigEndian(data_ + position + 1, width);
        position += 1 + quint64(width);
    }
    return std::make_pair(count, position);
}

bool BinaryShape::isSafeKey(quint64 object)
{
    if (keyStates_[object] != KeyState::Unknown) {
        return keyStates_[object] == KeyState::Safe;
    }
    bool safe = false;
    const std::optional<quint64> at = objectAt(object);
    const int type = at ? data_[*at] >> 4 : 0;
    // Type 5 is a string of bytes and type 6 of 16-bit units. It is safe when its contents fit
    // before the table and no byte or unit is zero; any other type is unsafe.
    if (type == 0x5) {
        const auto length = counted(*at);
        safe = length && length->first <= tableAt_ - length->second
            && std::memchr(data_ + length->second, 0, length->first) == nullptr;
    } else if (type == 0x6) {
        const auto length = counted(*at);
        safe = length && length->first <= (tableAt_ - length->second) / 2;
        for (quint64 i = 0; safe && i < length->first; ++i) {
            safe = readBigEndian(data_ + length->second + 2 * i, 2) != 0;
        }
    }
    keyStates_[object] = safe ? KeyState::Safe : KeyState::Unsafe;
    return safe;
}

bool BinaryShape::container(quint64 object, Container& result)
{
    const std::optional<quint64> at = objectAt(object);
    if (!at) {
        return false;
    }
    const int type = data_[*at] >> 4;
    // A date is checked and recorded here; as a scalar it gives an empty container.
    if (type == 0x3) {
        result = Container{};
        return date(*at);
    }
    // Types other than A (array), C (set) and D (dictionary) are scalars without references.
    if (type != 0xA && type != 0xC && type != 0xD) {
        result = Container{};
        return true;
    }
    const auto length = counted(*at);
    if (!length) {
        return false;
    }
    const auto [count, position] = *length;
    const bool isDictionary = type == 0xD;
    const quint64 available = (tableAt_ - position) / refSize_;
    // A dictionary needs 2 * count references; comparing against available / 2 avoids overflowing
    // the product. With 5 references available, a dictionary may hold at most 2 entries.
    if (count > available || (isDictionary && count > available / 2)) {
        return false;
    }
    result = Container{position, count, isDictionary};
    for (quint64 i = 0; isDictionary && i < count; ++i) {
        const std::optional<quint64> key = reference(result, i);
        if (!key || !isSafeKey(*key)) {
            return false;
        }
    }
    return true;
}

bool BinaryShape::walk()
{
    states_.assign(objectCount_, State::New);
    keyStates_.assign(objectCount_, KeyState::Unknown);
    heights_.assign(objectCount_, 0);
    weights_.assign(objectCount_, 0);
    std::vector<Frame> stack;
    if (!push(stack, topObject_)) {
        return false;
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const Container& c = frame.container;
        // A dictionary's keys come first, then its values.
        const quint64 references = c.isDictionary ? 2 * c.count : c.count;
        if (frame.next == references) {
            const Frame done = frame;
            stack.pop_back();
            states_[done.object] = State::Done;
            heights_[done.object] = done.height;
            weights_[done.object] = done.weight;
            if (!stack.empty()) {
                absorb(stack.back(), done.height, done.weight);
            }
            // absorb caps the weight at maxValues + 1, so exceeding the limit is detected without
            // overflowing.
            if (done.weight > PropertyList::maxValues) {
                return false;
            }
            continue;
        }
        const quint64 index = frame.next++;
        // Keys are checked in container(); here each counts as one value and is not followed.
        if (c.isDictionary && index < c.count) {
            frame.weight += 1; // the key, a string
            continue;
        }
        const std::optional<quint64> child = reference(c, index);
        // An Active child is still on the stack, so the reference closes a cycle.
        if (!child || states_[*child] == State::Active) {
            return false;
        }
        if (states_[*child] == State::Done) {
            absorb(frame, heights_[*child], weights_[*child]);
            // A shared, already measured subtree still has to fit below the current depth.
            if (int(stack.size()) + heights_[*child] > PropertyList::maxDepth) {
                return false;
            }
            continue;
        }
        if (!push(stack, *child)) {
            return false;
        }
    }
    return true;
}

bool BinaryShape::date(quint64 at)
{
    // Marker 0x33 is a date with an 8-byte payload.
    if (data_[at] != 0x33 || at + 9 > tableAt_) {
        return false;
    }
    const quint64 bits = readBigEndian(data_ + at + 1, 8);
    double seconds = 0;
    // Reinterprets the big-endian bits as a double.
    std::memcpy(&seconds, &bits, sizeof seconds);
    if (!std::isfinite(seconds) || std::abs(seconds) > maxDateSeconds) {
        return false;
    }
    dates_.push_back({at, dateFromReference(seconds)});
    return true;
}

QByteArray BinaryShape::withIndexedDates(const QByteArray& bytes) const
{
    // bytes must hold the same data the constructor saw, since dates_ stores byte positions into
    // it.
    QByteArray patched = bytes;
    for (std::size_t i = 0; i < dates_.size(); ++i) {
        const double index = double(i);
        quint64 bits = 0;
        std::memcpy(&bits, &index, sizeof bits);
        for (int b = 0; b < 8; ++b) {
            // Writes the index as a big-endian double, so the third date gets 2.0.
            patched[qsizetype(dates_[i].at + 1 + quint64(b))] = char(bits >> (56 - 8 * b));
        }
    }
    return patched;
}

std::vector<quint64> BinaryShape::datePositions() const
{
    std::vector<quint64> result;
    result.reserve(dates_.size());
    for (const DateObject& date : dates_) {
        result.push_back(date.at);
    }
    return result;
}

std::vector<QDateTime> BinaryShape::dates() const
{
    std::vector<QDateTime> result;
    result.reserve(dates_.size());
    for (const DateObject& date : dates_) {
        result.push_back(date.value);
    }
    return result;
}

bool BinaryShape::push(std::vector<Frame>& stack, quint64 object)
{
    // The depth limit is checked before the object is read.
    if (int(stack.size()) >= PropertyList::maxDepth) {
        return false;
    }
    Frame frame;
    frame.object = object;
    if (!container(object, frame.container)) {
        return false;
    }
    // Marked Active only after its header proves valid, so cycle detection sees only objects on
    // the stack.
    states_[object] = State::Active;
    stack.push_back(frame);
    return true;
}

void BinaryShape::absorb(Frame& parent, int childHeight, qint64 childWeight)
{
    // A child of height 2 makes the parent at least 3.
    parent.height = std::max(parent.height, childHeight + 1);
    parent.weight = std::min(parent.weight + childWeight, PropertyList::maxValues + 1);
}

} // namespace harborlite
