/*
 * Runs single-category scans and the smart scan on a BackgroundRunner, carrying each scan's
 * progress and result back to the GUI thread through a ProgressChannel. Each category has its own
 * RunGeneration in categoryRuns_, and smart scans share smartRuns_. The channel callbacks check
 * that generation and ending_, so values from stale runs or arriving after end() are dropped. The
 * smart scan chains one runScanner call per category, each started from the previous category's
 * result callback. Cleanup gathers the selected items' planned locations, runs the engine's
 * remover, then publishes the report, drops those categories' results and raises a banner.
 */
#include "model/ScanSession.h"

#include "engine/scanners/CategoryScanner.h"
#include "model/CopiesNote.h"
#include "model/FailureText.h"
#include "model/ModelLog.h"
#include "model/ProgressChannel.h"
#include "platform/machine/Clock.h"
#include "shared/Formatting.h"

#include <algorithm>
#include <utility>

namespace harborlite {

namespace {

using ScanChannel = ProgressChannel<ScanProgress, CategoryResult>;

// Unread progress values kept for the GUI thread.
constexpr std::size_t scanProgressBuffer = 4;

// The smart scan's share of the whole for one category.
constexpr double smartScanShare = 0.125;

// The arguments of bannerRaised for one finished cleanup.
struct CleanupBanner {
    QString title;
    QString message;
    bool isError = false;
};

// "Cleanup complete", "Cleanup finished with skips" when something failed,
// "Nothing was cleaned up" when something failed and nothing was done (the
// one error); what was reclaimed, that earlier copies of what was shredded
// may remain on the disk, then what the safety guard refused as
// "protected", and why the first other failure happened.
CleanupBanner cleanupBanner(const CleanupReport& report)
{
    const FailureText::Sorted failures = FailureText::sorted(report.failures);
    CleanupBanner made;
    // No failures gives "complete". Failures give "skips" when something was removed or some
    // failure was partial. Otherwise the cleanup did nothing, for example 0 removed with every
    // failure whole, and the banner is an error.
    if (report.failures.isEmpty()) {
        made.title = ScanSession::tr("Cleanup complete");
    } else if (report.removed > 0 || FailureText::anyPartly(report.failures)) {
        made.title = ScanSession::tr("Cleanup finished with skips");
    } else {
        made.title = ScanSession::tr("Nothing was cleaned up");
        made.isError = true;
    }
    // Always the first sentence, even for 0 items.
    QStringList sentences{ScanSession::tr("%1 reclaimed from %2 item(s).")
                              .arg(Format::byteText(report.reclaimed), QString::number(report.removed))};
    if (!report.copiesMayRemain.isEmpty()) {
        sentences << CopiesNote::sentence(report.copiesMayRemain.size());
    }
    if (!failures.refused.isEmpty()) {
        sentences << ScanSession::tr("%1 item(s) were protected and left alone.")
                         .arg(QString::number(failures.refused.size()));
    }
    sentences << FailureText::skipped(failures.failed);
    // The sentences form one message, joined with single spaces.
    made.message = sentences.join(QLatin1Char(' '));
    return made;
}

} // namespace

// The smart scan in flight: its generation, its stop flag and the channel of
// the category it is scanning, whose progress "Stop" silences.
struct ScanSession::SmartScanRun {
    quint64 generation = 0;
    std::shared_ptr<CancellationFlag> flag;
    // Set by runScanner when it is called with this run's flag, and reset when the smart scan
    // finishes.
    std::shared_ptr<ScanChannel> channel;
};

// ending_ exists from construction on, so end() and the callbacks use it without a null check.
ScanSession::ScanSession(Engine engine, std::shared_ptr<BackgroundRunner> runner, QObject* parent)
    : Observable(parent)
    , engine_(std::move(engine))
    , smartScanMessage_(tr("Ready to scan"))
    , ending_(std::make_shared<CancellationFlag>())
    , runner_(std::move(runner))
{
}

ScanSession::~ScanSession()
{
    // Sets ending_ and cancels every run before the members are destroyed.
    end();
}

void ScanSession::end()
{
    // Set first, so any progress or result arriving from now on returns early.
    ending_->set();
    for (auto& entry : categoryRuns_) {
        entry.second.cancel();
    }
    smartRuns_.cancel();
}

void ScanSession::setCleanupMode(RemovalMode mode)
{
    assign(cleanupMode_, mode, &ScanSession::cleanupModeChanged);
}

// Scans ----------------------------------------------------------------------

void ScanSession::scan(ScanCategory category)
{
    // This also ignores a category the smart scan is scanning, because smartScanStep inserts it
    // too.
    if (runningCategories_.contains(category)) {
        return;
    }
    insertRunning(category);
    setProgressEntry(category, {0, tr("Starting\u2026"), 0});
    // No extra flag and no callbacks: only the category's own run can stop it.
    runScanner(category, nullptr, {}, {});
}

void ScanSession::runScanner(ScanCategory category, const std::shared_ptr<CancellationFlag>& extraFlag,
                             std::function<void(const ScanProgress&)> onProgress, std::function<void()> onResult)
{
    // operator[] creates the category's RunGeneration on its first scan. Starting a new run makes
    // callbacks of the previous run of this category stale.
    const RunGeneration::Run run = categoryRuns_[category].start();
    const quint64 generation = run.generation;
    auto channel = ScanChannel::open(
        scanProgressBuffer, this,
        [this, category, generation, onProgress = std::move(onProgress)](ScanProgress value) {
            // Progress is dropped after end() or once a newer run of this category has started.
            if (ending_->isSet() || !categoryRuns_[category].isCurrent(generation)) {
                return;
            }
            setProgressEntry(category, value);
            if (onProgress) {
                onProgress(value);
            }
        },
        [this, category, generation, onResult = std::move(onResult)](CategoryResult result) {
            // At the end a scan is dropped, not waited for: whatever it brings
            // would be shown to no one.
            if (ending_->isSet()) {
                return;
            }
            // A stale result is neither stored nor allowed to clear the running mark that the
            // newer run owns. onResult still runs, and the smart scan's step checks its own
            // generation.
            if (categoryRuns_[category].isCurrent(generation)) {
                storeResult(category, std::move(result));
                removeRunning(category);
            }
            if (onResult) {
                onResult();
            }
        });
    // Only a smart-scan step passes the smart scan's flag. Pointer identity marks the channel as
    // the one "Stop" must silence.
    if (smartScan_ && extraFlag == smartScan_->flag) {
        smartScan_->channel = channel;
    }
    // Fetched on the GUI thread and shared into the worker lambda, which copies it.
    std::shared_ptr<const CategoryScanner> scanner = engine_.scanner(category);
    // Stops on the category's own flag or, for a smart-scan step, on the smart scan's flag.
    CancelPredicate isCancelled = [flag = run.flag, extraFlag] {
        return flag->isSet() || (extraFlag && extraFlag->isSet());
    };
    // The worker captures no this: it reaches the session only through the channel.
    runner_->start(TaskPriority::utility, [scanner, channel, isCancelled = std::move(isCancelled)] {
        CategoryResult result =
            scanner->scan([channel](const ScanProgress& value) { channel->send(value); }, isCancelled);
        // Every result kept is planned when its scan ends: a cleanup later
        // acts on exactly what was listed.
        CategoryScanner::planLocations(result);
        // Hands the result to the result callback on the GUI thread, which decides whether to
        // store it.
        channel->finish(std::move(result));
    });
}

void ScanSession::startSmartScan()
{
    // A second start while one runs is ignored.
    if (isSmartScanning_) {
        return;
    }
    assign(isSmartScanning_, true, &ScanSession::isSmartScanningChanged);
    assign(smartScanProgress_, 0.0, &ScanSession::smartScanProgressChanged);
    const RunGeneration::Run run = smartRuns_.start();
    // The channel starts empty and is filled by runScanner for each step.
    smartScan_ = std::make_unique<SmartScanRun>(SmartScanRun{run.generation, run.flag, nullptr});
    smartScanStep(run.generation, 0);
}

void ScanSession::smartScanStep(quint64 generation, std::size_t index)
{
    // A step left over from an older smart scan does nothing.
    if (!smartRuns_.isCurrent(generation)) {
        return;
    }
    // Ends after the last category, or once "Stop" has set the flag, without starting the next
    // category.
    if (index == ScanCategories::smartScan.size() || smartScan_->flag->isSet()) {
        finishSmartScan(generation);
        return;
    }
    const ScanCategory category = ScanCategories::smartScan[index];
    insertRunning(category);
    assign(smartScanMessage_, tr("Scanning %1\u2026").arg(title(category)), &ScanSession::smartScanMessageChanged);
    // Each category owns an eighth. With index 3 and fraction 0.5, the overall progress is 0.375 +
    // 0.0625 = 0.4375.
    const double base = double(index) * smartScanShare;
    runScanner(
        category, smartScan_->flag,
        [this, generation, base](const ScanProgress& value) {
            if (!smartRuns_.isCurrent(generation)) {
                return;
            }
            assign(smartScanProgress_, base + value.fraction * smartScanShare, &ScanSession::smartScanProgressChanged);
            assign(smartScanMessage_, value.message, &ScanSession::smartScanMessageChanged);
        },
        [this, generation, index] { smartScanStep(generation, index + 1); });
}

void ScanSession::finishSmartScan(quint64 generation)
{
    if (!smartRuns_.isCurrent(generation)) {
        return;
    }
    const bool cancelled = smartScan_->flag->isSet();
    assign(smartScanProgress_, 1.0, &ScanSession::smartScanProgressChanged);
    assign(smartScanMessage_, cancelled ? tr("Scan cancelled") : tr("Scan complete"),
           &ScanSession::smartScanMessageChanged);
    assign(isSmartScanning_, false, &ScanSession::isSmartScanningChanged);
    // Recorded for a cancelled smart scan too.
    assign(lastSmartScan_, std::optional<QDateTime>(platform::now()), &ScanSession::lastSmartScanChanged);
    smartScan_->channel.reset();
}

void ScanSession::cancelScan()
{
    // cancel() sets flags without starting new generations, so results the scanners still return
    // are stored as current.
    for (auto& entry : categoryRuns_) {
        entry.second.cancel();
    }
    smartRuns_.cancel();
    if (smartScan_ && smartScan_->channel) {
        // Silences the progress of the category the smart scan is on.
        smartScan_->channel->stopValues();
    }
    assign(isSmartScanning_, false, &ScanSession::isSmartScanningChanged);
    // The running set is cleared at once, without waiting for the workers to return.
    assign(runningCategories_, Categories{}, &ScanSession::runningCategoriesChanged);
    assign(smartScanMessage_, tr("Scan cancelled"), &ScanSession::smartScanMessageChanged);
    emit scansCancelled();
}

void ScanSession::storeResult(ScanCategory category, CategoryResult result)
{
    // The map is copied and the copy assigned, so assign can announce the change through
    // resultsChanged.
    Results results = results_;
    results.insert_or_assign(category, std::move(result));
    assign(results_, std::move(results), &ScanSession::resultsChanged);
}

void ScanSession::insertRunning(ScanCategory category)
{
    Categories running = runningCategories_;
    running.insert(category);
    assign(runningCategories_, std::move(running), &ScanSession::runningCategoriesChanged);
}

void ScanSession::removeRunning(ScanCategory category)
{
    Categories running = runningCategories_;
    running.erase(category);
    assign(runningCategories_, std::move(running), &ScanSession::runningCategoriesChanged);
}

void ScanSession::setProgressEntry(ScanCategory category, const ScanProgress& value)
{
    ProgressTable table = progress_;
    table.insert_or_assign(category, value);
    assign(progress_, std::move(table), &ScanSession::progressChanged);
}

// Selection and cleanup -----------------------------------------------------

std::optional<CategoryResult> ScanSession::result(ScanCategory category) const
{
    const auto found = results_.find(category);
    if (found == results_.end()) {
        return std::nullopt;
    }
    // Returns a copy of the stored result.
    return found->second;
}

qsizetype ScanSession::groupIndex(ScanCategory category, const QUuid& id) const
{
    const auto found = results_.find(category);
    if (found == results_.end()) {
        return -1;
    }
    const QList<ScanGroup>& groups = found->second.groups;
    const auto group =
        std::find_if(groups.cbegin(), groups.cend(), [&id](const ScanGroup& candidate) { return candidate.id == id; });
    // Converts the iterator into a position, or -1 when no group has the id.
    return group == groups.cend() ? -1 : group - groups.cbegin();
}

// The edits below find their target reading only, then write that one value,
// so a result shared with a reader is copied at most along the written path.

void ScanSession::toggleItem(const ScanItem& item, ScanCategory category)
{
    const auto found = results_.find(category);
    if (found == results_.end()) {
        return;
    }
    change([&] {
        const QList<ScanGroup>& groups = std::as_const(found->second.groups);
        // The return leaves only the lambda, at the first item with the id.
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const QList<ScanItem>& items = groups[g].items;
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (items[i].id == item.id) {
                    ScanItem& target = found->second.groups[g].items[i];
                    target.isSelected = !target.isSelected;
                    return;
                }
            }
        }
    });
    emit selectionChanged(category, item.id);
}

void ScanSession::toggleGroup(const ScanGroup& group, ScanCategory category)
{
    const qsizetype index = groupIndex(category, group.id);
    if (index < 0) {
        return;
    }
    change([&] {
        const ScanGroup& current = std::as_const(results_.at(category).groups)[index];
        // An empty group is left as it is.
        if (current.items.isEmpty()) {
            return;
        }
        // With 2 of 3 items selected, all 3 become selected; with all 3 selected, all become
        // deselected.
        const bool select = current.selectionState() != ScanGroup::SelectionState::all;
        for (ScanItem& item : results_.at(category).groups[index].items) {
            item.isSelected = select;
        }
    });
    emit selectionChanged(category, group.id);
}

void ScanSession::setExpanded(bool expanded, const ScanGroup& group, ScanCategory category)
{
    const qsizetype index = groupIndex(category, group.id);
    if (index < 0) {
        return;
    }
    change([&] { results_.at(category).groups[index].isExpanded = expanded; });
    emit expansionChanged(category, group.id);
}

qint64 ScanSession::totalJunk() const
{
    qint64 total = 0;
    // Counts only the smart-scan categories; reclaimable() counts every stored result.
    for (ScanCategory category : ScanCategories::smartScan) {
        const auto found = results_.find(category);
        if (found != results_.end()) {
            total += found->second.totalSize();
        }
    }
    return total;
}

qint64 ScanSession::reclaimable() const
{
    qint64 total = 0;
    for (const auto& [category, result] : results_) {
        total += result.totalSize();
    }
    return total;
}

void ScanSession::clean(const QList<ScanCategory>& categories)
{
    // Only one cleanup runs at a time.
    if (isCleaning_) {
        return;
    }
    QList<platform::PlannedLocation> locations;
    for (ScanCategory category : categories) {
        const auto found = results_.find(category);
        if (found == results_.end()) {
            continue;
        }
        for (const ScanGroup& group : found->second.groups) {
            for (const ScanItem& item : group.items) {
                if (item.isSelected) {
                    // The location was planned when the scan ended, so the remover acts on what
                    // was listed.
                    locations.append(item.location());
                }
            }
        }
    }
    // With nothing selected, no work starts and no banner is raised.
    if (locations.isEmpty()) {
        return;
    }
    // The remover is told the items were picked by the user when the large-and-old category is
    // among those cleaned.
    const bool userSelected = categories.contains(ScanCategory::largeAndOld);
    assign(isCleaning_, true, &ScanSession::isCleaningChanged);
    // Taken now, so changing the mode later does not affect this cleanup.
    const RemovalMode mode = cleanupMode_;
    runner_->run(
        TaskPriority::userInitiated, this,
        [remove = engine_.remove, locations, userSelected, mode, ending = CancellationFlag::test(ending_)] {
            return remove(locations, userSelected, mode, ending);
        },
        [this, categories](CleanupReport report) {
            // After end() the report is still published, and it is also logged.
            if (ending_->isSet()) {
                logEndedRemoval(QStringLiteral("The cleanup"), report);
            }
            assign(isCleaning_, false, &ScanSession::isCleaningChanged);
            const CleanupBanner banner = cleanupBanner(report);
            // Announced only through didChange(), without a signal of its own.
            publish(lastReport_, std::optional<CleanupReport>(std::move(report)));
            Results results = results_;
            // Every named category's result is dropped, including categories with nothing selected
            // and items that failed.
            for (ScanCategory category : categories) {
                results.erase(category);
            }
            assign(results_, std::move(results), &ScanSession::resultsChanged);
            // Raised last, once the results are already updated.
            emit bannerRaised(banner.title, banner.message, banner.isError);
        });
}

} // namespace harborlite
