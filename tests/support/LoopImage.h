#pragma once

#include <QByteArray>
#include <QString>

// A file system of a given type for a test, in an image file of the test's
// tree: made by its mkfs tool, then mounted by a forked child in a mount
// namespace of its own through a loop device that is let go with the mount,
// so nothing stays mounted or attached, whatever becomes of the child.
namespace harborlite::test::LoopImage {

// Makes a sparse image of `megabytes` at `image` holding an empty file
// system of `type` (mkfs.<type>, looked for on the path and in the system's
// sbin folders). Empty when made, else what is missing, for a skip note.
QString make(const QString& image, const QString& type, int megabytes);

// In a forked child acting as root (single-threaded, so it may enter
// namespaces): enters a mount namespace of its own and mounts the image at
// the folder `at` with the file system's `options`. Empty when mounted, else
// what failed, for a skip note.
QString mount(const QString& image, const QString& type, const QString& at, const QByteArray& options = {});

// How many times `marker` occurs in the file (a device's image, read whole).
qsizetype occurrences(const QString& file, const QByteArray& marker);

} // namespace harborlite::test::LoopImage
