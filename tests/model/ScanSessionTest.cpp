/*
 * Tests ScanSession's single-category scans, its eight-category smart scan, cancelling, results
 * that arrive after a cancel, selection and expansion edits, totals and cleanup with its banners.
 * Each session is built from a scripted engine, with ScanScript driving the scanners, FakeServices
 * recording removals, and a BackgroundRunner the session shares with the fixture. Tests wait with
 * waitFor, or drain the runner and posted events, before checking, because results reach the
 * session as queued events. The selection fixture puts fixed scanners in front of the script so
 * that `place` can store any result through an ordinary scan.
 */
#include "model/ScanSession.h"
#include "model/FakeServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using namespace harborlite;
using harborlite::test::Gate;
using harborlite::test::ScanScript;
using harborlite::test::SignalCount;
using harborlite::test::waitFor;

namespace {

// A single U+2026 character, so the expected messages match "Starting…" as one character, not
// three dots.
const QString ellipsis = QString(QChar(0x2026));

class ScanSessionTest : public ::testing::Test {
protected:
    // Scripts the scanners: hold and release their gates, set the progress they report, and count
    // how often each category started.
    ScanScript script;
    // Records what cleanup removed and in which mode, and returns `report` as the cleanup outcome.
    std::shared_ptr<test::FakeServices> services = std::make_shared<test::FakeServices>();
    std::shared_ptr<BackgroundRunner> runner = std::make_shared<BackgroundRunner>(8);
    std::unique_ptr<ScanSession> session;
    // Gates a test leaves closed on purpose, so that a scan is still blocked when the test ends.
    QList<std::shared_ptr<Gate>> heldGates;

    // Order matters: every gate is opened first so no background job stays blocked, then the
    // session goes, then the runner is drained so no job outlives the fixture, and last the events
    // those jobs posted are flushed.
    ~ScanSessionTest() override
    {
        for (const auto& gate : heldGates) {
            gate->open();
        }
        script.releaseAll();
        services->openGates();
        session.reset();
        runner->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    // Builds a new engine on each call, all sharing the same script and services.
    ModelEngine engine() { return test::scriptedEngine(script, services); }

    ScanSession& makeSession()
    {
        // Replaces any earlier session; tests call it once before touching `session`.
        session = std::make_unique<ScanSession>(engine().scanSession(), runner);
        return *session;
    }

    bool idle(ScanCategory category) const { return !session->runningCategories().contains(category); }
    bool hasResult(ScanCategory category) const { return session->result(category).has_value(); }
    QString itemName(ScanCategory category) const
    {
        // Expects a stored result with at least one group holding at least one item.
        return session->result(category)->groups.at(0).items.at(0).displayName;
    }
};

} // namespace

// Checks the values a session holds before any scan or cleanup.
TEST_F(ScanSessionTest, AFreshSessionHoldsTheInitialValues)
{
    const ScanSession& fresh = makeSession();

    EXPECT_TRUE(fresh.results().empty());
    EXPECT_TRUE(fresh.progress().empty());
    EXPECT_TRUE(fresh.runningCategories().empty());
    EXPECT_EQ(fresh.smartScanProgress(), 0);
    EXPECT_EQ(fresh.smartScanMessage(), "Ready to scan");
    EXPECT_FALSE(fresh.isSmartScanning());
    EXPECT_FALSE(fresh.lastSmartScan());
    EXPECT_FALSE(fresh.lastReport());
    EXPECT_FALSE(fresh.isCleaning());
    EXPECT_EQ(fresh.cleanupMode(), Remover::Mode::trash);
}

// Scans ---------------------------------------------------------------------

TEST_F(ScanSessionTest, AScanStartedTwiceRunsOnceAndKeepsItsLastProgress)
{
    makeSession();
    // Holding the scanner keeps the first scan running, so the second scan() call lands while it
    // is in flight.
    script.hold(ScanCategory::trash);
    script.setReports(ScanCategory::trash, {{0.5, "Reading", 10}, {1.0, "Done", 20}});
    SignalCount resultsChanged(session.get(), &ScanSession::resultsChanged);

    session->scan(ScanCategory::trash);
    // The "Starting…" progress is set synchronously by scan(), before the scanner reports
    // anything.
    const ScanProgress starting = session->progress().at(ScanCategory::trash);
    EXPECT_EQ(starting.fraction, 0);
    EXPECT_EQ(starting.message, "Starting" + ellipsis);
    EXPECT_EQ(starting.bytesFound, 0);
    // Ignored while the first scan runs; the start count of one below proves it.
    session->scan(ScanCategory::trash);
    EXPECT_TRUE(session->runningCategories().contains(ScanCategory::trash));

    script.release(ScanCategory::trash);
    waitFor([&] { return hasResult(ScanCategory::trash); });

    EXPECT_EQ(script.started(ScanCategory::trash), 1);
    EXPECT_TRUE(idle(ScanCategory::trash));
    EXPECT_EQ(session->progress().at(ScanCategory::trash).message, "Done");
    EXPECT_EQ(session->progress().at(ScanCategory::trash).bytesFound, 20);
    // One resultsChanged for the one scan that ran, though scan() was called twice.
    EXPECT_EQ(resultsChanged.count(), 1);
}

TEST_F(ScanSessionTest, TheSmartScanRunsItsEightCategoriesInOrder)
{
    makeSession();
    script.hold(ScanCategory::mailAttachments);
    // The held category reports half way and then waits, freezing the smart scan mid-category.
    script.setReports(ScanCategory::mailAttachments, {{0.5, "Half way", 0}});

    session->startSmartScan();
    EXPECT_TRUE(session->isSmartScanning());
    // A second start while one runs is ignored.
    session->startSmartScan();
    waitFor([&] { return session->smartScanMessage() == "Half way"; });
    // 0.3125 is 2.5 of 8, which fits two finished categories plus the held one at half.
    EXPECT_EQ(session->smartScanProgress(), 0.3125);
    EXPECT_TRUE(hasResult(ScanCategory::trash));
    EXPECT_FALSE(hasResult(ScanCategory::installers));

    script.release(ScanCategory::mailAttachments);
    waitFor([&] { return !session->isSmartScanning(); });

    EXPECT_EQ(session->smartScanProgress(), 1.0);
    EXPECT_EQ(session->smartScanMessage(), "Scan complete");
    EXPECT_TRUE(session->lastSmartScan());
    EXPECT_EQ(session->results().size(), 8u);
    EXPECT_TRUE(session->runningCategories().empty());
    EXPECT_EQ(script.started(ScanCategory::systemJunk), 1);
    // largeAndOld is not one of the smart scan's categories.
    EXPECT_EQ(script.started(ScanCategory::largeAndOld), 0);
}

// Before the scanner's first report the message names the category, and, unlike scan(), no
// progress entry exists yet.
TEST_F(ScanSessionTest, TheSmartScanShowsWhichCategoryItScansUntilItsScannerReports)
{
    makeSession();
    script.hold(ScanCategory::systemJunk);

    session->startSmartScan();

    EXPECT_EQ(session->smartScanMessage(), "Scanning System Junk" + ellipsis);
    EXPECT_TRUE(session->runningCategories().contains(ScanCategory::systemJunk));
    EXPECT_FALSE(session->progress().contains(ScanCategory::systemJunk));
}

TEST_F(ScanSessionTest, StopDuringTheFourthCategoryKeepsWhatWasFoundAndNeverResumes)
{
    makeSession();
    script.hold(ScanCategory::installers);
    // downloadedMedia is held too, so if the smart scan went on after the cancel it would block
    // there and its start would be counted.
    script.hold(ScanCategory::downloadedMedia);

    session->startSmartScan();
    waitFor([&] { return session->runningCategories().contains(ScanCategory::installers); });
    // The flags and message change at once, though the scanner is still blocked.
    session->cancelScan();
    EXPECT_FALSE(session->isSmartScanning());
    EXPECT_EQ(session->smartScanMessage(), "Scan cancelled");
    // A second cancel while winding down does nothing visible.
    session->cancelScan();
    // Lets the cancelled scanner return; its result is still stored, with the item it gives when
    // cancelled.
    script.wakeAll();
    // lastSmartScan is set only once the cancelled run has ended.
    waitFor([&] { return session->lastSmartScan().has_value(); });

    EXPECT_EQ(itemName(ScanCategory::mailAttachments), "whole");
    EXPECT_EQ(itemName(ScanCategory::installers), "partial");
    EXPECT_FALSE(hasResult(ScanCategory::downloadedMedia));
    // Progress shows 1.0 even for a cancelled run.
    EXPECT_EQ(session->smartScanProgress(), 1.0);
    EXPECT_EQ(session->smartScanMessage(), "Scan cancelled");
    EXPECT_FALSE(session->isSmartScanning());

    // A scan started afterwards does not wake the stopped smart scan.
    session->scan(ScanCategory::trash);
    waitFor([&] { return idle(ScanCategory::trash); });
    // downloadedMedia never started, so the cancelled run did not move on.
    EXPECT_EQ(script.started(ScanCategory::downloadedMedia), 0);
}

// Each cancel sends smartScanMessageChanged and scansCancelled even with nothing to stop, so two
// calls give two of each.
TEST_F(ScanSessionTest, StopWhenNothingRunsOnlyResetsTheFlags)
{
    makeSession();
    SignalCount messageChanged(session.get(), &ScanSession::smartScanMessageChanged);
    SignalCount cancelled(session.get(), &ScanSession::scansCancelled);

    session->cancelScan();
    session->cancelScan();

    EXPECT_EQ(session->smartScanMessage(), "Scan cancelled");
    EXPECT_FALSE(session->isSmartScanning());
    EXPECT_TRUE(session->runningCategories().empty());
    EXPECT_EQ(messageChanged.count(), 2);
    EXPECT_EQ(cancelled.count(), 2);
}

TEST_F(ScanSessionTest, AStoppedScanFinishingLateNeverOverwritesItsSuccessor)
{
    makeSession();
    const std::shared_ptr<Gate> stopped = script.hold(ScanCategory::trash);
    heldGates.append(stopped);
    session->scan(ScanCategory::trash);
    // Waits until the scanner really runs, so the cancel hits a scan in flight.
    script.waitStarted(ScanCategory::trash);
    session->cancelScan();

    // The stopped scan still waits when the new one starts and ends.
    script.hold(ScanCategory::trash);
    session->scan(ScanCategory::trash);
    script.release(ScanCategory::trash);
    waitFor([&] { return hasResult(ScanCategory::trash); });
    // Lets the stopped scan finish now, after its successor's result is stored.
    stopped->open();
    runner->waitForDone();
    // Delivers the stopped scan's late result so the checks see its effect, if any.
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(script.started(ScanCategory::trash), 2);
    // The stored item is still the successor's, so the late result was dropped.
    EXPECT_EQ(itemName(ScanCategory::trash), "whole");
    EXPECT_TRUE(idle(ScanCategory::trash));
}

TEST_F(ScanSessionTest, AStoppedSmartScanEndingLateLeavesTheNewOneRunning)
{
    makeSession();
    heldGates.append(script.hold(ScanCategory::systemJunk));
    session->startSmartScan();
    script.waitStarted(ScanCategory::systemJunk);
    session->cancelScan();
    script.wakeAll();
    // The stopped job has finished and posted its result, but that event is not delivered yet.
    runner->waitForDone();

    // The stopped scan's result is queued when the new smart scan starts.
    script.hold(ScanCategory::systemJunk);
    session->startSmartScan();
    // The stale result is delivered only now, while the new smart scan runs; it must not end or
    // fill the new run.
    QCoreApplication::sendPostedEvents();

    EXPECT_TRUE(session->isSmartScanning());
    EXPECT_EQ(session->smartScanMessage(), "Scanning System Junk" + ellipsis);
    EXPECT_FALSE(hasResult(ScanCategory::systemJunk));
    EXPECT_FALSE(session->lastSmartScan());
    EXPECT_TRUE(session->runningCategories().contains(ScanCategory::systemJunk));
}

// Selection and cleanup -----------------------------------------------------

namespace {

// Builds an item whose display name is its URL; itemName() reads this name back.
ScanItem item(const QString& url, qint64 size, bool selected)
{
    ScanItem made;
    made.url = url;
    made.displayName = url;
    made.size = size;
    made.isSelected = selected;
    return made;
}

CategoryResult resultWith(ScanCategory category, QList<ScanGroup> groups)
{
    // Stamped with the current UTC time.
    return {category, std::move(groups), QDateTime::currentDateTimeUtc()};
}

} // namespace

// Results reach the session only through scans, so this fixture swaps in scanners that return a
// result the test made.
class ScanSessionSelectionTest : public ScanSessionTest {
protected:
    // Scanners of the placed categories return the placed result.
    class Fixed : public CategoryScanner {
    public:
        explicit Fixed(CategoryResult result)
            : result_(std::move(result))
        {
        }
        ScanCategory category() const override { return result_.category; }
        // Ignores the progress callback and cancel predicate and returns its stored result.
        CategoryResult scan(const ProgressCallback&, const CancelPredicate&) const override { return result_; }

    private:
        CategoryResult result_;
    };

    void SetUp() override
    {
        ModelEngine made = engine();
        // `fixed` is read each time a scanner is made, so results placed after SetUp are used;
        // other categories fall back to the script.
        made.scanner = [this](ScanCategory category) -> std::unique_ptr<CategoryScanner> {
            const auto found = fixed.find(category);
            if (found != fixed.end()) {
                return std::make_unique<Fixed>(found->second);
            }
            return script.scanner(category);
        };
        // Built here, not by makeSession(), because the engine's scanner factory is replaced
        // first.
        session = std::make_unique<ScanSession>(made.scanSession(), runner);
    }

    // Stores the result in the session through a scan.
    void place(const CategoryResult& result)
    {
        // insert_or_assign lets a later place() of the same category replace the earlier result.
        fixed.insert_or_assign(result.category, result);
        session->scan(result.category);
        // Waiting until the category is idle means the scan ended and its result is stored.
        waitFor([&] { return idle(result.category); });
    }

    std::map<ScanCategory, CategoryResult> fixed;
};

// Runs on the scripted result, whose first item starts selected.
TEST_F(ScanSessionTest, SelectionEditsChangeTheStoredResultInPlaceAndSayWhatChanged)
{
    makeSession();
    // A group of five with three selected, an empty group and an unknown one.
    ScanGroup mixed;
    mixed.items = {item("/a", 1, true), item("/b", 2, true), item("/c", 3, true), item("/d", 4, false),
                   item("/e", 5, false)};
    ScanGroup empty;
    script.hold(ScanCategory::systemJunk);
    session->scan(ScanCategory::systemJunk);
    script.release(ScanCategory::systemJunk);
    waitFor([&] { return hasResult(ScanCategory::systemJunk); });
    const ScanGroup scanned = session->result(ScanCategory::systemJunk)->groups.at(0);
    SignalCount resultsChanged(session.get(), &ScanSession::resultsChanged);
    // objectWillChange counts the edits that changed the stored result.
    SignalCount willChange(session.get(), &ScanSession::objectWillChange);
    QList<std::pair<ScanCategory, QUuid>> selections;
    QList<std::pair<ScanCategory, QUuid>> expansions;
    QObject::connect(session.get(), &ScanSession::selectionChanged, [&](ScanCategory category, const QUuid& id) {
        selections.append({category, id});
    });
    QObject::connect(session.get(), &ScanSession::expansionChanged, [&](ScanCategory category, const QUuid& id) {
        expansions.append({category, id});
    });
    const auto junk = [](const QUuid& id) { return std::pair{ScanCategory::systemJunk, id}; };

    // Items and groups are found by id only; an unknown item is announced
    // all the same.
    const ScanItem unknown = item("/unknown", 1, true);
    session->toggleItem(scanned.items.at(0), ScanCategory::systemJunk);
    EXPECT_FALSE(session->result(ScanCategory::systemJunk)->groups.at(0).items.at(0).isSelected);
    // An unknown item changes nothing but still sends selectionChanged, as the second entry below
    // shows.
    session->toggleItem(unknown, ScanCategory::systemJunk);
    EXPECT_FALSE(session->result(ScanCategory::systemJunk)->groups.at(0).items.at(0).isSelected);
    EXPECT_EQ(selections, (QList{junk(scanned.items.at(0).id), junk(unknown.id)}));

    // Not every item is selected after the toggle above, so this selects all; the next toggle
    // clears all.
    session->toggleGroup(scanned, ScanCategory::systemJunk);
    EXPECT_EQ(session->result(ScanCategory::systemJunk)->groups.at(0).selectionState(), ScanGroup::SelectionState::all);
    session->toggleGroup(scanned, ScanCategory::systemJunk);
    EXPECT_EQ(session->result(ScanCategory::systemJunk)->groups.at(0).selectionState(),
              ScanGroup::SelectionState::none);
    // Unlike an unknown item, an unknown group sends neither selectionChanged nor
    // expansionChanged: the count stays four.
    session->toggleGroup(mixed, ScanCategory::systemJunk);
    session->setExpanded(true, mixed, ScanCategory::systemJunk);
    EXPECT_EQ(selections.size(), 4);
    EXPECT_EQ(selections.last(), junk(scanned.id));
    EXPECT_TRUE(expansions.isEmpty());

    session->setExpanded(true, scanned, ScanCategory::systemJunk);
    // Setting the same value again still sends expansionChanged, so two entries are expected.
    session->setExpanded(true, scanned, ScanCategory::systemJunk);
    EXPECT_TRUE(session->result(ScanCategory::systemJunk)->groups.at(0).isExpanded);
    EXPECT_EQ(expansions, (QList{junk(scanned.id), junk(scanned.id)}));
    EXPECT_EQ(willChange.count(), 6);

    // A category without a result is left alone.
    session->toggleItem(scanned.items.at(0), ScanCategory::trash);
    session->toggleGroup(empty, ScanCategory::trash);
    // Still six, so edits of a category without a result send no objectWillChange.
    EXPECT_EQ(willChange.count(), 6);
    EXPECT_EQ(selections.size(), 4);
    EXPECT_FALSE(hasResult(ScanCategory::trash));
    // Selection and expansion edits never send resultsChanged.
    EXPECT_EQ(resultsChanged.count(), 0);
}

TEST_F(ScanSessionTest, AnEditLeavesACopyTakenBeforeItAsItWas)
{
    makeSession();
    session->scan(ScanCategory::trash);
    waitFor([&] { return hasResult(ScanCategory::trash); });
    // result() hands back a copy taken now.
    const std::optional<CategoryResult> before = session->result(ScanCategory::trash);

    session->toggleItem(before->groups.at(0).items.at(0), ScanCategory::trash);
    session->setExpanded(true, before->groups.at(0), ScanCategory::trash);

    // The copy keeps the item selected and the group collapsed, while the stored result changed.
    EXPECT_TRUE(before->groups.at(0).items.at(0).isSelected);
    EXPECT_FALSE(before->groups.at(0).isExpanded);
    EXPECT_FALSE(session->result(ScanCategory::trash)->groups.at(0).items.at(0).isSelected);
    EXPECT_TRUE(session->result(ScanCategory::trash)->groups.at(0).isExpanded);
}

TEST_F(ScanSessionSelectionTest, TogglingAGroupSelectsAllUnlessAllAreSelected)
{
    ScanGroup mixed;
    mixed.items = {item("/a", 1, true), item("/b", 2, true), item("/c", 3, true), item("/d", 4, false),
                   item("/e", 5, false)};
    ScanGroup empty;
    place(resultWith(ScanCategory::leftovers, {mixed, empty}));
    SignalCount selectionChanged(session.get(), &ScanSession::selectionChanged);

    // Three of five are selected, so the toggle selects all five; the next toggle clears all.
    session->toggleGroup(mixed, ScanCategory::leftovers);
    EXPECT_EQ(session->result(ScanCategory::leftovers)->selectedCount(), 5);
    session->toggleGroup(mixed, ScanCategory::leftovers);
    EXPECT_EQ(session->result(ScanCategory::leftovers)->selectedCount(), 0);
    // Toggling an empty group still sends selectionChanged, making three.
    session->toggleGroup(empty, ScanCategory::leftovers);
    EXPECT_EQ(selectionChanged.count(), 3);
}

TEST_F(ScanSessionSelectionTest, TotalsCountEveryItemSelectedOrNot)
{
    ScanGroup group;
    group.items = {item("/a", 100, false), item("/b", 50, true)};
    place(resultWith(ScanCategory::duplicates, {group}));

    // Here the duplicates category adds nothing to totalJunk, yet reclaimable counts both items,
    // 100 + 50, though only one is selected.
    EXPECT_EQ(session->totalJunk(), 0);
    EXPECT_EQ(session->reclaimable(), 150);

    place(resultWith(ScanCategory::trash, {group}));
    // trash adds 150 to both totals: totalJunk 0 to 150, reclaimable 150 to 300.
    EXPECT_EQ(session->totalJunk(), 150);
    EXPECT_EQ(session->reclaimable(), 300);
}

TEST_F(ScanSessionSelectionTest, CleanRemovesTheSelectionAndReportsWithABanner)
{
    // Only what the safety guard refused is "protected"; any other failure
    // says why (the first, and how many more); a cleanup that did nothing but
    // fail says so, as an error, and one that emptied a folder it could not
    // remove does not; where the disk may keep earlier copies of what was
    // shredded, it says so.
    struct Case {
        CleanupReport report;
        QString title;
        QString message;
        bool isError = false;
    };
    // The only failure built with its fourth value true; it is the one counted as protected.
    const CleanupReport::Failure documents{"/x", "Inside Documents, which is only cleaned by hand.", 0, true};
    const CleanupReport::Failure locked{
        "/junk/cache.db", QString::fromUtf8("Could not remove \u201Ccache.db\u201D: Permission denied"), EACCES};
    const CleanupReport::Failure moved{"/junk/data.bin", "The location changed since the scan"};
    // Built with its fifth value true; it stands for a folder whose contents went but which itself
    // stayed.
    const CleanupReport::Failure emptied{
        "/junk/box",
        QString::fromUtf8(
            "\u201Cbox\u201D: its contents were removed, the folder itself could not be: Permission denied"),
        EACCES, false, true};
    // Sizes shown use 1000-byte units: 2'500'000 gives "2.5 MB", 8192 gives "8 KB"; a negative
    // size shows as "0 KB". A report is an error only when nothing was removed and nothing
    // reclaimed.
    const std::vector<Case> cases{
        {{2'500'000, 2, {}, 0.1}, "Cleanup complete", "2.5 MB reclaimed from 2 item(s)."},
        {{0, 2, {documents}, 0.1},
         "Cleanup finished with skips",
         "0 KB reclaimed from 2 item(s). 1 item(s) were protected and left alone."},
        {{-5, 0, {}, 0.1}, "Cleanup complete", "0 KB reclaimed from 0 item(s)."},
        {{1'500'000, 3, {locked}, 0.1},
         "Cleanup finished with skips",
         QString::fromUtf8(
             "1.5 MB reclaimed from 3 item(s). Could not remove \u201Ccache.db\u201D: Permission denied.")},
        {{1'500'000, 3, {documents, locked, moved}, 0.1},
         "Cleanup finished with skips",
         QString::fromUtf8("1.5 MB reclaimed from 3 item(s). 1 item(s) were protected and left alone. Could not "
                           "remove \u201Ccache.db\u201D: Permission denied. 1 more item(s) were skipped.")},
        {{0, 0, {moved, locked}, 0.1},
         "Nothing was cleaned up",
         QString::fromUtf8("0 KB reclaimed from 0 item(s). \u201Cdata.bin\u201D: The location changed since the "
                           "scan. 1 more item(s) were skipped."),
         true},
        {{8192, 0, {emptied}, 0.1},
         "Cleanup finished with skips",
         QString::fromUtf8("8 KB reclaimed from 0 item(s). \u201Cbox\u201D: its contents were removed, the folder "
                           "itself could not be: Permission denied.")},
        {{.reclaimed = 2'500'000, .removed = 2, .duration = 0.1, .copiesMayRemain = {"/junk/a"}},
         "Cleanup complete",
         "2.5 MB reclaimed from 2 item(s). Earlier copies of 1 item(s) may remain on this disk: its file system keeps "
         "data where shredding cannot reach it."},
        {{0, 0, {documents, documents}, 0.1},
         "Nothing was cleaned up",
         "0 KB reclaimed from 0 item(s). 2 item(s) were protected and left alone.",
         true},
    };
    ScanGroup first;
    first.items = {item("/junk/a", 10, true), item("/junk/b", 20, false), item("/junk/c", 30, true)};
    ScanGroup second;
    second.items = {item("/trash/d", 40, false)};
    const test::BannerLog<ScanSession> banners(session.get());
    for (const Case& c : cases) {
        // Placed again on every pass, because each cleanup drops the results of the categories it
        // cleaned.
        place(resultWith(ScanCategory::systemJunk, {first}));
        place(resultWith(ScanCategory::trash, {second}));
        place(resultWith(ScanCategory::largeAndOld, {second}));
        services->report = c.report;
        // The mode in force when clean() starts is the one used; the switch to shred below comes
        // too late, so permanent is expected.
        session->setCleanupMode(Remover::Mode::permanent);

        // In trash nothing is selected, so only the two selected junk items are removed;
        // largeAndOld is not cleaned and keeps its result.
        session->clean({ScanCategory::systemJunk, ScanCategory::trash});
        EXPECT_TRUE(session->isCleaning());
        session->setCleanupMode(Remover::Mode::shred);
        waitFor([&] { return !session->isCleaning(); });

        EXPECT_EQ(services->removedLocations, QStringList({"/junk/a", "/junk/c"}));
        EXPECT_FALSE(services->removedUserSelected);
        EXPECT_EQ(services->removedMode, Remover::Mode::permanent);
        ASSERT_FALSE(banners.banners().isEmpty());
        EXPECT_EQ(banners.banners().last().title, c.title);
        EXPECT_EQ(banners.banners().last().message, c.message);
        EXPECT_EQ(banners.banners().last().isError, c.isError);
        // lastReport carries the report the services returned.
        EXPECT_EQ(session->lastReport()->removed, c.report.removed);
        EXPECT_FALSE(hasResult(ScanCategory::systemJunk));
        EXPECT_FALSE(hasResult(ScanCategory::trash));
        EXPECT_TRUE(hasResult(ScanCategory::largeAndOld));
    }
}

TEST_F(ScanSessionSelectionTest, CleanWithNothingSelectedOrWhileCleaningIsIgnored)
{
    ScanGroup unselected;
    unselected.items = {item("/a", 10, false)};
    place(resultWith(ScanCategory::trash, {unselected}));
    SignalCount willChange(session.get(), &ScanSession::objectWillChange);
    const test::BannerLog<ScanSession> banners(session.get());

    // Nothing selected in any named category, so no edit is announced and no banner is shown.
    session->clean({ScanCategory::trash, ScanCategory::systemJunk});
    EXPECT_EQ(willChange.count(), 0);
    EXPECT_TRUE(banners.banners().isEmpty());

    ScanGroup selected;
    selected.items = {item("/b", 10, true)};
    place(resultWith(ScanCategory::largeAndOld, {selected}));
    // Keeps the removal blocked so the next clean() call arrives while cleaning.
    services->removeGate = std::make_shared<Gate>();
    session->clean({ScanCategory::trash, ScanCategory::largeAndOld});
    // Ignored while the first cleanup runs; removedLocations below holds only "/b".
    session->clean({ScanCategory::largeAndOld});
    services->removeGate->open();
    waitFor([&] { return !session->isCleaning(); });

    // True here, where largeAndOld is cleaned; false in the previous test, which cleaned
    // systemJunk and trash.
    EXPECT_TRUE(services->removedUserSelected);
    EXPECT_EQ(services->removedLocations, QStringList({"/b"}));
    // trash was named in the cleanup, so its result is dropped though none of its items were
    // selected.
    EXPECT_FALSE(hasResult(ScanCategory::trash));
}
