#pragma once

#include "engine/models/ScanItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <optional>

namespace harborlite {

// The Shredder's list of targets. A location is first pending while its size
// is measured (off the GUI thread), then listed; listed targets keep the
// order in which they were added, whichever measurement ends first. One
// location is one target, listed or pending: "/a/b" and "/a/b/" are the same
// location. A run takes the listed targets; only those leave the list when
// the run ends, so what is added meanwhile stays for the next one. Adding a
// location and taking in its measurement cost a look-up each, however long
// the list: thousands of files added at once are listed in proportion to
// their number.
class ShredderTargets {
public:
    // What measuring found; none when the location no longer exists. The
    // location is planned when it is measured, just after it was added: a
    // link on its way then (a linked documents folder) is followed as
    // planned when it is shredded, anything changed since is refused.
    struct Measurement {
        qint64 size = 0;
        std::optional<QDateTime> modified;
        platform::PlannedLocation planned{};
        // Its disk may keep earlier copies of what a shred overwrites there.
        bool copiesMayRemain = false;
    };

    // A target just listed, with its place in the order of adding: a target
    // added later has a greater place.
    struct Listed {
        ScanItem item;
        quint64 place = 0;
    };

    // The path the list compares and shreds: repeated and trailing slashes
    // dropped, nothing resolved (a link stays the link, ".." stays for the
    // removal engine to refuse).
    static QString normalized(const QString& path);

    // Takes the locations in order, skipping relative paths and those already
    // listed or pending (a location repeated in the batch counts once), and
    // returns the ones to measure.
    QStringList add(const QStringList& paths);

    // The measurement of a pending location arrived: it becomes a listed
    // target in its place in the order (returned), or goes when it no longer
    // exists. A location no longer pending (removed meanwhile) is ignored.
    std::optional<Listed> measured(const QString& path, const std::optional<Measurement>& measurement);

    // The listed targets, in the order they were added.
    QList<ScanItem> listed() const;
    bool isListed(const QUuid& id) const { return placeOfId_.contains(id); }
    // How many of these targets (of all listed ones) lie where their disk
    // may keep earlier copies of what a shred overwrites.
    qsizetype keepingCopies(const QList<ScanItem>& targets) const;
    qsizetype listedKeepingCopies() const { return keepingCopies_.size(); }
    qsizetype listedCount() const { return placeOfPath_.size() - pending_; }
    qsizetype pendingCount() const { return pending_; }
    bool isEmpty() const { return entries_.empty(); }
    // The listed targets' sizes added up, held at the largest count rather
    // than wrapping.
    qint64 totalSize() const { return total_; }

    // Removes the listed target with that identifier.
    void remove(const QUuid& id);
    // Removes the listed targets with these identifiers (those of a finished run).
    void removeAll(const QSet<QUuid>& ids);

private:
    struct Entry {
        QString path;
        std::optional<ScanItem> item;
    };

    void erase(std::map<quint64, Entry>::iterator entry);
    void addUpTotal();

    // By place.
    std::map<quint64, Entry> entries_;
    QHash<QString, quint64> placeOfPath_;
    QHash<QUuid, quint64> placeOfId_;
    QSet<QUuid> keepingCopies_;
    quint64 nextPlace_ = 0;
    qsizetype pending_ = 0;
    // Added to as targets are listed, worked out again when some leave.
    qint64 total_ = 0;
};

} // namespace harborlite
