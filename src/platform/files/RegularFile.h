#pragma once

#include <QByteArray>
#include <QString>

namespace harborlite::platform {

// A file another program may have put in place read whole, as every reader of
// such a file must: only a regular file, never blocking on a named pipe, never
// reading a device or a file without end, and no more than a given size.
struct RegularFile {
    enum class Status { read, missing, notAFile, tooLarge, unreadable };
    // Whether a symbolic link at the path is followed to its target or is no
    // file at all.
    enum class Links { follow, refuse };

    Status status = Status::unreadable;
    // The file's bytes when it was read; empty otherwise.
    QByteArray bytes;
    // The system's error number when the file is missing or unreadable.
    int error = 0;

    // Missing when nothing is at the path (or a step of it is not a folder);
    // too large when it holds more than `maxBytes`, also when it grew past them
    // while it was read.
    static RegularFile read(const QString& path, qint64 maxBytes, Links links);
};

} // namespace harborlite::platform
