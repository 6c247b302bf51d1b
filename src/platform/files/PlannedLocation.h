#pragma once

#include "platform/files/FileIdentity.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace harborlite::platform {

// A location as it was when a plan was made (a scan listed it, the user added
// it, an uninstall plan named it), carried to the act. The links on the way
// that existed then are resolved once, here; the location's own name is never
// followed. The act walks to the real folder without following any link and
// compares what it finds with the identities kept (PlannedWay), so a link
// that was there is followed as planned and anything changed since is found.
// Plans hold identities, never open descriptors: a list of results may live
// for hours and hold thousands of items.
struct PlannedLocation {
    enum class Kind {
        none, // nothing was there
        folder,
        file, // a regular file
        link,
        other, // a pipe, socket or device
    };

    // Why it was chosen, which says what the act must find under its name.
    enum class Choice {
        // For what it holds (a duplicate, a large or old file, a file given
        // to the Shredder, an application): the very entry planned, in every
        // mode.
        contents,
        // For where it lies (a cache, a log, a trace): in Trash or permanent
        // mode any regular file now under a file's name (its program may have
        // saved it again since), in every mode any link under a link's; a
        // file to shred is still the one planned.
        place,
    };

    // What the scan that chose a file for its contents read of it then: the
    // file, and for a duplicate the length and modification time at which
    // its contents were compared. The act finds all of them unchanged.
    struct Seen {
        FileIdentity identity;
        std::optional<qint64> size = std::nullopt;
        std::optional<qint64> modifiedNs = std::nullopt;

        bool operator==(const Seen&) const = default;
    };

    // The location as the user saw and chose it; reports name it.
    QString shown;
    // The real path of the folder holding it, as it was then; empty when the
    // folder could not be resolved (it did not exist, say).
    QString parent;
    // Its name in that folder.
    QString name;
    FileIdentity parentIdentity;
    // The entry itself, never followed; zero when nothing was there.
    FileIdentity identity;
    Kind kind = Kind::none;
    Choice choice = Choice::contents;
    // Filled by the scan that chose it, and kept when the scan's items are
    // planned; none for everything else.
    std::optional<Seen> seen = std::nullopt;
    // The space it took when it was planned, when its planner measured it (a
    // scan measures what it lists): what a move to the Trash counts as
    // reclaimed, rather than walk a folder again once it is in the can.
    std::optional<qint64> size = std::nullopt;

    bool hasParent() const { return !parent.isEmpty(); }
    // Where it really was: the real folder and the name.
    QString resolved() const;

    // A location no plan was made for: the act finds no way to it.
    static PlannedLocation unplanned(const QString& shown);

    bool operator==(const PlannedLocation&) const = default;
};

// Makes planned locations. Each folder holding them is resolved once per
// planner, so planning the thousands of items of one scan reads each of their
// folders once and each item with one lstat.
class LocationPlanner {
public:
    PlannedLocation plan(const QString& location, PlannedLocation::Choice choice = PlannedLocation::Choice::contents);

private:
    struct Folder {
        QString real;
        FileIdentity identity;
    };
    const Folder& folder(const QString& shownFolder);

    QHash<QString, Folder> folders_;
};

// The location with every link on it resolved now (realpath; one step at a
// time through descriptors when the path is longer than PATH_MAX); none when
// it does not exist or cannot be reached.
std::optional<QString> realPath(const QString& location);

// Plans the locations now, chosen as `choice` says.
PlannedLocation planLocation(const QString& location,
                             PlannedLocation::Choice choice = PlannedLocation::Choice::contents);
QList<PlannedLocation> planLocations(const QStringList& locations,
                                     PlannedLocation::Choice choice = PlannedLocation::Choice::contents);

} // namespace harborlite::platform
