/*
 * Tests the shredder's target list, the texts derived from it, the drop zone that feeds it and the
 * confirmation before a run. The list normalizes each added location, keeps it pending until a
 * measurement arrives, then lists it in the order it was added, and counts sizes and targets whose
 * disk may keep earlier copies. The presentation functions turn counts, byte sizes, target items
 * and a CleanupReport into the bar, dialog and banner texts. The drop zone is driven by drag
 * events sent directly, and the dialog by simulated keys and clicks.
 */
#include "ui/cleaning/ShredderTargets.h"
#include "platform/machine/HomeFolder.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"
#include "ui/cleaning/DropZone.h"
#include "ui/cleaning/ShredderPresentation.h"
#include "ui/components/ConfirmDialog.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/RoleLabel.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

using namespace harborlite;

namespace {

// Lets a listed order be compared by location alone.
QStringList urlsOf(const QList<ScanItem>& items)
{
    QStringList urls;
    for (const ScanItem& item : items) {
        urls << item.url;
    }
    return urls;
}

// A successful measurement with a size and no modification time; any remaining fields keep their
// defaults.
ShredderTargets::Measurement bytes(qint64 size)
{
    return {size, std::nullopt};
}

} // namespace

TEST(ShredderTargets, OneLocationIsOneTargetListedOrPending)
{
    // Repeated and trailing slashes go, the root stays "/", and ".." is kept as written rather
    // than resolved.
    EXPECT_EQ(ShredderTargets::normalized(QStringLiteral("/a//b///")), QStringLiteral("/a/b"));
    EXPECT_EQ(ShredderTargets::normalized(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(ShredderTargets::normalized(QStringLiteral("/a/link/..")), QStringLiteral("/a/link/.."));

    ShredderTargets targets;
    // `add` returns only the locations newly taken: "/t/a/" and "/t//a" normalize to "/t/a",
    // already present, and the relative path is dropped, leaving two pending.
    EXPECT_EQ(targets.add({"/t/a", "/t/a/", "/t/b", "relative/c", "/t//a"}), (QStringList{"/t/a", "/t/b"}));
    EXPECT_EQ(targets.pendingCount(), 2);
    EXPECT_TRUE(targets.listed().isEmpty());
    // Pending ones count as present, and so do listed ones.
    EXPECT_TRUE(targets.add({"/t/b/"}).isEmpty());
    targets.measured("/t/b", bytes(10));
    EXPECT_TRUE(targets.add({"/t/b"}).isEmpty());
    EXPECT_EQ(targets.add({"/t/c"}), QStringList{"/t/c"});
}

// Whichever measurement ends first, the list keeps the order of adding.
TEST(ShredderTargets, ListedInTheUsersOrderOnceMeasured)
{
    test::FixtureTree tree;
    // Points the home folder into the fixture tree, so origins below it are shown from "~".
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    ShredderTargets targets;
    const QString big = tree.path("home/big folder");
    const QString small = tree.path("home/Documents/small.txt");
    const QString gone = tree.path("elsewhere/gone.txt");
    targets.add({big, small, gone});
    const std::optional<ShredderTargets::Listed> smallListed =
        targets.measured(small, ShredderTargets::Measurement{0, QDateTime::fromSecsSinceEpoch(5, Qt::UTC)});
    EXPECT_EQ(urlsOf(targets.listed()), QStringList{small});
    // A failed measurement drops its target rather than listing it: one stays pending (big) and
    // one is listed (small).
    EXPECT_EQ(targets.measured(gone, std::nullopt), std::nullopt);
    EXPECT_EQ(targets.pendingCount(), 1);
    EXPECT_EQ(targets.listedCount(), 1);
    // Big is measured after small but listed before it; the total is 5000 + 0.
    const std::optional<ShredderTargets::Listed> bigListed = targets.measured(big, bytes(5000));
    EXPECT_EQ(urlsOf(targets.listed()), (QStringList{big, small}));
    EXPECT_EQ(targets.totalSize(), 5000);
    // Each measurement says where its target goes: the place of adding.
    ASSERT_TRUE(smallListed && bigListed);
    EXPECT_EQ(smallListed->item, targets.listed().at(1));
    EXPECT_EQ(bigListed->item, targets.listed().at(0));
    EXPECT_LT(bigListed->place, smallListed->place);

    const ScanItem first = targets.listed().first();
    // A listed item is named by its last path component, shown from its folder relative to home,
    // selected by default, needs no review and has no detail.
    EXPECT_EQ(first.displayName, QStringLiteral("big folder"));
    EXPECT_EQ(first.origin, QStringLiteral("~"));
    EXPECT_TRUE(first.isSelected);
    EXPECT_FALSE(first.requiresReview);
    EXPECT_EQ(first.detail, std::nullopt);
    EXPECT_EQ(targets.listed().at(1).origin, QStringLiteral("~/Documents"));
    EXPECT_EQ(targets.listed().at(1).modified, QDateTime::fromSecsSinceEpoch(5, Qt::UTC));

    // A measurement for a location no longer wanted changes nothing.
    EXPECT_EQ(targets.measured(big, bytes(1)), std::nullopt);
    EXPECT_EQ(targets.totalSize(), 5000);
    // Removing by id drops big's 5000 bytes, leaving small's 0.
    targets.remove(bigListed->item.id);
    EXPECT_EQ(targets.totalSize(), 0);
    EXPECT_EQ(targets.listedCount(), 1);
}

// Only the targets of a run leave the list when it ends.
TEST(ShredderTargets, ARunTakesOnlyWhatWasListed)
{
    ShredderTargets targets;
    targets.add({"/t/a", "/t/b"});
    targets.measured("/t/a", bytes(1));
    targets.measured("/t/b", bytes(2));
    // Collects the ids listed when the run starts; items added later are not in it.
    QSet<QUuid> run;
    for (const ScanItem& item : targets.listed()) {
        run.insert(item.id);
    }
    targets.add({"/t/c", "/t/d"});
    targets.measured("/t/c", bytes(3));
    // Removes only a and b: c, listed later, and d, still pending, stay.
    targets.removeAll(run);
    EXPECT_EQ(urlsOf(targets.listed()), QStringList{"/t/c"});
    EXPECT_EQ(targets.pendingCount(), 1);
    targets.remove(targets.listed().first().id);
    EXPECT_TRUE(targets.listed().isEmpty());
    // `isEmpty` also counts pending targets, so d keeps the list from being empty while nothing is
    // listed.
    EXPECT_FALSE(targets.isEmpty());
}

TEST(ShredderPresentation, Texts)
{
    // Sizes use units of 1000: 2500000 bytes read as "2.5 MB", and zero reads as "0 KB".
    EXPECT_EQ(ShredderPresentation::barTitle(1, 0), QStringLiteral("1 item(s) \u00B7 0 KB"));
    EXPECT_EQ(ShredderPresentation::barTitle(3, 2500000), QStringLiteral("3 item(s) \u00B7 2.5 MB"));
    EXPECT_EQ(ShredderPresentation::dialogTitle(1000), QStringLiteral("Permanently destroy 1000 item(s)?"));
    EXPECT_EQ(ShredderPresentation::destroyButtonTitle(0), QStringLiteral("Shred 0 KB"));
}

// The banner says what the run did: only what the safety guard refused is
// "protected"; a missing right, a changed location or a stop says why (the
// first, and how many more); a run that shredded nothing but failed says so,
// and one that overwrote a file it could not remove does not; and where the
// disk may keep earlier copies of what was shredded, it says so.
TEST(ShredderPresentation, EachBannerSaysWhatHappened)
{
    // A failure whose fourth value is true is one the banner counts as protected rather than
    // describing it.
    const CleanupReport::Failure documents{"/home/u/Documents", "Inside Documents, which is only cleaned by hand.", 0,
                                           true};
    const CleanupReport::Failure locked{
        "/home/u/notes.txt", QString::fromUtf8("Could not overwrite \u201Cnotes.txt\u201D: Permission denied"), EACCES};
    const CleanupReport::Failure moved{"/home/u/Projects/plan.txt", "The location changed since the scan"};
    const CleanupReport::Failure stopped{"/home/u/b.txt", "The removal was stopped before it reached this item.",
                                         ECANCELED};
    // The last value true marks a file that was overwritten but not removed; the banner then says
    // "Shredded with skips" even though nothing was removed.
    const CleanupReport::Failure overwritten{
        "/home/u/draft.txt",
        QString::fromUtf8("\u201Cdraft.txt\u201D was overwritten, but could not be removed: Permission denied"), EACCES,
        false, true};
    struct Row {
        const char* name;
        CleanupReport report;
        ShredderPresentation::Banner banner;
    };
    // Expected rule, from the rows: with no failures the title is "Shredded"; with failures it is
    // "Nothing was shredded" when nothing was removed and "Shredded with skips" otherwise, and the
    // banner is an error. Protected items are counted; the first other failure is described and
    // the rest are counted as "more". For example, moved, locked, locked gives "plan.txt" plus "2
    // more", and 4000 bytes reads as "4 KB".
    const QList<Row> rows = {
        {"everything went",
         {.reclaimed = 4000, .removed = 2},
         {"Shredded", "2 item(s) destroyed, 4 KB reclaimed.", false}},
        {"nothing was there any more", {}, {"Shredded", "0 item(s) destroyed, 0 KB reclaimed.", false}},
        {"guard refusals",
         {.reclaimed = 4000, .removed = 2, .failures = {documents, documents}},
         {"Shredded with skips", "2 item(s) destroyed, 4 KB reclaimed. 2 item(s) were protected and left alone.",
          true}},
        {"only refusals",
         {.failures = {documents}},
         {"Nothing was shredded", "0 item(s) destroyed, 0 KB reclaimed. 1 item(s) were protected and left alone.",
          true}},
        {"a missing right, nothing shredded",
         {.failures = {locked}},
         {"Nothing was shredded",
          QString::fromUtf8(
              "0 item(s) destroyed, 0 KB reclaimed. Could not overwrite \u201Cnotes.txt\u201D: Permission denied."),
          true}},
        {"a changed location and more",
         {.reclaimed = 4000, .removed = 1, .failures = {moved, locked, locked}},
         {"Shredded with skips",
          QString::fromUtf8("1 item(s) destroyed, 4 KB reclaimed. \u201Cplan.txt\u201D: The location changed since "
                            "the scan. 2 more item(s) were skipped."),
          true}},
        {"a refusal and a failure",
         {.failures = {documents, locked}},
         {"Nothing was shredded",
          QString::fromUtf8("0 item(s) destroyed, 0 KB reclaimed. 1 item(s) were protected and left alone. Could not "
                            "overwrite \u201Cnotes.txt\u201D: Permission denied."),
          true}},
        {"a file overwritten, not removed",
         {.failures = {overwritten}},
         {"Shredded with skips",
          QString::fromUtf8("0 item(s) destroyed, 0 KB reclaimed. \u201Cdraft.txt\u201D was overwritten, but could not "
                            "be removed: Permission denied."),
          true}},
        {"earlier copies on the disk",
         {.reclaimed = 4000, .removed = 2, .copiesMayRemain = {"/home/u/a.txt", "/home/u/b.txt"}},
         {"Shredded",
          "2 item(s) destroyed, 4 KB reclaimed. Earlier copies of 2 item(s) may remain on this disk: its file system "
          "keeps data where shredding cannot reach it.",
          false}},
        {"a stop",
         {.reclaimed = 4000, .removed = 1, .failures = {stopped, stopped}},
         {"Shredded with skips",
          QString::fromUtf8("1 item(s) destroyed, 4 KB reclaimed. \u201Cb.txt\u201D: The removal was stopped before it "
                            "reached this item. 1 more item(s) were skipped."),
          true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ShredderPresentation::Banner banner = ShredderPresentation::banner(row.report);
        EXPECT_EQ(banner.title, row.banner.title);
        EXPECT_EQ(banner.message, row.banner.message);
        EXPECT_EQ(banner.isError, row.banner.isError);
    }
}

namespace {

// A target named `name` in /home/me, planned as `kind`.
ScanItem target(const QString& name, platform::PlannedLocation::Kind kind)
{
    // The plan shows the same location as the item's url, which is what makes a link count as a
    // link below.
    ScanItem item;
    item.url = QStringLiteral("/home/me/") + name;
    item.displayName = name;
    item.planned.shown = item.url;
    item.planned.kind = kind;
    return item;
}

struct LinkCase {
    const char* name;
    QList<ScanItem> targets;
    // Text expected after the fixed warning; empty when no target is a link.
    QString addedToTheMessage;
};

} // namespace

// A link in the list and in the confirmation says that it is a link and that
// only the link goes; a plan made for another location counts for nothing.
TEST(ShredderPresentation, ALinkSaysOnlyTheLinkIsRemoved)
{
    using Kind = platform::PlannedLocation::Kind;
    const QString warning = QStringLiteral(
        "The contents are overwritten with random data and then deleted. There is no way to recover them afterwards.");
    // Planned for "/home/me/Old" but pointing at "/home/me/New", so its link plan does not apply.
    ScanItem replanned = target(QStringLiteral("Old"), Kind::link);
    replanned.url = QStringLiteral("/home/me/New");
    // One link is named in the message; two or more are counted instead.
    const QList<LinkCase> cases = {
        {"no link", {target("a.txt", Kind::file), target("Photos", Kind::folder)}, QString()},
        {"one link among files",
         {target("a.txt", Kind::file), target("Documents", Kind::link)},
         QStringLiteral(" \u201CDocuments\u201D is a link: only the link is removed, not what it points to.")},
        {"two links",
         {target("Documents", Kind::link), target("a.txt", Kind::file), target("Music", Kind::link)},
         QStringLiteral(" 2 of these items are links: only the links are removed, not what they point to.")},
        {"a plan for another location", {replanned}, QString()},
    };
    for (const LinkCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShredderPresentation::dialogMessage(row.targets), warning + row.addedToTheMessage);
        for (const ScanItem& item : row.targets) {
            // The rule checked for each item: a link only when planned as one for this very
            // location.
            const bool link = item.planned.kind == Kind::link && item.planned.shown == item.url;
            EXPECT_EQ(ShredderPresentation::isLink(item), link);
            EXPECT_EQ(ShredderPresentation::linkNote(item),
                      link ? std::optional(QStringLiteral("A link: only the link is removed, not what it points to."))
                           : std::nullopt);
        }
    }
}

TEST(DropZone, OnlyLocalFilesOfADragCount)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/home/me/a file.txt"), QUrl("https://example.org/x"),
                  QUrl("file://remote.example/share/y"), QUrl::fromLocalFile("/home/me/folder/"), QUrl("smb://host/z"),
                  QUrl()});
    // Only local file URLs are kept, in order and as local paths with a trailing slash kept; web,
    // smb and host-named file URLs and the empty URL are dropped.
    EXPECT_EQ(DropZone::localFiles(&data), (QStringList{"/home/me/a file.txt", "/home/me/folder/"}));
    QMimeData text;
    text.setText("/home/me/a");
    EXPECT_TRUE(DropZone::localFiles(&text).isEmpty());
    // Text-only data and no data at all both yield nothing.
    EXPECT_TRUE(DropZone::localFiles(nullptr).isEmpty());
}

TEST(DropZone, ADragOverItSaysReleaseAndADropHandsOverTheFiles)
{
    DropZone zone;
    zone.resize(600, 260);
    QSignalSpy dropped(&zone, &DropZone::dropped);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/t/a"), QUrl("https://example.org/b"), QUrl::fromLocalFile("/t/c")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Events are sent straight to the zone, so no real drag or window system is involved.
    QCoreApplication::sendEvent(&zone, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(zone.isDropTargeted());
    EXPECT_EQ(zone.titleLabel()->text(), QStringLiteral("Release to add"));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&zone, &leave);
    EXPECT_FALSE(zone.isDropTargeted());
    EXPECT_EQ(zone.titleLabel()->text(), QStringLiteral("Drag files here"));

    QCoreApplication::sendEvent(&zone, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop ends the targeted state and hands over only the local paths, /t/a and /t/c.
    QCoreApplication::sendEvent(&zone, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(zone.isDropTargeted());
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toStringList(), (QStringList{"/t/a", "/t/c"}));

    QSignalSpy chooser(&zone, &DropZone::chooseRequested);
    QTest::mouseClick(zone.chooseButton(), Qt::LeftButton, {}, zone.chooseButton()->rect().center());
    EXPECT_EQ(chooser.size(), 1);
    EXPECT_EQ(zone.chooseButton()->text(), QStringLiteral("Choose Files\u2026"));
}

// Only a drag that holds a local file lights the zone up; remote locations,
// a file on another host and plain text leave it as it was.
TEST(DropZone, ADragWithoutALocalFileDoesNotLightUp)
{
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool lights;
    };
    const std::vector<Case> cases{
        {"remote only", {QUrl("https://example.org/b"), QUrl("sftp://host/x")}, false},
        {"file on another host", {QUrl("file://remote.example/share/y")}, false},
        {"no urls", {}, false},
        {"one local among remote", {QUrl("smb://host/z"), QUrl::fromLocalFile("/t/a")}, true},
    };
    for (const Case& c : cases) {
        DropZone zone;
        zone.resize(600, 260);
        QMimeData data;
        // With no URLs the drag still carries data, as plain text, so the case tests an unusable
        // drag rather than an empty one.
        if (c.urls.isEmpty()) {
            data.setText("/t/a");
        } else {
            data.setUrls(c.urls);
        }
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&zone, &enter);
        QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&zone, &move);
        EXPECT_EQ(enter.isAccepted(), c.lights) << c.name;
        // The move event must be refused as well, or a drag could light the zone after entering.
        EXPECT_EQ(move.isAccepted(), c.lights) << c.name;
        EXPECT_EQ(zone.isDropTargeted(), c.lights) << c.name;
        EXPECT_EQ(zone.titleLabel()->text(),
                  c.lights ? QStringLiteral("Release to add") : QStringLiteral("Drag files here"))
            << c.name;
    }
}

TEST(ConfirmDialog, DestructiveFirstThenCancelAndReturnDoesNothing)
{
    ConfirmDialog dialog("Destroy?", "For good.", "Shred 1 KB", "Cancel");
    QSignalSpy confirmed(&dialog, &ConfirmDialog::confirmed);
    dialog.open();
    // Lays the buttons out so their positions can be compared.
    dialog.adjustSize();
    EXPECT_LT(dialog.destructiveButton()->x(), dialog.cancelButton()->x());
    EXPECT_EQ(dialog.destructiveButton()->tint().light, Palette::danger().light);
    // Return neither confirms nor closes, so no key press alone starts a destruction.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(confirmed.isEmpty());
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton, {}, dialog.cancelButton()->rect().center());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(confirmed.isEmpty());
    dialog.open();
    QTest::mouseClick(dialog.destructiveButton(), Qt::LeftButton, {}, dialog.destructiveButton()->rect().center());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(confirmed.size(), 1);
    dialog.open();
    // Escape closes like Cancel, without confirming; the count stays 1.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(confirmed.size(), 1);
}

// The screen says that what it shreds cannot be recovered while no target
// lies where its disk keeps earlier copies; once one does, the header and
// the confirmation say that earlier copies may remain instead.
TEST(ShredderPresentation, NoPromiseWhereTheDiskKeepsEarlierCopies)
{
    using Kind = platform::PlannedLocation::Kind;
    const QList<ScanItem> targets = {target("a.txt", Kind::file), target("Photos", Kind::folder)};
    // The argument is how many targets lie where earlier copies may remain: 0 keeps the promise, 1
    // or more replaces it.
    EXPECT_EQ(ShredderPresentation::subtitle(0),
              QStringLiteral("Overwrites a file's contents before deleting it, so it cannot be recovered."));
    EXPECT_EQ(
        ShredderPresentation::subtitle(1),
        QStringLiteral("Overwrites a file's contents before deleting it; earlier copies may remain on this disk."));
    EXPECT_EQ(ShredderPresentation::dialogMessage(targets, 0),
              QStringLiteral("The contents are overwritten with random data and then deleted. There is no way to "
                             "recover them afterwards."));
    // The count given replaces the promise of no recovery and is used as passed, even though
    // neither target here has been measured.
    EXPECT_EQ(ShredderPresentation::dialogMessage(targets, 2),
              QStringLiteral("The contents are overwritten with random data and then deleted. Earlier copies of 2 "
                             "item(s) may remain on this disk: its file system keeps data where shredding cannot "
                             "reach it."));
}

// The list knows which listed targets lie where their disk keeps earlier
// copies, for as long as they are listed.
TEST(ShredderTargets, KnowsWhichTargetsKeepEarlierCopies)
{
    ShredderTargets targets;
    targets.add({"/t/a", "/t/b", "/t/c"});
    // Only a and c are measured as keeping copies; b is a plain measurement.
    targets.measured("/t/a",
                     ShredderTargets::Measurement{.size = 1, .modified = std::nullopt, .copiesMayRemain = true});
    targets.measured("/t/b", bytes(2));
    EXPECT_EQ(targets.listedKeepingCopies(), 1);
    targets.measured("/t/c",
                     ShredderTargets::Measurement{.size = 3, .modified = std::nullopt, .copiesMayRemain = true});
    const QList<ScanItem> listed = targets.listed();
    EXPECT_EQ(targets.keepingCopies(listed), 2);
    // `listed.mid(1, 1)` holds only b, which keeps no copies.
    EXPECT_EQ(targets.keepingCopies(listed.mid(1, 1)), 0);
    targets.remove(listed.first().id);
    EXPECT_EQ(targets.listedKeepingCopies(), 1);
    // After a is removed, the old list still holds a but counts 1, so only items still listed are
    // counted.
    EXPECT_EQ(targets.keepingCopies(listed), 1);
}
