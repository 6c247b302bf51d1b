#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace harborlite {

// What one removal run reclaimed and what it could not remove.
struct CleanupReport {
    struct Failure {
        QString url;
        QString reason;
        // The system's error number behind the failure (EACCES, EPERM...);
        // 0 for a refusal or a change found since the plan.
        int error = 0;
        // The safety guard refused it, so nothing was tried; every other
        // failure was tried and went wrong.
        bool refused = false;
        // Something was done to it before it failed: a file overwritten, a
        // folder emptied in part or whole. Otherwise it is as it was.
        bool partly = false;
    };

    qint64 reclaimed = 0;
    int removed = 0;
    QList<Failure> failures = {};
    double duration = 0;
    // What an administrator's command deleted for good, whatever the run's
    // mode: counted in `removed`, but neither in the Trash nor shredded.
    // Initialised here so that reports listed field by field may leave it out.
    QStringList removedPermanentlyAsAdministrator = {};
    // What an administrator's command deleted in part, for good: the bytes
    // that went are in `reclaimed`, the rest stays among the failures with
    // the reason it stayed.
    QStringList partlyRemovedPermanentlyAsAdministrator = {};
    // An uninstall's selected items left untouched because the application
    // stayed: they go only once it is gone, so an application that stays
    // keeps its menu entries, launchers and data.
    QStringList keptWithApp = {};
    // The locations shredded, in whole or in part, where the disk may still
    // hold earlier copies of what was overwritten: a file system that writes
    // elsewhere than in place, an overlay's lower layer, blocks shared with
    // another file or a snapshot.
    QStringList copiesMayRemain = {};
};

} // namespace harborlite
