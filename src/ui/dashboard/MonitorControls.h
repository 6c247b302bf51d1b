#pragma once

#include "ui/components/GlassPanel.h"

#include <QString>

#include <functional>

namespace harborlite {

class AppearanceRow;
class MonitorSettings;
class PlacementChipRow;
class PopUpPicker;
class RoleLabel;
class SwitchToggle;
class UpdateChecker;
class UpdatesRow;

// The Widgets screen's settings card: the menu-bar monitor switch beside the
// refresh interval, then between dividers the appearance row, the updates row
// and the chip rows of the window top bar and the menu bar. Every control
// writes its preference at once; refresh() shows what is stored. Under the
// switch a note says when the desktop has no tray for the monitor to stand in.
class MonitorControls : public GlassPanel {
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 22;
    static constexpr int kPickerWidth = 128;
    // Between the switch and the note under it.
    static constexpr int kNoteSpacing = 4;

    // "1 second" below 2, else the whole number and " seconds".
    static QString intervalTitle(double seconds);

    // `openUpdateSheet` presents the update sheet.
    MonitorControls(MonitorSettings& settings, UpdateChecker& updates, std::function<void()> openUpdateSheet,
                    QWidget* parent = nullptr);

    SwitchToggle* menuBarSwitch() const { return menuBarSwitch_; }
    // The note under the switch, shown while no tray is running.
    RoleLabel* trayNote() const { return trayNote_; }
    PopUpPicker* intervalPicker() const { return picker_; }
    AppearanceRow* appearanceRow() const { return appearance_; }
    UpdatesRow* updatesRow() const { return updates_; }
    PlacementChipRow* topBarRow() const { return topBar_; }
    PlacementChipRow* menuBarRow() const { return menuBar_; }

    void refresh();
    // Shows or hides the note that no tray is running; the switch stays as
    // the user set it.
    void setTrayMissing(bool missing);

private:
    MonitorSettings& settings_;
    SwitchToggle* menuBarSwitch_;
    RoleLabel* trayNote_;
    PopUpPicker* picker_;
    AppearanceRow* appearance_;
    UpdatesRow* updates_;
    PlacementChipRow* topBar_;
    PlacementChipRow* menuBar_;
};

} // namespace harborlite
