#pragma once

#include "shared/DamagedFileKeeper.h"
#include "widgets/host/WidgetPlacement.h"

#include <QString>

#include <functional>
#include <vector>

namespace harborlite {

// The host's own file of placed widgets (nothing is shared with the
// application), read only when it is a regular file (a link to one is
// followed) of at most kLargestFile bytes, opened without blocking. Loading
// never fails:
// - Missing, it reads as no placements.
// - Unreadable (no right to read it, an I/O error, not a regular file, too
//   large), it reads as no placements and is never written: the host keeps
//   what is placed in memory until it quits, the user's file stays as it was
//   and one warning says so.
// - Cut short, it keeps the entries that ended before the damage; entries
//   that are malformed, repeat an identifier or name a kind or family the
//   plug-in does not offer are dropped. A file that needed any of this is
//   kept beside as `placements.json.bad-<time>`, the repaired list is written
//   in its place and one warning says so. While it cannot be moved aside (a
//   folder it may not be renamed in) it is never written over: each save
//   tries to move it aside first and writes nothing when it still cannot.
class PlacementStore {
public:
    using Offers = std::function<bool(const QString& kind, WidgetFamily family)>;

    // Larger files are not placement lists.
    static constexpr qint64 kLargestFile = 1 << 20;

    struct Loaded {
        std::vector<WidgetPlacement> placements;
        // False on the first run, when there is no file yet.
        bool existed = false;
        // True when the file held anything that was dropped.
        bool repaired = false;
        // True when the file is there but could not be read.
        bool unreadable = false;
    };

    explicit PlacementStore(QString filePath);

    // placements.json in the host's configuration folder
    // (<XDG config home>/harborlite-widget-host).
    static QString standardFilePath();

    const QString& filePath() const { return filePath_; }

    Loaded load(const Offers& offers);
    // Replaces the file in one rename; false (with a warning) when it cannot,
    // and false without a word when loading found the file unreadable or
    // damaged and it still cannot be kept aside.
    bool save(const std::vector<WidgetPlacement>& placements);

private:
    QString filePath_;
    // False once loading found a file it could not read: it is then never written.
    bool writable_ = true;
    DamagedFileKeeper damaged_;
};

} // namespace harborlite
