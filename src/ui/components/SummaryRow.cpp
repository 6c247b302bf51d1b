/*
 * Lays out three equal-width summary stats (found, selected, and free space after removal) and
 * turns byte counts into their texts through the static values function. setValues pushes those
 * texts into the stats and shown reads them back, and the constructor starts all three at zero
 * bytes.
 */
#include "ui/components/SummaryRow.h"

#include "shared/Formatting.h"
#include "shared/SaturatingAdd.h"
#include "ui/components/SummaryStat.h"

#include <QHBoxLayout>

namespace harborlite {

// The free figure is what the disk would have once the selected bytes are gone: diskFree plus
// selected, summed through saturatingAdd rather than plain addition.
SummaryRow::Values SummaryRow::values(qint64 found, qint64 selected, qint64 diskFree)
{
    return {Format::byteText(found), Format::byteText(selected), Format::byteText(saturatingAdd(diskFree, selected))};
}

SummaryRow::SummaryRow(const QString& freeTitle, QWidget* parent)
    : QWidget(parent)
    , found_(new SummaryStat(tr("Found"), QString(), QStringLiteral("magnifyingglass"), PaletteRole::accent))
    , selected_(new SummaryStat(tr("Selected"), QString(), QStringLiteral("checkmark.circle"), PaletteRole::accentDeep))
    , free_(new SummaryStat(freeTitle, QString(), QStringLiteral("internaldrive"), PaletteRole::accentBright))
{
    setObjectName(QStringLiteral("summaryRow"));
    found_->setObjectName(QStringLiteral("foundStat"));
    selected_->setObjectName(QStringLiteral("selectedStat"));
    free_->setObjectName(QStringLiteral("freeStat"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    // A stretch factor of 1 on each stat makes the three share the row's width equally.
    row->addWidget(found_, 1);
    row->addWidget(selected_, 1);
    row->addWidget(free_, 1);
    // Replaces the empty texts given at construction with the zero-byte texts at once.
    setValues(0, 0, 0);
}

void SummaryRow::setValues(qint64 found, qint64 selected, qint64 diskFree)
{
    const Values texts = values(found, selected, diskFree);
    found_->setValue(texts.found);
    selected_->setValue(texts.selected);
    free_->setValue(texts.freeAfter);
}

SummaryRow::Values SummaryRow::shown() const
{
    return {found_->value(), selected_->value(), free_->value()};
}

} // namespace harborlite
