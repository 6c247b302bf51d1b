#pragma once

#include "engine/models/InstalledApp.h"
#include "engine/models/PackageReceipt.h"
#include "engine/models/ScanItem.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/PlannedLocation.h"

#include <QList>

#include <optional>

namespace harborlite {

// What uninstalling one application would remove; the user may flip single
// items between planning and uninstalling.
struct UninstallPlan {
    InstalledApp app;
    // Support files, largest first, all selected.
    QList<ScanItem> leftovers;
    // Locations the application's installer packages placed, largest first, none selected.
    QList<ScanItem> installedResidue;
    QList<PackageReceipt> receipts;
    // The application's file as it was when planned (AppImages), so that a file
    // or a link put under its name since is never taken for it when quitting.
    std::optional<platform::FileIdentity> appFile;
    // Where the application (`app.url`) was when planned, as its removal
    // and the administrator's retry check it.
    platform::PlannedLocation appLocation;

    QString id() const { return app.bundleID; }
    // The planned location of `app.url`, with the application's size when it
    // was measured; an unplanned one when no plan was made for it, which the
    // removal never acts on.
    platform::PlannedLocation plannedApp() const
    {
        if (appLocation.shown != app.url) {
            return platform::PlannedLocation::unplanned(app.url);
        }
        platform::PlannedLocation located = appLocation;
        if (app.size > 0) {
            located.size = app.size;
        }
        return located;
    }
};

} // namespace harborlite
