/*
 * Builds the screen for one scan category: a header with its scan button, a notice, the category's
 * results list and an empty state that takes the list's place. presentSingleCategory turns the
 * fixed setup and a ReviewState into the scan button's look, whether the results section shows,
 * and the remove bar's look. refresh reads that presentation and applies it to the widgets made in
 * the constructor.
 */
#include "ui/cleaning/SingleCategoryScreen.h"

#include "model/ScanSession.h"
#include "ui/cleaning/ReviewState.h"
#include "ui/cleaning/ScanButton.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/HeaderRow.h"
#include "ui/components/NoticeBlock.h"
#include "ui/desktop/ScreenServices.h"
#include "ui/results/ResultsList.h"
#include "ui/results/ReviewText.h"

#include <QCoreApplication>

namespace harborlite {

// The action bar is only given a look when the category has a result with at least one item;
// otherwise it keeps its default.
SingleCategoryPresentation presentSingleCategory(const SingleCategorySetup& setup, const ReviewState& state)
{
    const CategoryResult* result = state.result(setup.category);
    const bool running = state.isRunning(setup.category);
    SingleCategoryPresentation shown;
    shown.scan = scanButtonLook(running, QCoreApplication::translate("SingleCategoryScreen", "Scan"));
    // The section shows during the first scan too, before any result exists; only with neither
    // does the empty state show instead.
    shown.showsSection = result || running;
    if (result && result->itemCount() > 0) {
        // setup.tally picks the bar's title: with bytes, two groups with 3 MB and 1 MB selected
        // give a 4 MB title; otherwise the selected item count is used.
        qint64 selectedBytes = 0;
        for (const ScanGroup& group : result->groups) {
            selectedBytes += group.selectedSize();
        }
        const int selectedCount = result->selectedCount();
        // The remove button is enabled only with at least one item selected, and shown busy while
        // a clean runs.
        shown.actionBar =
            ActionBarLook{setup.tally == SingleCategorySetup::Tally::bytes ? ReviewText::selectedTitle(selectedBytes)
                                                                           : ReviewText::itemsSelected(selectedCount),
                          setup.barDetail,
                          QCoreApplication::translate("SingleCategoryScreen", "Remove"),
                          selectedCount > 0,
                          state.isCleaning,
                          setup.barTint};
    }
    return shown;
}

SingleCategoryScreen::SingleCategoryScreen(SingleCategorySetup setup, ScanSession& scans, MonitorFeed& feed,
                                           const ScreenServices& services, QWidget* parent)
    : ReviewScreen(scans, feed, ScreenFrameMetrics{}, parent)
    , setup_(std::move(setup))
{
    const ScanCategory category = setup_.category;
    auto* header = new HeaderRow(setup_.title, setup_.subtitle, setup_.symbol);
    scanButton_ = new ScanButton(scans, ScanButton::scanning(scans, {category}, [] { return tr("Scan"); }));
    header->addControl(scanButton_);
    frame()->addWidget(header);

    auto* notice = new NoticeBlock(setup_.notice.symbol, setup_.notice.tint, setup_.notice.text);
    notice->setObjectName(QStringLiteral("notice"));
    frame()->addWidget(notice);

    section_ = new ResultsList(scans, {category}, services);
    section_->setObjectName(QStringLiteral("categorySection"));
    frame()->addWidget(section_);

    const EmptyStateText& text = setup_.emptyState;
    // The empty state's action scans this category itself; the lambda holds the session by
    // reference.
    empty_ = new EmptyStateView(text.symbol, text.title, text.message, text.actionTitle,
                                [&scans, category] { scans.scan(category); });
    empty_->setObjectName(QStringLiteral("emptyState"));
    empty_->setMinimumHeight(text.minimumHeight);
    frame()->addWidget(empty_);
    // Run once here so the section or the empty state is right before any change arrives.
    refresh();
}

SingleCategoryPresentation SingleCategoryScreen::presentation() const
{
    return presentSingleCategory(setup_, ReviewState::of(scans(), feed()));
}

void SingleCategoryScreen::refresh()
{
    const SingleCategoryPresentation shown = presentation();
    scanButton_->refresh();
    section_->setVisible(shown.showsSection);
    empty_->setVisible(!shown.showsSection);
    // The bar's button cleans this category only.
    showActionBar(shown.actionBar, [this] { scans().clean({setup_.category}); });
}

} // namespace harborlite
