#pragma once

#include "engine/models/CleanupReport.h"
#include "engine/models/RemovalMode.h"
#include "engine/removal/FilesInHand.h"
#include "platform/files/FileWriter.h"
#include "platform/files/PlannedLocation.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace harborlite {

// The only place that deletes what a user selected. Every location is put to
// the safety guard again right before it is touched; what the guard refuses
// or the removal fails on becomes a failure of the report, in input order.
class Remover {
public:
    using Mode = RemovalMode;
    static constexpr std::array<Mode, 3> allModes = allRemovalModes;

    // Called before each location with the share of locations done, and once at
    // the end with 1 and the last location (the home folder for an empty list).
    using Progress = std::function<void(double fraction, const QString& location)>;

    // Called for each location after it was compared with its plan and right
    // before it is acted on; tests change the world there. An act by name
    // then looks at the name again before it starts.
    using Checked = std::function<void(const platform::PlannedLocation& location)>;

    // Asked between locations, between the entries of a folder and between
    // the chunks of a file being shredded: once it says yes the run stops
    // there, and the report says what was done until then. A folder left
    // partway keeps its bytes freed so far in the report but is not counted
    // as removed, and fails as stopped; a file left partly overwritten keeps
    // its name, length and date, and its failure says how much of it was
    // overwritten; locations not reached are left as they are and reported
    // as stopped (notReachedText()).
    using IsCancelled = std::function<bool()>;

    // `writer` carries shredding's writes and flush; `hand`, when given, holds
    // each file while it is overwritten, where the application's end can cut
    // the shred between two writes (FilesInHand).
    explicit Remover(Mode mode, platform::FileWriter writer = platform::realFileWriter(), Checked checked = {},
                     FilesInHand* hand = nullptr)
        : mode_(mode)
        , writer_(std::move(writer))
        , checked_(std::move(checked))
        , hand_(hand)
    {
    }

    Mode mode() const { return mode_; }

    // The reason of a location the run did not reach before it was stopped.
    static QString notReachedText();

    // Removes each planned location in order and reports what was reclaimed:
    // what the act itself freed in every location removed, or left partway
    // (in Trash mode, a folder's size as measured when it was planned, when
    // the plan carries one). A location that no longer exists is skipped
    // without a failure. `trash` moves an item to the Trash of the volume
    // that really holds it (an item already in a Trash is deleted for good,
    // as moving it again would reclaim nothing); `permanent` deletes it;
    // `shred` overwrites every regular file with random bytes, flushes it to
    // the device, then deletes it, and names in the report each location
    // whose disk may keep earlier copies of what was overwritten (a file
    // system that writes elsewhere than in place, an overlay, blocks shared
    // with another file or a snapshot), counting as reclaimed only what was
    // freed. Links inside a folder are removed as themselves, never
    // followed; no mount is passed: a folder holding one (another volume, or
    // a folder bound there) fails naming it and what is mounted stays whole,
    // the Trash refuses such a folder before anything moves, and another
    // volume below the same mount (a btrfs subvolume) is not entered either.
    // Removing an entry of a Trash also removes its info file. The guard
    // judges both the location as shown and where it really was. Each
    // location is reached on its planned way (platform::PlannedWay): the
    // links that were there when the plan was made are followed, while a link
    // put on the way since, another folder in the planned folder's place, or
    // under a planned name another folder, anything but a regular file, or,
    // for an item chosen for what it holds (and in shred mode for any file),
    // anything but the very file planned, as its scan saw it, fails with "The
    // location changed since the scan" and nothing is done to it. What its
    // folder will not let go (no right to write in it, an immutable or
    // append-only folder, another's item in a sticky folder) is refused
    // before anything is done to it. What is compared is what is acted on,
    // and the item keeps its own name while it is worked on: a folder is
    // opened once in its checked folder, emptied and measured from that
    // descriptor, and removed by name once empty and still bearing that name;
    // a file or link removed for good takes one look and one unlinkat; a file
    // to shred is overwritten through a descriptor compared with the plan,
    // and unlinked once its name is seen to still bear it (a file saved under
    // its name meanwhile stays); an item moved to the Trash must be the one
    // checked when it lands there (anything else that took its name since
    // gets it back, and the location fails as changed). So a run cut at any
    // moment leaves what it did not remove under its own name, or whole in
    // the Trash; a location that fails after something was done to it says
    // what was, and is marked so. Failures whose cause is a missing right read
    // with the word "Permission" and carry their error number.
    CleanupReport remove(const QList<platform::PlannedLocation>& locations, bool userSelected,
                         const Progress& progress = {}, const IsCancelled& isCancelled = {}) const;

private:
    Mode mode_;
    platform::FileWriter writer_;
    Checked checked_;
    FilesInHand* hand_;
};

} // namespace harborlite
