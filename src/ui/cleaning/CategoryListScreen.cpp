/*
 * Builds a review screen for a fixed list of scan categories. The screen holds a header with the
 * removal-mode picker and a scan button, an optional notice, a summary row, the results list and
 * an optional empty state, above the base screen's action bar. presentCategoryList is a pure
 * function from the setup and a ReviewState snapshot to what should show. The constructor builds
 * the widgets once and ends with refresh, which recomputes that presentation from the live scans
 * and feed and applies it to those widgets. The scan button asks presentation() for its title, so
 * its label follows the same rule as the rest of the screen.
 */
#include "ui/cleaning/CategoryListScreen.h"

#include "model/ScanSession.h"
#include "ui/cleaning/RemovalModePicker.h"
#include "ui/cleaning/ReviewState.h"
#include "ui/cleaning/ScanButton.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/HeaderRow.h"
#include "ui/components/NoticeBlock.h"
#include "ui/components/SummaryRow.h"
#include "ui/desktop/ScreenServices.h"
#include "ui/results/ResultsList.h"
#include "ui/results/ReviewText.h"

namespace harborlite {

CategoryListPresentation presentCategoryList(const CategoryListSetup& setup, const ReviewState& state)
{
    // The summary and the action bar stay unset until some category has a result, so a screen that
    // has never scanned shows neither.
    const CategoryTotals totals = categoryTotals(
        state, std::span(setup.categories.constData(), static_cast<std::size_t>(setup.categories.size())));
    CategoryListPresentation shown;
    shown.totals = totals;
    // The rescan title applies only when a result exists and the setup gives one; with a finished
    // scan and rescanTitle set the button reads that title, otherwise it keeps scanTitle.
    const QString title = totals.hasAnyResult && setup.rescanTitle ? *setup.rescanTitle : setup.scanTitle;
    shown.scan = scanButtonLook(totals.isBusy, title);
    // The list is hidden only when an empty state exists, no category has a result and nothing is
    // busy; refresh shows the empty state exactly when the list is hidden.
    shown.showsList = !setup.emptyState || totals.hasAnyResult || totals.isBusy;
    if (totals.hasAnyResult) {
        shown.summary = SummaryRow::values(totals.found, totals.selected, state.diskFree);
        // The button is enabled only with at least one item selected; the detail joins the mode's
        // title with a middle dot and passes along the totals' selectsTrashedItems flag.
        shown.actionBar = ActionBarLook{ReviewText::selectedTitle(totals.selected),
                                        removalDetail(RemovalModePicker::title(state.mode), ReviewText::kMiddleDot,
                                                      state.mode, totals.selectsTrashedItems),
                                        setup.buttonTitle,
                                        totals.selected > 0,
                                        state.isCleaning,
                                        PaletteRole::accent};
    }
    return shown;
}

CategoryListScreen::CategoryListScreen(CategoryListSetup setup, ScanSession& scans, MonitorFeed& feed,
                                       const ScreenServices& services, QWidget* parent)
    : ReviewScreen(scans, feed, ScreenFrameMetrics{}, parent)
    , setup_(std::move(setup))
{
    auto* header = new HeaderRow(setup_.title, setup_.subtitle, setup_.symbol);
    header->addControl(new RemovalModePicker(scans));
    ScanButton::Behaviour behaviour =
        ScanButton::scanning(scans, setup_.categories, [this] { return presentation().scan.title; });
    scanButton_ = new ScanButton(scans, std::move(behaviour));
    header->addControl(scanButton_);
    frame()->addWidget(header);

    if (setup_.notice) {
        auto* notice = new NoticeBlock(setup_.notice->symbol, setup_.notice->tint, setup_.notice->text);
        notice->setObjectName(QStringLiteral("notice"));
        frame()->addWidget(notice);
    }

    summary_ = new SummaryRow(setup_.freeTitle);
    summary_->setObjectName(QStringLiteral("summaryRow"));
    frame()->addWidget(summary_);

    list_ = new ResultsList(scans, setup_.categories, services);
    frame()->addWidget(list_);

    if (setup_.emptyState) {
        const EmptyStateText& text = *setup_.emptyState;
        // The empty state's action scans every category of this screen.
        empty_ = new EmptyStateView(text.symbol, text.title, text.message, text.actionTitle, [this] { scanAll(); });
        empty_->setObjectName(QStringLiteral("emptyState"));
        empty_->setMinimumHeight(text.minimumHeight);
        frame()->addWidget(empty_);
    }
    // Sets the initial visibility from the session's current state before the screen first shows.
    refresh();
}

CategoryListPresentation CategoryListScreen::presentation() const
{
    return presentCategoryList(setup_, ReviewState::of(scans(), feed()));
}

void CategoryListScreen::refresh()
{
    // One state snapshot feeds both the presentation and the summary values, so the free-space
    // figure matches the totals shown beside it.
    const ReviewState state = ReviewState::of(scans(), feed());
    const CategoryListPresentation shown = presentCategoryList(setup_, state);
    scanButton_->refresh();
    summary_->setVisible(shown.summary.has_value());
    if (shown.summary) {
        summary_->setValues(shown.totals.found, shown.totals.selected, state.diskFree);
    }
    list_->setVisible(shown.showsList);
    // empty_ is null when the setup has no empty state.
    if (empty_) {
        empty_->setVisible(!shown.showsList);
    }
    // Before any result the action bar look is unset; the clean action covers all of the screen's
    // categories at once.
    showActionBar(shown.actionBar, [this] { clean(); });
}

void CategoryListScreen::scanAll()
{
    // Starts one scan per category, in setup order, on the shared session.
    for (const ScanCategory category : setup_.categories) {
        scans().scan(category);
    }
}

void CategoryListScreen::clean()
{
    scans().clean(setup_.categories);
}

} // namespace harborlite
