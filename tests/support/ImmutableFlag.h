#pragma once

#include <QString>

namespace harborlite::test {

// Sets or clears the immutable flag of the file or folder at `path` (never
// through a link); false when this file system or this process may not.
bool setImmutable(const QString& path, bool immutable);

} // namespace harborlite::test
