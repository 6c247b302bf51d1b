/*
 * Runs the smart-scan screen end to end on a temporary home. The home, XDG data and config folders
 * and the mount table are pointed at a fixture tree. An AppModel is then built on the real engine,
 * with removal wrapped so that it refuses any path outside the home. The test clicks Scan, waits
 * for the results, adds the leftovers to the selection and clicks the action bar. It then checks
 * that every selected item has left its place and that items moved to the Trash have matching info
 * files. Shots grabs the window in light and dark at each stage, and a second test checks that an
 * external fill script gives each category's scanner something inside the home.
 */
#include "model/AppModelSetup.h"
#include "model/FakeEngine.h"
#include "model/ScanSession.h"
#include "paint/Palette.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "platform/machine/XdgConfigHome.h"
#include "platform/machine/XdgDataHome.h"
#include "shared/MemoryDefaults.h"
#include "support/EventWait.h"
#include "support/FixtureTree.h"
#include "support/Mounts.h"
#include "ui/cleaning/CategorySummaryCard.h"
#include "ui/cleaning/SmartScanView.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/PrimaryActionBar.h"
#include "ui/desktop/ScreenServices.h"
#include "ui/theme/Symbols.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using harborlite::test::waitFor;

namespace {

// A home with something for every smart-scan category, laid out as the
// scanners expect it on this system: the Library folders beside the Linux
// caches, Trash and browser profiles.
void fillHome(FixtureTree& tree)
{
    // One instant is taken so the download's access and modification times are both set exactly
    // thirty days before it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    tree.file("home/Library/Caches/com.example.Editor/Cache.db", 24'000);
    tree.file("home/.cache/thumbnails/large/3f2a.png", 6'000);
    tree.file("home/.cache/google-chrome/Default/Cache/Cache_Data/data_0", 42'000);
    tree.file("home/Library/Logs/Editor/editor.log", 5'200);
    tree.file("home/Library/Saved Application State/com.example.Editor.savedState/windows.plist", 900);
    tree.file("home/.npm/_cacache/content-v2/blob", 15'000);

    tree.file("home/.local/share/Trash/files/old-report.pdf", 33'000);
    // The info file follows the same header and key form that trashInfos parses, naming an
    // original location inside the fixture home.
    tree.file("home/.local/share/Trash/info/old-report.pdf.trashinfo",
              QByteArray("[Trash Info]\nPath=") + QFile::encodeName(tree.path("home/Documents/old-report.pdf"))
                  + "\nDeletionDate=2026-01-02T03:04:05\n");

    tree.file("home/Library/Mail/V10/4C1A-ACCOUNT/INBOX.mbox/Messages/Attachments/12/invoice.pdf", 14'000);
    tree.file("home/Library/Application Support/com.retiredvendor.photoframe/library.db", 26'000);
    tree.file("home/.config/google-chrome/Default/History", 9'600);
    tree.file("home/.mozilla/firefox/k3x9.default-release/places.sqlite", 52'000);
    tree.file("home/Library/LaunchAgents/com.pcvark.agent.plist",
              QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key>"
                         "<string>com.pcvark.agent</string></dict></plist>"));
    tree.file("home/Downloads/photoframe-2.1.deb", 5'200'000);
    tree.setTimes("home/Downloads/photoframe-2.1.deb", now.addDays(-30), now.addDays(-30));
    tree.file("home/Music/Music/Media/Downloads/episode-12.m4a", 10'400'000);
    // A file outside the home that nothing may touch.
    tree.file("elsewhere/keep.txt", 100);
}

// Selected items of the smart-scan categories, in the order cleaning gets them.
QStringList selectedLocations(const AppModel& model)
{
    QStringList locations;
    // Categories are walked in ScanCategories::smartScan order, then groups, then items; a
    // category with no result adds nothing, and only selected items are kept.
    for (ScanCategory category : ScanCategories::smartScan) {
        if (const std::optional<CategoryResult> found = model.scanSession().result(category)) {
            for (const ScanGroup& group : found->groups) {
                for (const ScanItem& item : group.items) {
                    if (item.isSelected) {
                        locations.append(item.url);
                    }
                }
            }
        }
    }
    return locations;
}

struct TrashInfo {
    QString path;
    QString deletionDate;
};

// The info files of a trash can by the original location they name.
std::map<QString, TrashInfo> trashInfos(const QString& can)
{
    std::map<QString, TrashInfo> infos;
    // Only files matching *.trashinfo directly in the info folder are read; the iterator is not
    // recursive.
    QDirIterator it(can + QStringLiteral("/info"), {QStringLiteral("*.trashinfo")}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        // An unreadable info file is skipped silently, so its item later looks untrashed.
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        TrashInfo info;
        // Empty lines were dropped, so this is the first non-empty line; an empty file gives an
        // empty string and is skipped too.
        if (lines.value(0) != QStringLiteral("[Trash Info]")) {
            continue;
        }
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("Path="))) {
                // The value after the five characters of "Path=" is percent-decoded, so a stored
                // path with encoded spaces compares equal to the plain path the scan reported.
                info.path = QUrl::fromPercentEncoding(line.mid(5).toUtf8());
            } else if (line.startsWith(QStringLiteral("DeletionDate="))) {
                // Thirteen characters is the length of "DeletionDate=".
                info.deletionDate = line.mid(13);
            }
        }
        // completeBaseName strips only the last suffix, so "old-report.pdf.trashinfo" is keyed as
        // "old-report.pdf", the name of its file under files/. A later info with the same name
        // overwrites the earlier one.
        infos[QFileInfo(file.fileName()).completeBaseName()] = info;
    }
    return infos;
}

// The window's own background, as the main window paints it.
class Canvas : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        // The whole widget is filled with the canvas colour for its current appearance, so each
        // grab shows the app background for light or dark.
        QPainter(this).fillRect(rect(), Palette::canvas().resolve(Palette::appearance(this)));
    }
};

class Shots {
public:
    explicit Shots(QWidget& window)
        : window_(window)
    {
        // The folder sits beside the test binary; mkpath creates missing parents and succeeds if
        // it already exists.
        folder_ = QCoreApplication::applicationDirPath() + QStringLiteral("/smart-scan-road");
        QDir().mkpath(folder_);
    }
    void take(const QString& name)
    {
        // Each stage is saved twice, as name-light.png and name-dark.png; the window is left in
        // dark appearance afterwards.
        for (const auto& [appearance, suffix] : {std::pair{Appearance::light, QStringLiteral("light")},
                                                 std::pair{Appearance::dark, QStringLiteral("dark")}}) {
            Palette::setOwnAppearance(&window_, appearance);
            window_.update();
            // Posted events are delivered so the appearance change and the repaint request reach
            // the widgets before the grab.
            QCoreApplication::sendPostedEvents();
            // A failed save is recorded without stopping the rest of the road.
            EXPECT_TRUE(window_.grab().save(folder_ + QLatin1Char('/') + name + QLatin1Char('-') + suffix
                                            + QStringLiteral(".png")));
        }
    }

private:
    QWidget& window_;
    QString folder_;
};

} // namespace

// The whole road on real files: scan a filled home with the machine's own
// scanners, then clean in Trash mode and find every item in the home's Trash.
TEST(SmartScanRoad, ScanReviewAndCleanIntoTheTrash)
{
    FixtureTree tree;
    fillHome(tree);
    const QString home = tree.path("home");
    const QString can = home + QStringLiteral("/.local/share/Trash");
    platform::Seam<QString>::Override homeSeam(platform::homeFolder(), home);
    platform::Seam<QString>::Override dataSeam(platform::xdgDataHome(), home + QStringLiteral("/.local/share"));
    platform::Seam<QString>::Override configSeam(platform::xdgConfigHome(), home + QStringLiteral("/.config"));
    // The only mount the scanners see is "/".
    platform::Seam<QList<platform::MountEntry>>::Override mounts(platform::mountTable(), test::mountsAt({"/"}));

    // The real engine, except that a removal reaching outside the fixture's
    // home is refused whole and reported, so a fault cannot touch the machine.
    QStringList refused;
    ModelEngine engine = ModelEngine::real();
    // The real removal is copied out first; the replacement lambda calls this copy, not
    // engine.remove, which it overwrites.
    const auto realRemove = engine.remove;
    engine.remove = [&refused, realRemove, home](const QList<platform::PlannedLocation>& locations, bool userSelected,
                                                 Remover::Mode mode, const ModelEngine::CancelTest& isCancelled) {
        for (const platform::PlannedLocation& location : locations) {
            // The trailing slash keeps a sibling such as "<home>2/x" from passing the prefix
            // check.
            if (!location.shown.startsWith(home + QLatin1Char('/'))) {
                refused.append(location.shown);
            }
        }
        // refused accumulates across calls, so once any location has been refused, this call and
        // every later one remove nothing and return an empty report.
        return refused.isEmpty() ? realRemove(locations, userSelected, mode, isCancelled) : CleanupReport{};
    };
    MemoryDefaults defaults;
    AppModel::Setup setup;
    setup.engine = engine;
    setup.updateConfiguration = QuorvaneConfiguration("harborlite", QUrl("http://127.0.0.1:9"));
    setup.bundleInformation = {};
    // Every timed callback request is dropped, so nothing runs on a timer during the test.
    setup.scheduleTick = [](QObject*, double, std::function<void()>) {};
    auto runner = std::make_shared<BackgroundRunner>(4);
    // The runner is kept here as well as in the model so the test can wait for its background work
    // to drain.
    setup.runner = runner;
    AppModel model(defaults, setup);
    // The Trash checks at the end only hold if cleaning defaults to Trash mode.
    ASSERT_EQ(model.scanSession().cleanupMode(), Remover::Mode::trash);

    Symbols::useIconTheme();
    Canvas window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Screen services get no-op callbacks and empty icons.
    ScreenServices services{[](const QStringList&) {}, [](const QString&) { return QIcon(); }, {}};
    auto* view = new SmartScanView(
        model.scanSession(), model.monitorFeed(), [&model](Route route) { model.setRoute(route); }, services);
    layout->addWidget(view);
    window.resize(1100, 1000);
    window.show();
    // Layout and show events are delivered before the first shot is taken.
    QCoreApplication::sendPostedEvents();
    Shots shots(window);
    shots.take(QStringLiteral("1-idle"));

    auto* scan = view->findChild<GlassCompatButton*>(QStringLiteral("scanButton"));
    ASSERT_NE(scan, nullptr);
    QTest::mouseClick(scan, Qt::LeftButton);
    // The screen's first redraw after the press, before any result is back.
    QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
    EXPECT_EQ(scan->text(), QStringLiteral("Stop"));
    shots.take(QStringLiteral("2-scanning"));

    // After the scanning flag clears, the runner is drained; the second round of posted events
    // delivers whatever the first round posted.
    waitFor([&] { return !model.scanSession().isSmartScanning(); });
    runner->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(model.scanSession().smartScanMessage(), QStringLiteral("Scan complete"));
    EXPECT_EQ(scan->text(), QStringLiteral("Scan Again"));

    // Every category found what the home holds for it.
    const auto status = [&](ScanCategory category) {
        // Cards are found by "summaryCard_" plus the category's raw value; a missing card yields a
        // default look, whose status text fails the check below.
        auto* card = view->findChild<CategorySummaryCard*>(QStringLiteral("summaryCard_") + rawValue(category));
        return card ? card->currentLook() : SummaryCardLook{};
    };
    for (ScanCategory category : ScanCategories::smartScan) {
        EXPECT_TRUE(status(category).statusText.endsWith(QStringLiteral(" item(s) found")))
            << rawValue(category).toStdString() << ": " << status(category).statusText.toStdString();
    }
    // The fixture put exactly one file in the Trash's files folder.
    EXPECT_EQ(status(ScanCategory::trash).statusText, QStringLiteral("1 item(s) found"));
    EXPECT_EQ(status(ScanCategory::malware).statusTint, PaletteRole::danger);
    // Leftovers wait for the user's judgement; take them too.
    const CategoryResult leftovers = *model.scanSession().result(ScanCategory::leftovers);
    // This needs at least one leftover group; at(0) on an empty list fails here.
    model.scanSession().toggleGroup(leftovers.groups.at(0), ScanCategory::leftovers);
    QCoreApplication::sendPostedEvents();
    PrimaryActionBar* bar = view->actionBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->button()->isEnabled());
    shots.take(QStringLiteral("3-results"));

    // Locations are captured before cleaning, because results are cleared afterwards.
    const QStringList locations = selectedLocations(model);
    ASSERT_FALSE(locations.isEmpty());
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    // The banner marks the end of cleaning; the runner and event queue are then drained as after
    // the scan.
    waitFor([&] { return model.banner().has_value(); });
    runner->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    shots.take(QStringLiteral("4-cleaned"));

    EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(model.scanSession().lastReport().has_value());
    // Each failure in the report is recorded separately, so all of them show at once.
    for (const auto& failure : model.scanSession().lastReport()->failures) {
        ADD_FAILURE() << failure.url.toStdString() << ": " << failure.reason.toStdString();
    }
    EXPECT_EQ(model.banner()->title, QStringLiteral("Cleanup complete"));
    // A completed cleanup clears every smart-scan result, resets the button to "Scan" and removes
    // the action bar.
    for (ScanCategory category : ScanCategories::smartScan) {
        EXPECT_FALSE(model.scanSession().result(category).has_value()) << rawValue(category).toStdString();
    }
    EXPECT_EQ(scan->text(), QStringLiteral("Scan"));
    EXPECT_EQ(view->actionBar(), nullptr);

    // Items from elsewhere now lie in the home's Trash, each with its info
    // file naming where it was; what was already in the Trash is gone with
    // its info file.
    const std::map<QString, TrashInfo> infos = trashInfos(can);
    std::map<QString, QString> trashedFrom;
    for (const auto& [name, info] : infos) {
        // The map is inverted to go from original location to Trash name; if two info files name
        // the same location, the last one wins.
        trashedFrom[info.path] = name;
    }
    for (const QString& location : locations) {
        EXPECT_FALSE(QFileInfo::exists(location)) << location.toStdString();
        // An item already under Trash/files is deleted outright, so no info file may remain under
        // its name.
        if (location.startsWith(can + QStringLiteral("/files/"))) {
            EXPECT_FALSE(infos.contains(QFileInfo(location).fileName())) << location.toStdString();
            continue;
        }
        const auto found = trashedFrom.find(location);
        ASSERT_NE(found, trashedFrom.end()) << location.toStdString();
        // The moved file must exist under files/ with the info's name, and its deletion date must
        // parse as an ISO date.
        EXPECT_TRUE(QFileInfo::exists(can + QStringLiteral("/files/") + found->second)) << location.toStdString();
        EXPECT_TRUE(QDateTime::fromString(infos.at(found->second).deletionDate, Qt::ISODate).isValid());
    }
    EXPECT_TRUE(QFileInfo::exists(tree.path("elsewhere/keep.txt")));
}

// The script that fills a home for trying the screens by hand gives every
// category something to find.
TEST(SmartScanRoad, FixtureHomeScriptFeedsEveryCategory)
{
    FixtureTree tree;
    const QString home = tree.path("home");
    QProcess script;
    // The source directory macro is joined with the relative path at compile time; the script's
    // only argument is the home to fill.
    script.start(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../scripts/fixture-home"), {home});
    // The wait is bounded; a script that hangs fails the test instead of blocking it.
    ASSERT_TRUE(script.waitForFinished(test::kWaitLimitMilliseconds));
    ASSERT_EQ(script.exitStatus(), QProcess::NormalExit);
    // A non-zero exit prints the script's error output.
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    platform::Seam<QString>::Override homeSeam(platform::homeFolder(), home);
    platform::Seam<QString>::Override dataSeam(platform::xdgDataHome(), home + QStringLiteral("/.local/share"));
    platform::Seam<QString>::Override configSeam(platform::xdgConfigHome(), home + QStringLiteral("/.config"));
    platform::Seam<QList<platform::MountEntry>>::Override mounts(platform::mountTable(), test::mountsAt({"/"}));
    const ModelEngine engine = ModelEngine::real();
    // Every category is covered here, not only the smart-scan ones; each scanner runs
    // synchronously with progress ignored and a cancel test that always answers no.
    for (ScanCategory category : ScanCategories::allCases) {
        const CategoryResult found = engine.scanner(category)->scan([](const ScanProgress&) {}, [] { return false; });
        int inHome = 0;
        for (const ScanGroup& group : found.groups) {
            for (const ScanItem& item : group.items) {
                // Only items inside the fixture home count, so findings from outside it cannot
                // satisfy the check.
                inHome += item.url.startsWith(home + QLatin1Char('/')) ? 1 : 0;
            }
        }
        EXPECT_GT(inHome, 0) << rawValue(category).toStdString();
    }
}
