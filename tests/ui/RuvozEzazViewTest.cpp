/*
 * Tests the disk map screen over a real AppModel whose tree builds and storage queries are swapped
 * for fakes. MapModel puts those fakes in its engine and keeps their state in a mutex-guarded
 * Shared record. Through it the test sets the storage and children a build returns, holds builds
 * at a gate, and reads back which roots were built. The build fake copies the gate and children
 * when a build starts, so they must be set before the click or call that starts it. Screen makes
 * the view with services that record reveals and chooser starts, and answer the chooser from a
 * field. Each test acts on the view, waits for the background runner, settles posted events and
 * calls refreshNow before it checks what is shown.
 */
#include "ui/diskmap/RuvozEzazView.h"

#include "model/AppModelSetup.h"
#include "model/DiskMap.h"
#include "model/FakeEngine.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "shared/Formatting.h"
#include "shared/MemoryDefaults.h"
#include "support/FixtureTree.h"
#include "ui/DiskMapSamples.h"
#include "ui/ScreenFixtures.h"
#include "ui/components/EmptyStateView.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/ProgressRing.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/ScreenFrame.h"
#include "ui/diskmap/DiskColumn.h"
#include "ui/diskmap/DiskColumns.h"
#include "ui/diskmap/LegendRow.h"
#include "ui/diskmap/RootMenuButton.h"
#include "ui/diskmap/SelectionBar.h"
#include "ui/diskmap/StorageBar.h"
#include "ui/diskmap/StoragePanel.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <sys/sysmacros.h>

using namespace harborlite;
using namespace harborlite::test;
namespace P = harborlite::RuvozEzazPresentation;

// The screen over the model ----------------------------------------------

namespace {

// A model whose map builds report one progress value and wait at the gate
// the test holds (or run the machine's own build), whose storage is what the
// test sets, and which records what it was asked.
class MapModel {
public:
    // State shared by the engine lambdas, which run on runner workers, and by the test thread;
    // every read and write takes the mutex, and the lambdas hold their own shared_ptr to it.
    struct Shared {
        std::mutex mutex;
        QStringList builds;
        int storageRequests = 0;
        std::optional<StorageBreakdown> storage;
        std::shared_ptr<test::Gate> gate;
        bool realBuilds = false;
        std::vector<DiskNode> children;
    };

    // With realBuilds false, a build reports progress 0.5 on "Music", waits at the held gate if
    // there is one, then returns a node of 1,000 bytes whose children are those last set. With
    // realBuilds true, the machine's own build runs instead.
    explicit MapModel(bool realBuilds = false)
    {
        shared_->realBuilds = realBuilds;
        ModelEngine engine = test::quietEngine();
        // The machine's build function is captured once here, so each build can pick the fake path
        // or the real one from the flag.
        engine.buildDiskTree = [shared = shared_, real = ModelEngine::real().buildDiskTree](
                                   const QString& root, const ModelEngine::TreeProgress& progress,
                                   const ModelEngine::CancelTest& isCancelled) {
            std::shared_ptr<test::Gate> gate;
            std::vector<DiskNode> children;
            {
                // The gate and children are copied under the lock when the build starts. A later
                // hold() or setChildren affects only builds that start after it, never the one
                // already running.
                std::lock_guard lock(shared->mutex);
                shared->builds.append(root);
                gate = shared->gate;
                children = shared->children;
                if (shared->realBuilds) {
                    return real(root, progress, isCancelled);
                }
            }
            // Tests wait on treeProgress().name == "Music" and compare the ring with
            // percentText(0.5), so this value and name must stay as they are.
            progress(0.5, QStringLiteral("Music"));
            if (gate) {
                // The build stays here until the test opens or wakes the gate; the cancel test is
                // passed on so a stopped build can leave.
                gate->pass(isCancelled);
            }
            // The 1,000 bytes here are the size the selection bar shows for the map's root.
            return node(root, 1'000, true, std::move(children));
        };
        // Each request is counted. With no storage set, a default-built StorageBreakdown is
        // returned, which the panel test treats as having no capacity.
        engine.storageBreakdown = [shared = shared_](const QString&) {
            std::lock_guard lock(shared->mutex);
            ++shared->storageRequests;
            return shared->storage.value_or(StorageBreakdown{});
        };
        AppModel::Setup setup;
        setup.engine = std::move(engine);
        setup.updateConfiguration = QuorvaneConfiguration(QStringLiteral("harborlite"), QUrl("http://127.0.0.1:9"));
        setup.bundleInformation = {};
        setup.runner = runner_;
        // A no-op tick, so the model schedules no timed work of its own during a test.
        setup.scheduleTick = [](QObject*, double, std::function<void()>) {};
        model_ = std::make_unique<AppModel>(defaults_, std::move(setup));
    }

    // Teardown order: open any held gate so a waiting build can return, drop the model, wait for
    // every worker, then deliver their posted results before the members go.
    ~MapModel()
    {
        if (std::shared_ptr<test::Gate> gate = holdGate()) {
            gate->open();
        }
        model_.reset();
        runner_->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    MapModel(const MapModel&) = delete;
    MapModel& operator=(const MapModel&) = delete;

    AppModel& model() { return *model_; }
    DiskMap& map() { return model_->diskMap(); }

    // Replaces the gate and returns it. Only builds that start after this wait at it; a build
    // already waiting keeps the gate it copied.
    std::shared_ptr<test::Gate> hold()
    {
        std::lock_guard lock(shared_->mutex);
        return shared_->gate = std::make_shared<test::Gate>();
    }
    void setStorage(std::optional<StorageBreakdown> storage)
    {
        std::lock_guard lock(shared_->mutex);
        shared_->storage = std::move(storage);
    }
    void setChildren(std::vector<DiskNode> children)
    {
        std::lock_guard lock(shared_->mutex);
        shared_->children = std::move(children);
    }
    QStringList builds() const
    {
        std::lock_guard lock(shared_->mutex);
        return shared_->builds;
    }
    // The builds once `count` of them have started on the workers.
    QStringList builds(qsizetype count) const
    {
        waitFor([&] { return builds().size() >= count; });
        return builds();
    }
    int storageRequests() const
    {
        std::lock_guard lock(shared_->mutex);
        return shared_->storageRequests;
    }

    // A screen over this model, shown; reveals and chooser answers recorded.
    struct Screen {
        std::unique_ptr<RuvozEzazView> view;
        QStringList revealed;
        std::optional<QString> chooserAnswer;
        QStringList chooserStarts;
    };

    // The services point at the Screen itself, which owns the view, so they live exactly as long
    // as the view does. An empty FolderExists is passed on as given.
    std::unique_ptr<Screen> screen(P::FolderExists exists = {})
    {
        auto made = std::make_unique<Screen>();
        ScreenServices services;
        services.reveal = [shown = made.get()](const QStringList& paths) { shown->revealed += paths; };
        services.chooseFolder = [shown = made.get()](QWidget*, const QString& start) {
            shown->chooserStarts.append(start);
            return shown->chooserAnswer;
        };
        made->view = std::make_unique<RuvozEzazView>(map(), model_->scanSession(), model_->systemTools(),
                                                     std::move(services), std::move(exists));
        made->view->resize(1100, 900);
        made->view->show();
        QCoreApplication::processEvents();
        return made;
    }

    // Waits until no build runs and a tree exists, settles the posted delivery, then refreshes the
    // view by hand so its state matches the model.
    void waitBuilt(RuvozEzazView& view)
    {
        waitFor([&] { return !map().isBuildingTree() && map().diskTree().has_value(); });
        test::settle();
        view.refreshNow();
    }

    // Waits until every build started has ended and delivered.
    void finishWork()
    {
        runner_->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    // Waits until the system tools hold a breakdown, then refreshes so the storage panel builds
    // its rows.
    void waitStorage(RuvozEzazView& view)
    {
        waitFor([&] { return model_->systemTools().storage().has_value(); });
        view.refreshNow();
        // The rows just made get their places.
        QCoreApplication::processEvents();
    }

private:
    std::shared_ptr<test::Gate> holdGate()
    {
        std::lock_guard lock(shared_->mutex);
        return shared_->gate;
    }

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    MemoryDefaults defaults_;
    std::shared_ptr<BackgroundRunner> runner_ = std::make_shared<BackgroundRunner>(4);
    std::unique_ptr<AppModel> model_;
};

// Separators come out as "-", so one list comparison checks both the order of the entries and
// where the divider falls.
QStringList menuTitles(QMenu* menu)
{
    QStringList titles;
    for (QAction* action : menu->actions()) {
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return titles;
}

// Finds the first action whose text matches exactly, or returns nullptr.
QAction* menuItem(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

// Two volumes on the disk, and a home of one folder and one file.
void fillSmallDisk(MapModel& model, const test::FixtureTree& tree)
{
    model.setStorage(
        StorageBreakdown{500 * GB, 180 * GB, {volume("System", 120 * GB), volume("Data", 190 * GB)}, 0, 0});
    const QString h = tree.path("home");
    model.setChildren({node(h + "/Videos", 600, true), node(h + "/notes.txt", 100, false)});
}

} // namespace

// Showing the screen asks for storage once and builds nothing. The root defaults to the home
// folder, and the menu and empty-state button name it by its last component, "u".
TEST(RuvozEzazView, ShowingMeasuresStorageButNeverBuildsAMap)
{
    const platform::Seam<QString>::Override home(platform::homeFolder(), QStringLiteral("/home/u"));
    MapModel model;
    auto screen = model.screen();
    waitFor([&] { return model.storageRequests() == 1; });
    EXPECT_TRUE(model.builds().isEmpty());
    RuvozEzazView& view = *screen->view;
    EXPECT_EQ(view.root(), "/home/u");
    EXPECT_EQ(view.rootMenu()->text(), "u");
    EXPECT_EQ(view.state(), P::MainState::nothingMapped);
    EXPECT_EQ(view.emptyState()->titleLabel()->text(), "Nothing mapped yet");
    ASSERT_NE(view.emptyState()->button(), nullptr);
    EXPECT_EQ(view.emptyState()->button()->text(), "Map u");
    EXPECT_EQ(view.buildButton()->text(), "Rebuild Map");
}

TEST(RuvozEzazView, ABuildShowsItsProgressThenTheMapWithTheSelectionBar)
{
    test::FixtureTree tree;
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.root());
    MapModel model;
    const QString music = tree.path("Music");
    model.setChildren({node(music, 800, true, {node(music + "/song", 800, false)}), node(tree.path("a"), 200, false)});
    // Held before the click, so the build waits on the worker and the building state can be
    // checked.
    std::shared_ptr<test::Gate> gate = model.hold();
    auto screen = model.screen();
    RuvozEzazView& view = *screen->view;

    QTest::mouseClick(view.emptyState()->button(), Qt::LeftButton);
    // builds(1) waits for the worker to record the build, since the click only queues it.
    EXPECT_EQ(model.builds(1), QStringList{tree.root()});
    EXPECT_EQ(view.state(), P::MainState::building);
    EXPECT_EQ(view.buildButton()->text(), "Stop");
    // roleOf turns the button's tint back into a palette role; Stop is tinted danger.
    EXPECT_EQ(test::roleOf(view.buildButton()->tint()), PaletteRole::danger);
    // The view is refreshed by hand once the model reports the fake's progress.
    waitFor([&] { return model.map().treeProgress().name == "Music"; });
    view.refreshNow();
    EXPECT_EQ(view.ringPercent()->text(), P::percentText(0.5));
    EXPECT_EQ(view.measuringLabel()->text(), "Measuring Music");
    EXPECT_TRUE(view.ring()->isWorking());

    // Opening the gate lets this build and any later one pass at once.
    gate->open();
    model.waitBuilt(view);
    EXPECT_EQ(view.state(), P::MainState::mapped);
    EXPECT_EQ(view.buildButton()->text(), "Rebuild Map");
    ASSERT_NE(view.columns(), nullptr);
    EXPECT_EQ(view.columns()->root().url, tree.root());
    // With nothing selected the bar describes the map's root.
    EXPECT_EQ(view.selectionBar()->look().location, "~");
    EXPECT_EQ(view.selectionBar()->look().size, Format::byteText(1'000));

    // Music, the 800-byte folder, is the first child of the root, so choosing it at column 0 puts
    // it in the bar as "~/Music".
    view.columns()->select(view.columns()->root().children.front(), 0);
    EXPECT_EQ(view.selectionBar()->look().name, "Music");
    EXPECT_EQ(view.selectionBar()->look().location, "~/Music");
    QTest::mouseClick(view.selectionBar()->revealButton(), Qt::LeftButton);
    EXPECT_EQ(screen->revealed, QStringList{music});

    // Rebuilding keeps the root and starts from the first column again.
    QTest::mouseClick(view.buildButton(), Qt::LeftButton);
    // The second build uses the same root; the column path is emptied as soon as the rebuild
    // starts, before its tree arrives.
    EXPECT_EQ(model.builds(2), (QStringList{tree.root(), tree.root()}));
    EXPECT_TRUE(view.columns()->path().empty());
    model.waitBuilt(view);
    EXPECT_EQ(view.selectionBar()->look().location, "~");
}

// A stopped build is never shown: the screen goes back to the map it had,
// or to nothing mapped, and stays there when the build's part arrives.
TEST(RuvozEzazView, StopLeavesTheBuildAtOnceShowingTheOlderMapOrNothing)
{
    const platform::Seam<QString>::Override home(platform::homeFolder(), QStringLiteral("/home/u"));
    MapModel model;
    std::shared_ptr<test::Gate> gate = model.hold();
    auto screen = model.screen();
    RuvozEzazView& view = *screen->view;

    // The gate is held, so the build stays running until Stop is pressed.
    view.rebuild();
    ASSERT_EQ(view.state(), P::MainState::building);
    // While building, the build button reads Stop; pressing it ends building in the model at once,
    // before the worker returns.
    QTest::mouseClick(view.buildButton(), Qt::LeftButton);
    EXPECT_FALSE(model.map().isBuildingTree());
    view.refreshNow();
    EXPECT_EQ(view.state(), P::MainState::nothingMapped);
    // Waking the gate lets the stopped build's cancel test end its wait. Its result then arrives
    // and must not become the map.
    gate->wake();
    model.finishWork();
    view.refreshNow();
    EXPECT_EQ(view.state(), P::MainState::nothingMapped);
    EXPECT_FALSE(model.map().diskTree());

    // With the gate open, this build runs straight through and gives the tree whose id is kept as
    // the older one.
    gate->open();
    view.rebuild();
    model.waitBuilt(view);
    EXPECT_EQ(view.state(), P::MainState::mapped);
    const QUuid older = model.map().diskTree()->id;

    std::shared_ptr<test::Gate> second = model.hold();
    // Choosing "/" sets the root and starts a build, which waits at the second gate.
    view.select(QStringLiteral("/"));
    EXPECT_EQ(view.state(), P::MainState::building);
    // The building state hides the older map.
    EXPECT_FALSE(view.columns()->isVisible());
    QTest::mouseClick(view.buildButton(), Qt::LeftButton);
    // After Stop, the older map is shown again while the root menu keeps the new root's name "/".
    view.refreshNow();
    EXPECT_EQ(view.state(), P::MainState::mapped);
    EXPECT_EQ(view.columns()->root().id, older);
    EXPECT_EQ(view.rootMenu()->text(), "/");
    // The stopped second build is released and finishes; neither the model's tree nor the columns
    // take its result.
    second->wake();
    model.finishWork();
    view.refreshNow();
    EXPECT_EQ(view.state(), P::MainState::mapped);
    EXPECT_EQ(model.map().diskTree()->id, older);
    EXPECT_EQ(view.columns()->root().id, older);
    // Opened so teardown finds no build waiting.
    second->open();
}

// "Map u" pressed: its page goes while the map is built, and the focus must
// not pass on to a volume of the storage panel, where the next Space would map
// that volume instead of the folder the button named.
TEST(RuvozEzazView, AKeyAfterMappingMapsWhatTheFocusedControlNames)
{
    test::FixtureTree tree;
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    MapModel model;
    model.setStorage(StorageBreakdown{100 * GB, 30 * GB, {volume("Data", 60 * GB), volume("Recovery", 2 * GB)}, 0, 0});
    // Only the Data volume's folder exists, so its panel row is one that can take focus and map.
    auto screen = model.screen([](const QString& path) { return path == "/System/Volumes/Data"; });
    RuvozEzazView& view = *screen->view;
    // Made active so focus moves and the key click reaches the focused widget.
    QApplication::setActiveWindow(&view);
    model.waitStorage(view);
    ASSERT_FALSE(view.storagePanel()->rows().isEmpty());
    std::shared_ptr<test::Gate> gate = model.hold();

    GlassCompatButton* mapButton = view.emptyState()->button();
    QTest::mouseClick(mapButton, Qt::LeftButton);
    EXPECT_EQ(model.builds(1), QStringList{tree.path("home")});
    ASSERT_EQ(view.state(), P::MainState::building);
    // When the empty state's page goes, the focus moves to the build button, which now reads Stop,
    // and not to a storage row.
    EXPECT_EQ(QApplication::focusWidget(), view.buildButton());
    gate->open();
    model.waitBuilt(view);
    ASSERT_EQ(view.state(), P::MainState::mapped);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The focused widget is the build button, now "Rebuild Map", so Space rebuilds the home
    // folder.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    model.waitBuilt(view);
    // Every build recorded, the first and the one from Space, is of the home folder; none is of
    // the Data volume.
    for (const QString& built : model.builds()) {
        EXPECT_EQ(built, tree.path("home"));
    }
    EXPECT_EQ(view.root(), tree.path("home"));
}

TEST(RuvozEzazView, TheRootMenuMapsTheFoldersThatExist)
{
    const platform::Seam<QString>::Override home(platform::homeFolder(), QStringLiteral("/home/u"));
    MapModel model;
    // Every path but /Applications counts as existing.
    auto screen = model.screen([](const QString& path) { return path != "/Applications"; });
    RuvozEzazView& view = *screen->view;
    QMenu* menu = view.preparedRootMenu();
    EXPECT_EQ(menuTitles(menu),
              (QStringList{"Home Folder", "Library", "Whole Disk", "-", QStringLiteral("Choose Folder\u2026")}));
    // Triggering an entry sets the root to its folder, names the menu after it and starts a build.
    menuItem(menu, "Library")->trigger();
    EXPECT_EQ(view.root(), "/home/u/Library");
    EXPECT_EQ(view.rootMenu()->text(), "Library");
    model.waitBuilt(view);
    menuItem(view.preparedRootMenu(), "Whole Disk")->trigger();
    EXPECT_EQ(view.rootMenu()->text(), "/");
    model.waitBuilt(view);
    EXPECT_EQ(model.builds(), (QStringList{"/home/u/Library", "/"}));
    // A choice while a build runs changes the root, the running build carries on.
    std::shared_ptr<test::Gate> gate = model.hold();
    menuItem(view.preparedRootMenu(), "Home Folder")->trigger();
    menuItem(view.preparedRootMenu(), "Whole Disk")->trigger();
    EXPECT_EQ(view.root(), "/");
    // Only the Home Folder choice started a build. Whole Disk changed the root but added no build
    // while the first was running.
    EXPECT_EQ(model.builds(3), (QStringList{"/home/u/Library", "/", "/home/u"}));
    EXPECT_TRUE(model.map().isBuildingTree());
    // Released so the running build ends before teardown.
    gate->open();
}

TEST(RuvozEzazView, TheChooserMapsTheFolderChosenAndACancelChangesNothing)
{
    test::FixtureTree tree;
    tree.file("home/Music/song", 40'000);
    tree.file("elsewhere/picked/photo", 30'000);
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    // Real builds, so the maps measure the fixture files on disk.
    MapModel model(true);
    auto screen = model.screen();
    RuvozEzazView& view = *screen->view;

    // nullopt is a cancelled chooser: the root stays, no build starts, and the chooser was opened
    // at the current root.
    screen->chooserAnswer = std::nullopt;
    QAction* choose = menuItem(view.preparedRootMenu(), QStringLiteral("Choose Folder\u2026"));
    choose->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->chooserStarts, QStringList{tree.path("home")});
    EXPECT_EQ(view.root(), tree.path("home"));
    EXPECT_TRUE(model.builds().isEmpty());

    // A folder outside home, so the bar shows its full path instead of a "~" path.
    screen->chooserAnswer = tree.path("elsewhere/picked");
    view.chooseFolder();
    EXPECT_EQ(view.rootMenu()->text(), "picked");
    model.waitBuilt(view);
    EXPECT_EQ(view.columns()->root().url, tree.path("elsewhere/picked"));
    EXPECT_EQ(view.selectionBar()->look().location, tree.path("elsewhere/picked"));
    EXPECT_GT(view.columns()->root().size, 0);
}

// A folder removed after it was chosen, and /proc, both map as a root of size 0. The removed
// folder shows "0 KB" and its first column holds no entries list.
TEST(RuvozEzazView, AFolderRemovedAfterItWasChosenOrAPseudoFileSystemMapsAsEmpty)
{
    test::FixtureTree tree;
    tree.file("home/x", 10'000);
    tree.file("gone/inside/file", 50'000);
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    MapModel model(true);
    auto screen = model.screen();
    RuvozEzazView& view = *screen->view;

    const QString gone = tree.path("gone");
    // The folder is deleted before the chooser answers with it.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    screen->chooserAnswer = gone;
    view.chooseFolder();
    model.waitBuilt(view);
    EXPECT_EQ(view.state(), P::MainState::mapped);
    EXPECT_EQ(view.columns()->root().url, gone);
    EXPECT_EQ(view.columns()->root().size, 0);
    EXPECT_EQ(view.selectionBar()->look().size, "0 KB");
    ASSERT_NE(view.columns()->column(0), nullptr);
    EXPECT_NE(view.columns()->column(0)->content(), DiskColumn::Content::entries);

    // select builds /proc at once; /proc gives a root of size 0 with no children.
    view.select(QStringLiteral("/proc"));
    model.waitBuilt(view);
    EXPECT_EQ(view.columns()->root().url, "/proc");
    EXPECT_EQ(view.columns()->root().size, 0);
    EXPECT_TRUE(view.columns()->root().children.empty());
}

TEST(RuvozEzazView, ANetworkMountBelowTheRootIsSkippedUnlessItIsTheRoot)
{
    test::FixtureTree tree;
    tree.file("home/local", 20'000'000);
    tree.file("home/share/remote", 30'000'000);
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    // The mount table is set so the fixture root sits on a local ext4 disk and home/share is an
    // nfs4 mount.
    const platform::Seam<QList<platform::MountEntry>>::Override mounts(
        platform::mountTable(),
        {{"/", "ext4", makedev(254, 0), "/dev/vda1"},
         {tree.path("home/share"), "nfs4", makedev(0, 60), "server:/export"}});
    MapModel model(true);
    auto screen = model.screen();
    RuvozEzazView& view = *screen->view;

    view.rebuild();
    model.waitBuilt(view);
    QStringList names;
    for (const DiskNode& child : view.columns()->root().children) {
        names.append(child.name);
    }
    // Mapping home lists only "local"; the share below it is skipped.
    EXPECT_EQ(names, QStringList{"local"});

    // With the share itself as the root, its content is measured and "remote" appears.
    view.select(tree.path("home/share"));
    model.waitBuilt(view);
    ASSERT_EQ(view.columns()->root().children.size(), 1u);
    EXPECT_EQ(view.columns()->root().children.front().name, "remote");
}

// The panel hides for a breakdown with no capacity and shows for one that has it.
TEST(RuvozEzazView, TheStoragePanelShowsOnlyForABreakdownWithACapacity)
{
    const platform::Seam<QString>::Override home(platform::homeFolder(), QStringLiteral("/home/u"));
    {
        MapModel model;
        auto screen = model.screen();
        waitFor([&] { return model.storageRequests() == 1; });
        test::settle();
        screen->view->refreshNow();
        // A breakdown of no capacity: no panel.
        EXPECT_TRUE(model.model().systemTools().storage().has_value());
        EXPECT_FALSE(screen->view->storagePanel()->isVisible());
    }
    MapModel model;
    // 100 GB capacity and 99.5 GB free, with a Data volume of one byte under 1 GB. The panel's
    // single row is Free, so Data gets no row here.
    model.setStorage(StorageBreakdown{100 * GB, 99 * GB + GB / 2, {volume("Data", GB - 1)}, 0, 0});
    auto screen = model.screen();
    model.waitStorage(*screen->view);
    StoragePanel* panel = screen->view->storagePanel();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->rows().size(), 1);
    EXPECT_EQ(panel->rows()[0]->entry().label, "Free");
    // The used text and explanation come from the capacity and free values alone: a breakdown with
    // the same two numbers and no volumes gives the same texts.
    EXPECT_EQ(panel->usedLabel()->text(), P::usedText({100 * GB, 99 * GB + GB / 2, {}, 0, 0}));
    EXPECT_EQ(panel->explanationLabel()->text(), P::explanation({100 * GB, 99 * GB + GB / 2, {}, 0, 0}));
    // Free cannot be mapped: clicking it does nothing.
    QTest::mouseClick(panel->rows()[0], Qt::LeftButton);
    EXPECT_TRUE(model.builds().isEmpty());
}

TEST(RuvozEzazView, AVolumeOfThePanelMapsItsFolderAndShowsAsTheOneMapped)
{
    test::FixtureTree tree;
    // Creates System/Volumes/Data under the fixture root.
    const QString data = tree.folder("System/Volumes/Data");
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    MapModel model;
    model.setStorage(StorageBreakdown{100 * GB, 38 * GB, {volume("Data", 60 * GB), volume("Recovery", 2 * GB)}, 0, 0});
    // The role's folder lives in the fixture tree.
    auto screen = model.screen([&](const QString& path) { return path == "/System/Volumes/Data" || path == data; });
    RuvozEzazView& view = *screen->view;
    model.waitStorage(view);
    StoragePanel* panel = view.storagePanel();
    // Three rows for two volumes and one more entry; none is selected and the bar's selection is
    // -1 until something is mapped.
    ASSERT_EQ(panel->rows().size(), 3);
    for (LegendRow* row : panel->rows()) {
        EXPECT_FALSE(row->isSelected()) << row->entry().label.toStdString();
    }
    EXPECT_EQ(panel->bar()->selected(), -1);

    // A click on the second row starts no build, so that row maps nothing here.
    QTest::mouseClick(panel->rows()[1], Qt::LeftButton);
    EXPECT_TRUE(model.builds().isEmpty());
    QTest::mouseClick(panel->rows()[0], Qt::LeftButton);
    // The first row maps /System/Volumes/Data, and both the row and bar segment 0 show as
    // selected.
    EXPECT_EQ(model.builds(1), QStringList{"/System/Volumes/Data"});
    EXPECT_EQ(view.root(), "/System/Volumes/Data");
    EXPECT_TRUE(panel->rows()[0]->isSelected());
    EXPECT_EQ(panel->bar()->selected(), 0);
    model.waitBuilt(view);

    // The bar: segments in proportion, a click on a segment that maps nothing does nothing.
    const QList<QRectF> segments = panel->bar()->segments();
    ASSERT_EQ(segments.size(), 3);
    const double width = panel->bar()->width();
    EXPECT_DOUBLE_EQ(segments[0].width(), width * 0.6);
    EXPECT_DOUBLE_EQ(segments[1].left(), width * 0.6);
    EXPECT_DOUBLE_EQ(segments[2].width(), width * 0.38);
    // Clicks on the third and second segments start nothing, so the build list keeps one entry.
    QTest::mouseClick(panel->bar(), Qt::LeftButton, {}, segments[2].center().toPoint());
    QTest::mouseClick(panel->bar(), Qt::LeftButton, {}, segments[1].center().toPoint());
    EXPECT_EQ(model.builds(), QStringList{"/System/Volumes/Data"});
    // Mapping home drops the Data row's selection; a click on Data's segment maps it again.
    view.select(tree.path("home"));
    EXPECT_FALSE(panel->rows()[0]->isSelected());
    QTest::mouseClick(panel->bar(), Qt::LeftButton, {}, segments[0].center().toPoint());
    EXPECT_EQ(view.root(), "/System/Volumes/Data");
}

TEST(RuvozEzazView, EveryStateFitsTheSmallestScreenAndTheMapGrowsWithTheWindow)
{
    test::FixtureTree tree;
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    MapModel model;
    fillSmallDisk(model, tree);
    std::shared_ptr<test::Gate> gate = model.hold();
    // anyFolder is passed as the FolderExists check, so the chooser and volumes are not limited by
    // which folders exist.
    auto screen = model.screen(anyFolder);
    RuvozEzazView& view = *screen->view;
    model.waitStorage(view);
    // The screen as the smallest window gives it: the empty state and the
    // ring fit; the map keeps its browser 400 tall and scrolls to its bar.
    view.resize(760, 560);
    const QScrollBar* scroll = view.findChild<ScreenFrame*>()->scrollArea()->verticalScrollBar();
    // The scroll range is read after settling; a maximum of 0 means the content fits the viewport.
    const auto fits = [&] {
        test::settle();
        return scroll->maximum() == 0;
    };
    EXPECT_TRUE(fits()) << "nothing mapped";
    QTest::mouseClick(view.emptyState()->button(), Qt::LeftButton);
    waitFor([&] { return model.map().treeProgress().name == "Music"; });
    view.refreshNow();
    EXPECT_EQ(view.state(), P::MainState::building);
    EXPECT_TRUE(fits()) << "building";
    gate->open();
    model.waitBuilt(view);
    ASSERT_EQ(view.state(), P::MainState::mapped);
    test::settle();
    EXPECT_TRUE(view.selectionBar()->isVisible());
    // The mapped browser keeps at least its minimum height plus padding above and below, even in
    // the small window.
    EXPECT_GE(view.findChild<QWidget*>("browserPanel")->height(),
              RuvozEzazView::kBrowserMinHeight + 2 * RuvozEzazView::kBrowserPadding);

    // Choosing a row with the screen at its top brings the bar's "Reveal"
    // into view, whole.
    QScrollArea* area = view.findChild<ScreenFrame*>()->scrollArea();
    area->verticalScrollBar()->setValue(0);
    test::settle();
    const QWidget* reveal = view.selectionBar()->revealButton();
    const auto revealShown = [&] {
        const QRect button(reveal->mapTo(area->viewport(), QPoint()), reveal->size());
        return area->viewport()->rect().contains(button);
    };
    // With the page at its top, the Reveal button starts outside the viewport; choosing a row must
    // bring it fully inside.
    ASSERT_FALSE(revealShown()) << "the bar starts below the window's foot";
    view.columns()->select(view.columns()->root().children.front(), 0);
    test::settle();
    EXPECT_TRUE(revealShown());
    EXPECT_TRUE(reveal->isVisible());

    // A tall window gives the browser all the height left, over 400.
    view.resize(1100, 1100);
    EXPECT_TRUE(fits());
    EXPECT_GE(view.findChild<QWidget*>("browserPanel")->height(), 400 + 2 * RuvozEzazView::kBrowserPadding);
    // The bar sits at the foot of the screen, the screen's padding below it.
    EXPECT_EQ(view.selectionBar()->mapTo(&view, QPoint(0, view.selectionBar()->height())).y() + RuvozEzazView::kPadding,
              view.height());
}

// Choosing a row in a short window neither scrolls the page nor moves the row
// under the pointer: the header keeps its place and the selection bar comes
// to the viewport's foot, whole, until its own place scrolls into view.
TEST(RuvozEzazView, ChoosingARowKeepsTheHeaderAndBringsOnlyTheSelectionBarIntoView)
{
    test::FixtureTree tree;
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    MapModel model;
    fillSmallDisk(model, tree);
    auto screen = model.screen(anyFolder);
    RuvozEzazView& view = *screen->view;
    model.waitStorage(view);
    view.resize(760, 560);
    QTest::mouseClick(view.emptyState()->button(), Qt::LeftButton);
    model.waitBuilt(view);
    ASSERT_EQ(view.state(), P::MainState::mapped);
    test::settle();

    QScrollArea* area = view.findChild<ScreenFrame*>()->scrollArea();
    QWidget* viewport = area->viewport();
    const QWidget* header = view.findChild<QWidget*>("headerRow");
    const QWidget* bar = view.selectionBar();
    const QWidget* slot = view.findChild<QWidget*>("selectionSlot");
    const auto placeOf = [&](const QWidget* widget) {
        return QRect(widget->mapTo(viewport, QPoint()), widget->size());
    };
    const QRect headerBefore = placeOf(header);
    ASSERT_TRUE(viewport->rect().contains(headerBefore));
    ASSERT_FALSE(viewport->rect().contains(placeOf(bar))) << "the bar starts below the window's foot";

    DiskColumn* first = view.columns()->column(0);
    ASSERT_NE(first, nullptr);
    // The first row is Videos, the larger child; it is clicked at its own centre, as a user would.
    const QRect row = first->list()->visualRect(first->entries()->index(0, 0));
    QTest::mouseClick(first->list()->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_FALSE(view.columns()->path().empty());
    test::settle();
    // The page does not scroll, and the header stays where it was.
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_EQ(placeOf(header), headerBefore);
    const QRect floating = placeOf(bar);
    EXPECT_TRUE(viewport->rect().contains(floating));
    // QRect::bottom is inclusive, hence the +1: the floating bar ends kPadding above the
    // viewport's foot.
    EXPECT_EQ(floating.bottom() + 1 + RuvozEzazView::kPadding, viewport->height());
    EXPECT_TRUE(viewport->rect().contains(placeOf(view.selectionBar()->revealButton())));
    EXPECT_EQ(view.selectionBar()->look().name, "Videos");

    // Scrolled to the end, the bar rests on its own place under the browser.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    test::settle();
    EXPECT_EQ(placeOf(bar), placeOf(slot));
    EXPECT_FALSE(view.selectionBar()->isFloating());
    // A new map empties the path: the bar goes back to its place.
    area->verticalScrollBar()->setValue(0);
    // A rebuild empties the column path, so with nothing chosen the bar returns to its slot even
    // at the page's top.
    view.rebuild();
    model.waitBuilt(view);
    test::settle();
    EXPECT_EQ(placeOf(bar), placeOf(slot));
}

TEST(RuvozEzazView, LooksRightInBothAppearances)
{
    test::FixtureTree tree;
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    MapModel model;
    // Three volumes and a home of a folder with one file, a second folder and a file give the
    // rendered screens several rows and segments.
    model.setStorage(StorageBreakdown{
        500 * GB, 180 * GB, {volume("System", 120 * GB), volume("Data", 190 * GB), volume("VM", 8 * GB)}, 0, 0});
    const QString h = tree.path("home");
    model.setChildren({node(h + "/Videos", 600, true, {node(h + "/Videos/trip.mov", 600, false)}),
                       node(h + "/Music", 300, true), node(h + "/notes.txt", 100, false)});
    const QStringList files = test::renderScreens(
        [&]() -> QWidget* {
            ScreenServices services;
            auto* view = new RuvozEzazView(model.map(), model.model().scanSession(), model.model().systemTools(),
                                           services, anyFolder);
            model.model().systemTools().refreshStorageBreakdown();
            waitFor([&] { return model.model().systemTools().storage().has_value(); });
            if (!model.map().diskTree()) {
                view->rebuild();
                model.waitBuilt(*view);
            }
            view->refreshNow();
            return view;
        },
        QStringLiteral("ruvoz-ezaz"), {1100, 900});
    // One image per appearance, light and dark, each saved successfully.
    EXPECT_EQ(files.size(), 2);
}
