#pragma once

#include "engine/models/CleanupReport.h"
#include "engine/models/InstalledApp.h"
#include "engine/models/RemovalMode.h"
#include "engine/models/UninstallPlan.h"
#include "shared/PaletteRole.h"

#include <QList>
#include <QString>

#include <optional>

// What the uninstall pane shows for the selected application, as plain values.
namespace harborlite::UninstallPresentation {

struct Pill {
    QString text;
    PaletteRole tint;
    std::optional<QString> symbol;

    bool operator==(const Pill&) const = default;
};

struct Header {
    QString name;
    // "Version <v> · <bundle id>".
    QString detail;
    // The size, then "System-wide", then "Protected" when they apply.
    QList<Pill> pills;
};

Header header(const InstalledApp& app, bool isProtected);

// What stands between the header and the bar.
enum class Middle { planning, cards, nothing };
Middle middle(bool isPlanning, bool hasPlan);

struct Bar {
    QString title;
    QString detail;
    bool isEnabled;
    bool isBusy;
};

// The application's size plus the selected leftovers and the selected
// installed system-wide items; sums saturate instead of wrapping.
qint64 removalTotal(const UninstallPlan& plan);
qsizetype selectedSupportCount(const UninstallPlan& plan);
qint64 total(const QList<ScanItem>& items);

// "Removes <total>" beside what goes; a package's application, which is
// never removed here, says that nothing is.
Bar bar(const UninstallPlan& plan, bool isProtected, bool isRemoving);

// What the leftovers card says when the plan lists none: a bundle keeps
// everything inside it; a package's application gets no guessed leftovers.
QString noLeftoversText(const InstalledApp& app);

// "Removing these also forgets <r> installer receipt(s), which needs an
// administrator password."; none without receipts.
std::optional<QString> receiptLine(qsizetype receipts);

struct Banner {
    QString title;
    QString message;
    bool isError;

    bool operator==(const Banner&) const = default;
};

// What an uninstall of the application in the mode did, in the report's
// words. The title says how the application itself fared: "<name> removed",
// "Removed with skips" when it went and something else stayed, "Could not
// remove <name>" when it stayed whole, "<name> partly removed" when an
// administrator's command took part of it. The message gives, in order: why
// the application stayed, "<bytes> reclaimed from <n> item(s).", what the
// administrator's command took in part and why the rest stayed, what stayed
// with an application that stayed ("“<item>” stayed with <name>.", "“<item>”
// and <m> more item(s) stayed with <name>."), "<k> item(s) were protected."
// for what the safety guard refused, why the first other
// item was skipped (and how many more were), and that the administrator's
// command deleted the application for good (in shred mode, without
// shredding). An error whenever anything failed.
Banner banner(const InstalledApp& app, RemovalMode mode, const CleanupReport& report);

} // namespace harborlite::UninstallPresentation
