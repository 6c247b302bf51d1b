/*
 * Shows a StorageBreakdown as a header with the used amount, a StorageBar, a grid of legend rows
 * and an optional explanation. The bar and every legend row call choose with an entry index, which
 * hands that entry's root folder to the select callback. setStorage recreates the rows only when
 * the entries differ from the last ones, but updates the bar and the selection mark on every call.
 */
#include "ui/diskmap/StoragePanel.h"

#include "paint/Palette.h"
#include "ui/components/AdaptiveGrid.h"
#include "ui/components/RoleLabel.h"
#include "ui/diskmap/LegendRow.h"
#include "ui/diskmap/StorageBar.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace harborlite {

namespace P = RuvozEzazPresentation;

StoragePanel::StoragePanel(std::function<void(const QString& folder)> select,
                           RuvozEzazPresentation::FolderExists exists, QWidget* parent)
    : GlassPanel(kCornerRadius, std::nullopt, parent)
    , select_(std::move(select))
    , exists_(std::move(exists))
    , used_(new RoleLabel(QString(), Palette::inkSecondary(), TypeStyle::font(11, QFont::Medium)))
    , bar_(new StorageBar([this](int index) { choose(index); }))
    , legend_(new QWidget)
    , explanation_(new RoleLabel(QString(), Palette::inkTertiary(), TypeStyle::font(10.5, QFont::Normal)))
{
    setObjectName(QStringLiteral("storagePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new RoleLabel(P::panelTitle(), Palette::ink(), TypeStyle::font(13, QFont::DemiBold));
    title->setObjectName(QStringLiteral("storageTitle"));
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    used_->setObjectName(QStringLiteral("storageUsed"));
    header->addWidget(used_, 0, Qt::AlignBaseline);
    column->addLayout(header);

    column->addWidget(bar_);
    legend_->setObjectName(QStringLiteral("storageLegend"));
    // Created with legend_ as parent, the grid becomes legend_'s layout, the one the rows are
    // later added to through legend_->layout().
    new AdaptiveGrid(kLegendMinColumn, kLegendColumnSpacing, kLegendRowSpacing, legend_);
    column->addWidget(legend_);
    explanation_->setObjectName(QStringLiteral("storageExplanation"));
    explanation_->setWordWrap(true);
    column->addWidget(explanation_);
}

void StoragePanel::setStorage(const StorageBreakdown& storage, const QString& root)
{
    used_->setText(P::usedText(storage));
    explanation_->setText(P::explanation(storage));
    // A disk with nothing to explain ends under its legend, with no empty band.
    explanation_->setVisible(!explanation_->text().isEmpty());
    QList<P::LegendEntry> entries = P::legend(storage, exists_);
    int selected = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Only the first entry that matches the root is marked; later matches stay unmarked, and
        // -1 means none matched.
        if (selected < 0 && P::isSelected(entries[i], root)) {
            selected = int(i);
        }
    }
    // The bar is updated on every call, since capacity or selection may change while the entries
    // stay equal.
    bar_->setEntries(entries, storage.capacity, selected);
    // Equal entries keep the existing rows, so a refresh with the same breakdown does not rebuild
    // the legend.
    if (entries != entries_) {
        entries_ = std::move(entries);
        // A row may be the one whose click brought the change: it goes once its handler has returned.
        for (LegendRow* row : rows_) {
            legend_->layout()->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        rows_.clear();
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            auto* row = new LegendRow(
                entries_[i], false, [this, i] { choose(int(i)); }, legend_);
            legend_->layout()->addWidget(row);
            rows_.append(row);
        }
    }
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        // The selection mark is set on every call, also when the rows were kept.
        rows_[i]->setSelected(i == selected);
    }
}

void StoragePanel::choose(int index)
{
    // Out-of-range indexes, entries without a root folder and a missing callback are ignored.
    if (index < 0 || index >= entries_.size() || !entries_[index].root || !select_) {
        return;
    }
    select_(*entries_[index].root);
}

} // namespace harborlite
