/*
 * Tests TrashScanner against a throwaway tree. Each test lays out a home Trash and volume Trash
 * folders in a FixtureTree and points the home, data-home, clock and mount-table seams at it. It
 * then runs scan with a ProgressRecorder and a cancel predicate. Expectations cover the two
 * groups, their rows, the three progress reports, cancellation and names that are not UTF-8. The
 * last two tests plan the result's locations and pass them to Remover in trash mode, then check
 * that emptying deletes each entry with its info file and that a rescan finds nothing.
 */
#include "engine/scanners/TrashScanner.h"
#include "engine/removal/Remover.h"
#include "platform/PathText.h"
#include "platform/machine/Clock.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "platform/machine/XdgDataHome.h"
#include "shared/FileSystem.h"
#include "support/FixtureTree.h"
#include "support/ItemRows.h"
#include "support/Mounts.h"
#include "support/Progress.h"
#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::CancelAfter;
using harborlite::test::FixtureTree;
using harborlite::test::ProgressRecorder;

namespace {

using Row = test::ItemRow;

QList<Row> rows(const ScanGroup& group)
{
    // Reduces a group to comparable rows of name, origin label and size, as the expectations write
    // them.
    return test::itemRows(group);
}

// The planned locations of every item found, as emptying the Trash hands them on.
QList<platform::PlannedLocation> locationsOf(const CategoryResult& result)
{
    // Flattens groups in order, so the remover receives home entries before volume entries;
    // location() is read only after planLocations has run on the result.
    QList<platform::PlannedLocation> locations;
    for (const ScanGroup& group : result.groups) {
        for (const ScanItem& item : group.items) {
            locations.append(item.location());
        }
    }
    return locations;
}

class TrashScannerTest : public ::testing::Test {
protected:
    FixtureTree tree;
    // Names this user's volume cans: ".Trash-<uid>" at a volume's top and "<uid>" inside a shared
    // ".Trash".
    QString uid = QString::number(getuid());
    // Declared after tree so tree.path is ready; each override lasts as long as the fixture,
    // keeping the scan inside the tree.
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    platform::Seam<QString>::Override data{platform::xdgDataHome(), tree.path("home/.local/share")};
    // A fixed instant, so scannedAt can be compared exactly with platform::now().
    platform::Seam<QDateTime>::Override clock{platform::clock(), QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC)};
    // Empty by default, so no real volume is scanned unless a test installs its own mount list.
    platform::Seam<QList<platform::MountEntry>>::Override mounts{platform::mountTable(), {}};

    // The trailing slash lets entry names be appended directly.
    QString homeFiles() const { return "home/.local/share/Trash/files/"; }
};

} // namespace

// Even with nothing found, progress still steps 0.2, 0.6 and 1.0 in that order.
TEST_F(TrashScannerTest, NothingInTheTrashGivesNoGroupsAndThreeReports)
{
    ProgressRecorder recorder;
    const CategoryResult result = TrashScanner().scan(recorder.callback(), [] { return false; });

    EXPECT_EQ(result.category, ScanCategory::trash);
    EXPECT_TRUE(result.groups.isEmpty());
    EXPECT_EQ(result.scannedAt, platform::now());
    const QList<ScanProgress> reports = recorder.reports();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0].fraction, 0.2);
    EXPECT_EQ(reports[0].message, QString::fromUtf8("Reading the Trash\u2026"));
    EXPECT_EQ(reports[1].fraction, 0.6);
    EXPECT_EQ(reports[1].message, QString::fromUtf8("Checking mounted volumes\u2026"));
    EXPECT_EQ(reports[2].fraction, 1.0);
    EXPECT_EQ(reports[2].message, "Trash scan complete");
    EXPECT_EQ(reports[2].bytesFound, 0);
}

TEST_F(TrashScannerTest, ListsTheHomeTrashThenEachVolumeByNameAndSize)
{
    tree.file(homeFiles() + ".hidden", 4096);
    tree.file(homeFiles() + "album/photo.jpg", 3 * 4096);
    // The 100-byte info file is never listed; only entries under files/ count toward sizes.
    tree.file("home/.local/share/Trash/info/album.trashinfo", 100);
    // Volume A: the user's own Trash folder.
    tree.file("vols/A/.Trash-" + uid + "/files/small", 4096);
    tree.file("vols/A/.Trash-" + uid + "/files/large", 5 * 4096);
    tree.folder("vols/A/.Trash-" + uid + "/info");
    // Volume B: the shared Trash (sticky) and the user's own, both listed.
    tree.file("vols/B/.Trash/" + uid + "/files/shared-entry", 2 * 4096);
    tree.folder("vols/B/.Trash/" + uid + "/info");
    ::chmod(QFile::encodeName(tree.path("vols/B/.Trash")).constData(), 01777);
    tree.file("vols/B/.Trash-" + uid + "/files/own-entry", 6 * 4096);
    tree.folder("vols/B/.Trash-" + uid + "/info");
    // Volume C: only another user's Trash.
    tree.file("vols/C/.Trash-9999/files/theirs", 4096);
    tree.folder("vols/C/.Trash-9999/info");
    // Shadows the fixture's empty mount table for this test only; mounts are given C, B, A.
    platform::Seam<QList<platform::MountEntry>>::Override mounted(
        platform::mountTable(), test::mountsAt({tree.path("vols/C"), tree.path("vols/B"), tree.path("vols/A")}));

    ProgressRecorder recorder;
    const CategoryResult result = TrashScanner().scan(recorder.callback(), [] { return false; });

    ASSERT_EQ(result.groups.size(), 2);
    const ScanGroup& homeGroup = result.groups[0];
    EXPECT_EQ(homeGroup.title, "Trash");
    EXPECT_EQ(homeGroup.subtitle, "Items you already moved to the Trash");
    EXPECT_EQ(homeGroup.symbol, "trash");
    EXPECT_FALSE(homeGroup.isOptIn);
    EXPECT_FALSE(homeGroup.isExpanded);
    // Home rows come larger first, and the hidden dot-entry is kept.
    EXPECT_EQ(rows(homeGroup), (QList<Row>{{"album", "Home", 3 * 4096}, {".hidden", "Home", 4096}}));
    EXPECT_EQ(homeGroup.items[0].url, tree.path(homeFiles() + "album"));

    const ScanGroup& volumeGroup = result.groups[1];
    EXPECT_EQ(volumeGroup.title, "Volume Trash");
    EXPECT_EQ(volumeGroup.subtitle, "Trash folders on external and network volumes");
    EXPECT_EQ(volumeGroup.symbol, "externaldrive.badge.xmark");
    EXPECT_FALSE(volumeGroup.isOptIn);
    EXPECT_FALSE(volumeGroup.isExpanded);
    // Volumes appear as A then B, unlike the mount order; within each, larger first; B lists both
    // its shared and its own can.
    EXPECT_EQ(rows(volumeGroup),
              (QList<Row>{{"large", "A", 5 * 4096},
                          {"small", "A", 4096},
                          {"own-entry", "B", 6 * 4096},
                          {"shared-entry", "B", 2 * 4096}}));
    for (const ScanGroup& group : result.groups) {
        for (const ScanItem& item : group.items) {
            EXPECT_TRUE(item.isSelected);
            EXPECT_FALSE(item.requiresReview);
        }
    }
    EXPECT_EQ(recorder.reports().last().bytesFound, result.totalSize());
    // Home 4 + A 6 + B 8 = 18 pages; C's entry and the info file are excluded.
    EXPECT_EQ(result.totalSize(), 18 * 4096);
}

TEST_F(TrashScannerTest, CancellingInTheHomeTrashKeepsWhatWasReadAndStillReports)
{
    // How many times listing one entry asks the predicate.
    tree.file("probe/one", 4096);
    int perEntry = 0;
    // Counts predicate calls for a single entry so the cancellation below can land right after the
    // first home entry.
    CategoryScanner::items(tree.path("probe"), std::nullopt, 0, false, [&] {
        ++perEntry;
        return false;
    });
    tree.file(homeFiles() + "a", 4096);
    tree.file(homeFiles() + "b", 2 * 4096);
    tree.file(homeFiles() + "c", 3 * 4096);
    tree.file("vols/A/.Trash-" + uid + "/files/x", 4096);
    tree.folder("vols/A/.Trash-" + uid + "/info");
    platform::Seam<QList<platform::MountEntry>>::Override mounted(platform::mountTable(),
                                                                  test::mountsAt({tree.path("vols/A")}));

    ProgressRecorder recorder;
    // Sized from the probe; the expectation that only "a" survives and the volume group is absent
    // shows that cancelling also skips the volume pass.
    CancelAfter cancel(perEntry);
    const CategoryResult result = TrashScanner().scan(recorder.callback(), cancel.predicate());

    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(rows(result.groups[0]), (QList<Row>{{"a", "Home", 4096}}));
    const QList<ScanProgress> reports = recorder.reports();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[2].fraction, 1.0);
    // The last report stays at 1.0 after a cancel and carries the bytes actually read.
    EXPECT_EQ(reports[2].bytesFound, 4096);
}

TEST_F(TrashScannerTest, ScansWithoutAProgressCallbackOrCancelPredicate)
{
    tree.file(homeFiles() + "old.log", 4096);
    // Default-constructed callback and predicate must be tolerated, not called.
    const CategoryResult result = TrashScanner().scan({}, {});
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(result.groups[0].items.size(), 1);
}

// A name that is not UTF-8 is listed with its own bytes, so emptying the Trash
// reaches it (and its info file) instead of leaving it behind for ever.
TEST_F(TrashScannerTest, AnEntryWhoseNameIsNotUtf8IsListedAndCanBeEmptied)
{
    tree.file(homeFiles() + "plain.log", 4096);
    tree.folder("home/.local/share/Trash/info");
    const QByteArray files = platform::pathBytes(tree.path(homeFiles()));
    const QByteArray info = platform::pathBytes(tree.path("home/.local/share/Trash/info/"));
    // Bytes that are not valid UTF-8, kept as raw bytes so no QString conversion touches them.
    const QByteArray name = "caf\xe9-\xff.txt";
    for (const QByteArray& path : {files + name, info + name + ".trashinfo"}) {
        // Raw open on the byte path, since a QString path could not carry this name; creates both
        // the entry and its trashinfo.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path.toStdString();
        ASSERT_EQ(::write(fd, QByteArray(3 * 4096, 'x').constData(), 3 * 4096), 3 * 4096);
        ::close(fd);
    }

    CategoryResult result = TrashScanner().scan({}, {});
    // Planned locations must be filled in before location() feeds the remover.
    CategoryScanner::planLocations(result);
    ASSERT_EQ(result.groups.size(), 1);
    ASSERT_EQ(result.groups[0].items.size(), 2);
    // The odd entry sorts first because it is larger: 3*4096 against plain.log's 4096.
    const ScanItem& odd = result.groups[0].items[0];
    // The URL must map back to the exact original bytes, or the remover would miss the file.
    EXPECT_EQ(platform::pathBytes(odd.url), files + name);
    EXPECT_EQ(odd.size, 3 * 4096);

    const CleanupReport report = Remover(RemovalMode::trash).remove(locationsOf(result), false);
    EXPECT_TRUE(report.failures.isEmpty());
    EXPECT_EQ(report.removed, 2);
    // 3*4096 + 4096 from the two entries; the info file's bytes are not counted.
    EXPECT_EQ(report.reclaimed, 4 * 4096);
    struct stat st { };
    // A failing lstat means the entry and, below, its info file are gone.
    EXPECT_NE(::lstat((files + name).constData(), &st), 0);
    EXPECT_NE(::lstat((info + name + ".trashinfo").constData(), &st), 0);
    EXPECT_TRUE(TrashScanner().scan({}, {}).groups.isEmpty());
}

// A second disk mounted outside the removable-media folders (at /srv/data,
// say) with the home's Documents linked onto it: what the remover moves to
// that disk's own can is listed under the disk's name and can be emptied.
TEST_F(TrashScannerTest, TheCanOfADiskMountedAnywhereIsListedAndCanBeEmptied)
{
    const QString disk = tree.folder("srv/data");
    platform::Seam<QList<platform::MountEntry>>::Override mounted(platform::mountTable(), test::mountsAt({disk}));
    tree.file("srv/data/Documents/report.pdf", 15 * 4096);
    tree.file("srv/data/Documents/keep.txt", 4096);
    // Documents resolves onto the disk, so the remover trashes report.pdf into that disk's own
    // can, not the home Trash.
    tree.symlink("home/Documents", disk + "/Documents");
    tree.file(homeFiles() + "old.log", 4096);
    tree.folder("home/.local/share/Trash/info");

    const CleanupReport trashed =
        Remover(RemovalMode::trash).remove({platform::planLocation(tree.path("home/Documents/report.pdf"))}, false);
    // The streamed reason is built only when the assertion fails, so first() is reached only with
    // a failure present.
    ASSERT_TRUE(trashed.failures.isEmpty()) << trashed.failures.first().reason.toStdString();
    const QString can = disk + "/.Trash-" + uid;
    ASSERT_TRUE(FS::exists(can + "/files/report.pdf"));

    CategoryResult result = TrashScanner().scan({}, {});
    CategoryScanner::planLocations(result);
    ASSERT_EQ(result.groups.size(), 2);
    EXPECT_EQ(rows(result.groups[0]), (QList<Row>{{"old.log", "Home", 4096}}));
    EXPECT_EQ(result.groups[1].title, "Volume Trash");
    // The origin label is the mount point's last component, "data".
    EXPECT_EQ(rows(result.groups[1]), (QList<Row>{{"report.pdf", "data", 15 * 4096}}));

    const CleanupReport emptied = Remover(RemovalMode::trash).remove(locationsOf(result), false);
    EXPECT_TRUE(emptied.failures.isEmpty());
    EXPECT_EQ(emptied.removed, 2);
    // 15 + 1 pages from report.pdf and old.log.
    EXPECT_EQ(emptied.reclaimed, 16 * 4096);
    EXPECT_FALSE(FS::exists(can + "/files/report.pdf"));
    EXPECT_FALSE(FS::exists(can + "/info/report.pdf.trashinfo"));
    // Emptying touches only the can, never the disk's other files.
    EXPECT_TRUE(FS::exists(disk + "/Documents/keep.txt"));
    EXPECT_TRUE(TrashScanner().scan({}, {}).groups.isEmpty());
}
