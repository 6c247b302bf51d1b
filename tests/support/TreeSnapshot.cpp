/*
 * Records folder trees as text so that tests can compare them. snapshot walks a tree and maps each
 * path to entryValue's text, outside drops chosen subtrees from such a map, and bytesOf rebases
 * paths onto the folder so that trees in different places compare equal. namesOfOurOwn looks only
 * at the names of entries.
 */
#include "support/TreeSnapshot.h"

#include "platform/PathText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace harborlite::test {

namespace {

// An entry's kind and mode, and a link's target or a regular file's SHA-256.
QByteArray entryValue(const QString& path)
{
    struct stat st { };
    ::lstat(QFile::encodeName(path).constData(), &st);
    // The mode, written in octal, carries both the kind bits and the permissions; a 0644 regular
    // file, for example, starts "100644:" and then has its hash.
    QByteArray value = QByteArray::number(st.st_mode, 8) + ':';
    if (S_ISLNK(st.st_mode)) {
        // Because lstat does not follow a link, the link's own target text is recorded rather than
        // what it points to.
        value += QFile::encodeName(QFileInfo(path).symLinkTarget());
    } else if (S_ISREG(st.st_mode)) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        value += QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    }
    return value;
}

} // namespace

QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> entries;
    // Hidden and System take in dot files and special entries; without FollowSymlinks, a link to a
    // folder is listed but not walked into.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(path, entryValue(path));
    }
    return entries;
}

QMap<QString, QByteArray> outside(QMap<QString, QByteArray> entries, const QStringList& locations)
{
    // An entry is removed when platform::isBelow holds for its path and any one of the locations.
    entries.removeIf([&](const auto& entry) {
        return std::any_of(locations.begin(), locations.end(),
                           [&](const QString& l) { return platform::isBelow(entry.key(), l); });
    });
    return entries;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker rather than no bytes, so it does not compare
    // equal to an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QMap<QString, QByteArray> bytesOf(const QString& location)
{
    if (QFileInfo(location).isFile()) {
        // A single file has no relative path, so it sits under the empty key.
        return {{QString(), entryValue(location)}};
    }
    QMap<QString, QByteArray> entries;
    const QMap<QString, QByteArray> all = snapshot(location);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // The location's length is cut off each path: location "/t/a" and path "/t/a/x/y" give
        // "/x/y", keeping the leading slash.
        entries.insert(it.key().mid(location.size()), it.value());
    }
    return entries;
}

QStringList namesOfOurOwn(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only the entry's own name is tested, so a match is found at any depth.
        if (it.fileName().startsWith(QLatin1String(".harborlite"))) {
            found << path;
        }
    }
    return found;
}

} // namespace harborlite::test
