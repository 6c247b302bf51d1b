#include "engine/removal/Uninstaller.h"
#include "platform/commands/ToolTable.h"
#include "platform/files/PlannedWay.h"
#include "platform/machine/HomeFolder.h"
#include "platform/readings/RunningApplications.h"
#include "shared/FileSystem.h"
#include "support/FakeReceiptTool.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/ImmutableFlag.h"
#include "support/Mounts.h"
#include "support/PlannedLocations.h"
#include "support/PlistFixtures.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using namespace std::chrono_literals;

namespace {

// A machine with a home, an application folder, a receipt tool answering from
// files, and an administrator prompt that logs each command line it is given
// and answers with the status in the file "pkexec.status" (0 when missing),
// running the command when accepted once administratorRuns() was called.
class UninstallerTest : public ::testing::Test {
protected:
    UninstallerTest()
    {
        table = receipts.table();
        table.pkexec = test::writeFakeTool(tree.root(), QStringLiteral("pkexec"),
                                           "printf '%s\\n' \"$7\" >> \"$0.log\"\n"
                                           "status=$(cat \"$0.status\" 2>/dev/null || echo 0)\n"
                                           "if [ \"$status\" = 0 ] && [ -e \"$0.runs\" ]; then shift; exec \"$@\"; fi\n"
                                           "exit \"$status\"\n");
    }

    static platform::RunningApplications noApplicationsRunning()
    {
        return {[](const QString&, const QString&, const std::optional<platform::FileIdentity>&) {
                    return QList<platform::RunningInstance>();
                },
                [](const platform::RunningInstance&) {}, [](const platform::RunningInstance&) {},
                [](const platform::RunningInstance&) { return true; }};
    }

    void package(const QString& id, const QString& files)
    {
        receipts.package(id, "volume: " + tree.root().toUtf8() + "\nlocation: \ninstall-time: 1600000000\n",
                         files.toUtf8());
    }

    QStringList administratorCommands() const
    {
        QFile log(table.pkexec + QStringLiteral(".log"));
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void prompt(int status) { tree.file("pkexec.status", QByteArray::number(status)); }

    static bool mountNamespacesWork()
    {
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {QStringLiteral("--map-root-user"), QStringLiteral("--mount"), QStringLiteral("true")});
        return probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    // An administrator prompt that runs the command in a mount namespace of
    // its own, with a small file system holding "clip.mov" mounted on
    // `volume`, and lists in "<prompt>.left" what is left on it once the
    // command has run.
    QString mountingPrompt(const QString& volume)
    {
        tree.file("pkexec-mounting.volume", volume.toUtf8());
        return test::writeFakeTool(tree.root(), QStringLiteral("pkexec-mounting"),
                                   "printf '%s\\n' \"$7\" >> \"$0.log\"\n"
                                   "shift\n"
                                   "exec unshare --map-root-user --mount sh -c '\n"
                                   "  volume=$1; left=$2; shift 2\n"
                                   "  mount -t tmpfs volume \"$volume\" || exit 99\n"
                                   "  echo film > \"$volume/clip.mov\"\n"
                                   "  \"$@\"; status=$?\n"
                                   "  ls -A \"$volume\" > \"$left\"\n"
                                   "  exit \"$status\"' sh \"$(cat \"$0.volume\")\" \"$0.left\" \"$@\"\n");
    }

    // From now on an accepted prompt really runs the command it was given.
    void administratorRuns() { tree.file("pkexec.runs"); }

    // A removal that fails the application's bundle with the error, its reason
    // naming the bundle as the removal engine's do.
    static Uninstaller::RemoveFn denied(int error)
    {
        return [error](const QList<platform::PlannedLocation>& locations, Remover::Mode) {
            CleanupReport report;
            const platform::PlannedLocation& bundle = locations.last();
            report.failures.append(
                {bundle.shown,
                 QString::fromUtf8("Could not remove \u201C%1\u201D: %2")
                     .arg(bundle.name,
                          error == 0 ? QStringLiteral("It changed.") : QString::fromLocal8Bit(::strerror(error))),
                 error});
            return report;
        };
    }

    InstalledApp fooApp()
    {
        InstalledApp app;
        app.bundleID = QStringLiteral("com.example.foo");
        app.name = QStringLiteral("Foo");
        app.url = tree.path("Applications/Foo.app");
        app.size = 123456;
        return app;
    }

    Uninstaller uninstaller(Uninstaller::RemoveFn remove = {}, std::chrono::milliseconds gracePeriod = 50ms)
    {
        return Uninstaller(AppCatalog({tree.path("Applications")}, tree.path("SharedLibrary")), gracePeriod,
                           std::move(remove), table, running);
    }

    FixtureTree tree;
    test::FakeReceiptTool receipts;
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    platform::ToolTable table;
    platform::RunningApplications running = noApplicationsRunning();
};

QStringList urls(const QList<ScanItem>& items)
{
    QStringList result;
    for (const ScanItem& item : items) {
        result << item.url;
    }
    return result;
}

} // namespace

TEST_F(UninstallerTest, PlanListsLeftoversResidueAndReceipts)
{
    test::writeBundle(tree.path("Applications/Foo.app"), {{"CFBundleIdentifier", "com.example.foo"}});
    const QString caches = tree.file("home/Library/Caches/com.example.foo/big", 90000);
    const QString prefs = tree.file("home/Library/Preferences/com.example.foo.plist", 100);
    const QString logs = tree.file("home/Library/Logs/Foo/log.txt", 100);
    tree.file("opt/foo/bin/foo", 40000);
    package("com.example.foo", "Applications/Foo.app\nopt/foo\n");

    const UninstallPlan plan = uninstaller().plan(fooApp());
    EXPECT_EQ(urls(plan.leftovers), (QStringList{FS::parentPath(caches), prefs, FS::parentPath(logs)}));
    for (const ScanItem& item : plan.leftovers) {
        EXPECT_TRUE(item.isSelected);
        EXPECT_FALSE(item.requiresReview);
        EXPECT_EQ(item.size, FS::size(item.url));
    }
    EXPECT_EQ(plan.leftovers.at(1).origin, QStringLiteral("~/Library/Preferences"));
    ASSERT_EQ(urls(plan.installedResidue), QStringList{tree.path("opt/foo")});
    const ScanItem& residue = plan.installedResidue.first();
    EXPECT_FALSE(residue.isSelected);
    EXPECT_TRUE(residue.requiresReview);
    EXPECT_TRUE(residue.detail->endsWith(QStringLiteral(" by com.example.foo")));
    ASSERT_EQ(plan.receipts.size(), 1);
}

// The bundle goes first, on its own, and the selected items only once it is
// gone: an application that stays keeps what goes with it.
TEST_F(UninstallerTest, UninstallRemovesTheBundleThenSelectedItemsAndForgetsOwnReceipts)
{
    test::writeBundle(tree.path("Applications/Foo.app"), {{"CFBundleIdentifier", "com.example.foo"}});
    tree.file("home/Library/Caches/com.example.foo/big", 90000);
    tree.file("home/Library/Preferences/com.example.foo.plist", 100);
    tree.file("opt/foo/bin/foo", 40000);
    tree.file("opt/bar/bin/bar", 40000);
    package("com.example.foo", "Applications/Foo.app\nopt/foo\n");
    // Same vendor, another product still installed: its receipt must stay.
    package("com.example.bar", "opt/bar\n");
    package("com.apple.pkg.thing", "opt/thing\n");

    UninstallPlan plan = uninstaller().plan(fooApp());
    ASSERT_EQ(plan.receipts.size(), 2);
    plan.leftovers[1].isSelected = false;
    QList<QStringList> removals;
    const CleanupReport report =
        uninstaller([&](const QList<platform::PlannedLocation>& locations, Remover::Mode mode) {
            removals << test::shownPaths(locations);
            EXPECT_EQ(mode, Remover::Mode::trash);
            return Remover(Remover::Mode::permanent).remove(locations, false);
        }).uninstall(plan, Remover::Mode::trash);

    EXPECT_EQ(removals, (QList<QStringList>{{plan.app.url}, {plan.leftovers.at(0).url}}));
    EXPECT_TRUE(report.failures.isEmpty());
    EXPECT_TRUE(report.keptWithApp.isEmpty());
    EXPECT_EQ(report.removed, 2);
    EXPECT_FALSE(FS::exists(plan.app.url));
    EXPECT_TRUE(FS::exists(plan.leftovers.at(1).url));
    EXPECT_EQ(administratorCommands(), QStringList{table.pkgutil + " --forget com.example.foo"});
}

// The retry acts on the planned bundle alone: it enters the bundle's folder as
// planned, checks that folder and the bundle against the plan, and removes
// the bundle by its name there. The administrator prompt here really runs the
// command, so every value must reach it as one literal argument.
TEST_F(UninstallerTest, AMissingRightIsRetriedAsAdministratorOnThePlannedBundleOnly)
{
    administratorRuns();
    const QString bundle = tree.file("Applications/My \"Foo\" $(touch pwned) 'x'.app/Contents/Info", 4000);
    InstalledApp app = fooApp();
    app.url = FS::parentPath(FS::parentPath(bundle));
    UninstallPlan plan = uninstaller().plan(app);
    plan.receipts = {PackageReceipt{"com.example.foo", {}, std::nullopt, {plan.app.url}}};
    const platform::PlannedLocation& planned = plan.appLocation;
    const auto identity = [](const platform::FileIdentity& id) {
        return QString::number(id.device) + ":" + QString::number(id.inode);
    };
    const QString command = "cd -P -- '" + tree.path("Applications") + "' && [ \"$(" + table.stat
        + " -c %d:%i -- .)\" = '" + identity(planned.parentIdentity) + "' ] && [ \"$(" + table.stat
        + " -c %d:%i -- './My \"Foo\" $(touch pwned) '\\''x'\\''.app')\" = '" + identity(planned.identity) + "' ] && "
        + table.rm + " -rf --one-file-system -- './My \"Foo\" $(touch pwned) '\\''x'\\''.app'";

    prompt(126);
    const CleanupReport cancelled = uninstaller(denied(EACCES)).uninstall(plan, Remover::Mode::trash);
    EXPECT_EQ(cancelled.failures.size(), 1);
    EXPECT_EQ(cancelled.removed, 0);
    EXPECT_TRUE(cancelled.removedPermanentlyAsAdministrator.isEmpty());
    EXPECT_EQ(administratorCommands(), QStringList{command});
    EXPECT_TRUE(FS::exists(plan.app.url));

    prompt(0);
    const qint64 bytes = FS::size(plan.app.url);
    ASSERT_GT(bytes, 0);
    const CleanupReport retried = uninstaller(denied(EPERM)).uninstall(plan, Remover::Mode::shred);
    EXPECT_TRUE(retried.failures.isEmpty());
    EXPECT_EQ(retried.removed, 1);
    // What went, not the size the catalogue listed.
    EXPECT_EQ(retried.reclaimed, bytes);
    // Counted as removed, though in shred mode: the report says it was deleted, not shredded.
    EXPECT_EQ(retried.removedPermanentlyAsAdministrator, QStringList{plan.app.url});
    EXPECT_EQ(administratorCommands(), (QStringList{command, command, table.pkgutil + " --forget com.example.foo"}));
    EXPECT_FALSE(FS::exists(plan.app.url));
    EXPECT_TRUE(FS::exists(tree.path("Applications")));
    EXPECT_FALSE(FS::exists(tree.path("pwned")));
    EXPECT_FALSE(FS::exists(tree.path("Applications/pwned")));
}

// Root follows every link, so a change since the plan must stop the command
// before rm runs: the bundle's folder replaced by a link to a decoy, or the
// bundle by another folder of its name.
TEST_F(UninstallerTest, TheAdministratorRetryRemovesNothingThatChangedSinceThePlan)
{
    administratorRuns();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const QList<Case> cases = {
        {"folder replaced by a link",
         [&] {
             ASSERT_TRUE(QFile::rename(tree.path("Applications"), tree.path("Applications-aside")));
             tree.symlink("Applications", tree.path("decoy"));
         }},
        {"bundle replaced by another folder",
         [&] {
             ASSERT_TRUE(QFile::rename(tree.path("Applications/Foo.app"), tree.path("Applications-aside")));
             ASSERT_TRUE(QFile::rename(tree.path("decoy/Foo.app"), tree.path("Applications/Foo.app")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"Applications", "Applications-aside", "decoy"}) {
            QFile::remove(tree.path(folder));
            QDir(tree.path(folder)).removeRecursively();
        }
        tree.file("Applications/Foo.app/Contents/Info", QByteArray("planned"));
        tree.file("decoy/Foo.app/Contents/Info", QByteArray("decoy"));
        const UninstallPlan plan = uninstaller().plan(fooApp());
        c.change();

        const CleanupReport report = uninstaller(denied(EACCES)).uninstall(plan, Remover::Mode::permanent);
        ASSERT_EQ(report.failures.size(), 1);
        // Looked at again after the command, the bundle says what stopped it.
        EXPECT_EQ(report.failures.first().reason, platform::locationChangedText());
        EXPECT_EQ(report.removed, 0);
        EXPECT_EQ(report.reclaimed, 0);
        EXPECT_EQ(administratorCommands().size(), 1);
        QFile::remove(table.pkexec + ".log");
        EXPECT_TRUE(FS::exists(tree.path("Applications/Foo.app/Contents/Info")));
        EXPECT_TRUE(FS::exists(tree.path("Applications-aside")));
    }
}

// A volume mounted inside the bundle is another file system, which the
// administrator's rm never enters, as the removal engine never does. The
// prompt here runs the command in a mount namespace of its own, with a small
// file system mounted on the bundle's "Volume" folder, and lists what is left
// on it once the command has run.
TEST_F(UninstallerTest, TheAdministratorRetryNeverEntersAnotherVolume)
{
    if (!mountNamespacesWork()) {
        GTEST_SKIP() << "no mount namespace can be made here";
    }
    const QString inside = tree.file("Applications/Foo.app/Contents/Info", 4000);
    table.pkexec = mountingPrompt(tree.folder("Applications/Foo.app/Volume"));
    const UninstallPlan plan = uninstaller().plan(fooApp());

    const CleanupReport report = uninstaller(denied(EACCES)).uninstall(plan, Remover::Mode::trash);

    ASSERT_EQ(administratorCommands().size(), 1);
    EXPECT_TRUE(administratorCommands().first().contains(QStringLiteral(" -rf --one-file-system -- ")));
    QFile left(table.pkexec + QStringLiteral(".left"));
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), QByteArray("clip.mov\n"));
    EXPECT_FALSE(FS::exists(inside));
    // The bundle could not go as a whole: its failure stays, and it is not
    // counted as removed.
    EXPECT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.removed, 0);
    EXPECT_TRUE(report.removedPermanentlyAsAdministrator.isEmpty());
}

// rm's --one-file-system tells another volume by its device alone and would
// empty a folder of the same disk bound inside the bundle: a bundle with any
// mount point below it on the mount table is never handed to the
// administrator's rm, and its failure stays as it was.
TEST_F(UninstallerTest, ABundleWithAMountInsideIsNeverRetriedAsAdministrator)
{
    administratorRuns();
    tree.file("Applications/Foo.app/Contents/Info", 4000);
    const QString bound = tree.file("Applications/Foo.app/Contents/Documents/kept.txt", QByteArray("kept"));
    const platform::Seam<QList<platform::MountEntry>>::Override mounts(
        platform::mountTable(), test::mountsAt({"/", tree.path("Applications/Foo.app/Contents/Documents")}));
    const UninstallPlan plan = uninstaller().plan(fooApp());

    const CleanupReport report = uninstaller(denied(EACCES)).uninstall(plan, Remover::Mode::trash);

    EXPECT_EQ(administratorCommands(), QStringList{});
    EXPECT_EQ(test::contents(bound), "kept");
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures[0].error, EACCES);
    EXPECT_EQ(report.removed, 0);
    EXPECT_TRUE(report.removedPermanentlyAsAdministrator.isEmpty());
}

// A command that fails halfway has still deleted what it reached, for good:
// the report says the bundle went in part, counts the bytes that went, keeps
// the bundle's failure with the line that says why the rest stayed, and
// forgets no receipt. Each way the rest can stay is tried in every mode.
TEST_F(UninstallerTest, AnAdministratorStepThatFailsHalfwayIsReportedAsPartlyDone)
{
    administratorRuns();
    const QString plainPrompt = table.pkexec;
    struct Case {
        const char* name;
        // Makes what the command cannot remove and returns its name; empty
        // when it cannot be made here.
        std::function<QString()> stay;
        // Undoes what stops the fixture's own removal.
        std::function<void()> undo = [] {};
    };
    const QString bundle = tree.path("Applications/Foo.app");
    const QList<Case> cases = {
        {"a volume mounted inside",
         [&]() -> QString {
             if (!mountNamespacesWork()) {
                 return {};
             }
             table.pkexec = mountingPrompt(tree.folder("Applications/Foo.app/Volume"));
             return QStringLiteral("Volume");
         }},
        {"an immutable file",
         [&]() -> QString {
             const QString frozen = tree.file("Applications/Foo.app/Contents/Frozen/keep", 4096);
             return test::setImmutable(frozen, true) ? QStringLiteral("keep") : QString();
         },
         [&] { test::setImmutable(tree.path("Applications/Foo.app/Contents/Frozen/keep"), false); }},
        {"a folder the command may not change",
         [&]() -> QString {
             // Root may change any folder: the command runs as this user here.
             if (::geteuid() == 0) {
                 return {};
             }
             tree.file("Applications/Foo.app/Contents/Locked/keep", 4096);
             ::chmod(QFile::encodeName(tree.path("Applications/Foo.app/Contents/Locked")).constData(), 0555);
             return QStringLiteral("keep");
         },
         [&] { ::chmod(QFile::encodeName(tree.path("Applications/Foo.app/Contents/Locked")).constData(), 0755); }},
    };
    int tried = 0;
    for (const Case& c : cases) {
        for (const Remover::Mode mode : Remover::allModes) {
            SCOPED_TRACE(std::string(c.name) + " / " + rawValue(mode).toStdString());
            table.pkexec = plainPrompt;
            tree.file("Applications/Foo.app/Contents/Info", 4000);
            tree.file("Applications/Foo.app/Contents/Resources/big", 64 * 1024);
            const QString stays = c.stay();
            const auto cleanUp = qScopeGuard([&] {
                c.undo();
                QDir(bundle).removeRecursively();
                QFile::remove(table.pkexec + QStringLiteral(".log"));
            });
            if (stays.isEmpty()) {
                break;
            }
            ++tried;
            UninstallPlan plan = uninstaller().plan(fooApp());
            plan.receipts = {PackageReceipt{"com.example.foo", {}, std::nullopt, {plan.app.url}}};
            const qint64 before = FS::size(bundle);

            const CleanupReport report = uninstaller(denied(EACCES)).uninstall(plan, mode);

            const qint64 after = FS::size(bundle);
            EXPECT_FALSE(FS::exists(tree.path("Applications/Foo.app/Contents/Resources/big")));
            EXPECT_GE(before - after, 64 * 1024);
            EXPECT_EQ(report.reclaimed, before - after);
            EXPECT_EQ(report.removed, 0);
            EXPECT_EQ(report.partlyRemovedPermanentlyAsAdministrator, QStringList{bundle});
            EXPECT_TRUE(report.removedPermanentlyAsAdministrator.isEmpty());
            ASSERT_EQ(report.failures.size(), 1);
            EXPECT_EQ(report.failures.first().url, bundle);
            EXPECT_TRUE(report.failures.first().reason.contains(stays)) << report.failures.first().reason.toStdString();
            EXPECT_EQ(administratorCommands().size(), 1);
        }
    }
    if (tried == 0) {
        GTEST_SKIP() << "nothing a command cannot remove can be made here";
    }
}

// The reason names the item, so its words never decide: only the error does.
TEST_F(UninstallerTest, OnlyAMissingRightIsRetriedWhateverTheNameSays)
{
    administratorRuns();
    tree.file("Applications/Permission Manager.app/Contents/Info", 10);
    InstalledApp app = fooApp();
    app.url = tree.path("Applications/Permission Manager.app");
    const UninstallPlan plan = uninstaller().plan(app);
    for (const int error : {EROFS, EBUSY, 0}) {
        SCOPED_TRACE(error);
        const CleanupReport report = uninstaller(denied(error)).uninstall(plan, Remover::Mode::permanent);
        EXPECT_EQ(report.failures.size(), 1);
        EXPECT_TRUE(administratorCommands().isEmpty());
        EXPECT_TRUE(FS::exists(plan.app.url));
    }
}

// "Protected" is the safety guard's word: only what it refused is marked so.
// A leftover that changed since the plan was tried, and failed.
TEST_F(UninstallerTest, OnlyWhatTheGuardRefusedIsMarkedRefused)
{
    tree.file("Applications/Foo.app/Contents/Info", 10);
    UninstallPlan plan = uninstaller().plan(fooApp());
    platform::LocationPlanner planner;
    const auto selected = [&](const QString& location) {
        ScanItem item;
        item.url = location;
        item.planned = planner.plan(location);
        return item;
    };
    // Never removed unless the user picked it.
    const QString personal = tree.file("home/Documents/foo-notes.txt", 10);
    const QString changed = tree.file("home/.config/foo/settings", 10);
    plan.leftovers = {selected(personal), selected(changed)};
    ASSERT_TRUE(QFile::remove(changed));
    tree.folder("home/.config/foo/settings");

    const CleanupReport report = uninstaller().uninstall(plan, Remover::Mode::permanent);

    ASSERT_EQ(report.failures.size(), 2);
    EXPECT_EQ(report.failures.at(0).url, personal);
    EXPECT_TRUE(report.failures.at(0).refused);
    EXPECT_EQ(report.failures.at(1).url, changed);
    EXPECT_FALSE(report.failures.at(1).refused);
    EXPECT_EQ(report.removed, 1);
    EXPECT_FALSE(FS::exists(plan.app.url));
}

// A locked leftover that fails while the bundle goes through stops the
// forgetting, and is never retried as administrator.
TEST_F(UninstallerTest, OtherFailuresBlockForgettingWithoutRetry)
{
    UninstallPlan plan;
    plan.app = fooApp();
    plan.receipts = {PackageReceipt{"com.example.foo", {}, std::nullopt, {plan.app.url}}};
    ScanItem locked;
    locked.url = tree.path("home/Library/Caches/locked");
    locked.isSelected = true;
    plan.leftovers = {locked};
    const CleanupReport report =
        uninstaller([&](const QList<platform::PlannedLocation>& locations, Remover::Mode) {
            CleanupReport r;
            for (const platform::PlannedLocation& location : locations) {
                if (location.shown == locked.url) {
                    r.failures.append({location.shown, QStringLiteral("Device or resource busy"), EBUSY});
                } else {
                    r.removed += 1;
                }
            }
            return r;
        }).uninstall(plan, Remover::Mode::permanent);
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures.first().url, locked.url);
    EXPECT_EQ(report.removed, 1);
    EXPECT_TRUE(administratorCommands().isEmpty());
}

// A bundle that stays, whatever stopped it, keeps every selected item: none
// is handed to the removal, and the report lists them as kept with it.
TEST_F(UninstallerTest, ABundleThatStaysKeepsWhatWouldHaveGoneWithIt)
{
    tree.file("Applications/Foo.app/Contents/Info", 10);
    const QString agent = tree.file("home/Library/LaunchAgents/com.example.foo.plist", 100);
    const QString caches = tree.file("home/Library/Caches/com.example.foo/cache", 9000);
    tree.file("opt/foo/bin/foo", 40000);
    package("com.example.foo", "Applications/Foo.app\nopt/foo\n");
    UninstallPlan plan = uninstaller().plan(fooApp());
    ASSERT_EQ(urls(plan.leftovers), (QStringList{FS::parentPath(caches), agent}));
    ASSERT_EQ(plan.installedResidue.size(), 1);
    plan.installedResidue[0].isSelected = true;
    for (const int error : {EROFS, EBUSY, EACCES}) {
        SCOPED_TRACE(error);
        prompt(126);
        QList<QStringList> removals;
        const CleanupReport report =
            uninstaller([&](const QList<platform::PlannedLocation>& locations, Remover::Mode mode) {
                removals << test::shownPaths(locations);
                return denied(error)(locations, mode);
            }).uninstall(plan, Remover::Mode::trash);
        EXPECT_EQ(removals, QList<QStringList>{{plan.app.url}});
        ASSERT_EQ(report.failures.size(), 1);
        EXPECT_EQ(report.failures.first().url, plan.app.url);
        EXPECT_EQ(report.keptWithApp, (QStringList{FS::parentPath(caches), agent, tree.path("opt/foo")}));
        EXPECT_EQ(report.removed, 0);
        for (const QString& kept : report.keptWithApp) {
            EXPECT_TRUE(FS::exists(kept)) << kept.toStdString();
        }
    }
    // Only the missing right asked for the administrator, who was dismissed;
    // no receipt was forgotten.
    EXPECT_EQ(administratorCommands().size(), 1);
}

TEST_F(UninstallerTest, RunningInstancesAreAskedToQuitThenForced)
{
    struct Log {
        QStringList events;
    } log;
    const platform::RunningInstance stubborn{100, 1};
    const platform::RunningInstance polite{101, 1};
    platform::RunningApplications apps{
        [&](const QString& id, const QString& path, const std::optional<platform::FileIdentity>&) {
            log.events << "list " + id + " " + FS::lastPathComponent(path);
            return QList<platform::RunningInstance>{stubborn, polite};
        },
        [&](const platform::RunningInstance& i) { log.events << QStringLiteral("term %1").arg(i.pid); },
        [&](const platform::RunningInstance& i) { log.events << QStringLiteral("kill %1").arg(i.pid); },
        [&](const platform::RunningInstance& i) { return i.pid == polite.pid; },
    };
    running = apps;
    UninstallPlan plan;
    plan.app = fooApp();
    uninstaller([&](const QList<platform::PlannedLocation>&, Remover::Mode) {
        log.events << QStringLiteral("remove");
        return CleanupReport();
    }).uninstall(plan, Remover::Mode::trash);
    EXPECT_EQ(log.events, (QStringList{"list com.example.foo Foo.app", "term 100", "term 101", "kill 100", "remove"}));
}

TEST_F(UninstallerTest, InstancesThatQuitAtOnceAreNotWaitedFor)
{
    bool asked = false;
    running = {[](const QString&, const QString&, const std::optional<platform::FileIdentity>&) {
                   return QList<platform::RunningInstance>{{100, 1}};
               },
               [&](const platform::RunningInstance&) { asked = true; },
               [](const platform::RunningInstance&) { ADD_FAILURE() << "forced an instance that had quit"; },
               [&](const platform::RunningInstance&) { return asked; }};
    UninstallPlan plan;
    plan.app = fooApp();
    // With the whole grace period slept through, this would outlast the test's time limit.
    uninstaller([](const QList<platform::PlannedLocation>&, Remover::Mode) { return CleanupReport(); },
                std::chrono::hours(1))
        .uninstall(plan, Remover::Mode::trash);
    EXPECT_TRUE(asked);
}
