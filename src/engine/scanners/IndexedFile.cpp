/*
 * Compares two indexed files through the folder tree's `before`, and turns a timespec into one
 * nanosecond count.
 */
#include "engine/scanners/IndexedFile.h"

namespace harborlite {

bool IndexedFile::before(const IndexedFile& other) const
{
    return FS::FolderTree::before(*folder, nameView(), *other.folder, other.nameView());
}

qint64 IndexedFile::nanoseconds(const timespec& ts)
{
    // Whole seconds scale to nanoseconds and the remainder is added, so {tv_sec 2, tv_nsec 500}
    // gives 2000000500.
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace harborlite
