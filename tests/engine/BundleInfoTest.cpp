/*
 * These tests check that BundleInfo::read opens a bundle folder's Info.plist and returns a record
 * of six optional strings. The list may be XML or binary, and may sit under Contents or at the top
 * of the folder. The local helper info builds the expected records. A field whose value is missing
 * or not a string comes back absent. A list that cannot be used leaves every field of the record
 * absent. A path that is not a folder gives no record at all.
 */
#include "engine/formats/BundleInfo.h"

#include "support/PlistFixtures.h"
#include "support/WriteFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harborlite;

namespace {

// The fields are given in record order: identifier, name, display name, short version, version,
// executable. Trailing fields left out stay std::nullopt, so info(std::nullopt) is a record with
// every field absent.
BundleInfo info(std::optional<QString> identifier, std::optional<QString> name = std::nullopt,
                std::optional<QString> displayName = std::nullopt, std::optional<QString> shortVersion = std::nullopt,
                std::optional<QString> version = std::nullopt, std::optional<QString> executable = std::nullopt)
{
    return BundleInfo{std::move(identifier),   std::move(name),    std::move(displayName),
                      std::move(shortVersion), std::move(version), std::move(executable)};
}

} // namespace

TEST(BundleInfo, ReadsTheDeclaredStringsFromXmlAndBinaryLists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<QPair<QString, QString>> entries = {
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Editor")},
        {QStringLiteral("CFBundleName"), QStringLiteral("Editor")},
        {QStringLiteral("CFBundleDisplayName"), QString()},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.1")},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("1234")},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("editor")},
    };
    const BundleInfo expected = info(QStringLiteral("com.example.Editor"), QStringLiteral("Editor"), QString(),
                                     QStringLiteral("2.1"), QStringLiteral("1234"), QStringLiteral("editor"));
    // Each pass writes the same entries in one form to its own folder, so both bundles live side
    // by side in the temporary directory. The streamed flag shows which form failed.
    for (const bool binary : {false, true}) {
        const QString bundle = dir.filePath(binary ? QStringLiteral("Binary.app") : QStringLiteral("Xml.app"));
        ASSERT_TRUE(test::writeBundle(bundle, entries, binary));
        EXPECT_EQ(BundleInfo::read(bundle), expected) << binary;
    }
}

TEST(BundleInfo, FallsBackAndLeavesFieldsAbsent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // A flat bundle keeps its list at the top.
    plist_t flat = plist_new_dict();
    plist_dict_set_item(flat, "CFBundleIdentifier", plist_new_string("com.example.flat"));
    // Only the identifier is set, so the other five fields of the expected record stay absent.
    ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("Flat.app/Info.plist")), test::xmlList(flat)));
    EXPECT_EQ(BundleInfo::read(dir.filePath(QStringLiteral("Flat.app"))), info(QStringLiteral("com.example.flat")));

    // Values of another type are absent, not converted.
    plist_t typed = plist_new_dict();
    // Both keys hold unsigned integers instead of strings. The record still exists, but both
    // fields read as absent, the same as the all-absent record.
    plist_dict_set_item(typed, "CFBundleIdentifier", plist_new_uint(7));
    plist_dict_set_item(typed, "CFBundleVersion", plist_new_uint(1234));
    ASSERT_TRUE(
        test::writeFile(dir.filePath(QStringLiteral("Typed.app/Contents/Info.plist")), test::binaryList(typed)));
    EXPECT_EQ(BundleInfo::read(dir.filePath(QStringLiteral("Typed.app"))), info(std::nullopt));

    // A list that is not a dictionary, a corrupt list and no list: an empty record.
    plist_t array = plist_new_array();
    ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("Array.app/Contents/Info.plist")), test::xmlList(array)));
    // The XML is cut off after an open dict, so parsing fails rather than yielding a partial
    // record.
    ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("Corrupt.app/Contents/Info.plist")), "<plist><dict>"));
    // Empty.app has a Contents folder but no Info.plist in it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Empty.app/Contents")));
    for (const char* name : {"Array.app", "Corrupt.app", "Empty.app"}) {
        EXPECT_EQ(BundleInfo::read(dir.filePath(QLatin1String(name))), info(std::nullopt)) << name;
    }

    // Only a folder opens as a bundle.
    ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("File.app")), "not a folder"));
    // EXPECT_FALSE means read gives no record here, unlike the cases above, which give a record
    // with every field absent. A plain file named like a bundle and a missing path both end up
    // here.
    EXPECT_FALSE(BundleInfo::read(dir.filePath(QStringLiteral("File.app"))));
    EXPECT_FALSE(BundleInfo::read(dir.filePath(QStringLiteral("Missing.app"))));
}
