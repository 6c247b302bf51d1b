/*
 * Builds property lists with libplist for tests, serialising a tree in XML or binary form and
 * writing one as a bundle's Info.plist.
 */
#include "support/PlistFixtures.h"

#include "support/WriteFile.h"

#include <cstdlib>

namespace harborlite::test {

QByteArray xmlList(plist_t root)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    // The serialiser allocates `bytes`; its text is copied into the QByteArray before it and the
    // tree are freed.
    plist_to_xml(root, &bytes, &length);
    QByteArray result(bytes, qsizetype(length));
    plist_to_xml_free(bytes);
    plist_free(root);
    return result;
}

QByteArray binaryList(plist_t root)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    plist_free(root);
    return result;
}

bool writeBundle(const QString& bundlePath, const QList<QPair<QString, QString>>& entries, bool binary)
{
    plist_t info = plist_new_dict();
    for (const auto& [key, value] : entries) {
        // The dictionary takes ownership of each new string node, so freeing the dictionary frees
        // them too.
        plist_dict_set_item(info, key.toUtf8().constData(), plist_new_string(value.toUtf8().constData()));
    }
    const QByteArray bytes = binary ? binaryList(info) : xmlList(info);
    return writeFile(bundlePath + QStringLiteral("/Contents/Info.plist"), bytes);
}

} // namespace harborlite::test
