#pragma once

#include "platform/files/FileDescriptor.h"
#include "platform/files/PlannedLocation.h"

#include <QByteArray>
#include <QString>

#include <cerrno>

namespace harborlite::platform {

// The way to planned locations at the act. The folder planned to hold a
// location is opened on its real path as planned, from the root, without
// following any link (openat2 with RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH where
// the kernel has it and the path fits PATH_MAX, else one O_NOFOLLOW step at a
// time), and must still be
// that folder (device and inode). Nothing is resolved here: the links that
// existed when the plan was made were resolved then, so one put on the way
// since never redirects the act.
class PlannedWay {
public:
    enum class Steps {
        kernel, // openat2; one step at a time where the kernel lacks it or the path is too long
        oneByOne, // always one O_NOFOLLOW step at a time
    };

    explicit PlannedWay(Steps steps = Steps::kernel);

    // The folder holding a location and the location's name in it.
    struct Parent {
        FileDescriptor folder;
        QByteArray name;
        // 0 when open. ELOOP: the way now holds a link; ESTALE: another
        // folder now has the planned folder's path (see changed()). ENOENT or
        // ENOTDIR: the way is gone, or was never planned; otherwise why a
        // folder on the way could not be opened.
        int error = 0;

        bool changed() const { return error == ELOOP || error == ESTALE; }
    };

    // Opens the folder planned to hold the location and checks it is the one planned.
    Parent openParent(const PlannedLocation& planned) const;

    // Opens the folder at an absolute path that holds no link and no "." or
    // ".." step, without following any link; ELOOP when the path holds one.
    FileDescriptor openFolder(const QString& realPath) const;

private:
    FileDescriptor openBeneath(int start, const QByteArray& relative) const;

    FileDescriptor root_;
    Steps steps_;
};

// The failure of an item whose way or identity changed since the plan.
QString locationChangedText();

} // namespace harborlite::platform
