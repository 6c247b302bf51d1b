#pragma once

namespace harborlite::Permissions {

// True when every probe folder that exists can be listed. A folder that does
// not exist hides nothing, so a new home without any of them has access; the
// first folder that cannot be listed, or looked at, ends the query with false.
// Touches the file system: call it off the GUI thread.
bool hasFullDiskAccess();

} // namespace harborlite::Permissions
