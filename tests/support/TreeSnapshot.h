#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace harborlite::test {

// Every entry below `root` (links not followed), by path, with its kind and
// mode and what it holds: a link's target, a regular file's SHA-256.
QMap<QString, QByteArray> snapshot(const QString& root);

// The snapshot without the entries at or below any of `locations`.
QMap<QString, QByteArray> outside(QMap<QString, QByteArray> entries, const QStringList& locations);

// A file's bytes, or "<unreadable>".
QByteArray contents(const QString& path);

// What a file or folder holds: a file's entry in a snapshot under the empty
// path, or the snapshot of a folder with paths relative to it.
QMap<QString, QByteArray> bytesOf(const QString& location);

// The entries below `root` whose names start with ".harborlite", a prefix no
// user's file has: what a removal would have left under a hidden name of its
// own. Only names are read, so no access time changes.
QStringList namesOfOurOwn(const QString& root);

} // namespace harborlite::test
