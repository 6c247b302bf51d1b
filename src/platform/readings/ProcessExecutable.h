#pragma once

#include <QString>

#include <string_view>

namespace harborlite::platform {

// The program a process runs, as the kernel names it.
struct ProcessExecutable {
    // Its path, links resolved; empty when the kernel does not say (a kernel
    // thread, a process gone or another user's).
    QString path;
    // The file was removed or replaced since the program started.
    bool replaced = false;
};

// The executable of the process whose folder of the process file system is
// `processFolder`: its "exe" read as a link, never followed, since following
// it would look at the executable's file system, which may be a network
// volume whose server went away.
ProcessExecutable processExecutable(const QString& processFolder);

// `path` without the mark the kernel puts after a program's path once the
// file was removed or replaced since the program started (" (deleted)").
std::string_view withoutDeletedMark(std::string_view path);

} // namespace harborlite::platform
