/*
 * Binds a pop-up of the removal modes to the scan session's cleanup mode in both directions.
 * Picking an item writes the mode at that index into the session, and the session's change signal
 * moves the selection back. Item i is titled with title(allRemovalModes[i]), so indices and modes
 * line up.
 */
#include "ui/cleaning/RemovalModePicker.h"

#include "model/ScanSession.h"

#include <QSignalBlocker>

#include <algorithm>

namespace harborlite {

QString RemovalModePicker::title(RemovalMode mode)
{
    switch (mode) {
    case RemovalMode::permanent:
        return tr("Delete permanently");
    case RemovalMode::shred:
        return tr("Shred securely");
    case RemovalMode::trash:
        // Trash falls out of the switch to the default title below. That title also covers any
        // value the cases don't list.
        break;
    }
    return tr("Move to Trash");
}

RemovalModePicker::RemovalModePicker(ScanSession& scans, QWidget* parent)
    : PopUpPicker({}, Kind::glass, parent)
    , scans_(scans)
{
    setObjectName(QStringLiteral("removalModePicker"));
    QStringList titles;
    for (const RemovalMode mode : allRemovalModes) {
        titles.append(title(mode));
    }
    setItems(titles);
    showModelMode();
    connect(this, &PopUpPicker::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            scans_.setCleanupMode(allRemovalModes[static_cast<std::size_t>(index)]);
        }
    });
    connect(&scans_, &ScanSession::cleanupModeChanged, this, &RemovalModePicker::showModelMode);
}

RemovalMode RemovalModePicker::mode() const
{
    // An index of -1, meaning nothing is chosen, reads as the first mode.
    return allRemovalModes[static_cast<std::size_t>(std::max(0, currentIndex()))];
}

QSize RemovalModePicker::sizeHint() const
{
    const QSize fitting = PopUpPicker::sizeHint();
    return {std::max(kLeastWidth, fitting.width()), fitting.height()};
}

void RemovalModePicker::showModelMode()
{
    // Blocking stops setCurrentIndex from emitting currentIndexChanged, which would write the same
    // mode straight back into the session.
    const QSignalBlocker blocker(this);
    const auto mode = std::find(allRemovalModes.begin(), allRemovalModes.end(), scans_.cleanupMode());
    setCurrentIndex(static_cast<int>(mode - allRemovalModes.begin()));
}

} // namespace harborlite
