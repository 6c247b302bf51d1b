/*
 * Builds the appearance setting: a title with the chosen theme's description beside it, then one
 * chip for each entry of AppThemes::allCases. Clicking a chip only stores its theme in
 * MonitorSettings. The row changes its own display only in refresh(), which reads
 * settings_.theme() back and updates the description and each chip's selection, so the owner must
 * call refresh() after the setting changes. choice() supplies each theme's title, symbol and
 * description to both the chips and the label.
 */
#include "ui/dashboard/AppearanceRow.h"

#include "model/MonitorSettings.h"
#include "ui/components/CapsuleChip.h"
#include "ui/components/RoleLabel.h"
#include "ui/theme/TypeStyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace harborlite {

// Maps a theme to its translated title, symbol name and description. The system case breaks out of
// the switch into the trailing return, so that return also covers any value the switch does not
// name and then reports AppTheme::system.
AppearanceRow::Choice AppearanceRow::choice(AppTheme theme)
{
    switch (theme) {
    case AppTheme::light:
        return {theme, QCoreApplication::translate("AppearanceRow", "Light"), QStringLiteral("sun.max.fill"),
                QCoreApplication::translate("AppearanceRow", "Always the white-and-green canvas.")};
    case AppTheme::dark:
        return {theme, QCoreApplication::translate("AppearanceRow", "Dark"), QStringLiteral("moon.fill"),
                QCoreApplication::translate("AppearanceRow", "Always the deep pine canvas.")};
    case AppTheme::system:
        break;
    }
    return {AppTheme::system, QCoreApplication::translate("AppearanceRow", "System"),
            QStringLiteral("circle.lefthalf.filled"),
            QCoreApplication::translate("AppearanceRow",
                                        "Follows the macOS appearance, including the automatic day-to-night switch.")};
}

AppearanceRow::AppearanceRow(MonitorSettings& settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("appearanceRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    auto* title = new RoleLabel(tr("Appearance"), Palette::ink(), TypeStyle::font(12, QFont::DemiBold), this);
    title->setObjectName(QStringLiteral("title"));
    // Starts empty; the refresh() at the end of the constructor gives it the chosen theme's
    // description.
    description_ = new RoleLabel(QString(), Palette::inkTertiary(), TypeStyle::font(10.5, QFont::Normal), this);
    description_->setObjectName(QStringLiteral("description"));
    description_->setElidedOnOneLine(true);
    // With an Ignored horizontal policy a long description never widens the header; it is elided
    // to whatever room the title leaves.
    description_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(title);
    header->addWidget(description_, 1);
    column->addLayout(header);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // chips_ has three slots filled by position in AppThemes::allCases, and refresh() matches chip
    // i with allCases[i], so both loops depend on the same order.
    for (size_t i = 0; i < AppThemes::allCases.size(); ++i) {
        const Choice option = choice(AppThemes::allCases[i]);
        auto* chip = new CapsuleChip(option.symbol, option.title, false, CapsuleChip::Metrics::regular(), this);
        chip->setObjectName(QStringLiteral("theme-") + rawValue(option.theme));
        chip->setToolTip(option.description);
        // The click only stores the theme captured for this chip; the selection and description
        // change later, when refresh() reads the setting back.
        connect(chip, &QAbstractButton::clicked, this, [this, theme = option.theme] { settings_.setTheme(theme); });
        chips->addWidget(chip);
        chips_[i] = chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);
    // Shows the stored theme at once, before any setting change has triggered a refresh.
    refresh();
}

void AppearanceRow::refresh()
{
    const AppTheme chosen = settings_.theme();
    const QString text = choice(chosen).description;
    // Comparing first leaves the label alone when the theme is unchanged, so repeated refreshes
    // cause no update.
    if (description_->text() != text) {
        description_->setText(text);
    }
    for (size_t i = 0; i < chips_.size(); ++i) {
        // Only the chip whose theme equals the stored one is selected; changing from dark to light
        // deselects the dark chip and selects the light one.
        const bool selected = AppThemes::allCases[i] == chosen;
        if (chips_[i]->isSelected() != selected) {
            chips_[i]->setSelected(selected);
        }
    }
}

} // namespace harborlite
