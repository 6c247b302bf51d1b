/*
 * Tests the text and states that the application list and the uninstall screen show, as computed
 * by ApplicationsPresentation and UninstallPresentation from plain values. It also runs one case
 * from files on disk through the Uninstaller to the banner. Small helpers build InstalledApp and
 * ScanItem values. Most checks compare whole strings, so a change in wording, rounding or unit
 * shows up.
 */
#include "ui/applications/ApplicationsPresentation.h"
#include "engine/removal/Uninstaller.h"
#include "platform/commands/ToolTable.h"
#include "platform/machine/HomeFolder.h"
#include "platform/readings/RunningApplications.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/ImmutableFlag.h"
#include "support/LinuxAppFixtures.h"
#include "support/QtPrinters.h"
#include "ui/applications/UninstallPresentation.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <limits>

using namespace harborlite;
using ApplicationsPresentation::SortOrder;

namespace {

// The url is made under /Applications from the name, and the version is always "1.0". usedAt
// counts seconds since the epoch in UTC, and leaving it out leaves lastUsed unset. For example,
// app("Alpha", "com.example.alpha", 500, 100) was last used 100 seconds after the epoch.
InstalledApp app(const QString& name, const QString& id, qint64 size = 0, std::optional<qint64> usedAt = std::nullopt)
{
    InstalledApp made;
    made.name = name;
    made.bundleID = id;
    made.url = QStringLiteral("/Applications/") + name + QStringLiteral(".app");
    made.version = QStringLiteral("1.0");
    made.size = size;
    if (usedAt) {
        made.lastUsed = QDateTime::fromSecsSinceEpoch(*usedAt, Qt::UTC);
    }
    return made;
}

// Keeps the list's order, so a whole sorted result can be compared at once.
QStringList names(const QList<InstalledApp>& apps)
{
    QStringList result;
    for (const InstalledApp& a : apps) {
        result << a.name;
    }
    return result;
}

// Only the size and the selection are set; the other fields keep their defaults.
ScanItem item(qint64 size, bool selected)
{
    ScanItem made;
    made.size = size;
    made.isSelected = selected;
    return made;
}

} // namespace

TEST(ApplicationsPresentation, SortOrdersByRawValue)
{
    EXPECT_EQ(ApplicationsPresentation::rawValue(SortOrder::name), QStringLiteral("Name"));
    EXPECT_EQ(ApplicationsPresentation::rawValue(SortOrder::size), QStringLiteral("Size"));
    EXPECT_EQ(ApplicationsPresentation::rawValue(SortOrder::lastUsed), QStringLiteral("Last used"));
    // The length pins the text exactly, catching a trailing space or a look-alike character that
    // would read the same.
    EXPECT_EQ(ApplicationsPresentation::rawValue(SortOrder::lastUsed).size(), 9);
    // Every order must survive a round trip through its raw text.
    for (const SortOrder order : ApplicationsPresentation::allSortOrders) {
        EXPECT_EQ(ApplicationsPresentation::sortOrderFromRawValue(ApplicationsPresentation::rawValue(order)), order);
    }
    // Parsing is exact: a different case, a missing or extra space, and the empty string all give
    // no order.
    for (const char* bad : {"name", "Last Used", "LastUsed", " Size", ""}) {
        EXPECT_EQ(ApplicationsPresentation::sortOrderFromRawValue(QString::fromUtf8(bad)), std::nullopt) << bad;
    }
}

TEST(ApplicationsPresentation, FilterByNameOrIdentifierThenStableOrder)
{
    // The values are chosen to make ties. Alpha and Gamma both measure 500, Gamma and Epsilon were
    // both last used at 300, Beta Tool and Epsilon measure 0, and Beta Tool and Delta have no
    // date.
    const QList<InstalledApp> apps = {
        app("Alpha", "com.example.alpha", 500, 100), app("Beta Tool", "org.beta", 0, std::nullopt),
        app("Gamma", "com.example.gamma", 500, 300), app("Delta", "net.delta", 900, std::nullopt),
        app("Epsilon", "com.example.eps", 0, 300),
    };
    struct Case {
        const char* query;
        SortOrder sort;
        QStringList expected;
    };
    // Name order returns the catalogue's order here, not an alphabetical one, since Delta stays
    // after Gamma. Matching ignores case ("ALPHA"), also searches identifiers ("example.g" finds
    // com.example.gamma), and only "Beta Tool" holds a space. By size, Delta (900) comes first,
    // then Alpha and Gamma (500 each) as listed, then the two zeros. By date, Gamma and Epsilon
    // (300) come before Alpha (100).
    const Case cases[] = {
        {"", SortOrder::name, {"Alpha", "Beta Tool", "Gamma", "Delta", "Epsilon"}},
        {"ALPHA", SortOrder::name, {"Alpha"}},
        {"example.g", SortOrder::name, {"Gamma"}},
        {" ", SortOrder::name, {"Beta Tool"}},
        {"zzz", SortOrder::name, {}},
        // Equal sizes keep the catalogue's order; unmeasured ones come last.
        {"", SortOrder::size, {"Delta", "Alpha", "Gamma", "Beta Tool", "Epsilon"}},
        // Equal dates keep the catalogue's order; no date comes last, in name order.
        {"", SortOrder::lastUsed, {"Gamma", "Epsilon", "Alpha", "Beta Tool", "Delta"}},
        {"com.example", SortOrder::size, {"Alpha", "Gamma", "Epsilon"}},
    };
    for (const Case& c : cases) {
        // The query is printed with a failure to tell which case broke.
        EXPECT_EQ(names(ApplicationsPresentation::filtered(apps, QString::fromUtf8(c.query), c.sort)), c.expected)
            << c.query;
    }
}

TEST(ApplicationsPresentation, SubtitleAndRowSize)
{
    // Counts have no thousands separator and the same form for one as for many: 1500 gives "1500
    // installed".
    EXPECT_EQ(ApplicationsPresentation::subtitle(0), QStringLiteral("0 installed"));
    EXPECT_EQ(ApplicationsPresentation::subtitle(1), QStringLiteral("1 installed"));
    EXPECT_EQ(ApplicationsPresentation::subtitle(1500), QStringLiteral("1500 installed"));
    // Zero and negative sizes both show an em dash. 1500000 bytes gives "1.5 MB", so the units
    // step by 1000.
    EXPECT_EQ(ApplicationsPresentation::rowSize(0), QStringLiteral("\u2014"));
    EXPECT_EQ(ApplicationsPresentation::rowSize(-5), QStringLiteral("\u2014"));
    EXPECT_EQ(ApplicationsPresentation::rowSize(1500000), QStringLiteral("1.5 MB"));
}

TEST(ApplicationsPresentation, ProtectedApplications)
{
    // Any one of these makes an application protected: Apple's flag, a path under /System, or a
    // Debian package. A flatpak installed system-wide is still not protected.
    InstalledApp plain = app("Tool", "org.tool");
    EXPECT_FALSE(ApplicationsPresentation::isProtected(plain));
    InstalledApp apple = plain;
    apple.isAppleSoftware = true;
    EXPECT_TRUE(ApplicationsPresentation::isProtected(apple));
    InstalledApp system = plain;
    system.url = QStringLiteral("/System/Applications/Tool.app");
    EXPECT_TRUE(ApplicationsPresentation::isProtected(system));
    InstalledApp packaged = plain;
    packaged.kind = InstalledApp::Kind::debianPackage;
    packaged.url = QStringLiteral("/usr/share/applications/vim.desktop");
    EXPECT_TRUE(ApplicationsPresentation::isProtected(packaged));
    InstalledApp flatpak = plain;
    flatpak.kind = InstalledApp::Kind::flatpak;
    flatpak.isSystemScope = true;
    EXPECT_FALSE(ApplicationsPresentation::isProtected(flatpak));
}

TEST(UninstallPresentation, HeaderPillsInOrder)
{
    InstalledApp a = app("Tool", "org.tool", 0);
    a.version = QStringLiteral("2.1");
    // A size of 0 still gets a pill, "0 KB", and the detail joins version and identifier with a
    // middle dot.
    UninstallPresentation::Header header = UninstallPresentation::header(a, false);
    EXPECT_EQ(header.detail, QStringLiteral("Version 2.1 \u00B7 org.tool"));
    ASSERT_EQ(header.pills.size(), 1);
    EXPECT_EQ(header.pills.at(0), (UninstallPresentation::Pill{"0 KB", PaletteRole::accentDeep, std::nullopt}));
    a.isSystemScope = true;
    // A system-wide scope and a true second argument give three pills in a fixed order: size, then
    // "System-wide" with a lock, then "Protected" with a shield.
    header = UninstallPresentation::header(a, true);
    ASSERT_EQ(header.pills.size(), 3);
    EXPECT_EQ(header.pills.at(1), (UninstallPresentation::Pill{"System-wide", PaletteRole::info, "lock"}));
    EXPECT_EQ(header.pills.at(2), (UninstallPresentation::Pill{"Protected", PaletteRole::warning, "shield"}));
}

TEST(UninstallPresentation, AnAppImagesPathIsShownFromTheHome)
{
    // The override replaces the home folder only while it lives, so each row's path is judged
    // against "/home/ada".
    const platform::Seam<QString>::Override home(platform::homeFolder(), QStringLiteral("/home/ada"));
    // "/home/adam" starts with the text "/home/ada" but is not inside it, so it is shown whole. A
    // path outside home, and a flatpak's identifier, are shown as they are.
    const struct {
        InstalledApp::Kind kind;
        const char* id;
        const char* shown;
    } rows[] = {
        {InstalledApp::Kind::appImage, "/home/ada/Applications/Foo.AppImage", "~/Applications/Foo.AppImage"},
        {InstalledApp::Kind::appImage, "/home/adam/Foo.AppImage", "/home/adam/Foo.AppImage"},
        {InstalledApp::Kind::appImage, "/opt/Foo.AppImage", "/opt/Foo.AppImage"},
        {InstalledApp::Kind::flatpak, "org.example.Paint", "org.example.Paint"},
    };
    for (const auto& row : rows) {
        InstalledApp a = app("Foo", QString::fromUtf8(row.id));
        a.kind = row.kind;
        a.version = QStringLiteral("1.2");
        EXPECT_EQ(UninstallPresentation::header(a, false).detail,
                  QStringLiteral("Version 1.2 \u00B7 ") + QString::fromUtf8(row.shown));
    }
}

TEST(UninstallPresentation, BarFollowsTheSelection)
{
    UninstallPlan plan;
    plan.app = app("Tool", "org.tool", 1000000);
    plan.leftovers = {item(200000, true), item(300000, false)};
    plan.installedResidue = {item(50000, true), item(70000, false)};
    // The total counts the app and the selected items only: 1000000 + 200000 + 50000 = 1250000.
    // The unselected 300000 and 70000 are left out. 1.25 MB shows as "1.3 MB".
    EXPECT_EQ(UninstallPresentation::removalTotal(plan), 1250000);
    // The selected residue item adds to the total but not to this count, which sees only the one
    // selected leftover.
    EXPECT_EQ(UninstallPresentation::selectedSupportCount(plan), 1);
    UninstallPresentation::Bar bar = UninstallPresentation::bar(plan, false, false);
    EXPECT_EQ(bar.title, QStringLiteral("Removes 1.3 MB"));
    EXPECT_EQ(bar.detail, QStringLiteral("The app and 1 support item(s)."));
    EXPECT_TRUE(bar.isEnabled);
    EXPECT_FALSE(bar.isBusy);
    // With both flags set the bar is disabled and busy, and its detail gives the
    // protected-software reason instead of the count.
    bar = UninstallPresentation::bar(plan, true, true);
    EXPECT_EQ(bar.detail, QStringLiteral("This is Apple system software and cannot be removed here."));
    EXPECT_FALSE(bar.isEnabled);
    EXPECT_TRUE(bar.isBusy);

    // A package's application is never removed here, whatever it measures.
    UninstallPlan packaged = plan;
    packaged.app.kind = InstalledApp::Kind::debianPackage;
    packaged.app.size = 387000;
    // The package rule wins over the size and over both flags.
    bar = UninstallPresentation::bar(packaged, true, false);
    EXPECT_EQ(bar.title, QStringLiteral("Nothing is removed here"));
    EXPECT_EQ(bar.detail, QStringLiteral("Installed by a package; remove it with the package manager."));
    EXPECT_FALSE(bar.isEnabled);

    UninstallPlan empty;
    // An empty plan still reads as a removal of "0 KB" with zero items.
    EXPECT_EQ(UninstallPresentation::bar(empty, false, false).title, QStringLiteral("Removes 0 KB"));
    EXPECT_EQ(UninstallPresentation::bar(empty, false, false).detail, QStringLiteral("The app and 0 support item(s)."));
    // Adding two maximum sizes stays at qint64's maximum instead of wrapping to a negative total.
    empty.app.size = std::numeric_limits<qint64>::max();
    empty.leftovers = {item(std::numeric_limits<qint64>::max(), true)};
    EXPECT_EQ(UninstallPresentation::removalTotal(empty), std::numeric_limits<qint64>::max());
    EXPECT_EQ(UninstallPresentation::total(empty.leftovers), std::numeric_limits<qint64>::max());
}

TEST(UninstallPresentation, MiddleAndReceiptLine)
{
    EXPECT_EQ(UninstallPresentation::middle(true, false), UninstallPresentation::Middle::planning);
    EXPECT_EQ(UninstallPresentation::middle(true, true), UninstallPresentation::Middle::planning);
    EXPECT_EQ(UninstallPresentation::middle(false, true), UninstallPresentation::Middle::cards);
    EXPECT_EQ(UninstallPresentation::middle(false, false), UninstallPresentation::Middle::nothing);
    EXPECT_EQ(UninstallPresentation::receiptLine(0), std::nullopt);
    EXPECT_EQ(
        UninstallPresentation::receiptLine(1),
        QStringLiteral("Removing these also forgets 1 installer receipt, which needs an administrator password."));
    EXPECT_EQ(
        UninstallPresentation::receiptLine(2),
        QStringLiteral("Removing these also forgets 2 installer receipts, which needs an administrator password."));
}

// The banner says how the application itself fared and why: nothing removed
// reads as a failure with its reason, never as a partial success; only what
// the safety guard refused is "protected"; any other skip says why; what
// stayed with an application that stayed is named; and what an
// administrator's command took, in part or whole, is said as it went.
TEST(UninstallPresentation, EachBannerSaysWhatHappened)
{
    const InstalledApp tool = app("Tool", "org.example.Tool");
    const QString cache = QStringLiteral("/home/u/.cache/org.example.Tool/cache");
    // A failure holds a path, a message and an errno. documents sets a fourth field to true, and
    // its rows come out as "protected" rather than with their message.
    const CleanupReport::Failure busy{
        cache, QString::fromUtf8("Could not remove \u201Ccache\u201D: Device or resource busy"), EBUSY};
    const CleanupReport::Failure documents{QStringLiteral("/home/u/Documents/notes"),
                                           QStringLiteral("Inside Documents, which is only cleaned by hand."), 0, true};
    // The volume text is what rm printed for the administrator's removal, and it is quoted in the
    // banner as it is.
    const QString volume = QStringLiteral("rm: skipping './Tool.app/Volume', since it's on a different device");
    const QString noPrompt = QString::fromUtf8(
        "Could not remove \u201CTool.AppImage\u201D: Operation not permitted. The administrator's removal did not "
        "run: Administrator authorisation failed: No password prompt is available on this system, so nothing was "
        "changed.");
    struct Row {
        const char* name;
        RemovalMode mode;
        CleanupReport report;
        UninstallPresentation::Banner banner;
    };
    // The rows trace these rules. A message without a final period gains one. The app's own
    // failure comes before what was reclaimed. A first failure that does not name its file is
    // prefixed with its quoted base name, as with "tool". Kept items name the first by its last
    // path part and count the rest. With the administrator's partial removal and nothing counted
    // as removed, the item count is left out. isError is false only when the application went.
    const QList<Row> rows = {
        {"everything went",
         RemovalMode::trash,
         {.reclaimed = 1500000, .removed = 3},
         {"Tool removed", "1.5 MB reclaimed from 3 item(s).", false}},
        {"nothing to remove", RemovalMode::trash, {}, {"Tool removed", "0 KB reclaimed from 0 item(s).", false}},
        {"the tool is missing",
         RemovalMode::trash,
         {.failures = {{tool.url, "The flatpak command is not installed (/usr/bin/flatpak)."}}},
         {"Could not remove Tool", "The flatpak command is not installed (/usr/bin/flatpak).", true}},
        {"the command failed",
         RemovalMode::permanent,
         {.failures = {{tool.url, "error: app/org.example.Tool/x86_64/stable not installed"}}},
         {"Could not remove Tool", "error: app/org.example.Tool/x86_64/stable not installed.", true}},
        {"its data went, the application stayed",
         RemovalMode::trash,
         {.reclaimed = 1500000,
          .removed = 1,
          .failures = {{tool.url, QString::fromUtf8("Could not remove \u201CTool.app\u201D: Permission denied"),
                        EACCES}}},
         {"Could not remove Tool",
          QString::fromUtf8(
              "Could not remove \u201CTool.app\u201D: Permission denied. 1.5 MB reclaimed from 1 item(s)."),
          true}},
        {"the application stayed with its menu entry, no prompt for the administrator",
         RemovalMode::trash,
         {.failures = {{tool.url, noPrompt, EPERM}},
          .keptWithApp = {QStringLiteral("/home/u/.local/share/applications/appimagekit-tool.desktop")}},
         {"Could not remove Tool",
          noPrompt + QString::fromUtf8(" \u201Cappimagekit-tool.desktop\u201D stayed with Tool."), true}},
        {"the application stayed with several items",
         RemovalMode::permanent,
         {.failures = {{tool.url, "error: org.example.Tool not uninstalled"}},
          .keptWithApp = {QStringLiteral("/home/u/.var/app/org.example.Tool"),
                          QStringLiteral("/home/u/Library/LaunchAgents/org.example.Tool.plist"), cache}},
         {"Could not remove Tool",
          QString::fromUtf8("error: org.example.Tool not uninstalled. \u201Corg.example.Tool\u201D and 2 more "
                            "item(s) stayed with Tool."),
          true}},
        {"a leftover skipped",
         RemovalMode::permanent,
         {.reclaimed = 1500000, .removed = 2, .failures = {busy}},
         {"Removed with skips",
          QString::fromUtf8(
              "1.5 MB reclaimed from 2 item(s). Could not remove \u201Ccache\u201D: Device or resource busy."),
          true}},
        {"several skipped, the first not naming itself",
         RemovalMode::permanent,
         {.reclaimed = 1500000,
          .removed = 1,
          .failures = {{"/home/u/.config/tool", "The location changed since the scan"}, busy, busy}},
         {"Removed with skips",
          QString::fromUtf8("1.5 MB reclaimed from 1 item(s). \u201Ctool\u201D: The location changed since the "
                            "scan. 2 more item(s) were skipped."),
          true}},
        {"guard refusals",
         RemovalMode::trash,
         {.reclaimed = 1500000, .removed = 3, .failures = {documents, documents}},
         {"Removed with skips", "1.5 MB reclaimed from 3 item(s). 2 item(s) were protected.", true}},
        {"a refusal and a skip",
         RemovalMode::trash,
         {.reclaimed = 1500000, .removed = 1, .failures = {documents, busy}},
         {"Removed with skips",
          QString::fromUtf8("1.5 MB reclaimed from 1 item(s). 1 item(s) were protected. Could not remove "
                            "\u201Ccache\u201D: Device or resource busy."),
          true}},
        {"partly removed as administrator",
         RemovalMode::trash,
         {.reclaimed = 64000,
          .failures = {{tool.url, volume, EACCES}},
          .partlyRemovedPermanentlyAsAdministrator = {tool.url}},
         {"Tool partly removed",
          "64 KB reclaimed. Tool was partly removed permanently as administrator; the rest stayed: " + volume + ".",
          true}},
        {"partly removed as administrator when shredding",
         RemovalMode::shred,
         {.reclaimed = 1500000,
          .removed = 1,
          .failures = {{tool.url, volume, EACCES}},
          .partlyRemovedPermanentlyAsAdministrator = {tool.url}},
         {"Tool partly removed",
          "1.5 MB reclaimed from 1 item(s). Tool was partly removed permanently as administrator, without shredding; "
          "the rest stayed: "
              + volume + ".",
          true}},
        {"removed as administrator",
         RemovalMode::trash,
         {.reclaimed = 1500000, .removed = 1, .removedPermanentlyAsAdministrator = {tool.url}},
         {"Tool removed", "1.5 MB reclaimed from 1 item(s). Tool was removed permanently as administrator.", false}},
        {"removed as administrator when shredding",
         RemovalMode::shred,
         {.reclaimed = 1500000, .removed = 1, .removedPermanentlyAsAdministrator = {tool.url}},
         {"Tool removed",
          "1.5 MB reclaimed from 1 item(s). Tool was removed permanently as administrator, without shredding.", false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The banner is built from the application, the mode and the report alone, with no other
        // state.
        const UninstallPresentation::Banner banner = UninstallPresentation::banner(tool, row.mode, row.report);
        EXPECT_EQ(banner.title, row.banner.title);
        EXPECT_EQ(banner.message, row.banner.message);
        EXPECT_EQ(banner.isError, row.banner.isError);
    }
}

// From the disk to the banner: an AppImage in an immutable folder, and no
// password prompt for the administrator's retry. The application and the
// menu entry that starts it both stay, and the banner says so, the retry's
// "nothing was changed" said of the retry alone.
TEST(UninstallPresentation, AnApplicationThatStaysKeepsItsMenuEntryAndTheBannerSaysSo)
{
    test::FixtureTree tree;
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    // The AppImage lies under the overridden home, where the application scan looks for it.
    const QString notes = tree.file("home/Applications/Notes-1.0.AppImage", 4096);
    // The menu entry's command starts the AppImage by its quoted path, which ties the entry to
    // that application.
    const QString entry = tree.file("home/.local/share/applications/appimagekit-notes.desktop",
                                    test::desktopEntry("Notes", "\"" + notes + "\" %U"));
    platform::ToolTable tools;
    // This pkexec prints the authority error and exits with 127; the banner below reads that as no
    // password prompt being available.
    tools.pkexec = test::writeFakeTool(tree.folder("tools"), QStringLiteral("pkexec"),
                                       "echo 'Error getting authority: Error initializing authority: Could not "
                                       "connect: No such file or directory' >&2\n"
                                       "exit 127\n");
    // All the package and flatpak roots point into the tree, so only the fixture's applications
    // are listed.
    LinuxApplications::Roots roots;
    roots.flatpakSystem = tree.path("var/lib/flatpak");
    roots.dpkgDatabase = tree.path("var/lib/dpkg");
    roots.packageFilesRoot = tree.path("root");
    const QList<InstalledApp> apps = LinuxApplications(roots).installedApps(true);
    const auto listed = std::find_if(apps.begin(), apps.end(), [&](const InstalledApp& a) { return a.url == notes; });
    // The AppImage must be found by its path, or nothing below means anything.
    ASSERT_NE(listed, apps.end());
    // Its lookup returns no running instance for any application.
    const platform::RunningApplications nothingRuns{
        [](const QString&, const QString&, const std::optional<platform::FileIdentity>&) {
            return QList<platform::RunningInstance>();
        },
        [](const platform::RunningInstance&) {}, [](const platform::RunningInstance&) {},
        [](const platform::RunningInstance&) { return true; }};
    const Uninstaller uninstaller(
        AppCatalog({tree.path("Applications")}, tree.path("Library"), LinuxApplications(roots)),
        Uninstaller::defaultQuitGracePeriod, {}, tools, nothingRuns);
    // The plan is made before the folder is frozen, so only the removal meets the immutable
    // folder.
    const UninstallPlan plan = uninstaller.plan(*listed);
    // The guard is in place before the flag is set, so the folder is thawed on every exit, the
    // skip included.
    const auto thaw = qScopeGuard([&] { test::setImmutable(tree.path("home/Applications"), false); });
    // Setting the immutable flag may need privileges or a filesystem that supports it; without it
    // the test skips.
    if (!test::setImmutable(tree.path("home/Applications"), true)) {
        GTEST_SKIP() << "no immutable folder can be made here";
    }

    const CleanupReport report = uninstaller.uninstall(plan, Remover::Mode::trash);

    // Both the application and its menu entry must still exist after the failed removal.
    EXPECT_TRUE(QFileInfo::exists(notes));
    EXPECT_TRUE(QFileInfo::exists(entry));
    const UninstallPresentation::Banner banner = UninstallPresentation::banner(*listed, RemovalMode::trash, report);
    EXPECT_EQ(banner.title, QStringLiteral("Could not remove Notes"));
    // The message joins, in order, the Trash failure, the administrator retry's own failure ending
    // in "nothing was changed", and the kept menu entry.
    EXPECT_EQ(banner.message,
              QString::fromUtf8("Could not move \u201CNotes-1.0.AppImage\u201D to the Trash: Permission denied "
                                "(operation not permitted). The administrator's removal did not run: Administrator "
                                "authorisation failed: No password prompt is available on this system, so nothing "
                                "was changed. \u201Cappimagekit-notes.desktop\u201D stayed with Notes."));
    EXPECT_TRUE(banner.isError);
}
