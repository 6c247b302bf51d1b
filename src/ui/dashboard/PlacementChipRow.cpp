/*
 * Builds a row of chips for one MonitorSettings list and keeps them in step with it. The
 * constructor lays out the heading and one chip per offered kind, each click passing its kind to
 * settings_.toggle for list_. refresh() then sets every chip's selection from the stored list, so
 * the chips follow the model rather than their own clicks.
 */
#include "ui/dashboard/PlacementChipRow.h"

#include "ui/components/CapsuleChip.h"
#include "ui/components/RoleLabel.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace harborlite {

std::array<MonitorKind, PlacementChipRow::kChipCount> PlacementChipRow::offeredKinds()
{
    // Six kinds, matching kChipCount; an index into this array is also the index into chips_, so
    // reordering it moves the chips and their selection together.
    return {MonitorKind::cpu,     MonitorKind::memory,  MonitorKind::storage,
            MonitorKind::network, MonitorKind::battery, MonitorKind::junk};
}

PlacementChipRow::PlacementChipRow(const QString& title, const QString& caption, MonitorSettings::List list,
                                   MonitorSettings& settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , list_(list)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    auto* titleLabel = new RoleLabel(title, Palette::ink(), TypeStyle::font(12, QFont::DemiBold), this);
    titleLabel->setObjectName(QStringLiteral("title"));
    auto* captionLabel = new RoleLabel(caption, Palette::inkTertiary(), TypeStyle::font(10.5, QFont::Normal), this);
    captionLabel->setObjectName(QStringLiteral("caption"));
    captionLabel->setElidedOnOneLine(true);
    // An ignored width lets the caption shrink below its text and elide instead of widening the
    // row.
    captionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(titleLabel);
    header->addWidget(captionLabel, 1);
    column->addLayout(header);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    const auto kinds = offeredKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const MonitorKind kind = kinds[i];
        auto* chip = new CapsuleChip(symbol(kind), harborlite::title(kind), false, CapsuleChip::Metrics::small(), this);
        chip->setObjectName(QStringLiteral("chip-") + rawValue(kind));
        // The kind is captured by value, so each chip toggles its own kind in list_.
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { settings_.toggle(kind, list_); });
        chips->addWidget(chip);
        // Kept at the same index as its kind, which refresh() relies on.
        chips_[i] = chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);
    // Gives the chips their first selection from the stored list.
    refresh();
}

void PlacementChipRow::refresh()
{
    const MonitorSettings::Kinds& chosen = settings_.kinds(list_);
    const auto kinds = offeredKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Order in the list does not matter: {memory, cpu} selects chips 0 and 1 alike.
        const bool selected = std::find(chosen.begin(), chosen.end(), kinds[i]) != chosen.end();
        // Only chips whose state differs are touched, so a refresh with an unchanged list sets
        // nothing.
        if (chips_[i]->isSelected() != selected) {
            chips_[i]->setSelected(selected);
        }
    }
}

} // namespace harborlite
