#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>
#include <utility>
#include <vector>

namespace harborlite {

// libplist walks a binary list recursively, one stack frame per nesting level,
// and builds a separate copy of an object for every reference to it. Checking
// the object graph first keeps a deep, cyclic or heavily shared list (a few
// hundred bytes can reference one object 2^40 times) away from it. Holds on to
// the bytes it is given.
class BinaryShape {
public:
    // What a binary list starts with.
    static constexpr char magic[] = "bplist00";
    static constexpr qsizetype magicSize = 8;

    explicit BinaryShape(const QByteArray& bytes);

    // Whether the list keeps within PropertyList's limits (depth, values, no
    // cycle) and every object is well formed where libplist trusts it to be.
    bool isSafe() { return readTrailer() && walk(); }

    // libplist keeps dates as 32-bit seconds. Each date object's value is
    // replaced by its index among the dates, which libplist carries through
    // exactly; the converter then takes the date read here.
    QByteArray withIndexedDates(const QByteArray& bytes) const;

    // The byte positions of the date objects, and their dates, in the order
    // withIndexedDates() numbers them; filled by isSafe().
    std::vector<quint64> datePositions() const;
    std::vector<QDateTime> dates() const;

    // The date `seconds` after the reference date lists count from (2001-01-01T00:00:00Z).
    static QDateTime dateFromReference(double seconds);

private:
    struct Container {
        quint64 refsAt = 0; // byte position of the first reference
        quint64 count = 0; // entries (a dictionary has 2 * count references)
        bool isDictionary = false;
    };

    struct Frame {
        quint64 object = 0;
        Container container;
        quint64 next = 0; // next reference to visit
        int height = 1;
        qint64 weight = 1;
    };

    enum class State : quint8 { New, Active, Done };
    enum class KeyState : quint8 { Unknown, Safe, Unsafe };

    struct DateObject {
        quint64 at = 0;
        QDateTime value;
    };

    bool readTrailer();

    // Where the object starts; objects lie between the magic and the offset table.
    std::optional<quint64> objectAt(quint64 object) const;

    std::optional<quint64> reference(const Container& container, quint64 index) const;

    // The length field of a variable-length object starting at `at`: its count
    // and where the contents begin; none when it runs into the offset table.
    std::optional<std::pair<quint64, quint64>> counted(quint64 at) const;

    // Dictionary keys must be strings. libplist aborts the process (an assert)
    // when it hands out a key that holds a NUL.
    bool isSafeKey(quint64 object);

    // Reads the header of an array, set or dictionary; false when the object is
    // malformed. A scalar gives a container without entries.
    bool container(quint64 object, Container& result);

    // Depth-first over the references with an explicit stack. Each object is
    // examined once; its height and expanded size are remembered for later
    // references.
    bool walk();

    // A date is a big-endian double of seconds from the reference date.
    bool date(quint64 at);

    bool push(std::vector<Frame>& stack, quint64 object);

    static void absorb(Frame& parent, int childHeight, qint64 childWeight);

    const uchar* data_;
    qsizetype size_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    quint64 objectCount_ = 0;
    quint64 topObject_ = 0;
    quint64 tableAt_ = 0;
    std::vector<State> states_;
    std::vector<KeyState> keyStates_;
    std::vector<int> heights_;
    std::vector<qint64> weights_;
    std::vector<DateObject> dates_;
};

} // namespace harborlite
