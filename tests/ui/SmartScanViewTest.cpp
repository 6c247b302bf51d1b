/*
 * Checks the Smart Scan screen in two layers. The first half feeds hand-built SmartScanInputs and
 * snapshots to the pure SmartScan functions and compares the returned looks: dial center, ring,
 * primary button, action bar and system strip. The second half builds a real AppModel over a
 * ModelEngine with scripted scanners, a gated remover that records paths and a fixed sampler, then
 * drives a shown SmartScanView with mouse clicks. Those tests hold and release scripted categories
 * to freeze the scan at known points. They wait until the model and the view's presentation agree,
 * then flush posted events before reading widgets.
 */
#include "ui/cleaning/SmartScanView.h"
#include "model/AppModelSetup.h"
#include "model/FakeEngine.h"
#include "model/MonitorFeed.h"
#include "model/ScanSession.h"
#include "platform/machine/Clock.h"
#include "shared/MemoryDefaults.h"
#include "support/EventWait.h"
#include "support/QtPrinters.h"
#include "ui/ScreenFixtures.h"
#include "ui/cleaning/CategorySummaryCard.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/PrimaryActionBar.h"
#include "ui/components/ProgressRing.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/StatTile.h"
#include "ui/desktop/ScreenServices.h"
#include "ui/performance/PerformancePresentation.h"
#include "ui/shell/DetailScreen.h"
#include "ui/theme/TypeStyle.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::ScanScript;
using harborlite::test::waitFor;

namespace {

// Fixed instant used both as the scan time of every built result and as the pinned clock value, so
// relative lines such as "2 hr. ago" come out exact.
const QDateTime kNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// Builds one scan item whose path is "/x/" followed by its size, so two items of equal size share
// a path. Items are selected unless told otherwise, which is what the selection totals below count
// on.
ScanItem item(qint64 size, bool selected = true)
{
    ScanItem made;
    made.url = QStringLiteral("/x/") + QString::number(size);
    made.displayName = QStringLiteral("x");
    made.size = size;
    made.isSelected = selected;
    return made;
}

// Wraps the items in a single group titled "Group" and stamps the result with kNow. An empty list
// gives a result that exists but holds nothing.
CategoryResult result(ScanCategory category, QList<ScanItem> items)
{
    ScanGroup group;
    group.title = QStringLiteral("Group");
    group.items = std::move(items);
    return {category, {group}, kNow};
}

// The message is set to "Ready to scan", yet the idle test expects "Ready when you are". So the
// idle dial does not take its caption from this message.
SmartScanInputs inputs(std::map<ScanCategory, CategoryResult> results = {})
{
    SmartScanInputs made;
    made.results = std::move(results);
    made.smartScanMessage = QStringLiteral("Ready to scan");
    return made;
}

} // namespace

// Presentation --------------------------------------------------------------

TEST(SmartScanPresentation, BeforeAnyScanShowsTheInvitationOnly)
{
    // With no results and no scan running, every optional part stays off and the ring reads zero.
    const SmartScanPresentation shown = SmartScan::present(inputs());
    EXPECT_FALSE(shown.hasResults);
    EXPECT_EQ(shown.center,
              (DialCenter{DialCenter::Kind::ready, QString(), QStringLiteral("Ready when you are"),
                          PaletteRole::inkSecondary}));
    EXPECT_EQ(shown.primary, (PrimaryButtonLook{QStringLiteral("Scan"), PaletteRole::accent}));
    EXPECT_FALSE(shown.showsReviewDetails);
    EXPECT_FALSE(shown.lastScanLine.has_value());
    EXPECT_FALSE(shown.showsSummary);
    EXPECT_EQ(shown.ringProgress, 0);
    EXPECT_FALSE(shown.ringIsIndeterminate);
}

// With nothing to show the dial rests on its track, whatever progress the
// model kept from the scan before a clean or a stop; with results the ring
// keeps the progress the scan left.
TEST(SmartScanPresentation, TheRingRestsOnItsTrackWithoutResults)
{
    // The loop covers a finished scan (1.0) and a stopped one (0.4), with the last scan time set
    // in both.
    for (double left : {1.0, 0.4}) {
        SmartScanInputs in = inputs();
        in.smartScanProgress = left;
        in.lastSmartScan = kNow;
        EXPECT_EQ(SmartScan::present(in).center.kind, DialCenter::Kind::ready);
        EXPECT_EQ(SmartScan::present(in).ringProgress, 0) << left;
        EXPECT_FALSE(SmartScan::present(in).ringIsIndeterminate);

        in = inputs({{ScanCategory::trash, result(ScanCategory::trash, {item(10)})}});
        in.smartScanProgress = left;
        EXPECT_EQ(SmartScan::present(in).ringProgress, left);
    }
}

// The case table pins the ring's threshold. Progress below 0.005 (0 and 0.004) keeps the ring
// indeterminate, and from 0.005 on it is determinate. The percent text is not rounded up at the
// half: 0.005 shows "0%" while 0.006 shows "1%". In every case the ring progress is the raw value.
TEST(SmartScanPresentation, ScanningShowsPercentMessageAndStop)
{
    struct Case {
        double progress;
        bool indeterminate;
        QString percent;
    };
    for (const Case& c : {Case{0, true, QStringLiteral("0%")}, Case{0.004, true, QStringLiteral("0%")},
                          Case{0.005, false, QStringLiteral("0%")}, Case{0.006, false, QStringLiteral("1%")},
                          Case{0.5, false, QStringLiteral("50%")}}) {
        // A stored result is present during the scan, so the summary shows. The last-scan line and
        // Review Details still stay hidden while scanning.
        SmartScanInputs in = inputs({{ScanCategory::systemJunk, result(ScanCategory::systemJunk, {item(10)})}});
        in.isSmartScanning = true;
        in.smartScanProgress = c.progress;
        in.smartScanMessage = QStringLiteral("Scanning Trash\u2026");
        in.lastSmartScan = kNow;
        const SmartScanPresentation shown = SmartScan::present(in);
        EXPECT_EQ(shown.ringIsIndeterminate, c.indeterminate) << c.progress;
        EXPECT_EQ(shown.ringProgress, c.progress);
        EXPECT_EQ(shown.center.kind, DialCenter::Kind::progress);
        EXPECT_EQ(shown.center.firstLine, c.percent) << c.progress;
        EXPECT_EQ(shown.center.secondLine, QStringLiteral("Scanning Trash\u2026"));
        EXPECT_EQ(shown.center.secondLineRole, PaletteRole::inkSecondary);
        EXPECT_EQ(shown.primary, (PrimaryButtonLook{QStringLiteral("Stop"), PaletteRole::danger}));
        EXPECT_FALSE(shown.showsReviewDetails);
        EXPECT_FALSE(shown.lastScanLine.has_value());
        EXPECT_TRUE(shown.showsSummary);
    }
}

// The table shows that counts are cut down, never rounded up, so the short text never claims more
// entries than were read. 1999 gives "1.9k" rather than "2k". From 10000 the decimal is dropped
// (11358 gives "11k"), and the same holds for millions (12345678 gives "12M"). There is no unit
// above M, so 1234567890 gives "1234M".
TEST(SmartScanPresentation, ShortCountsNeverSayMoreWasRead)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "0"},        {7, "7"},          {999, "999"},      {1000, "1k"},      {1250, "1.2k"},
        {1999, "1.9k"},  {9999, "9.9k"},    {10000, "10k"},    {11358, "11k"},    {999999, "999k"},
        {1000000, "1M"}, {2450000, "2.4M"}, {9999999, "9.9M"}, {12345678, "12M"}, {1234567890, "1234M"},
    };
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(SmartScan::shortCount(count), QString::fromLatin1(text)) << count;
    }
}

// The dial's line keeps the whole message while it fits, then shortens the
// count, then leaves the count out and cuts the message: never the count.
TEST(SmartScanPresentation, TheDialsMessageShortensOrLeavesOutItsCountButNeverCutsIt)
{
    // Widths are measured with the dial's 11.5 point regular font, so each case width is exactly
    // what a given text needs.
    const QFontMetrics metrics(TypeStyle::font(11.5, QFont::Normal));
    const auto width = [&](const QString& text) { return metrics.horizontalAdvance(text); };
    const QString caches = QString::fromUtf8("Reading user caches\u2026");
    const QString counted = caches + QStringLiteral(" (11358)");
    const QString shortened = caches + QStringLiteral(" (11k)");
    struct Case {
        QString message;
        int width;
        QString shown;
    };
    // Traced steps for the 11358 message. The full width keeps " (11358)". One pixel less switches
    // to " (11k)". One pixel below that drops the count and shows the bare message. One pixel
    // below the bare message elides it on the right. The last case shows that when shortening
    // changes nothing (12 stays "12"), the step goes straight to leaving the count out.
    for (const Case& c : {
             Case{counted, width(counted), counted},
             Case{counted, width(counted) - 1, shortened},
             Case{counted, width(shortened), shortened},
             Case{counted, width(shortened) - 1, caches},
             Case{counted, width(caches), caches},
             Case{counted, width(caches) - 1, metrics.elidedText(caches, Qt::ElideRight, width(caches) - 1)},
             Case{caches, width(caches) - 1, metrics.elidedText(caches, Qt::ElideRight, width(caches) - 1)},
             Case{caches + QStringLiteral(" (12)"), width(caches + QStringLiteral(" (12)")) - 1, caches},
         }) {
        // Whatever the case, the result must also fit the width it was given.
        const QString shown = SmartScan::dialMessage(c.message, metrics, c.width);
        EXPECT_EQ(shown, c.shown) << c.message.toStdString() << " in " << c.width;
        EXPECT_LE(width(shown), c.width);
    }
    // The dial's own 180 points: the reported line loses nothing of its count.
    const QString shown = SmartScan::dialMessage(counted, metrics, 180);
    EXPECT_LE(width(shown), 180);
    EXPECT_TRUE(shown == counted || shown == shortened || shown == caches) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(caches));
}

// The dial total counts every item in the Smart Scan categories, selected or not. The bar counts
// only selected items. Units are decimal: 2'500'000 bytes show "2.50 MB" and 1'000 bytes show "1
// KB". In the last case only the privacy result counts, so large-and-old files and duplicates add
// nothing to either total. The bar's Clean stays disabled while nothing is selected.
TEST(SmartScanPresentation, TotalsCountOnlySmartScanCategories)
{
    struct Case {
        const char* name;
        std::map<ScanCategory, CategoryResult> results;
        QString value;
        QString unit;
        qint64 selected;
        QString barTitle;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"empty result",
         {{ScanCategory::trash, result(ScanCategory::trash, {})}},
         QStringLiteral("0.00"),
         QStringLiteral("B to reclaim"),
         0,
         QStringLiteral("0 KB selected"),
         false},
        {"all deselected",
         {{ScanCategory::trash, result(ScanCategory::trash, {item(2'500'000, false)})}},
         QStringLiteral("2.50"),
         QStringLiteral("MB to reclaim"),
         0,
         QStringLiteral("0 KB selected"),
         false},
        {"one selected",
         {{ScanCategory::trash, result(ScanCategory::trash, {item(2'500'000, false), item(1'000)})}},
         QStringLiteral("2.50"),
         QStringLiteral("MB to reclaim"),
         1'000,
         QStringLiteral("1 KB selected"),
         true},
        {"other screens' categories left out",
         {{ScanCategory::privacy, result(ScanCategory::privacy, {item(150'000)})},
          {ScanCategory::largeAndOld, result(ScanCategory::largeAndOld, {item(9'000'000)})},
          {ScanCategory::duplicates, result(ScanCategory::duplicates, {item(9'000'000)})}},
         QStringLiteral("150"),
         QStringLiteral("KB to reclaim"),
         150'000,
         QStringLiteral("150 KB selected"),
         true},
    };
    for (const Case& c : cases) {
        SmartScanInputs in = inputs(c.results);
        // Two hours before the pinned clock, so every case expects "Last scan 2 hr. ago".
        in.lastSmartScan = kNow.addSecs(-7200);
        // Pins the clock that the presentation reads for the relative time to kNow while this
        // object lives.
        const platform::Seam<QDateTime>::Override clock(platform::clock(), kNow);
        const SmartScanPresentation shown = SmartScan::present(in);
        EXPECT_TRUE(shown.hasResults) << c.name;
        EXPECT_EQ(shown.center, (DialCenter{DialCenter::Kind::total, c.value, c.unit, PaletteRole::accentDeep}))
            << c.name;
        EXPECT_EQ(shown.primary, (PrimaryButtonLook{QStringLiteral("Scan Again"), PaletteRole::accent})) << c.name;
        EXPECT_TRUE(shown.showsReviewDetails) << c.name;
        EXPECT_EQ(shown.lastScanLine, QStringLiteral("Last scan 2 hr. ago")) << c.name;
        EXPECT_EQ(shown.selectedTotal, c.selected) << c.name;
        EXPECT_EQ(shown.bar.title, c.barTitle) << c.name;
        EXPECT_EQ(shown.bar.isEnabled, c.enabled) << c.name;
        EXPECT_EQ(shown.bar.buttonTitle, QStringLiteral("Clean")) << c.name;
        EXPECT_EQ(shown.bar.tint, PaletteRole::accent) << c.name;
    }
}

// A result only in a category outside Smart Scan leaves the screen in its first state, with Scan
// and no summary.
TEST(SmartScanPresentation, OnlyOtherCategoriesMeansNoResults)
{
    const SmartScanPresentation shown =
        SmartScan::present(inputs({{ScanCategory::duplicates, result(ScanCategory::duplicates, {item(5)})}}));
    EXPECT_FALSE(shown.hasResults);
    EXPECT_EQ(shown.primary.title, QStringLiteral("Scan"));
    EXPECT_FALSE(shown.showsSummary);
}

TEST(SmartScanPresentation, BarDetailFollowsModeAndBusyFollowsCleaning)
{
    // Permanent and shred share one detail text. Only trash mode promises that items can be put
    // back.
    const std::vector<std::pair<Remover::Mode, QString>> cases = {
        {Remover::Mode::trash, QStringLiteral("Items move to the Trash so you can put them back.")},
        {Remover::Mode::permanent, QStringLiteral("Items are removed permanently.")},
        {Remover::Mode::shred, QStringLiteral("Items are removed permanently.")},
    };
    for (const auto& [mode, detail] : cases) {
        SmartScanInputs in = inputs({{ScanCategory::systemJunk, result(ScanCategory::systemJunk, {item(5)})}});
        in.cleanupMode = mode;
        // Only the shred case is marked as cleaning, so busy must follow the cleaning flag and not
        // the mode.
        in.isCleaning = mode == Remover::Mode::shred;
        const SmartScanPresentation shown = SmartScan::present(in);
        EXPECT_EQ(shown.bar.detail, detail) << rawValue(mode).toStdString();
        EXPECT_EQ(shown.bar.isBusy, mode == Remover::Mode::shred);
    }
}

// The ring counts as working at zero progress too. That is the indeterminate phase, which still
// has to animate.
TEST(SmartScanPresentation, TheRingShowsWorkForAsLongAsTheScanRuns)
{
    SmartScanInputs in = inputs();
    EXPECT_FALSE(SmartScan::present(in).ringShowsWork);
    in.isSmartScanning = true;
    for (const double progress : {0.0, 0.02, 0.5}) {
        in.smartScanProgress = progress;
        EXPECT_TRUE(SmartScan::present(in).ringShowsWork) << progress;
    }
}

TEST(SmartScanPresentation, RightAfterAScanTheLastScanWasZeroSecondsAgo)
{
    const platform::Seam<QDateTime>::Override clock(platform::clock(), kNow);
    // Results stamped at the clock instant, or up to 600 ms before it, all read "0 sec. ago". A
    // part of a second counts as zero.
    for (const qint64 msecs : {0, -1, -600}) {
        SmartScanInputs in = inputs({{ScanCategory::trash, result(ScanCategory::trash, {item(5)})}});
        in.lastSmartScan = kNow.addMSecs(msecs);
        EXPECT_EQ(SmartScan::present(in).lastScanLine, QStringLiteral("Last scan 0 sec. ago")) << msecs;
    }
}

TEST(SmartScanPresentation, TrashModeSaysWhenTrashedItemsAreDeletedForGood)
{
    const QString back = QStringLiteral("Items move to the Trash so you can put them back.");
    const QString forGood = back + QStringLiteral(" Items already in the Trash are deleted for good.");
    const struct {
        const char* name;
        Remover::Mode mode;
        bool trashSelected;
        QString detail;
    } cases[] = {
        {"trash mode, trashed items selected", Remover::Mode::trash, true, forGood},
        {"trash mode, trashed items left out", Remover::Mode::trash, false, back},
        {"permanent mode", Remover::Mode::permanent, true, QStringLiteral("Items are removed permanently.")},
        {"shred mode", Remover::Mode::shred, true, QStringLiteral("Items are removed permanently.")},
    };
    for (const auto& c : cases) {
        // The trash result holds one item whose selection varies and one always deselected.
        // selectsTrashedItems then depends only on the first item. The deletion warning is
        // appended only in trash mode while some trashed item is selected.
        SmartScanInputs in = inputs({
            {ScanCategory::systemJunk, result(ScanCategory::systemJunk, {item(5)})},
            {ScanCategory::trash, result(ScanCategory::trash, {item(7, c.trashSelected), item(9, false)})},
        });
        in.cleanupMode = c.mode;
        const SmartScanPresentation shown = SmartScan::present(in);
        EXPECT_EQ(shown.bar.detail, c.detail) << c.name;
        EXPECT_EQ(shown.selectsTrashedItems, c.trashSelected) << c.name;
    }
}

TEST(SmartScanPresentation, SystemStripTexts)
{
    struct Case {
        const char* name;
        SystemSnapshot snapshot;
        std::array<QString, 3> values;
        std::array<QString, 3> captions;
        std::array<double, 3> fractions;
    };
    // In the busy snapshot, memory 4 GB of 16 GB gives a fraction of 0.25. Storage has 100 GB free
    // of 400 GB, and its fraction is the used share, 1 - 100/400 = 0.75.
    SystemSnapshot busy;
    busy.cpuUsage = 0.42;
    busy.cpuUser = 0.3;
    busy.cpuSystem = 0.12;
    busy.memoryUsed = 4'000'000'000;
    busy.memoryTotal = 16'000'000'000;
    busy.swapUsed = 0;
    busy.diskFree = 100'000'000'000;
    busy.diskTotal = 400'000'000'000;
    // In the overfull snapshot, memory has a used value but no total, and disk free exceeds its
    // total. Both fractions come out 0 instead of dividing by zero or going negative. The values
    // still show the raw byte counts ("5 bytes", "500 bytes").
    SystemSnapshot overfull;
    overfull.memoryUsed = 5;
    overfull.diskFree = 500;
    overfull.diskTotal = 100;
    const std::vector<Case> cases = {
        {"initial",
         {},
         {QStringLiteral("0%"), QStringLiteral("0 KB"), QStringLiteral("0 KB")},
         {QStringLiteral("User 0% \u00B7 System 0%"), QStringLiteral("of 0 KB \u00B7 swap 0 KB"),
          QStringLiteral("free of 0 KB")},
         {0, 0, 0}},
        {"busy",
         busy,
         {QStringLiteral("42%"), QStringLiteral("4 GB"), QStringLiteral("100 GB")},
         {QStringLiteral("User 30% \u00B7 System 12%"), QStringLiteral("of 16 GB \u00B7 swap 0 KB"),
          QStringLiteral("free of 400 GB")},
         {0.42, 0.25, 0.75}},
        {"free above total",
         overfull,
         {QStringLiteral("0%"), QStringLiteral("5 bytes"), QStringLiteral("500 bytes")},
         {QStringLiteral("User 0% \u00B7 System 0%"), QStringLiteral("of 0 KB \u00B7 swap 0 KB"),
          QStringLiteral("free of 100 bytes")},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::array<StatTileLook, 3> strip = SmartScan::systemStrip(c.snapshot);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(strip[i].value, c.values[i]) << c.name << " " << i;
            EXPECT_EQ(strip[i].caption, c.captions[i]) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(strip[i].fraction, c.fractions[i]) << c.name << " " << i;
        }
        // The processor tile is the Performance screen's own.
        EXPECT_EQ(strip[0], PerformancePresentation::tiles(c.snapshot).at(0)) << c.name;
    }
    // Beyond the texts, each tile has fixed title, symbol and tint. The processor tile uses
    // accent, memory uses accentDeep and storage uses accentBright.
    const std::array<StatTileLook, 3> strip = SmartScan::systemStrip({});
    EXPECT_EQ(strip[0],
              (StatTileLook{QStringLiteral("CPU"), QStringLiteral("0%"), strip[0].caption, 0, QStringLiteral("cpu"),
                            PaletteRole::accent}));
    EXPECT_EQ(strip[1].title, QStringLiteral("Memory"));
    EXPECT_EQ(strip[1].symbol, QStringLiteral("memorychip"));
    EXPECT_EQ(strip[1].tint, PaletteRole::accentDeep);
    EXPECT_EQ(strip[2].title, QStringLiteral("Storage"));
    EXPECT_EQ(strip[2].symbol, QStringLiteral("internaldrive"));
    EXPECT_EQ(strip[2].tint, PaletteRole::accentBright);
}

TEST(SmartScanPresentation, CardRoutes)
{
    // Malware cards lead to protection and privacy cards to privacy. Every other Smart Scan
    // category leads to the cleanup screen.
    for (ScanCategory category : ScanCategories::smartScan) {
        const Route expected = category == ScanCategory::malware ? Route::protection
            : category == ScanCategory::privacy                  ? Route::privacy
                                                                 : Route::cleanup;
        EXPECT_EQ(SmartScan::cardRoute(category), expected) << rawValue(category).toStdString();
    }
}

// The screen over a model with scripted scanners ------------------------------

namespace {

// The fixture owns the model and the view. Fields are destroyed in reverse order, but the
// destructor first resets view and model explicitly.
class SmartScanViewTest : public ::testing::Test {
protected:
    MemoryDefaults defaults;
    ScanScript script;
    // Background pool shared with the model. The destructor waits on it so no scan or removal
    // outlives the fixture.
    std::shared_ptr<BackgroundRunner> runner = std::make_shared<BackgroundRunner>(4);
    // Guards removed, which the remover writes from a background thread and the test reads on the
    // main thread.
    std::mutex removedMutex;
    QStringList removed;
    // Removal calls pass() on this gate before recording anything. A test can therefore watch the
    // busy state and then open the gate to let removal finish.
    std::shared_ptr<test::Gate> removeGate = std::make_shared<test::Gate>();
    std::unique_ptr<AppModel> model;
    std::unique_ptr<SmartScanView> view;
    // A no-op callback and an icon provider returning empty icons, enough to build screens without
    // side effects.
    ScreenServices services{[](const QStringList&) {}, [](const QString&) { return QIcon(); }, {}};

    SmartScanViewTest()
    {
        ModelEngine engine;
        // Each category's scanner comes from the script, so tests decide when each category
        // finishes and what it reports.
        engine.scanner = [this](ScanCategory category) { return script.scanner(category); };
        // The remover records the shown paths of the planned locations under the mutex. It reports
        // every location as removed, with 1000 bytes reclaimed each.
        engine.remove = [this](const QList<platform::PlannedLocation>& locations, bool, Remover::Mode,
                               const ModelEngine::CancelTest&) {
            removeGate->pass();
            std::lock_guard lock(removedMutex);
            removed = test::shownPaths(locations);
            CleanupReport report;
            report.removed = int(locations.size());
            report.reclaimed = 1000 * locations.size();
            return report;
        };
        engine.hasFullDiskAccess = [] { return true; };
        // The sampler always returns the same snapshot. It is 50% CPU, 2 GB of 8 GB memory and 40
        // GB free of 100 GB disk, which the samples test checks on the strip.
        engine.makeSampler = [] {
            return ModelEngine::Sampler([] {
                SystemSnapshot sample;
                sample.cpuUsage = 0.5;
                sample.cpuUser = 0.375;
                sample.cpuSystem = 0.125;
                sample.memoryUsed = 2'000'000'000;
                sample.memoryTotal = 8'000'000'000;
                sample.diskFree = 40'000'000'000;
                sample.diskTotal = 100'000'000'000;
                return sample;
            });
        };
        AppModel::Setup setup;
        setup.engine = engine;
        setup.updateConfiguration = QuorvaneConfiguration("harborlite", QUrl("http://127.0.0.1:9"));
        setup.bundleInformation = {};
        setup.systemVersion = {12, 0, 0};
        setup.runner = runner;
        // Scheduled ticks are dropped, so no periodic work runs on its own during a test.
        setup.scheduleTick = [](QObject*, double, std::function<void()>) {};
        model = std::make_unique<AppModel>(defaults, setup);
        // The view gets the model's scan session and monitor feed plus a route callback into the
        // model. Card and review clicks can then be checked through model->route().
        view = std::make_unique<SmartScanView>(
            model->scanSession(), model->monitorFeed(), [this](Route route) { model->setRoute(route); }, services);
        // The window is sized and shown so that visibility checks and widget grabs reflect a real
        // layout.
        view->resize(1000, 900);
        view->show();
    }

    ~SmartScanViewTest() override
    {
        // Opening the gate and releasing every held category lets any blocked background task
        // return. Only then can the runner finish.
        removeGate->open();
        script.releaseAll();
        // The view goes first because it was built on the model's session and feed. Events posted
        // by finished tasks are flushed last.
        view.reset();
        model.reset();
        runner->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    // Looks up a named child of the view. A missing one is reported as a test failure, and null is
    // returned.
    template <typename T>
    T* find(const QString& name) const
    {
        T* found = view->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    GlassCompatButton* scanButton() const { return find<GlassCompatButton>(QStringLiteral("scanButton")); }
    // The action bar exists only while there are results, so callers use this only in states that
    // have them.
    PrimaryActionBar* bar() const
    {
        EXPECT_NE(view->actionBar(), nullptr);
        return view->actionBar();
    }
    CategorySummaryCard* card(ScanCategory category) const
    {
        return find<CategorySummaryCard>(QStringLiteral("summaryCard_") + rawValue(category));
    }
    // Uses visibility relative to the view, so a child counts as shown when the view would show
    // it, independent of the window's own state.
    bool showing(const char* name) const
    {
        QWidget* widget = find<QWidget>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(view.get());
    }
    // Lets the screen's queued refresh run.
    void settle() { QCoreApplication::sendPostedEvents(); }
    // Holds each Smart Scan category, so a started scan stays running until the test releases or
    // wakes them.
    void holdAll()
    {
        for (ScanCategory category : ScanCategories::smartScan) {
            script.hold(category);
        }
    }
};

} // namespace

TEST_F(SmartScanViewTest, IdleShowsTheDialAloneWithScan)
{
    // Idle state: Scan in the accent tint, no Review Details, last-scan line, grid or bar. The
    // brand mark and the system strip are shown.
    EXPECT_EQ(scanButton()->text(), QStringLiteral("Scan"));
    EXPECT_EQ(scanButton()->tint().light, Palette::accent().light);
    EXPECT_FALSE(showing("reviewButton"));
    EXPECT_FALSE(showing("lastScanLine"));
    EXPECT_FALSE(showing("summaryGrid"));
    EXPECT_EQ(view->actionBar(), nullptr);
    EXPECT_TRUE(showing("dialBrandMark"));
    EXPECT_EQ(find<RoleLabel>(QStringLiteral("dialCaption"))->text(), QStringLiteral("Ready when you are"));
    auto* ring = find<ProgressRing>(QStringLiteral("dialRing"));
    EXPECT_EQ(ring->progress(), 0);
    EXPECT_FALSE(ring->isIndeterminate());
    EXPECT_TRUE(showing("systemStrip"));
    EXPECT_EQ(find<StatTile>(QStringLiteral("stripTile0"))->value(), QStringLiteral("0%"));

    // The page is shorter than the screen: its parts keep their own heights
    // at the top and the space is left below them.
    for (int turn = 0; turn < 4; ++turn) {
        // Several event rounds let the deferred layout passes finish before geometry is read.
        QCoreApplication::processEvents();
    }
    auto* header = find<QWidget>(QStringLiteral("header"));
    // The header's expected height uses height-for-width when it offers it, and its size hint
    // otherwise.
    const int headerHeight =
        header->hasHeightForWidth() ? header->heightForWidth(header->width()) : header->sizeHint().height();
    EXPECT_EQ(header->height(), headerHeight);
    auto* dial = find<QWidget>(QStringLiteral("dial"));
    EXPECT_EQ(dial->height(), dial->sizeHint().height());
    // QRect::bottom() is one pixel above the next row, hence the +1 before the column spacing.
    EXPECT_EQ(dial->y(), header->geometry().bottom() + 1 + SmartScanView::kColumnSpacing);
}

TEST_F(SmartScanViewTest, AStepThatReportsNothingForLongStillMovesTheDial)
{
    // Only system junk reports, once at 0.16 with a zero count, then stays held. The dial sees no
    // further progress for as long as the test likes.
    holdAll();
    script.setReports(ScanCategory::systemJunk, {{0.16, QStringLiteral("Reading user caches\u2026"), 0}});
    QTest::mouseClick(scanButton(), Qt::LeftButton);
    auto* ring = find<ProgressRing>(QStringLiteral("dialRing"));
    // Waits until the step's message is shown and the ring has left its indeterminate phase.
    waitFor([&] {
        return find<RoleLabel>(QStringLiteral("dialCaption"))->text() == QStringLiteral("Reading user caches\u2026")
            && !ring->isIndeterminate();
    });
    // The progress stands at 2% while the step goes on, but the ring moves.
    EXPECT_EQ(find<RoleLabel>(QStringLiteral("dialValue"))->text(), QStringLiteral("2%"));
    EXPECT_TRUE(ring->isWorking());
    ASSERT_TRUE(ring->isMoving());
    // Two grabs of the ring must eventually differ, which proves it animates while the progress
    // value stands still.
    const QImage first = ring->grab().toImage();
    QImage later = first;
    test::waitFor([&] {
        later = ring->grab().toImage();
        return later != first;
    });
    EXPECT_NE(later, first);
    // The images are saved beside the test binary for inspection and are not compared again.
    const QString folder = QCoreApplication::applicationDirPath();
    view->grab().save(folder + QStringLiteral("/smart-scan-long-step-a.png"));
    first.save(folder + QStringLiteral("/smart-scan-ring-a.png"));
    later.save(folder + QStringLiteral("/smart-scan-ring-b.png"));

    // A second press stops the scan. Waking the held scanners lets their tasks end, and the ring
    // must then stop working.
    QTest::mouseClick(scanButton(), Qt::LeftButton);
    script.wakeAll();
    waitFor([&] { return !model->scanSession().isSmartScanning(); });
    settle();
    EXPECT_FALSE(ring->isWorking());
}

// A step that has read many entries: the dial's line shows its count whole
// or shortened, within the dial's width, never cut.
TEST_F(SmartScanViewTest, TheDialShowsTheCountOfALongStepWhole)
{
    holdAll();
    const QString caches = QString::fromUtf8("Reading user caches\u2026");
    // The count 1135800 makes the message wider than the 180 point dial. It must shorten to
    // "1.1M", truncated like shortCount, rather than be cut.
    const QString message = caches + QStringLiteral(" (1135800)");
    script.setReports(ScanCategory::systemJunk, {{0.16, message, 0}});
    QTest::mouseClick(scanButton(), Qt::LeftButton);
    auto* caption = find<RoleLabel>(QStringLiteral("dialCaption"));
    waitFor([&] { return caption->text().startsWith(caches); });
    settle();
    const QFontMetrics metrics(caption->font());
    ASSERT_GT(metrics.horizontalAdvance(message), 180);
    EXPECT_EQ(caption->text(), caches + QStringLiteral(" (1.1M)"));
    EXPECT_LE(metrics.horizontalAdvance(caption->text()), caption->width());
    QTest::mouseClick(scanButton(), Qt::LeftButton);
    script.wakeAll();
    waitFor([&] { return !model->scanSession().isSmartScanning(); });
}

TEST_F(SmartScanViewTest, WholeCycleScanStopReviewClean)
{
    holdAll();
    // Trash reports halfway with its own message, while every category stays held.
    script.setReports(ScanCategory::trash, {{0.5, QStringLiteral("Reading the Trash\u2026"), 0}});
    QTest::mouseClick(scanButton(), Qt::LeftButton);
    // Waits until the first category is running and the view has switched its button to Stop.
    waitFor([&] {
        return model->scanSession().runningCategories().contains(ScanCategory::systemJunk)
            && view->presentation().primary.title == QStringLiteral("Stop");
    });
    // Scanning, nothing stored yet: percentage, the danger Stop, no grid.
    EXPECT_EQ(scanButton()->text(), QStringLiteral("Stop"));
    EXPECT_EQ(scanButton()->tint().light, Palette::danger().light);
    EXPECT_EQ(find<RoleLabel>(QStringLiteral("dialValue"))->text(), QStringLiteral("0%"));
    EXPECT_TRUE(find<ProgressRing>(QStringLiteral("dialRing"))->isIndeterminate());
    EXPECT_FALSE(showing("summaryGrid"));
    EXPECT_FALSE(showing("reviewButton"));

    // The first category ends: the grid appears with its card filled in and
    // the next one scanning.
    script.release(ScanCategory::systemJunk);
    waitFor([&] {
        return card(ScanCategory::trash)->currentLook().statusText == QStringLiteral("Scanning\u2026")
            && view->presentation().ringProgress > 0.125;
    });
    EXPECT_TRUE(showing("summaryGrid"));
    EXPECT_EQ(card(ScanCategory::systemJunk)->currentLook().statusText, QStringLiteral("1 item(s) found"));
    EXPECT_EQ(card(ScanCategory::privacy)->currentLook().statusText, blurb(ScanCategory::privacy));
    EXPECT_EQ(find<RoleLabel>(QStringLiteral("dialValue"))->text(), QStringLiteral("19%"));
    EXPECT_EQ(find<RoleLabel>(QStringLiteral("dialCaption"))->text(), QStringLiteral("Reading the Trash\u2026"));
    EXPECT_FALSE(find<ProgressRing>(QStringLiteral("dialRing"))->isIndeterminate());
    EXPECT_TRUE(bar()->isVisibleTo(view.get()));
    EXPECT_EQ(bar()->titleLabel()->text(), QStringLiteral("1 KB selected"));
    EXPECT_EQ(scanButton()->text(), QStringLiteral("Stop"));
    view->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/smart-scan-scanning.png"));

    // Stop: the results state with what was found.
    QTest::mouseClick(scanButton(), Qt::LeftButton);
    script.wakeAll();
    waitFor([&] {
        return !model->scanSession().isSmartScanning()
            && view->presentation().primary.title == QStringLiteral("Scan Again");
    });
    runner->waitForDone();
    settle();
    settle();
    EXPECT_EQ(scanButton()->text(), QStringLiteral("Scan Again"));
    EXPECT_TRUE(showing("reviewButton"));
    EXPECT_TRUE(showing("lastScanLine"));
    EXPECT_TRUE(find<RoleLabel>(QStringLiteral("lastScanLine"))->text().startsWith(QStringLiteral("Last scan ")));
    // The dial now shows the total's unit line. The trash result was stored, so the bar carries
    // the deletion warning.
    EXPECT_EQ(find<RoleLabel>(QStringLiteral("dialCaption"))->text(), QStringLiteral("KB to reclaim"));
    EXPECT_TRUE(bar()->button()->isEnabled());
    EXPECT_EQ(bar()->detailLabel()->text(),
              QStringLiteral("Items move to the Trash so you can put them back. Items "
                             "already in the Trash are deleted for good."));

    // Review Details and a card lead to the reviewing screens.
    QTest::mouseClick(find<GlassCompatButton>(QStringLiteral("reviewButton")), Qt::LeftButton);
    EXPECT_EQ(model->route(), Route::cleanup);
    model->setRoute(Route::smartScan);

    // Clean: busy while removing, then back to the first state with the last
    // scan line kept.
    const QStringList expected = [&] {
        QStringList urls;
        for (ScanCategory category : ScanCategories::smartScan) {
            if (const auto found = model->scanSession().result(category)) {
                urls.append(found->groups.at(0).items.at(0).url);
            }
        }
        return urls;
    }();
    // Clean blocks at the gate, so the bar is seen busy with a spinner and a disabled button
    // before removal completes.
    QTest::mouseClick(bar()->button(), Qt::LeftButton);
    waitFor([&] { return view->presentation().bar.isBusy; });
    EXPECT_TRUE(bar()->button()->showsSpinner());
    EXPECT_FALSE(bar()->button()->isEnabled());
    removeGate->open();
    // After removal the results are cleared and the screen returns to its first state. The
    // last-scan line stays, and a completion banner is raised.
    waitFor([&] { return !model->scanSession().isCleaning() && !view->presentation().hasResults; });
    settle();
    {
        std::lock_guard lock(removedMutex);
        EXPECT_EQ(removed, expected);
    }
    EXPECT_EQ(scanButton()->text(), QStringLiteral("Scan"));
    EXPECT_FALSE(showing("summaryGrid"));
    EXPECT_EQ(view->actionBar(), nullptr);
    EXPECT_TRUE(showing("lastScanLine"));
    EXPECT_TRUE(showing("dialBrandMark"));
    // At rest again: the ring shows its track only, as before any scan.
    EXPECT_EQ(find<ProgressRing>(QStringLiteral("dialRing"))->progress(), 0);
    ASSERT_TRUE(model->banner().has_value());
    EXPECT_EQ(model->banner()->title, QStringLiteral("Cleanup complete"));
}

TEST_F(SmartScanViewTest, PrimaryButtonDecidesAtPressTime)
{
    // Held categories keep the first press's scan running, so the second press is sure to find it
    // in progress.
    holdAll();
    // Two presses before the screen has redrawn: the first starts, the second
    // (whatever the title still says) stops.
    QTest::mouseClick(scanButton(), Qt::LeftButton);
    EXPECT_TRUE(model->scanSession().isSmartScanning());
    QTest::mouseClick(scanButton(), Qt::LeftButton);
    // The model state changes on the press itself, without waiting for the screen to redraw.
    EXPECT_FALSE(model->scanSession().isSmartScanning());
    EXPECT_EQ(model->scanSession().smartScanMessage(), QStringLiteral("Scan cancelled"));
    script.wakeAll();
    waitFor([&] { return model->scanSession().runningCategories().empty(); });
}

TEST_F(SmartScanViewTest, CardsLeadToTheirScreens)
{
    // Every scripted item has size zero. Results and counts exist, but nothing adds bytes.
    script.setItemSize(0);
    QTest::mouseClick(scanButton(), Qt::LeftButton);
    waitFor([&] {
        return !model->scanSession().isSmartScanning()
            && view->presentation().primary.title == QStringLiteral("Scan Again");
    });
    settle();
    // Items of no size: counts show, the bar offers nothing to clean.
    EXPECT_EQ(card(ScanCategory::trash)->currentLook().sizeText, QStringLiteral("0 KB"));
    EXPECT_EQ(bar()->titleLabel()->text(), QStringLiteral("0 KB selected"));
    EXPECT_FALSE(bar()->button()->isEnabled());
    // The route is reset before each click, so each card's route is seen on its own.
    for (ScanCategory category : ScanCategories::smartScan) {
        model->setRoute(Route::smartScan);
        QTest::mouseClick(card(category), Qt::LeftButton);
        EXPECT_EQ(model->route(), SmartScan::cardRoute(category)) << rawValue(category).toStdString();
    }
}

TEST_F(SmartScanViewTest, DeselectingEverythingDisablesClean)
{
    QTest::mouseClick(scanButton(), Qt::LeftButton);
    waitFor([&] { return !model->scanSession().isSmartScanning() && view->presentation().hasResults; });
    settle();
    // The same view look must appear on the bar widget each time it is compared.
    EXPECT_EQ(bar()->titleLabel()->text(), QStringLiteral("8 KB selected"));
    // The bar shows its look as the review screens' bars show theirs.
    EXPECT_EQ(test::shownBar(bar()), view->presentation().bar);
    // Toggling the first item of each result clears the selection in every category.
    for (ScanCategory category : ScanCategories::smartScan) {
        const CategoryResult found = *model->scanSession().result(category);
        model->scanSession().toggleItem(found.groups.at(0).items.at(0), category);
    }
    settle();
    EXPECT_EQ(bar()->titleLabel()->text(), QStringLiteral("0 KB selected"));
    EXPECT_FALSE(bar()->button()->isEnabled());
    EXPECT_EQ(test::shownBar(bar()), view->presentation().bar);
    const CategoryResult trash = *model->scanSession().result(ScanCategory::trash);
    // Selecting one trash item again and switching to shred re-enables Clean and changes the
    // detail text.
    model->scanSession().toggleItem(trash.groups.at(0).items.at(0), ScanCategory::trash);
    model->scanSession().setCleanupMode(Remover::Mode::shred);
    settle();
    EXPECT_EQ(bar()->titleLabel()->text(), QStringLiteral("1 KB selected"));
    EXPECT_TRUE(bar()->button()->isEnabled());
    EXPECT_EQ(bar()->detailLabel()->text(), QStringLiteral("Items are removed permanently."));
    EXPECT_EQ(test::shownBar(bar()), view->presentation().bar);
}

TEST_F(SmartScanViewTest, TheDetailAreaBuildsTheScreenForItsRoute)
{
    // The detail area's factory must build this screen for the Smart Scan route.
    std::unique_ptr<QWidget> screen(makeDetailScreen(Route::smartScan, *model, services, nullptr));
    EXPECT_NE(qobject_cast<SmartScanView*>(screen.get()), nullptr);
}

TEST_F(SmartScanViewTest, SamplesRefreshTheStripAndTheLastScanLine)
{
    {
        // The scan runs with the clock pinned to kNow, so its stamp is kNow. The block ends this
        // override before the later one begins.
        const platform::Seam<QDateTime>::Override clock(platform::clock(), kNow);
        QTest::mouseClick(scanButton(), Qt::LeftButton);
        waitFor(
            [&] { return !model->scanSession().isSmartScanning() && view->presentation().lastScanLine.has_value(); });
        runner->waitForDone();
        settle();
    }
    // Three hours later, a new sample refreshes both the strip and the relative last-scan line.
    const platform::Seam<QDateTime>::Override later(platform::clock(), kNow.addSecs(3 * 3600));
    model->monitorFeed().refreshSnapshot();
    auto* cpu = find<StatTile>(QStringLiteral("stripTile0"));
    waitFor([&] { return cpu->value() == QStringLiteral("50%"); });
    EXPECT_EQ(find<RoleLabel>(QStringLiteral("lastScanLine"))->text(), QStringLiteral("Last scan 3 hr. ago"));
    // The strip values come from the fixed sampler. Memory is 2 of 8 GB, a fraction of 0.25. Disk
    // has 40 GB free of 100 GB, so the used fraction is 0.6.
    EXPECT_DOUBLE_EQ(find<StatTile>(QStringLiteral("stripTile1"))->fraction(), 0.25);
    EXPECT_EQ(find<StatTile>(QStringLiteral("stripTile2"))->value(), QStringLiteral("40 GB"));
    EXPECT_DOUBLE_EQ(find<StatTile>(QStringLiteral("stripTile2"))->fraction(), 0.6);
}
