#pragma once

#include "engine/models/CleanupReport.h"
#include "engine/models/ScanItem.h"

#include <QList>
#include <QString>

#include <optional>

// The Shredder screen's texts, as plain values.
namespace harborlite::ShredderPresentation {

// "<n> item(s) · <size>".
QString barTitle(qsizetype targets, qint64 totalSize);
// "Permanently destroy <n> item(s)?".
QString dialogTitle(qsizetype targets);
// "Shred <size>".
QString destroyButtonTitle(qint64 totalSize);
// What the screen does: that what it shreds cannot be recovered, unless
// `keepingCopies` of the listed targets lie where their disk may keep
// earlier copies (a file system that writes elsewhere than in place, an
// overlay, blocks shared with another file or a snapshot).
QString subtitle(qsizetype keepingCopies);
// The confirmation's warning: that the contents cannot be recovered, or,
// when `keepingCopies` of the targets lie where earlier copies may remain,
// that those may; and, when targets are links, that only the links go: a
// link is removed as itself, never what it points to.
QString dialogMessage(const QList<ScanItem>& targets, qsizetype keepingCopies = 0);

// Whether the target was a link when it was added.
bool isLink(const ScanItem& target);
// The line a link's row adds under its folder; none for anything else.
std::optional<QString> linkNote(const ScanItem& target);

struct Banner {
    QString title;
    QString message;
    bool isError;

    bool operator==(const Banner&) const = default;
};

// "Shredded", "Shredded with skips" when something failed, "Nothing was
// shredded" when something failed and nothing was done (not even a file
// overwritten that could not be removed); "<n> item(s) destroyed, <size>
// reclaimed.", that earlier copies may remain on the disk where it may keep
// them, then "<k> item(s) were protected and left alone." for what the
// safety guard refused, and why the first other failure happened (and how
// many more there were). An error whenever anything failed.
Banner banner(const CleanupReport& report);

} // namespace harborlite::ShredderPresentation
