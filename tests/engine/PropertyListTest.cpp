/*
 * Tests the property list reader on XML and binary input. Sample trees are built with libplist and
 * serialised by test helpers. Hostile binary lists are assembled byte by byte here: objects follow
 * the bplist00 magic, then comes a table of four-byte offsets, then a 32-byte trailer. The tests
 * cover typed access, lookups by key and by path, and rejection of truncated, malformed, cyclic,
 * too deep or too large input. They also cover random corruption, checks on files, reals that
 * ignore the locale, and the full range of dates.
 */
#include "engine/formats/PropertyList.h"

#include "support/PlistFixtures.h"
#include "support/WriteFile.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sys/stat.h>

using namespace harborlite;
using Kind = PropertyList::Kind;

namespace {

// 2024-01-02T03:04:05Z as seconds since 2001-01-01, where list dates count from.
constexpr int32_t sampleDateSeconds = 725857445;

// The same instant as sampleDateSeconds, as a QDateTime, to compare with what the reader returns.
const QDateTime sampleDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);

// One dictionary with a value of every kind the reader supports, plus an array of strings, a mixed
// array and two nested dictionaries; expectSample checks each one.
plist_t sampleTree()
{
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "Text", plist_new_string("Grüße ☃"));
    plist_dict_set_item(root, "Big", plist_new_uint(uint64_t(1) << 40));
    // libplist's integer constructor takes an unsigned value, so -42 is written as 2^64 - 42 and
    // must read back as -42 through integer.
    plist_dict_set_item(root, "Negative", plist_new_uint(uint64_t(-42)));
    plist_dict_set_item(root, "Ratio", plist_new_real(-0.25));
    plist_dict_set_item(root, "Yes", plist_new_bool(1));
    plist_dict_set_item(root, "No", plist_new_bool(0));
    plist_dict_set_item(root, "When", plist_new_date(sampleDateSeconds, 0));
    // Six bytes, among them a zero byte and 0xff, so the data cannot pass for text.
    plist_dict_set_item(root, "Blob",
                        plist_new_data("\x00\x01\xff"
                                       "abc",
                                       6));
    plist_t words = plist_new_array();
    plist_array_append_item(words, plist_new_string("/bin/sh"));
    plist_array_append_item(words, plist_new_string("-c"));
    plist_dict_set_item(root, "Words", words);
    plist_t mixed = plist_new_array();
    plist_array_append_item(mixed, plist_new_string("a"));
    plist_array_append_item(mixed, plist_new_uint(1));
    plist_dict_set_item(root, "Mixed", mixed);
    plist_t inner = plist_new_dict();
    plist_t innermost = plist_new_dict();
    plist_dict_set_item(innermost, "Leaf", plist_new_string("deep"));
    plist_dict_set_item(inner, "Level", innermost);
    plist_dict_set_item(root, "Nested", inner);
    return root;
}

// A launch agent as programs install them.
plist_t launchAgentTree()
{
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "Label", plist_new_string("com.example.updater"));
    plist_t arguments = plist_new_array();
    plist_array_append_item(arguments, plist_new_string("/Library/Example/Updater"));
    plist_array_append_item(arguments, plist_new_string("--background"));
    plist_dict_set_item(root, "ProgramArguments", arguments);
    plist_dict_set_item(root, "RunAtLoad", plist_new_bool(1));
    plist_t keepAlive = plist_new_dict();
    plist_dict_set_item(keepAlive, "SuccessfulExit", plist_new_bool(0));
    plist_dict_set_item(root, "KeepAlive", keepAlive);
    plist_dict_set_item(root, "StartInterval", plist_new_uint(3600));
    plist_dict_set_item(root, "LastRun", plist_new_date(sampleDateSeconds, 0));
    return root;
}

// Writes the low width bytes of value, most significant first: 0x0102 at width 4 gives 00 00 01
// 02.
void appendBigEndian(QByteArray& out, quint64 value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        out.append(char((value >> shift) & 0xFF));
    }
}

// A binary list assembled from raw objects; references are four bytes wide.
QByteArray assembleBinary(const QList<QByteArray>& objects, quint64 top = 0)
{
    // Objects start right after the 8-byte magic, so the first one's offset is 8. For example, one
    // five-byte array object sits at 8 and the offset table at 13. The trailer then records object
    // count 1, top object 0 and table position 13.
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray& object : objects) {
        offsets.append(quint64(out.size()));
        out += object;
    }
    const auto tableAt = quint64(out.size());
    for (quint64 offset : offsets) {
        appendBigEndian(out, offset, 4);
    }
    // The trailer is six zero bytes, the two sizes, then the object count, the top object index
    // and the offset table position, eight bytes each: 32 bytes in all.
    out.append(QByteArray(6, '\0'));
    out.append(char(4)); // offset size
    out.append(char(4)); // reference size
    appendBigEndian(out, quint64(objects.size()), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableAt, 8);
    return out;
}

// The marker byte holds the type in its high four bits and the count in its low four. From 15 up,
// the low bits are 0x0F and the count follows as a separate four-byte integer object. The
// references come next, four bytes each.
QByteArray containerObject(int type, const QList<quint64>& refs, qsizetype count)
{
    QByteArray out;
    if (count < 15) {
        out.append(char((type << 4) | int(count)));
    } else {
        out.append(char((type << 4) | 0x0F));
        out.append(char(0x12));
        appendBigEndian(out, quint64(count), 4);
    }
    for (quint64 ref : refs) {
        appendBigEndian(out, ref, 4);
    }
    return out;
}

QByteArray arrayObject(const QList<quint64>& refs)
{
    return containerObject(0xA, refs, refs.size());
}

// Keys first, then values, as the format stores them.
QByteArray dictionaryObject(const QList<quint64>& keys, const QList<quint64>& values)
{
    // A dictionary's count is its number of pairs, so a dictionary with two keys holds four
    // references.
    return containerObject(0xD, keys + values, keys.size());
}

QByteArray asciiObject(const QByteArray& text)
{
    // The length goes into the marker's low four bits, so the text must be shorter than 15 bytes.
    return char(0x50 | int(text.size())) + text;
}

const QByteArray trueObject("\x09", 1);

// `levels` arrays, each holding the next, around a true value: the value sits
// at depth levels + 1.
QByteArray nestedBinary(int levels)
{
    // Array i references object i + 1, and the top object is 0. With levels 2 the objects are
    // array, array, true, and the true value sits at depth 3.
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i) {
        objects.append(arrayObject({quint64(i + 1)}));
    }
    objects.append(trueObject);
    return assembleBinary(objects);
}

QByteArray nestedXml(int levels)
{
    // The same shape in XML: levels array elements around one true element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + QByteArray("<array>").repeated(levels)
        + "<true/>" + QByteArray("</array>").repeated(levels) + "</plist>";
}

// Reads every value of the tree through every accessor.
int visitAll(const PropertyList& list)
{
    // Counts this value plus every value below it. Every accessor is called whatever the kind, so
    // reads of the wrong kind on a corrupted tree are exercised too; their results are dropped.
    int visited = 1;
    (void)list.toString();
    (void)list.toInteger();
    (void)list.toReal();
    (void)list.toBool();
    (void)list.toDate();
    (void)list.toData();
    (void)list.toStringList();
    if (const auto items = list.toArray()) {
        for (const PropertyList& item : *items) {
            visited += visitAll(item);
        }
    }
    // keys() is empty for anything but a dictionary, so this loop only descends into dictionaries.
    for (const QString& key : list.keys()) {
        visited += visitAll(*list.value(key));
    }
    return visited;
}

void expectSample(const PropertyList& list)
{
    // ASSERT leaves the function on a wrong root kind, so the keyed checks below never run on a
    // value that is no dictionary.
    ASSERT_EQ(list.kind(), Kind::Dictionary);
    EXPECT_EQ(list.string(QStringLiteral("Text")), QStringLiteral("Grüße ☃"));
    EXPECT_EQ(list.integer(QStringLiteral("Big")), qint64(1) << 40);
    EXPECT_EQ(list.integer(QStringLiteral("Negative")), -42);
    EXPECT_EQ(list.real(QStringLiteral("Ratio")), -0.25);
    EXPECT_EQ(list.boolean(QStringLiteral("Yes")), true);
    EXPECT_EQ(list.boolean(QStringLiteral("No")), false);
    EXPECT_EQ(list.date(QStringLiteral("When")), sampleDate);
    EXPECT_EQ(list.data(QStringLiteral("Blob")),
              QByteArray("\x00\x01\xff"
                         "abc",
                         6));
    EXPECT_EQ(list.stringList(QStringLiteral("Words")), QStringList({QStringLiteral("/bin/sh"), QStringLiteral("-c")}));
    const auto mixed = list.array(QStringLiteral("Mixed"));
    ASSERT_TRUE(mixed.has_value());
    ASSERT_EQ(mixed->size(), 2);
    EXPECT_EQ(mixed->at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(mixed->at(1).toInteger(), 1);
    // valueAt follows the keys in order, one dictionary level per key.
    const auto leaf = list.valueAt({QStringLiteral("Nested"), QStringLiteral("Level"), QStringLiteral("Leaf")});
    ASSERT_TRUE(leaf.has_value());
    EXPECT_EQ(leaf->toString(), QStringLiteral("deep"));
    EXPECT_EQ(list.dictionary(QStringLiteral("Nested"))->keys(), QStringList{QStringLiteral("Level")});
}

} // namespace

TEST(PropertyList, ReadsEveryTypeFromXmlAndBinary)
{
    const QByteArray xml = test::xmlList(sampleTree());
    const QByteArray binary = test::binaryList(sampleTree());
    ASSERT_TRUE(xml.startsWith("<?xml"));
    ASSERT_TRUE(binary.startsWith("bplist00"));
    // The same tree must read alike from both formats. The trace shows the first eight bytes, so a
    // failure tells which format it came from.
    for (const QByteArray& bytes : {xml, binary}) {
        SCOPED_TRACE(bytes.left(8).toStdString());
        const std::optional<PropertyList> list = PropertyList::fromBytes(bytes);
        ASSERT_TRUE(list.has_value());
        expectSample(*list);
    }
}

TEST(PropertyList, ReadsHandWrittenXml)
{
    // A leading byte order mark, a doctype, a comment, an escaped ampersand and an empty dict
    // written as a self-closing tag must all be accepted.
    const QByteArray text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">\n<dict>\n"
                            "  <!-- written by hand -->\n"
                            "  <key>CFBundleName</key>\n  <string>Tom &amp; Jerry</string>\n"
                            "  <key>Scale</key>\n  <real>1.5</real>\n"
                            "  <key>Count</key>\n  <integer>-7</integer>\n"
                            "  <key>Since</key>\n  <date>2024-01-02T03:04:05Z</date>\n"
                            "  <key>Empty</key>\n  <dict/>\n"
                            "</dict>\n</plist>\n";
    const std::optional<PropertyList> list = PropertyList::fromBytes(text);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->string(QStringLiteral("CFBundleName")), QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(list->real(QStringLiteral("Scale")), 1.5);
    EXPECT_EQ(list->integer(QStringLiteral("Count")), -7);
    EXPECT_EQ(list->date(QStringLiteral("Since")), sampleDate);
    EXPECT_TRUE(list->dictionary(QStringLiteral("Empty"))->keys().isEmpty());
}

TEST(PropertyList, WrongTypesAndMissingKeysGiveNoValue)
{
    const PropertyList list = *PropertyList::fromBytes(test::binaryList(sampleTree()));
    // Every key read as every type other than its own.
    EXPECT_FALSE(list.integer(QStringLiteral("Text")));
    EXPECT_FALSE(list.string(QStringLiteral("Big")));
    EXPECT_FALSE(list.real(QStringLiteral("Big")));
    EXPECT_FALSE(list.boolean(QStringLiteral("Big")));
    EXPECT_FALSE(list.integer(QStringLiteral("Ratio")));
    EXPECT_FALSE(list.integer(QStringLiteral("Yes")));
    EXPECT_FALSE(list.string(QStringLiteral("Yes")));
    EXPECT_FALSE(list.real(QStringLiteral("When")));
    EXPECT_FALSE(list.string(QStringLiteral("Blob")));
    EXPECT_FALSE(list.data(QStringLiteral("Text")));
    EXPECT_FALSE(list.date(QStringLiteral("Text")));
    EXPECT_FALSE(list.string(QStringLiteral("Words")));
    EXPECT_FALSE(list.dictionary(QStringLiteral("Words")));
    EXPECT_FALSE(list.array(QStringLiteral("Nested")));
    EXPECT_FALSE(list.stringList(QStringLiteral("Mixed")));
    EXPECT_FALSE(list.stringList(QStringLiteral("Text")));
    // Missing keys, and look-ups on values that are not dictionaries.
    EXPECT_FALSE(list.string(QStringLiteral("Absent")));
    // Keys are matched case-sensitively.
    EXPECT_FALSE(list.string(QStringLiteral("text")));
    // Looking up a key on a string value gives nothing instead of failing.
    EXPECT_FALSE(list.value(QStringLiteral("Text"))->value(QStringLiteral("Text")));
    EXPECT_TRUE(list.value(QStringLiteral("Words"))->keys().isEmpty());
    EXPECT_FALSE(list.valueAt({QStringLiteral("Nested"), QStringLiteral("Missing"), QStringLiteral("Leaf")}));
    EXPECT_FALSE(list.valueAt({QStringLiteral("Text"), QStringLiteral("Level")}));
    // An empty path returns the root itself.
    EXPECT_EQ(list.valueAt({})->kind(), Kind::Dictionary);
    // The root dictionary read as a string or an array gives nothing.
    EXPECT_FALSE(list.toString());
    EXPECT_FALSE(list.toArray());
}

TEST(PropertyList, BytesThatAreNoListGiveNothing)
{
    // In order: empty input, plain text, JSON, the binary magic alone or followed by junk, a
    // binary list whose magic names another version, a key without a value, an unclosed string,
    // content after the closing plist, an unknown element, a trailing key, a key inside an array,
    // and a bare key.
    const QList<QByteArray> cases = {
        QByteArray(),
        QByteArray("hello"),
        QByteArray("{\"Label\": \"x\"}"),
        QByteArray("bplist00"),
        QByteArray("bplist00") + QByteArray(64, '\xff'),
        QByteArray("bplist15") + test::binaryList(launchAgentTree()).mid(8),
        QByteArray("<plist><dict><key>a</key></dict></plist>"),
        QByteArray("<plist><dict><key>a</key><string>x</dict></plist>"),
        QByteArray("<plist><string>x</string></plist><plist>"),
        QByteArray("<plist><unknown/></plist>"),
        QByteArray("<plist><dict><key>a</key><true/><key>b</key></dict></plist>"),
        QByteArray("<plist><array><key>a</key></array></plist>"),
        QByteArray("<plist><key>a</key></plist>"),
    };
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(PropertyList::fromBytes(bytes)) << bytes.left(40).toStdString();
    }
}

TEST(PropertyList, EveryTruncationIsRejected)
{
    // Every prefix of a binary list is rejected, since the trailer that locates everything sits at
    // the very end.
    const QByteArray binary = test::binaryList(launchAgentTree());
    for (qsizetype length = 0; length < binary.size(); ++length) {
        EXPECT_FALSE(PropertyList::fromBytes(binary.left(length))) << "binary length " << length;
    }
    const QByteArray xml = test::xmlList(launchAgentTree());
    // sizeof counts the terminating zero, hence the minus one. An XML prefix is rejected until the
    // closing plist tag is complete, and the prefix that ends exactly there, without the trailing
    // newline, is accepted.
    const qsizetype end = xml.lastIndexOf("</plist>") + qsizetype(sizeof("</plist>") - 1);
    for (qsizetype length = 0; length < end; ++length) {
        EXPECT_FALSE(PropertyList::fromBytes(xml.left(length))) << "XML length " << length;
    }
    EXPECT_TRUE(PropertyList::fromBytes(xml.left(end)));
}

TEST(PropertyList, RandomByteFlipsNeverCrash)
{
    // A fixed seed makes the 3000 rounds repeat exactly from run to run. Each round replaces one
    // to three bytes at random positions, sometimes with the same value.
    std::mt19937 random(20240611);
    for (const QByteArray& original : {test::binaryList(launchAgentTree()), test::xmlList(launchAgentTree())}) {
        int accepted = 0;
        int rejected = 0;
        std::uniform_int_distribution<qsizetype> position(0, original.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_int_distribution<int> flips(1, 3);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = original;
            for (int i = flips(random); i > 0; --i) {
                bytes[position(random)] = char(byte(random));
            }
            // Any list that is accepted must survive reading every value through every accessor.
            if (const std::optional<PropertyList> list = PropertyList::fromBytes(bytes)) {
                EXPECT_GE(visitAll(*list), 1);
                ++accepted;
            } else {
                ++rejected;
            }
        }
        // Both outcomes must occur; otherwise the corruption would not be reaching both the
        // accepting and the rejecting paths.
        EXPECT_GT(accepted, 0);
        EXPECT_GT(rejected, 0);
    }
}

TEST(PropertyList, NestingIsCappedInBothFormats)
{
    const int limit = PropertyList::maxDepth;
    // limit - 1 arrays around a value put it at depth limit, the deepest allowed. visitAll counts
    // the limit - 1 arrays plus the value, limit in all.
    const std::optional<PropertyList> deepest = PropertyList::fromBytes(nestedBinary(limit - 1));
    ASSERT_TRUE(deepest.has_value());
    EXPECT_EQ(visitAll(*deepest), limit);
    EXPECT_TRUE(PropertyList::fromBytes(nestedXml(limit - 1)));

    // One level more is rejected in either format.
    EXPECT_FALSE(PropertyList::fromBytes(nestedBinary(limit)));
    EXPECT_FALSE(PropertyList::fromBytes(nestedXml(limit)));
    // Deep enough to exhaust the stack of a recursive reader or destructor.
    EXPECT_FALSE(PropertyList::fromBytes(nestedBinary(200000)));
    EXPECT_FALSE(PropertyList::fromBytes(nestedXml(200000)));
}

// Rejected cases: an array holding itself, two arrays holding each other, a reference to object 7
// when only object 0 exists, and a dictionary whose key reference points at an array.
TEST(PropertyList, CyclesAndSharedObjectsInBinaryLists)
{
    // An array holding itself, and two arrays holding each other.
    EXPECT_FALSE(PropertyList::fromBytes(assembleBinary({arrayObject({0})})));
    EXPECT_FALSE(PropertyList::fromBytes(assembleBinary({arrayObject({1}), arrayObject({0})})));
    // A reference past the last object, and a dictionary whose key is no string.
    EXPECT_FALSE(PropertyList::fromBytes(assembleBinary({arrayObject({7})})));
    EXPECT_FALSE(PropertyList::fromBytes(assembleBinary({dictionaryObject({1}, {1}), arrayObject({})})));

    // One string referenced twice is read twice.
    const auto shared = PropertyList::fromBytes(assembleBinary({arrayObject({1, 1}), asciiObject("x")}));
    // Reuse without a cycle is accepted: both entries of the array read the same string.
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(shared->toStringList(), QStringList({QStringLiteral("x"), QStringLiteral("x")}));

    // Forty levels that each reference the next one twice expand to 2^40 values.
    QList<QByteArray> doubling;
    for (int i = 0; i < 40; ++i) {
        doubling.append(arrayObject({quint64(i + 1), quint64(i + 1)}));
    }
    doubling.append(trueObject);
    // The reader must reject this rather than expand it.
    EXPECT_FALSE(PropertyList::fromBytes(assembleBinary(doubling)));

    // A key given twice keeps the later value.
    const auto twice = PropertyList::fromBytes(assembleBinary(
        {dictionaryObject({1, 1}, {2, 3}), asciiObject("Key"), asciiObject("first"), asciiObject("second")}));
    // Both key references point at object 1, so the dictionary has one key, and it takes the value
    // of the later pair.
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(twice->keys(), QStringList{QStringLiteral("Key")});
    EXPECT_EQ(twice->string(QStringLiteral("Key")), QStringLiteral("second"));
}

TEST(PropertyList, FilesAreCappedAndMustBeRegular)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray list = "<plist><string>x</string></plist>";
    // Pads a valid list with spaces to exactly maxFileBytes. One byte more is rejected by fromFile
    // and by fromBytes alike.
    const QByteArray atCap = list + QByteArray(PropertyList::maxFileBytes - list.size(), ' ');
    const QString fits = dir.filePath(QStringLiteral("fits.plist"));
    const QString tooBig = dir.filePath(QStringLiteral("too-big.plist"));
    ASSERT_TRUE(test::writeFile(fits, atCap));
    ASSERT_TRUE(test::writeFile(tooBig, atCap + ' '));
    EXPECT_EQ(PropertyList::fromFile(fits)->toString(), QStringLiteral("x"));
    EXPECT_FALSE(PropertyList::fromFile(tooBig));
    EXPECT_FALSE(PropertyList::fromBytes(atCap + ' '));

    const QString link = dir.filePath(QStringLiteral("link.plist"));
    ASSERT_TRUE(QFile::link(fits, link));
    // A symbolic link to a regular file is followed and accepted.
    EXPECT_TRUE(PropertyList::fromFile(link));

    // A named pipe must not block the reader waiting for a writer.
    const QString pipe = dir.filePath(QStringLiteral("pipe.plist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The test returning at all shows that the pipe was rejected without waiting for a writer.
    EXPECT_FALSE(PropertyList::fromFile(pipe));
    // Directories, missing paths and an empty path are rejected too.
    EXPECT_FALSE(PropertyList::fromFile(dir.path()));
    EXPECT_FALSE(PropertyList::fromFile(dir.filePath(QStringLiteral("missing.plist"))));
    EXPECT_FALSE(PropertyList::fromFile(QString()));
}

TEST(PropertyList, RealsIgnoreTheProcessNumericLocale)
{
    // A locale whose decimal separator is a comma, built in the temporary folder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("comma.def")),
                                "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\n"
                                "END LC_NUMERIC\n"));
    QProcess localedef;
    // localedef compiles the definition into a locale folder named comma inside the temporary
    // folder, and LOCPATH then points the C library there.
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-c"), QStringLiteral("-i"), dir.filePath(QStringLiteral("comma.def")),
                     QStringLiteral("-f"), QStringLiteral("ANSI_X3.4-1968"), dir.filePath(QStringLiteral("comma"))});
    localedef.waitForFinished();
    // The numeric locale is saved and restored right after parsing, before any assertion, so a
    // failing assertion cannot leave the comma locale in place.
    const QByteArray previous = std::setlocale(LC_NUMERIC, nullptr);
    ::setenv("LOCPATH", QFile::encodeName(dir.path()).constData(), 1);
    const bool switched = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    const auto list = PropertyList::fromBytes("<plist><real>1.5</real></plist>");
    std::setlocale(LC_NUMERIC, previous.constData());
    ::unsetenv("LOCPATH");
    // Where localedef is missing or the locale could not be built, the test is skipped rather than
    // failed.
    if (!switched) {
        GTEST_SKIP() << "localedef could not build a comma locale";
    }
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->toReal(), 1.5);
}

namespace {

// A binary list whose only object is a date, written by hand: libplist cannot
// write dates outside its 32-bit range.
QByteArray binaryDate(double secondsFromReference)
{
    // Layout: the magic, then one date object of a marker byte and an eight-byte big-endian double
    // ending at byte 17, then a one-byte offset table entry of 8, then the 32-byte trailer.
    QByteArray bytes("bplist00");
    bytes.append(char(0x33));
    quint64 bits = 0;
    // memcpy moves the double's bits into an integer unchanged, so they can be written out byte by
    // byte.
    std::memcpy(&bits, &secondsFromReference, sizeof bits);
    for (int b = 7; b >= 0; --b) {
        bytes.append(char(bits >> (8 * b)));
    }
    bytes.append(char(8)); // offset table: the object starts after the magic
    QByteArray trailer(32, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    // Low byte of the eight-byte object count at trailer bytes 8 to 15; the top object index at 16
    // to 23 stays 0.
    trailer[15] = 1; // one object
    // The offset table starts at byte 17: 8 bytes of magic, 1 marker byte, 8 bytes of double.
    trailer[31] = char(17);
    return bytes + trailer;
}

// A UTC date-time with optional parts, to keep the expected values short.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

} // namespace

TEST(PropertyList, DatesKeepTheirFullRangeAndPrecision)
{
    struct Row {
        double seconds;
        QDateTime date;
    };
    // Seconds count from 2001-01-01T00:00:00Z. For example, -31536000.5 is 365 days and half a
    // second earlier. Because 2000 had 366 days, going back 365 days lands on 2000-01-02, and half
    // a second before that is 2000-01-01T23:59:59.500.
    const Row rows[] = {
        {-63113904000.0, utc(1, 1, 1)},
        {63113904000.0, utc(4001, 1, 1)},
        {-63114076800.0, QDateTime::fromMSecsSinceEpoch(-62135769600000, Qt::UTC)}, // the usual distant past
        {-3000000000.0, utc(1905, 12, 8, 18, 40)},
        {3000000000.0, utc(2096, 1, 25, 5, 20)},
        {-0.25, utc(2000, 12, 31, 23, 59, 59, 750)},
        {-31536000.5, utc(2000, 1, 1, 23, 59, 59, 500)},
        {0.0, utc(2001, 1, 1)},
    };
    for (const Row& row : rows) {
        const std::optional<PropertyList> binary = PropertyList::fromBytes(binaryDate(row.seconds));
        ASSERT_TRUE(binary.has_value()) << row.seconds;
        EXPECT_EQ(binary->toDate(), row.date) << row.seconds;
    }
    // The XML reader must accept the same far years; the expected value comes from Qt's own ISO
    // parser.
    for (const char* text : {"0001-01-01T00:00:00Z", "4001-01-01T00:00:00Z", "1905-12-08T05:20:00Z"}) {
        const auto xml = PropertyList::fromBytes(QByteArray("<plist><date>") + text + "</date></plist>");
        ASSERT_TRUE(xml.has_value()) << text;
        EXPECT_EQ(xml->toDate(), QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate)) << text;
    }
    // Seconds that name no date (NaN, infinity and 1e300) must make the list unreadable rather
    // than give a clamped date.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        EXPECT_FALSE(PropertyList::fromBytes(binaryDate(bad))) << bad;
    }
}

TEST(PropertyList, MalformedXmlValuesMakeTheListUnreadable)
{
    // Each is wrapped alone in a plist element and must fail: trailing text, empty or fractional
    // integers, integers past the 64-bit range on either side, a comma decimal, a word that is no
    // number, impossible dates, a date without the T and zone, invalid base64, content inside
    // true, and an element inside a string.
    const QByteArray bad[] = {
        "<integer>12abc</integer>",
        "<integer></integer>",
        "<integer>1.5</integer>",
        "<integer>" + QByteArray(5000, '7') + "</integer>",
        "<integer>18446744073709551616</integer>",
        "<integer>-9223372036854775809</integer>",
        "<real>1,5</real>",
        "<real>fast</real>",
        "<date>not a date</date>",
        "<date>2024-02-30T00:00:00Z</date>",
        "<date>2024-01-02 03:04:05</date>",
        "<data>!!!</data>",
        "<true>yes</true>",
        "<string>a<b/></string>",
    };
    for (const QByteArray& value : bad) {
        EXPECT_FALSE(PropertyList::fromBytes("<plist>" + value + "</plist>")) << value.left(60).toStdString();
    }
    struct Good {
        QByteArray value;
        qint64 integer;
    };
    // Surrounding spaces and a plus sign are accepted. The largest unsigned value keeps its bits
    // and reads back as -1, like the Negative key of the sample.
    const Good good[] = {
        {"<integer> 42 </integer>", 42},
        {"<integer>+7</integer>", 7},
        {"<integer>-9223372036854775808</integer>", std::numeric_limits<qint64>::min()},
        {"<integer>18446744073709551615</integer>", -1},
    };
    for (const Good& row : good) {
        const auto list = PropertyList::fromBytes("<plist>" + row.value + "</plist>");
        ASSERT_TRUE(list.has_value()) << row.value.toStdString();
        EXPECT_EQ(list->toInteger(), row.integer) << row.value.toStdString();
    }
    // Reals accept exponents and the words nan and +infinity, and base64 data may be surrounded by
    // spaces and a newline.
    const auto reals = PropertyList::fromBytes("<plist><array><real>-0.5e3</real><real>nan</real>"
                                               "<real>+infinity</real><data> aGk= \n</data></array></plist>");
    ASSERT_TRUE(reals.has_value());
    const QList<PropertyList> items = *reals->toArray();
    EXPECT_EQ(items[0].toReal(), -500.0);
    EXPECT_TRUE(std::isnan(*items[1].toReal()));
    EXPECT_EQ(items[2].toReal(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(items[3].toData(), QByteArray("hi"));
}
