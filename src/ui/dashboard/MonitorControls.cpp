/*
 * Builds the monitor settings panel. It holds the menu bar monitor switch with its tray note and
 * the refresh interval picker, then AppearanceRow, UpdatesRow and two PlacementChipRows for the
 * top bar and menu bar lists, separated by hairlines. User input goes straight into
 * MonitorSettings. refresh() reads the settings back into the switch and picker and passes the
 * call on to each child row, so the owner calls it after settings change. setTrayMissing() shows
 * or hides the note under the switch.
 */
#include "ui/dashboard/MonitorControls.h"

#include "model/MonitorSettings.h"
#include "ui/components/HairlineDivider.h"
#include "ui/components/PopUpPicker.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/SwitchToggle.h"
#include "ui/dashboard/AppearanceRow.h"
#include "ui/dashboard/PlacementChipRow.h"
#include "ui/dashboard/UpdatesRow.h"
#include "ui/theme/TypeStyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace harborlite {

QString MonitorControls::intervalTitle(double seconds)
{
    if (seconds < 2) {
        return QCoreApplication::translate("MonitorControls", "1 second");
    }
    return QCoreApplication::translate("MonitorControls", "%1 seconds").arg(static_cast<qlonglong>(seconds));
}

MonitorControls::MonitorControls(MonitorSettings& settings, UpdateChecker& updates,
                                 std::function<void()> openUpdateSheet, QWidget* parent)
    : GlassPanel(kCornerRadius, std::nullopt, parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("monitorControls"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* first = new QHBoxLayout;
    first->setSpacing(14);
    menuBarSwitch_ =
        new SwitchToggle(settings_.showMenuBarMonitor(), SwitchToggle::ControlSize::regular, Palette::accent(), this);
    menuBarSwitch_->setObjectName(QStringLiteral("menuBarSwitch"));
    menuBarSwitch_->setLabel(
        SwitchToggle::Label{tr("Menu bar monitor"), TypeStyle::font(12.5, QFont::DemiBold),
                            tr("Shows live readings in the macOS menu bar, with a dropdown panel."),
                            TypeStyle::font(10.5, QFont::Normal), 1});
    // The switch's new state is stored at once; refresh() later brings the switch back in line
    // with whatever the settings hold.
    connect(menuBarSwitch_, &SwitchToggle::flipped, this, [this](bool on) { settings_.setShowMenuBarMonitor(on); });
    // The switch, and under it, while the desktop has no tray, why it shows nothing.
    auto* menuBarColumn = new QVBoxLayout;
    menuBarColumn->setSpacing(kNoteSpacing);
    // The stretches above and below centre the switch, and the note when shown, vertically beside
    // the refresh column.
    menuBarColumn->addStretch(1);
    menuBarColumn->addWidget(menuBarSwitch_, 0, Qt::AlignLeft);
    trayNote_ = new RoleLabel(
        tr("No system tray is running on this desktop, so the monitor has nowhere to appear until one starts."),
        Palette::warning(), TypeStyle::font(10.5, QFont::Medium), this);
    trayNote_->setObjectName(QStringLiteral("trayNote"));
    trayNote_->setWordWrap(true);
    trayNote_->hide();
    menuBarColumn->addWidget(trayNote_);
    menuBarColumn->addStretch(1);
    first->addLayout(menuBarColumn, 1);
    first->addSpacing(12);

    auto* refresh = new QVBoxLayout;
    refresh->setSpacing(3);
    auto* refreshTitle =
        new RoleLabel(tr("Refresh every"), Palette::inkSecondary(), TypeStyle::font(10.5, QFont::Medium), this);
    refreshTitle->setObjectName(QStringLiteral("refreshTitle"));
    QStringList titles;
    // Entries follow intervalChoices' order, so a picker index maps straight back to its interval.
    for (const double seconds : MonitorSettings::intervalChoices) {
        titles.append(intervalTitle(seconds));
    }
    picker_ = new PopUpPicker(titles, PopUpPicker::Kind::glass, this);
    picker_->setObjectName(QStringLiteral("intervalPicker"));
    picker_->setAccessibleName(tr("Refresh every"));
    picker_->setFixedWidth(kPickerWidth);
    connect(picker_, &PopUpPicker::activated, this, [this](int index) {
        // Indexes outside the choices, such as -1, are ignored and store nothing.
        if (index >= 0 && index < static_cast<int>(MonitorSettings::intervalChoices.size())) {
            settings_.setRefreshInterval(MonitorSettings::intervalChoices[static_cast<size_t>(index)]);
        }
    });
    refresh->addWidget(refreshTitle, 0, Qt::AlignRight);
    refresh->addWidget(picker_, 0, Qt::AlignRight);
    first->addLayout(refresh);
    column->addLayout(first);

    column->addWidget(new HairlineDivider(Qt::Horizontal, this));
    appearance_ = new AppearanceRow(settings_, this);
    column->addWidget(appearance_);
    column->addWidget(new HairlineDivider(Qt::Horizontal, this));
    // The sheet-opening callback is moved into the updates row, which alone calls it.
    updates_ = new UpdatesRow(updates, std::move(openUpdateSheet), this);
    column->addWidget(updates_);
    column->addWidget(new HairlineDivider(Qt::Horizontal, this));
    topBar_ = new PlacementChipRow(tr("Window top bar"), tr("Compact readouts pinned above every screen."),
                                   MonitorSettings::List::topBar, settings_, this);
    topBar_->setObjectName(QStringLiteral("topBarRow"));
    column->addWidget(topBar_);
    menuBar_ = new PlacementChipRow(tr("Menu bar"),
                                    tr("Values shown next to the menu bar icon. Two or three keeps it readable."),
                                    MonitorSettings::List::menuBar, settings_, this);
    menuBar_->setObjectName(QStringLiteral("menuBarRow"));
    column->addWidget(menuBar_);
    // The local layout named refresh hides the member function here, so the call needs this->.
    this->refresh();
}

void MonitorControls::setTrayMissing(bool missing)
{
    // Acts only when visibility must change: a hidden note with missing true is shown, and the
    // switch's accessible description takes the note's text; repeated calls with the same value do
    // nothing.
    if (trayNote_->isHidden() == missing) {
        trayNote_->setHidden(!missing);
        menuBarSwitch_->setAccessibleDescription(missing ? trayNote_->text() : QString());
    }
}

void MonitorControls::refresh()
{
    const bool on = settings_.showMenuBarMonitor();
    if (menuBarSwitch_->isOn() != on) {
        menuBarSwitch_->setOn(on);
    }
    const auto& choices = MonitorSettings::intervalChoices;
    const auto found = std::find(choices.begin(), choices.end(), settings_.refreshInterval());
    // A stored interval that is not among the choices gives -1, and the picker keeps its current
    // entry.
    const int index = found == choices.end() ? -1 : static_cast<int>(found - choices.begin());
    if (index >= 0 && picker_->currentIndex() != index) {
        // Blocks the picker's signals while its index is set from the settings, so the change does
        // not reach the settings again through them.
        const QSignalBlocker quiet(picker_);
        picker_->setCurrentIndex(index);
    }
    // The child rows read the same settings and refresh in turn.
    appearance_->refresh();
    updates_->refresh();
    topBar_->refresh();
    menuBar_->refresh();
}

} // namespace harborlite
