/*
 * Runs the real ModelEngine against a fixture tree. It covers directory listing, the disk map with
 * its progress reports and stop test, one scanner per category, the rules quit uses before it
 * signals a live process, and removals that stop before touching a file. Each test gets a fresh
 * tree, and while the test lives the home folder seam points into that tree.
 */
#include "model/ModelEngine.h"
#include "engine/models/UninstallPlan.h"
#include "engine/system/ProcessService.h"
#include "platform/machine/Clock.h"
#include "platform/machine/HomeFolder.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

using namespace harborlite;
using harborlite::test::FixtureTree;

namespace {

// Keeps the nodes' order, so comparisons also check sorting.
QStringList names(const std::vector<DiskNode>& nodes)
{
    QStringList result;
    for (const DiskNode& node : nodes) {
        result.append(node.name);
    }
    return result;
}

class ModelEngineTest : public ::testing::Test {
protected:
    FixtureTree tree;
    // While the fixture lives, homeFolder() returns the tree's "home". This puts the removal
    // test's files under home.
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    ModelEngine engine = ModelEngine::real();
    // A stop test that never asks to stop.
    ModelEngine::CancelTest never = [] { return false; };

    void SetUp() override
    {
        // A large file, a folder holding a smaller one, a hidden file, an empty file and a link.
        // The expected order (big.bin, folder, .hidden) follows their sizes, and the empty file
        // and the link are expected to be missing.
        tree.file("root/big.bin", 40'000);
        tree.file("root/folder/inner.bin", 20'000);
        tree.file("root/.hidden", 9'000);
        tree.file("root/empty");
        tree.symlink("root/link", tree.path("root/big.bin"));
    }
};

} // namespace

TEST_F(ModelEngineTest, AListingKeepsHiddenEntriesAndLeavesOutLinksAndEmptyFiles)
{
    const std::vector<DiskNode> nodes = engine.listDirectory(tree.path("root"), never);

    EXPECT_EQ(names(nodes), QStringList({"big.bin", "folder", ".hidden"}));
    EXPECT_FALSE(nodes.at(0).isDirectory);
    EXPECT_TRUE(nodes.at(1).isDirectory);
    // The folder's size covers its one file, but the listing does not descend, so children stay
    // empty.
    EXPECT_GE(nodes.at(1).size, 20'000);
    EXPECT_TRUE(nodes.at(1).children.empty());
    EXPECT_NE(nodes.at(0).id, nodes.at(1).id);
}

TEST_F(ModelEngineTest, TheMapOfAFolderIsItsEntriesLargestFirstWithProgressPerEntry)
{
    QList<std::pair<double, QString>> progress;
    const DiskNode root = engine.buildDiskTree(
        tree.path("root"),
        [&](double fraction, const QString& name) {
            progress.append({fraction, name});
        },
        never);

    EXPECT_EQ(root.name, "root");
    EXPECT_TRUE(root.isDirectory);
    EXPECT_EQ(names(root.children), QStringList({"big.bin", "folder", ".hidden"}));
    qint64 total = 0;
    for (const DiskNode& child : root.children) {
        total += child.size;
    }
    EXPECT_EQ(root.size, total);
    ASSERT_EQ(progress.size(), 6);
    // The first report is ".hidden" at 0 and the last is the root itself at 1.0.
    EXPECT_EQ(progress.first(), std::make_pair(0.0, QString(".hidden")));
    EXPECT_EQ(progress.last(), std::make_pair(1.0, QString("root")));
}

TEST_F(ModelEngineTest, AnUnreadableRootGivesAnEmptyMapAndAStoppedBuildKeepsNothingMore)
{
    const DiskNode missing = engine.buildDiskTree(
        tree.path("nowhere"), [](double, const QString&) {}, never);
    EXPECT_EQ(missing.size, 0);
    EXPECT_TRUE(missing.children.empty());

    const DiskNode stopped = engine.buildDiskTree(
        tree.path("root"), [](double, const QString&) {}, [] { return true; });
    EXPECT_TRUE(stopped.children.empty());
}

TEST_F(ModelEngineTest, EveryCategoryGetsAScannerOfItsOwn)
{
    for (ScanCategory category : ScanCategories::allCases) {
        // The category's raw value is printed if the check fails.
        EXPECT_EQ(engine.scanner(category)->category(), category) << rawValue(category).toStdString();
    }
}

TEST_F(ModelEngineTest, QuitReachesOnlyAnApplicationThatIsStillTheProcessSampled)
{
    // A real child process that runs long enough to outlive every check in the test.
    QProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint32 pid = qint32(sleeper.processId());
    // The stub marks only the sleeper's pid as an application, so the sample found below has
    // isApplication set.
    const ProcessService service(
        [pid](const QList<int>&) {
            return QList<ProcessService::Application>{{pid, {}, {}}};
        },
        [] { return 0.1; });
    // A large limit so the sleeper is among the processes returned.
    const QList<RunningProcess> processes = service.topProcesses(100000);
    const auto found =
        std::find_if(processes.begin(), processes.end(), [&](const RunningProcess& p) { return p.pid == pid; });
    ASSERT_NE(found, processes.end());
    const RunningProcess sampled = *found;
    ASSERT_TRUE(sampled.isApplication);

    RunningProcess plain = sampled;
    plain.isApplication = false;
    RunningProcess init = sampled;
    init.pid = 1;
    RunningProcess self = sampled;
    self.pid = qint32(::getpid());
    // Each copy breaks one rule: not an application, pid 1, or this test's own pid. Each is
    // refused even when forced.
    for (const RunningProcess& refused : {plain, init, self}) {
        EXPECT_EQ(engine.quit(refused, true), QuitOutcome::refused) << refused.pid;
    }
    // A sample of an earlier process under the same pid: that one has ended.
    RunningProcess earlier = sampled;
    earlier.startTime -= 1;
    EXPECT_EQ(engine.quit(earlier, true), QuitOutcome::alreadyEnded);
    // The refused and already-ended calls must not have stopped the sleeper; it is still running
    // after 200 ms.
    EXPECT_FALSE(sleeper.waitForFinished(200));

    // A non-forced quit of the exact sample is requested and ends the sleeper within five seconds.
    // Quitting it again then reports that it has already ended.
    EXPECT_EQ(engine.quit(sampled, false), QuitOutcome::requested);
    EXPECT_TRUE(sleeper.waitForFinished(5000));
    EXPECT_EQ(engine.quit(sampled, true), QuitOutcome::alreadyEnded);
}

// The real engine's removals hear the stop request: asked to stop before they
// start, a shred and an uninstall touch nothing and report each location as
// stopped.
TEST_F(ModelEngineTest, TheRemovalsStopWhenAskedBeforeTheirNextEntry)
{
    const QString file = tree.file("home/Downloads/secret.bin", 4'096);
    const QString appImage = tree.file("home/Applications/Tool.AppImage", 8'192);
    // A stop test that is already true before either removal begins.
    const ModelEngine::CancelTest stop = [] { return true; };

    const CleanupReport shredded = engine.remove({platform::planLocation(file)}, true, RemovalMode::shred, stop);

    UninstallPlan plan;
    plan.app.url = appImage;
    plan.app.kind = InstalledApp::Kind::appImage;
    plan.appLocation = platform::planLocation(appImage);
    const CleanupReport uninstalled = engine.uninstall(plan, RemovalMode::permanent, stop);

    // Each report must show nothing removed and one ECANCELED failure for its location. The
    // unchanged file size shows that the file was neither shredded nor deleted.
    for (const auto& [report, location] : {std::pair{shredded, file}, std::pair{uninstalled, appImage}}) {
        SCOPED_TRACE(location.toStdString());
        EXPECT_EQ(report.removed, 0);
        ASSERT_EQ(report.failures.size(), 1);
        EXPECT_EQ(report.failures.first().url, location);
        EXPECT_EQ(report.failures.first().error, ECANCELED);
        EXPECT_EQ(QFileInfo(location).size(), location == file ? 4'096 : 8'192);
    }
}
