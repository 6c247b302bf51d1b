#include "ui/cleaning/ShredderView.h"

#include "model/SystemTools.h"
#include "ui/cleaning/DropZone.h"
#include "ui/cleaning/ShredderPresentation.h"
#include "ui/cleaning/ShredderRow.h"
#include "ui/components/ConfirmDialog.h"
#include "ui/components/NoticeBlock.h"
#include "ui/components/PrimaryActionBar.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenFrame.h"
#include "ui/components/ScreenHeader.h"
#include "ui/components/SheetOverlay.h"

#include <QScrollArea>

#include <QVBoxLayout>
#include <algorithm>

namespace harborlite {

namespace {

// Rows made in one turn of the event loop: a click waits for no more than these.
constexpr int kRowsAtOnce = 64;

ScreenFrame::Metrics frameMetrics()
{
    ScreenFrame::Metrics metrics;
    // The column takes the whole width; only the padding keeps it off the edges.
    metrics.maxWidth = QWIDGETSIZE_MAX;
    metrics.spacing = 18;
    metrics.padding = 26;
    return metrics;
}

} // namespace

ShredderView::ShredderView(SystemTools& tools, const ScreenServices& services, QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
    , services_(services)
    , frame_(new ScreenFrame(frameMetrics(), ScreenFrame::Scrolling::fixed, this))
    , dropZone_(new DropZone)
    , list_(new QScrollArea)
    , listColumn_(new QWidget)
    , rowsLayout_(new QVBoxLayout(listColumn_))
{
    setObjectName(QStringLiteral("shredderView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    header_ = new ScreenHeader(tr("Shredder"), ShredderPresentation::subtitle(0), QStringLiteral("flame"));
    frame_->addWidget(header_);
    auto* warning = new NoticeBlock(
        QStringLiteral("exclamationmark.octagon.fill"), PaletteRole::danger,
        tr("Shredding is permanent. Files do not go to the Trash and cannot be restored from a backup made after "
           "the fact."));
    warning->setObjectName(QStringLiteral("shredderWarning"));
    frame_->addWidget(warning);
    frame_->addWidget(dropZone_);

    list_->setObjectName(QStringLiteral("fileList"));
    list_->setFrameShape(QFrame::NoFrame);
    // A holder of rows, not a control: Tab goes to the rows' buttons.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setWidgetResizable(true);
    list_->setMaximumHeight(kListMaxHeight);
    list_->viewport()->setAutoFillBackground(false);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(3);
    rowsLayout_->addStretch(1);
    list_->setWidget(listColumn_);
    listColumn_->setAutoFillBackground(false);
    list_->hide();
    frame_->addWidget(list_);
    frame_->addStretch(1);

    connect(dropZone_, &DropZone::dropped, this, &ShredderView::add);
    connect(dropZone_, &DropZone::chooseRequested, this, &ShredderView::chooseFiles);
    connect(&tools_, &SystemTools::isShreddingChanged, this, &ShredderView::refresh);
    // One hearing for every row: an icon that arrives redraws its own row only.
    if (services_.whenIconsArrive) {
        services_.whenIconsArrive(this, [this](const QStringList& paths) { iconsArrived(paths); });
    }
}

bool ShredderView::isShredding() const
{
    return tools_.isShredding();
}

ConfirmDialog* ShredderView::confirmation() const
{
    return confirmation_.data();
}

QList<ShredderRow*> ShredderView::rows() const
{
    QList<ShredderRow*> rows;
    rows.reserve(qsizetype(rows_.size()));
    for (const auto& [place, row] : rows_) {
        rows << row;
    }
    return rows;
}

void ShredderView::chooseFiles()
{
    if (!services_.chooseFiles) {
        return;
    }
    services_.chooseFiles(this, [view = QPointer<ShredderView>(this)](const QStringList& paths) {
        if (view) {
            view->add(paths);
        }
    });
}

void ShredderView::add(const QStringList& paths)
{
    const QStringList toMeasure = targets_.add(paths);
    if (toMeasure.isEmpty()) {
        return;
    }
    refresh();
    tools_.measureLocations(
        toMeasure, this, [this](const QString& path, const std::optional<SystemTools::Measurement>& measurement) {
            measured(path,
                     measurement ? std::optional(ShredderTargets::Measurement{
                         measurement->size, measurement->modified, measurement->planned, measurement->copiesMayRemain})
                                 : std::nullopt);
        });
}

void ShredderView::measured(const QString& path, const std::optional<ShredderTargets::Measurement>& measurement)
{
    if (std::optional<ShredderTargets::Listed> listed = targets_.measured(path, measurement)) {
        if (arrivals_.empty()) {
            QMetaObject::invokeMethod(this, &ShredderView::showArrivals, Qt::QueuedConnection);
        }
        arrivals_.push_back(std::move(*listed));
    }
    refresh();
}

void ShredderView::showArrivals()
{
    // Each row shown in a list that is laid out would lay the whole list out
    // again: they are shown with the layout off, and it places them all at
    // its next request, once the scroll area has made room for them.
    rowsLayout_->setEnabled(false);
    for (int made = 0; made < kRowsAtOnce && !arrivals_.empty(); ++made) {
        const ShredderTargets::Listed listed = std::move(arrivals_.front());
        arrivals_.pop_front();
        // One taken off the list meanwhile gets no row.
        if (targets_.isListed(listed.item.id)) {
            addRow(listed)->show();
        }
    }
    rowsLayout_->setEnabled(true);
    if (!arrivals_.empty()) {
        QMetaObject::invokeMethod(this, &ShredderView::showArrivals, Qt::QueuedConnection);
    }
    refresh();
}

ShredderRow* ShredderView::addRow(const ShredderTargets::Listed& listed)
{
    auto* row = new ShredderRow(
        listed.item,
        [this, id = listed.item.id] {
            targets_.remove(id);
            removeRows({id});
            refresh();
        },
        services_, listColumn_);
    // Measurements end in any order; the row goes in its target's place.
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), listed.place,
                                     [](const auto& shown, quint64 place) { return shown.first < place; });
    rowsLayout_->insertWidget(int(at - rows_.begin()), row);
    rows_.insert(at, {listed.place, row});
    rowOfPath_.insert(listed.item.url, row);
    return row;
}

void ShredderView::removeRows(const QSet<QUuid>& ids)
{
    std::erase_if(rows_, [this, &ids](const auto& shown) {
        ShredderRow* row = shown.second;
        if (!ids.contains(row->item().id)) {
            return false;
        }
        rowOfPath_.remove(row->item().url);
        rowsLayout_->removeWidget(row);
        row->hide();
        // Its own button may be the one being clicked.
        row->deleteLater();
        return true;
    });
}

void ShredderView::iconsArrived(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (ShredderRow* row = rowOfPath_.value(path)) {
            row->showIcon();
        }
    }
}

void ShredderView::confirmShred()
{
    const QList<ScanItem> listed = targets_.listed();
    if (listed.isEmpty() || targets_.pendingCount() > 0 || isShredding()) {
        return;
    }
    if (confirmation_) {
        confirmation_->close();
    }
    // The dialog counts these targets, so only these are shredded: a location
    // measured while it is up waits for the next run.
    QSet<QUuid> named;
    for (const ScanItem& item : listed) {
        named.insert(item.id);
    }
    confirmation_ =
        new ConfirmDialog(ShredderPresentation::dialogTitle(listed.size()),
                          ShredderPresentation::dialogMessage(listed, targets_.keepingCopies(listed)),
                          ShredderPresentation::destroyButtonTitle(targets_.totalSize()), tr("Cancel"), this);
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirmation_, &ConfirmDialog::confirmed, this, [this, named] { shred(named); });
    SheetOverlay::present(confirmation_, this);
}

void ShredderView::shred(const QSet<QUuid>& named)
{
    QList<platform::PlannedLocation> locations;
    QSet<QUuid> ran;
    for (const ScanItem& item : targets_.listed()) {
        if (named.contains(item.id)) {
            locations << item.location();
            ran.insert(item.id);
        }
    }
    if (locations.isEmpty()) {
        return;
    }
    // The tools outlive the screen, so the banner shows whether or not the
    // user is still here when the run ends.
    tools_.shred(locations, [tools = &tools_, view = QPointer<ShredderView>(this), ran](const CleanupReport& report) {
        if (view) {
            view->runEnded(ran);
        }
        const ShredderPresentation::Banner banner = ShredderPresentation::banner(report);
        tools->raiseBanner(banner.title, banner.message, banner.isError);
    });
}

void ShredderView::runEnded(const QSet<QUuid>& ran)
{
    targets_.removeAll(ran);
    removeRows(ran);
    refresh();
}

void ShredderView::refresh()
{
    header_->subtitleLabel()->setText(ShredderPresentation::subtitle(targets_.listedKeepingCopies()));
    const qsizetype listed = targets_.listedCount();
    list_->setVisible(listed > 0);
    // As tall as the rows, up to the limit; longer lists scroll, and the rows
    // past the limit are not asked.
    int rowsHeight = 0;
    for (auto shown = rows_.begin(); shown != rows_.end() && rowsHeight <= kListMaxHeight; ++shown) {
        rowsHeight += shown->second->sizeHint().height() + rowsLayout_->spacing();
    }
    list_->setFixedHeight(std::clamp(rowsHeight - rowsLayout_->spacing(), 0, kListMaxHeight));
    if (listed == 0) {
        if (bar_) {
            frame_->setBottomBar(nullptr);
            bar_ = nullptr;
        }
        return;
    }
    const QString title = ShredderPresentation::barTitle(listed, targets_.totalSize());
    // Nothing is confirmed while a target is still being measured.
    const bool canConfirm = targets_.pendingCount() == 0;
    if (!bar_) {
        bar_ =
            new PrimaryActionBar(title, tr("This cannot be undone. The files will not go to the Trash."), tr("Shred"),
                                 canConfirm, isShredding(), Palette::danger(), [this] { confirmShred(); });
        bar_->setObjectName(QStringLiteral("actionBar"));
        // Pinned as the cleaning screens pin theirs: its surface lines up with
        // the cards, its shadow drawn by the frame outside it.
        frame_->setBottomBar(bar_);
    }
    bar_->setTitle(title);
    bar_->setButtonState(canConfirm, isShredding());
}

} // namespace harborlite
