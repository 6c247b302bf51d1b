#pragma once

#include "platform/files/FileIdentity.h"

#include <QByteArray>

namespace harborlite::platform {

// renameat2 that never replaces an entry at `to`; on a file system without
// the flag, a check that nothing bears that name, then the rename. 0, or -1
// with errno set.
int renameNoReplace(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to);

// How moving a checked entry went.
struct EntryMove {
    enum class Outcome {
        moved, // the entry expected is at its new name
        failed, // nothing moved; `error` says why
        otherPutBack, // something else bore the name: it moved, and is back at its name
        // The same, but the name was taken again meanwhile: what took it is
        // now at `beside`, a name of its own beside the first name, in the
        // first folder, and the other entry has its name back (or, where the
        // file system cannot swap two names, the other entry is at `beside`).
        otherBeside,
        otherLeft, // something else moved and no name could be given back to it: it is at the new name
    };
    Outcome outcome = Outcome::failed;
    int error = 0;
    QByteArray beside;
};

// Moves the entry `from` of the open folder `fromFolder` to `to` in
// `toFolder`, never over an entry there, when it is `expected`. A rename
// takes whatever bears the name at that moment, which may no longer be what
// was checked before: what moved is compared with `expected` in its new
// place, and anything else is moved back at once. When its name was taken
// again meanwhile, the two swap names (RENAME_EXCHANGE), so that it gets its
// name back; what then lies at `to` is the entry expected (moved) or goes to
// a visible name beside its place, "name (2)", "name (3)"... Nothing is ever
// left under a name of this system's own.
EntryMove moveEntry(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to,
                    const FileIdentity& expected);

} // namespace harborlite::platform
