#pragma once

#include "shared/FolderTree.h"

#include <QtGlobal>

#include <string_view>
#include <sys/types.h>
#include <time.h>

namespace harborlite {

// A file of at least the minimum size, as the duplicate search's index walk
// found it: its folder and name stand for its path, which is built only when
// it is read or listed.
struct IndexedFile {
    const FS::FolderTree::Node* folder = nullptr;
    const char* name = nullptr;
    qint64 size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 modifiedNs = 0;

    std::string_view nameView() const { return name; }

    // Whether a serial walk of the roots in name order would meet this file before `other`.
    bool before(const IndexedFile& other) const;

    // A file time in nanoseconds, as `modifiedNs` holds it.
    static qint64 nanoseconds(const timespec& ts);
};

} // namespace harborlite
