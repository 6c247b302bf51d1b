/*
 * Exercises the uninstaller on Linux applications built inside a fixture tree: AppImages with
 * their menu entries, system and user Flatpak installations, a Debian package and a hand-made
 * bundle. Each test lists an application through LinuxApplications with the same roots the
 * uninstaller gets, turns it into a plan, sometimes changes files, links or tools before
 * uninstalling, and then checks the CleanupReport against what is left on disk. The fixture points
 * the home folder into the tree, supplies a fake flatpak script, and gives a running-applications
 * probe that records each file identity it is asked about and reports nothing running.
 */
#include "engine/removal/Uninstaller.h"
#include "platform/commands/ToolTable.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "platform/readings/RunningApplications.h"
#include "shared/FileSystem.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/ImmutableFlag.h"
#include "support/LinuxAppFixtures.h"
#include "support/Mounts.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using namespace std::chrono_literals;

namespace {

// A home with AppImages, desktop entries and Flatpak data, a system Flatpak
// installation, and a fake flatpak that records its arguments and removes
// the application's folder of the installation it is told to use.
class LinuxUninstallTest : public ::testing::Test {
protected:
    LinuxUninstallTest()
    {
        tree.folder("tools");
        // The script reads its third argument as the scope (--system picks the tree's system
        // installation, anything else the user one) and its fourth as the application ID. It exits
        // with the number in a sibling ".status" file, or 0 when there is none. Only on 0 does it
        // delete that installation's app folder; otherwise it prints an error naming the ID on
        // stderr, which the refusal test expects as the failure reason.
        tools.flatpak = test::writeFakeTool(tree.path("tools"), QStringLiteral("flatpak"),
                                            "case \"$3\" in --system) inst=\"" + tree.path("var/lib/flatpak").toUtf8()
                                                + "\";; *) inst=\"" + tree.path("home/.local/share/flatpak").toUtf8()
                                                + "\";; esac\n"
                                                  "status=$(cat \"$0.status\" 2>/dev/null || echo 0)\n"
                                                  "[ \"$status\" = 0 ] && rm -rf \"$inst/app/$4\"\n"
                                                  "[ \"$status\" = 0 ] || echo \"error: $4 not uninstalled\" >&2\n"
                                                  "exit \"$status\"\n");
        // Only paths are built here and no file is written at them, so these two tools do not
        // exist unless a test installs a fake, as the immutable-folder test does for pkexec.
        tools.pkexec = tree.path("tools/no-pkexec");
        tools.pkgutil = tree.path("tools/no-pkgutil");
    }

    // The file identities the uninstaller asked running applications about.
    mutable QList<std::optional<platform::FileIdentity>> asked;

    // A new Uninstaller is built on every call, so a test that changes tools or the tree before
    // calling (as the Flatpak refusal test does) gets those changes.
    Uninstaller uninstaller() const
    {
        // These roots must match the ones in listed(), or the planned app would not be one this
        // catalog knows.
        LinuxApplications::Roots roots;
        roots.flatpakSystem = tree.path("var/lib/flatpak");
        roots.dpkgDatabase = tree.path("var/lib/dpkg");
        roots.packageFilesRoot = tree.path("root");
        // The first callback records the planned identity and returns an empty list, so no
        // instance is ever reported running; the rest do nothing, and the last returns true.
        const platform::RunningApplications nothingRuns{
            [this](const QString&, const QString&, const std::optional<platform::FileIdentity>& planned) {
                // Appending from a const method is why asked is mutable.
                asked.append(planned);
                return QList<platform::RunningInstance>();
            },
            [](const platform::RunningInstance&) {}, [](const platform::RunningInstance&) {},
            [](const platform::RunningInstance&) { return true; }};
        return Uninstaller(AppCatalog({tree.path("Applications")}, tree.path("Library"), LinuxApplications(roots)),
                           10ms, {}, tools, nothingRuns);
    }

    // Looks the application up in a fresh listing, the way a user would pick it. AppImages are
    // passed here by their file path, so the tests rely on the listing using that path as their
    // bundleID.
    InstalledApp listed(const QString& id) const
    {
        LinuxApplications::Roots roots;
        roots.flatpakSystem = tree.path("var/lib/flatpak");
        roots.dpkgDatabase = tree.path("var/lib/dpkg");
        roots.packageFilesRoot = tree.path("root");
        for (const InstalledApp& app : LinuxApplications(roots).installedApps(true)) {
            if (app.bundleID == id) {
                return app;
            }
        }
        // ADD_FAILURE does not stop the test, so a default InstalledApp is returned and the test
        // fails again in a later check.
        ADD_FAILURE() << "not listed: " << id.toStdString();
        return {};
    }

    // Reduces scan items to their URLs in plan order, so whole lists can be compared with
    // EXPECT_EQ.
    static QStringList urls(const QList<ScanItem>& items)
    {
        QStringList result;
        for (const ScanItem& item : items) {
            result << item.url;
        }
        return result;
    }

    FixtureTree tree;
    // tree is declared before home and tools, so it exists when this initializer calls tree.path.
    // The override keeps homeFolder() pointing into the tree for the whole life of the fixture.
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    platform::ToolTable tools;
};

} // namespace

TEST_F(LinuxUninstallTest, AnAppImageGoesWithTheEntriesThatLaunchItAndNothingElse)
{
    // 20000 bytes, so the reclaimed total below has a known lower bound.
    const QString file = tree.file("home/Applications/Tool-1.0.AppImage", 20000);
    const QString other = tree.file("home/Applications/Other-1.0.AppImage", 100);
    const QString entry = tree.file("home/.local/share/applications/appimagekit-tool.desktop",
                                    test::desktopEntry("Tool", "\"" + file + "\" %U"));
    // An entry that launches a different AppImage; it must not be drawn into this plan.
    const QString unrelated =
        tree.file("home/.local/share/applications/other.desktop", test::desktopEntry("Other", "\"" + other + "\""));
    // Settings under the application's name in ~/.config are not matched: only the entry that
    // launches the file is a leftover.
    tree.file("home/.config/Tool/settings.json", 10);

    const UninstallPlan plan = uninstaller().plan(listed(file));
    EXPECT_EQ(urls(plan.leftovers), QStringList{entry});
    EXPECT_TRUE(plan.leftovers.first().isSelected);
    // The origin is shown with the home folder abbreviated to ~.
    EXPECT_EQ(plan.leftovers.first().origin, QStringLiteral("~/.local/share/applications"));
    EXPECT_TRUE(plan.installedResidue.isEmpty());
    EXPECT_TRUE(plan.receipts.isEmpty());

    // What is quit is matched against the file as it was listed, not whatever bears its name later.
    ASSERT_TRUE(plan.appFile.has_value());
    EXPECT_EQ(plan.appFile, platform::regularFileIdentity(file));
    const CleanupReport report = uninstaller().uninstall(plan, Remover::Mode::permanent);
    // The probe was asked exactly once, and about the identity stored in the plan rather than a
    // fresh look at the path.
    EXPECT_EQ(asked, (QList<std::optional<platform::FileIdentity>>{plan.appFile}));
    EXPECT_TRUE(report.failures.isEmpty());
    // Two items: the AppImage and its one menu entry.
    EXPECT_EQ(report.removed, 2);
    EXPECT_GE(report.reclaimed, 20000);
    EXPECT_FALSE(FS::exists(file));
    EXPECT_FALSE(FS::exists(entry));
    EXPECT_TRUE(FS::exists(other));
    EXPECT_TRUE(FS::exists(unrelated));
    EXPECT_TRUE(FS::exists(tree.path("home/.config/Tool/settings.json")));
}

TEST_F(LinuxUninstallTest, AFlatpakIsUninstalledByFlatpakThenItsDataGoes)
{
    // Two installations, one system and one user, so the scope flag passed to flatpak can be
    // checked for each.
    test::flatpakApp(tree, "var/lib/flatpak", "org.example.Editor", test::FlatpakFixture::named("Editor"));
    test::flatpakApp(tree, "home/.local/share/flatpak", "com.example.Game", test::FlatpakFixture::named("Game"));
    const QString data = tree.file("home/.var/app/org.example.Editor/config/settings.ini", 3000);
    // A folder whose name only begins with the Editor's ID; data is matched by the whole folder
    // name, so this one stays.
    tree.file("home/.var/app/org.example.EditorPlugin/keep", 10);

    const InstalledApp editor = listed("org.example.Editor");
    const UninstallPlan plan = uninstaller().plan(editor);
    EXPECT_EQ(urls(plan.leftovers), QStringList{tree.path("home/.var/app/org.example.Editor")});
    const CleanupReport report = uninstaller().uninstall(plan, Remover::Mode::permanent);
    // gtest evaluates the streamed message only when the check fails, that is, only when failures
    // is non-empty, so first() then has an element.
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.first().reason.toStdString();
    // The scope comes from where the app was listed: the system installation gives --system.
    EXPECT_EQ(test::recordedArguments(tools.flatpak),
              (QStringList{"uninstall", "--noninteractive", "--system", "org.example.Editor"}));
    // Two items: the installation removed by flatpak and the ~/.var/app data folder.
    EXPECT_EQ(report.removed, 2);
    EXPECT_GE(report.reclaimed, editor.size + 3000);
    EXPECT_FALSE(FS::exists(editor.url));
    EXPECT_FALSE(FS::exists(data));
    EXPECT_TRUE(FS::exists(tree.path("home/.var/app/org.example.EditorPlugin/keep")));
    EXPECT_TRUE(FS::exists(tree.path("home/.local/share/flatpak/app/com.example.Game")));

    const CleanupReport user =
        uninstaller().uninstall(uninstaller().plan(listed("com.example.Game")), Remover::Mode::trash);
    EXPECT_TRUE(user.failures.isEmpty());
    // After the second run the recorded arguments are those of the Game call alone, with --user
    // for an app in the home installation.
    EXPECT_EQ(test::recordedArguments(tools.flatpak),
              (QStringList{"uninstall", "--noninteractive", "--user", "com.example.Game"}));
}

// Folders linked long before the plan, as a Stow-managed home and a second
// disk have them: ~/.local/bin a relative link into a dotfiles folder,
// ~/Applications and ~/.var on another disk. The application and what it
// leaves go whole, through the links as they were planned, each in the trash
// can of the volume that really holds it; the links and their folders stay.
TEST_F(LinuxUninstallTest, ApplicationsBehindLinkedFoldersAreUninstalledWhole)
{
    const QString disk = tree.folder("disk");
    // Declaring the tree's disk folder a mount point of its own gives it its own trash can,
    // separate from the home's.
    platform::Seam<QList<platform::MountEntry>>::Override mounts{platform::mountTable(), test::mountsAt({"/", disk})};
    tree.file("home/dotfiles/local-bin/Tool-1.0.AppImage", 20000);
    tree.file("home/dotfiles/local-bin/keep", QByteArray("keep"));
    // A relative link, resolved from ~/.local, as Stow makes it.
    tree.symlink("home/.local/bin", "../dotfiles/local-bin");
    tree.file("disk/Applications/Viewer-2.0.AppImage", 30000);
    tree.symlink("home/Applications", tree.path("disk/Applications"));
    const QString tool = tree.path("home/.local/bin/Tool-1.0.AppImage");
    const QString viewer = tree.path("home/Applications/Viewer-2.0.AppImage");
    // One launcher names the file through the link, one by its real path.
    const QString linkedEntry =
        tree.file("home/.local/share/applications/tool.desktop", test::desktopEntry("Tool", "\"" + tool + "\" %U"));
    const QString realEntry =
        tree.file("home/.local/share/applications/tool-real.desktop",
                  test::desktopEntry("Tool", "\"" + tree.path("home/dotfiles/local-bin/Tool-1.0.AppImage") + "\""));
    const QString viewerEntry =
        tree.file("home/.local/share/applications/viewer.desktop", test::desktopEntry("Viewer", "\"" + viewer + "\""));
    test::flatpakApp(tree, "home/.local/share/flatpak", "org.example.Editor", test::FlatpakFixture::named("Editor"));
    tree.file("disk/var/app/org.example.Editor/config/settings.ini", 3000);
    tree.symlink("home/.var", tree.path("disk/var"));

    // The tool is listed by its path through the link, so the plan must follow the link to find
    // both entries.
    const UninstallPlan stowed = uninstaller().plan(listed(tool));
    QStringList entries = urls(stowed.leftovers);
    // Leftovers come in no order the test relies on; after sorting, "tool-real.desktop" comes
    // before "tool.desktop" because '-' sorts before '.'.
    entries.sort();
    EXPECT_EQ(entries, (QStringList{realEntry, linkedEntry}));
    const CleanupReport toolReport = uninstaller().uninstall(stowed, Remover::Mode::permanent);
    EXPECT_TRUE(toolReport.failures.isEmpty()) << toolReport.failures.first().reason.toStdString();
    // Three items: the AppImage and both entries, one naming it through the link and one by its
    // real path.
    EXPECT_EQ(toolReport.removed, 3);
    EXPECT_FALSE(FS::exists(tree.path("home/dotfiles/local-bin/Tool-1.0.AppImage")));
    EXPECT_FALSE(FS::exists(linkedEntry));
    EXPECT_FALSE(FS::exists(realEntry));
    // The link and the rest of the folder it leads to survive; only the planned file went.
    EXPECT_TRUE(QFileInfo(tree.path("home/.local/bin")).isSymLink());
    EXPECT_TRUE(FS::exists(tree.path("home/dotfiles/local-bin/keep")));

    const CleanupReport viewerReport =
        uninstaller().uninstall(uninstaller().plan(listed(viewer)), Remover::Mode::trash);
    EXPECT_TRUE(viewerReport.failures.isEmpty()) << viewerReport.failures.first().reason.toStdString();
    EXPECT_EQ(viewerReport.removed, 2);
    // The AppImage really lives on the second mount, so it is trashed in that volume's
    // .Trash-<uid> folder, named with the current user ID.
    EXPECT_TRUE(FS::exists(disk + "/.Trash-" + QString::number(getuid()) + "/files/Viewer-2.0.AppImage"));
    // The entry lives on the home volume and goes to the home trash.
    EXPECT_TRUE(FS::exists(tree.path("home/.local/share/Trash/files/viewer.desktop")));
    EXPECT_FALSE(FS::exists(viewerEntry));
    EXPECT_TRUE(QFileInfo(tree.path("home/Applications")).isSymLink());

    // The data folder is reached through the ~/.var link to the disk; only the app's own folder
    // goes, not the app folder above it or the link.
    const CleanupReport editor =
        uninstaller().uninstall(uninstaller().plan(listed("org.example.Editor")), Remover::Mode::permanent);
    EXPECT_TRUE(editor.failures.isEmpty()) << editor.failures.first().reason.toStdString();
    EXPECT_EQ(editor.removed, 2);
    EXPECT_FALSE(FS::exists(tree.path("disk/var/app/org.example.Editor")));
    EXPECT_TRUE(FS::exists(tree.path("disk/var/app")));
    EXPECT_TRUE(QFileInfo(tree.path("home/.var")).isSymLink());
}

// Desktop entries kept in a dotfiles folder and linked into the menu folder,
// as GNU Stow links them: the entry is read through its link, so the list
// shows its version and the plan its one support item; the uninstall takes
// the link, in either mode, and the file it led to stays in the dotfiles.
TEST_F(LinuxUninstallTest, AStowLinkedEntryGoesAsALinkAndItsDotfileStays)
{
    const QString dotfile = "home/dotfiles/menu/.local/share/applications/tool.desktop";
    // Each pass rebuilds the AppImage and the link, since the pass before removed them; the
    // dotfile survives and is rewritten with the same text.
    for (const Remover::Mode mode : {Remover::Mode::permanent, Remover::Mode::trash}) {
        SCOPED_TRACE(mode == Remover::Mode::trash ? "trash" : "permanent");
        const QString file = tree.file("home/Applications/Tool.AppImage", 20000);
        // The extra line gives the entry a version, which the listing must read through the link.
        const QByteArray text = test::desktopEntry("Tool", "\"" + file + "\" %U", {}, "X-AppImage-Version=3.1\n");
        const QString target = tree.file(dotfile, text);
        // Three levels up from the applications folder lands in home, so the link resolves into
        // home/dotfiles.
        const QString link = tree.symlink("home/.local/share/applications/tool.desktop",
                                          "../../../dotfiles/menu/.local/share/applications/tool.desktop");

        const InstalledApp app = listed(file);
        EXPECT_EQ(app.version, QStringLiteral("3.1"));
        const UninstallPlan plan = uninstaller().plan(app);
        EXPECT_EQ(urls(plan.leftovers), QStringList{link});
        for (const ScanItem& leftover : plan.leftovers) {
            EXPECT_TRUE(leftover.isSelected);
        }

        const CleanupReport report = uninstaller().uninstall(plan, mode);
        EXPECT_TRUE(report.failures.isEmpty()) << report.failures.first().reason.toStdString();
        // Two items: the AppImage and the link. The file the link leads to is not counted.
        EXPECT_EQ(report.removed, 2);
        EXPECT_FALSE(FS::exists(file));
        EXPECT_FALSE(FS::exists(link));
        // Hidden names are included so that no dot-file is left in the menu folder either.
        EXPECT_EQ(FS::children(tree.path("home/.local/share/applications"), {.includingHidden = true}), QStringList{});
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The dotfile's bytes are compared to show that neither mode followed the link to its
        // target.
        EXPECT_EQ(kept.readAll(), text);
        if (mode == Remover::Mode::trash) {
            // The trash holds the link itself, not a copy of the file it led to.
            EXPECT_TRUE(QFileInfo(tree.path("home/.local/share/Trash/files/tool.desktop")).isSymLink());
        }
    }
}

// An AppImage whose folder was replaced by a link after the plan is refused
// with a true reason: neither the file behind the link nor the planned one is touched.
TEST_F(LinuxUninstallTest, AnAppImageWhoseWayChangedSinceThePlanIsRefused)
{
    const QString file = tree.file("home/Applications/Tool-1.0.AppImage", 20000);
    tree.file("home/decoy/Tool-1.0.AppImage", QByteArray("decoy"));
    tree.file("home/.local/share/applications/tool.desktop", test::desktopEntry("Tool", "\"" + file + "\" %U"));
    // The plan is made first; the folder is swapped for a link afterwards so the uninstall sees a
    // different path to the same name.
    const UninstallPlan plan = uninstaller().plan(listed(file));
    ASSERT_TRUE(QFile::rename(tree.path("home/Applications"), tree.path("home/Applications-aside")));
    tree.symlink("home/Applications", tree.path("home/decoy"));

    const CleanupReport report = uninstaller().uninstall(plan, Remover::Mode::permanent);
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures.first().url, file);
    // The failure names the planned path and says why, instead of acting on whatever the path now
    // reaches.
    EXPECT_EQ(report.failures.first().reason, QStringLiteral("The location changed since the scan"));
    // "decoy" is 5 bytes, so an unchanged size shows the file behind the link was not touched.
    EXPECT_EQ(QFile(tree.path("home/decoy/Tool-1.0.AppImage")).size(), 5);
    EXPECT_TRUE(FS::exists(tree.path("home/Applications-aside/Tool-1.0.AppImage")));
}

// An AppImage in an immutable folder, and a bundle immutable itself, cannot
// be removed, and there is no password prompt for the administrator's retry:
// in every mode the application stays, and so does everything selected to go
// with it (the menu entry that starts the AppImage, the bundle's launch agent
// and caches). The report lists what stayed, and the retry's "nothing was
// changed" is said of the retry alone.
TEST_F(LinuxUninstallTest, AnApplicationThatCannotBeRemovedKeepsWhatStartsIt)
{
    // A pkexec that cannot authenticate and exits 127, standing for a system with no password
    // prompt.
    tools.pkexec = test::writeFakeTool(tree.path("tools"), QStringLiteral("pkexec"),
                                       "echo 'Error getting authority: Error initializing authority: Could not "
                                       "connect: No such file or directory' >&2\n"
                                       "exit 127\n");
    const QString notes = tree.file("home/Applications/Notes-1.0.AppImage", 4096);
    const QString entry = tree.file("home/.local/share/applications/appimagekit-notes.desktop",
                                    test::desktopEntry("Notes", "\"" + notes + "\" %U"));
    tree.file("Applications/Foo.app/Contents/Info", 4000);
    const QString agent = tree.file("home/Library/LaunchAgents/com.example.foo.plist", 100);
    const QString caches = tree.file("home/Library/Caches/com.example.foo/cache", 9000);
    // Built by hand, with no listing: its leftovers are found by its bundleID under the tree's
    // Library folder.
    InstalledApp foo;
    foo.bundleID = QStringLiteral("com.example.foo");
    foo.name = QStringLiteral("Foo");
    foo.url = tree.path("Applications/Foo.app");
    foo.size = 4000;
    // frozen lists paths made immutable after planning; kept lists the leftovers the plan must
    // contain and that must survive.
    struct Case {
        const char* name;
        InstalledApp app;
        // Made immutable once the plan is made.
        QStringList frozen;
        QStringList kept;
    };
    const QList<Case> cases = {
        {"an AppImage in an immutable folder", listed(notes), {tree.path("home/Applications")}, {entry}},
        {"an immutable bundle", foo, {foo.url, foo.url + "/Contents"}, {FS::parentPath(caches), agent}},
    };
    const QString didNotRun = QStringLiteral(
        ". The administrator's removal did not run: Administrator authorisation failed: No password prompt is "
        "available on this system, so nothing was changed.");
    for (const Case& c : cases) {
        for (const Remover::Mode mode : Remover::allModes) {
            SCOPED_TRACE(std::string(c.name) + " / " + rawValue(mode).toStdString());
            // Planned before anything is frozen, so the plan sees a normal application.
            const UninstallPlan plan = uninstaller().plan(c.app);
            ASSERT_EQ(urls(plan.leftovers), c.kept);
            // The application's bytes are captured before removal, for the comparison after it.
            const QMap<QString, QByteArray> before = test::bytesOf(c.app.url);
            // The guard is set before any freezing, so a skip or failed assertion below still
            // thaws every frozen path and lets the tree be cleaned up.
            const auto thaw = qScopeGuard([&] {
                for (const QString& frozen : c.frozen) {
                    test::setImmutable(frozen, false);
                }
            });
            for (const QString& frozen : c.frozen) {
                // Where the immutable flag cannot be set, the test skips instead of failing.
                if (!test::setImmutable(frozen, true)) {
                    GTEST_SKIP() << "no immutable folder can be made here";
                }
            }

            const CleanupReport report = uninstaller().uninstall(plan, mode);

            ASSERT_EQ(report.failures.size(), 1);
            const CleanupReport::Failure& failure = report.failures.first();
            EXPECT_EQ(failure.url, c.app.url);
            // EPERM is the error the immutable flag causes, and it is kept in the failure.
            EXPECT_EQ(failure.error, EPERM);
            EXPECT_TRUE(failure.reason.startsWith(QStringLiteral("Could not "))) << failure.reason.toStdString();
            // The reason has the direct error first and the administrator retry's outcome at the
            // end, with "nothing was changed" said of the retry.
            EXPECT_TRUE(failure.reason.endsWith(didNotRun)) << failure.reason.toStdString();
            // The retry did run the fake pkexec, which is why its recorded arguments are not
            // empty.
            EXPECT_FALSE(test::recordedArguments(tools.pkexec).isEmpty());
            EXPECT_EQ(report.removed, 0);
            EXPECT_EQ(report.reclaimed, 0);
            // Every selected leftover is reported as kept with the app, since removing them alone
            // would strand the application.
            EXPECT_EQ(report.keptWithApp, c.kept);
            // A shred overwrites a file before it unlinks it, so only the
            // other modes leave the application's bytes as they were.
            if (mode != Remover::Mode::shred) {
                EXPECT_EQ(test::bytesOf(c.app.url), before);
            }
            EXPECT_TRUE(FS::exists(c.app.url));
            for (const QString& kept : c.kept) {
                EXPECT_TRUE(FS::exists(kept)) << kept.toStdString();
            }
            // Nothing reached the home trash in any mode.
            EXPECT_TRUE(FS::children(tree.path("home/.local/share/Trash/files"), {.includingHidden = true}).isEmpty());
            // The pkexec fake's recorded arguments are cleared, so the next pass's check sees only
            // its own call.
            QFile::remove(tools.pkexec + QStringLiteral(".args"));
        }
    }
}

// When flatpak is missing or refuses, the application stays installed and so
// does its data: removing the data alone would leave it broken.
TEST_F(LinuxUninstallTest, AFlatpakThatCannotBeRemovedKeepsItsData)
{
    test::flatpakApp(tree, "var/lib/flatpak", "org.example.Editor", test::FlatpakFixture::named("Editor"));
    const QString data = tree.file("home/.var/app/org.example.Editor/config/settings.ini", 30);
    const UninstallPlan plan = uninstaller().plan(listed("org.example.Editor"));

    // Status 1 makes the fake print its error and exit 1 without deleting anything.
    tree.file("tools/flatpak.status", "1");
    const CleanupReport refused = uninstaller().uninstall(plan, Remover::Mode::permanent);
    ASSERT_EQ(refused.failures.size(), 1);
    EXPECT_EQ(refused.failures.first().url, plan.app.url);
    // The failure reason is the line flatpak wrote on stderr.
    EXPECT_EQ(refused.failures.first().reason, QStringLiteral("error: org.example.Editor not uninstalled"));
    EXPECT_EQ(refused.removed, 0);
    EXPECT_EQ(refused.keptWithApp, QStringList{tree.path("home/.var/app/org.example.Editor")});
    EXPECT_TRUE(FS::exists(data));

    const QString missing = tree.path("tools/absent-flatpak");
    // A path with no file behind it; each new Uninstaller picks it up from tools.
    tools.flatpak = missing;
    const CleanupReport noTool = uninstaller().uninstall(plan, Remover::Mode::permanent);
    ASSERT_EQ(noTool.failures.size(), 1);
    // The message names the flatpak command and the path that was looked for.
    EXPECT_EQ(noTool.failures.first().reason,
              QStringLiteral("The flatpak command is not installed (") + missing + QStringLiteral(")."));
    EXPECT_TRUE(FS::exists(data));
    EXPECT_TRUE(FS::exists(plan.app.url));

    // A copy of the plan with an ID that reads as an option, checked with a working tool so that
    // only the ID can explain the failure.
    UninstallPlan forged = plan;
    forged.app.bundleID = QStringLiteral("--help");
    tools.flatpak = tree.path("tools/flatpak");
    // Resets the fake's status to 0, so it would succeed if it were run.
    tree.file("tools/flatpak.status", "0");
    const CleanupReport bad = uninstaller().uninstall(forged, Remover::Mode::permanent);
    ASSERT_EQ(bad.failures.size(), 1);
    // The refusal leaves the application's data in place.
    EXPECT_TRUE(FS::exists(data));
}

// A Debian package's application is listed but never removed here.
TEST_F(LinuxUninstallTest, ADebianPackagesApplicationIsNeverRemoved)
{
    const QString desktop = tree.file("root/usr/share/applications/vim.desktop", test::desktopEntry("Vim", "vim"));
    // The package's file list names the desktop entry, which ties that entry to the vim package.
    test::dpkgPackage(tree, "var/lib/dpkg", "Package: vim\nStatus: install ok installed\nVersion: 9\n", "vim",
                      {"/usr/share/applications/vim.desktop"});
    tree.file("home/.var/app/vim/keep", 10);
    const InstalledApp vim = listed("vim");
    const UninstallPlan plan = uninstaller().plan(vim);
    EXPECT_TRUE(plan.leftovers.isEmpty());
    EXPECT_TRUE(plan.installedResidue.isEmpty());
    // A leftover is forced into the plan to show that even a selected item is not removed with a
    // package that stays.
    UninstallPlan forced = plan;
    ScanItem item;
    item.url = tree.path("home/.var/app/vim");
    item.isSelected = true;
    forced.leftovers = {item};
    const CleanupReport report = uninstaller().uninstall(forced, Remover::Mode::permanent);
    ASSERT_EQ(report.failures.size(), 1);
    // The failure is reported on the desktop entry, which is the listed app's path.
    EXPECT_EQ(report.failures.first().url, desktop);
    EXPECT_EQ(report.removed, 0);
    // The forced leftover is kept with the app and appears in keptWithApp.
    EXPECT_EQ(report.keptWithApp, QStringList{item.url});
    EXPECT_TRUE(FS::exists(desktop));
    EXPECT_TRUE(FS::exists(tree.path("home/.var/app/vim/keep")));
}

// What vanished between planning and removing is skipped without a failure.
TEST_F(LinuxUninstallTest, AnApplicationGoneSinceItsPlanIsSkipped)
{
    const QString file = tree.file("home/Applications/Tool-1.0.AppImage", 100);
    const UninstallPlan appImage = uninstaller().plan(listed(file));
    // The file disappears between planning and uninstalling.
    ASSERT_TRUE(QFile::remove(file));
    const CleanupReport first = uninstaller().uninstall(appImage, Remover::Mode::permanent);
    EXPECT_TRUE(first.failures.isEmpty());
    // Nothing was there to remove, so nothing counts and nothing fails.
    EXPECT_EQ(first.removed, 0);

    const QString folder =
        test::flatpakApp(tree, "var/lib/flatpak", "org.example.Editor", test::FlatpakFixture::named("Editor"));
    const UninstallPlan flatpak = uninstaller().plan(listed("org.example.Editor"));
    // The installation folder is deleted before the uninstall, as if it had been removed outside
    // this program.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const CleanupReport second = uninstaller().uninstall(flatpak, Remover::Mode::permanent);
    EXPECT_TRUE(second.failures.isEmpty());
    EXPECT_EQ(second.removed, 0);
    // flatpak was never run, since the planned app no longer existed.
    EXPECT_TRUE(test::recordedArguments(tools.flatpak).isEmpty());
}
