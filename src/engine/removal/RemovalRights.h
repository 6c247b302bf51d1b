#pragma once

#include <sys/stat.h>

// Whether the acting user may take entries out of a folder, as far as can be
// known before anything is done: so an item its folder will not let go is
// refused whole, before a byte is overwritten or an entry removed, rather
// than damaged by an act whose last step is refused.
namespace harborlite::RemovalRights {

// What a folder allows.
struct Folder {
    // Why no entry may be taken out of it: EACCES without the right to write
    // in it and search it (as the acting user), EROFS on a read-only file
    // system, EPERM when it is immutable or append-only; 0 when entries may go.
    int error = 0;
    // Sticky (and neither the acting user's nor theirs to override): only
    // entries of the acting user's own may go.
    bool ownEntriesOnly = false;
};

// Looks at the open folder `fd` (any descriptor of it, O_PATH included; its
// flags are read through a descriptor opened for reading, and pass unread
// where it cannot be read).
Folder ofFolder(int fd);

// Why the entry `entry` (its fstatat, not followed) may not be taken out of
// a folder that allows `folder`: the folder's own refusal, else EPERM for
// another's entry of a sticky folder; 0 when it may.
int ofEntry(const Folder& folder, const struct stat& entry);

} // namespace harborlite::RemovalRights
