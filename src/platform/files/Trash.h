#pragma once

#include "platform/files/FileDescriptor.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/PlannedLocation.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// The freedesktop.org Trash. A trash can is a folder holding `files` (the
// trashed items) and `info` (one "<name>.trashinfo" per item, giving its
// original path and deletion date). The home trash can is <xdgDataHome>/Trash;
// a volume's cans are <top>/.Trash/<uid> (only when .Trash is a real folder with
// the sticky bit) and <top>/.Trash-<uid>, where <top> is the volume's mount point.
namespace harborlite::platform::Trash {

// <xdgDataHome>/Trash.
QString homeTrash();

// The user's trash cans on the volume mounted at `top` that exist and may be
// used (real folders of the user's own), in that order. Nothing is created.
QStringList volumeTrashes(const QString& top);

struct MoveResult {
    QString trashedAs; // where the item now is, inside a `files` folder
    // Why it was not moved. When something else than the item checked bore
    // its name as it was moved, that was put back and the reason is "The
    // location changed since the scan", followed by where something else
    // that took the place now lies when that is not at the item's name.
    std::optional<QString> failure;
    int error = 0; // the system's error number behind the failure, if any
};

// Moves the item (a link moves as itself) into the trash can of its volume,
// the longest of platform::mountPoints() at or above the folder that really
// holds it: the home can when the home can lies on that volume too (created
// when missing), else the volume's shared .Trash folder for the user or its
// .Trash-<uid>, either created (mode 0700) when missing. A folder with a mount
// point below it (on the mount table of the run) is refused: it would take
// what is mounted there into the Trash. The info file is written first under
// a name no other item uses ("name", "name.2", ...), with
// the location as planned, absolute in the home can and relative to the
// volume's top in a volume can. Never copies: an item that no trash can on its
// own volume can take is a failure. The folder holding the item is reached
// on its planned way (PlannedWay): a link put on it since the plan, or
// another folder in its place, is a failure, never a detour.
MoveResult moveToTrash(const PlannedLocation& location);

// Moves the items of one run to the Trash, as moveToTrash() does: the mount
// table is read once, and each trash can is found, made ready and opened
// once, so that each item costs a few system calls.
class Mover {
public:
    Mover();

    // Moves the entry of `parentFolder` (a folder the caller opened on its
    // planned way and checked, whose real path is `realFolder`) that the user
    // saw as `location`, renaming it out of that folder, never reaching it by
    // its path. What bore its name when it was moved must be `expected`:
    // anything else is put back (platform::moveEntry) and the move fails.
    MoveResult move(const QString& location, int parentFolder, const QString& realFolder, const FileIdentity& expected);

    // The info file of an entry lying directly in a trash can's `files`
    // folder (the home can, or a volume can of the user on the mount table of
    // the run); absent for any other location.
    std::optional<QString> infoFileOf(const QString& location) const;
    // Whether the location lies below (not at) the `files` folder of a trash
    // can of the user: it has already been moved to the Trash.
    bool isInsideTrash(const QString& location) const;

private:
    struct Can {
        QString path;
        QString real; // its links resolved
        FileDescriptor files;
        FileDescriptor info;
    };
    const Can* can(const QString& top, const QString& item, MoveResult& refusal);
    QString topOf(const QString& realFolder);

    // The info file's deletion date, written again only when the second changes.
    QByteArray deletionDate();

    QStringList mountPoints_;
    qint64 dateSecond_ = -1;
    QByteArray dateText_;
    QString homeTrash_;
    QString homeTop_;
    std::map<QString, Can> cans_; // by the mount point they serve
    QHash<QString, QString> tops_; // the mount point holding each real folder met
};

} // namespace harborlite::platform::Trash
