/*
 * Checks that the large old files, installers and duplicates scanners follow home user folders
 * that are links to where they really lie, and that they report items by those resolved paths. The
 * fixture links Documents to a folder outside the home and Downloads into a folder inside it. It
 * also links Desktop to /, Music to /etc, and Movies and Pictures to each other, and none of those
 * three may be searched. The home, clock and mount table seams are overridden for the fixture's
 * life.
 */
#include "engine/scanners/DuplicatesScanner.h"
#include "engine/scanners/InstallersScanner.h"
#include "engine/scanners/LargeOldFilesScanner.h"
#include "platform/machine/Clock.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "support/FixtureTree.h"
#include "support/Mounts.h"
#include "support/QtPrinters.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::FixtureTree;

namespace {

// The clock seam returns this fixed instant, and oldFile dates files 400 days before it.
const QDateTime kNow(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);

// Collects every item's location across all groups, sorted so the comparison does not depend on
// group or item order.
QStringList locations(const CategoryResult& result)
{
    QStringList list;
    for (const ScanGroup& group : result.groups) {
        for (const ScanItem& item : group.items) {
            list.append(item.url);
        }
    }
    list.sort();
    return list;
}

// A home whose user folders are links, as a Linux home often has them: the
// documents on another disk, the downloads in a synced folder inside the home,
// and the others to the file-system root, to /etc and to each other in a loop.
class LinkedUserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.folder("home");
        // Expected roots are canonical, with every link in the tree's own path resolved, which is
        // the form the scanners return.
        disk = QFileInfo(tree.folder("disk/Documents")).canonicalFilePath();
        sync = QFileInfo(tree.folder("home/Sync/Downloads")).canonicalFilePath();
        tree.symlink("home/Documents", disk);
        tree.symlink("home/Downloads", sync);
        tree.symlink("home/Desktop", QStringLiteral("/"));
        tree.symlink("home/Music", QStringLiteral("/etc"));
        // Movies and Pictures point at each other, so neither resolves to a folder.
        tree.symlink("home/Movies", tree.path("home/Pictures"));
        tree.symlink("home/Pictures", tree.path("home/Movies"));
    }

    // Writes a file, sets both its times 400 days before kNow, and returns its canonical path so
    // it matches the resolved locations the scanners report.
    QString oldFile(const QString& folder, const QString& name, const QByteArray& bytes)
    {
        const QString path = tree.file(folder + QLatin1Char('/') + name, bytes);
        tree.setTimes(folder + QLatin1Char('/') + name, kNow.addDays(-400), kNow.addDays(-400));
        return QFileInfo(path).canonicalFilePath();
    }

    FixtureTree tree;
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    platform::Seam<QDateTime>::Override clock{platform::clock(), kNow};
    // The mount table holds only a mount at /.
    platform::Seam<QList<platform::MountEntry>>::Override mounts{platform::mountTable(),
                                                                 test::mountsAt({QStringLiteral("/")})};
    QString disk;
    QString sync;
};

} // namespace

TEST_F(LinkedUserFoldersTest, LinkedFoldersAreWalkedOnTheirRealPathsAndOthersRefused)
{
    // Only the two links that lead to real folders are roots, Downloads' target before Documents'.
    // Desktop, Music and the Movies–Pictures loop are refused.
    EXPECT_EQ(LargeOldFilesScanner(10000, 180).searchRoots(), QStringList({sync, disk}));
    EXPECT_EQ(DuplicatesScanner(10000).searchRoots(), QStringList({sync, disk}));
}

TEST_F(LinkedUserFoldersTest, ItemsBehindLinkedFoldersAreFoundAndNamedByTheirRealPaths)
{
    const QByteArray bytes(30000, 'x');
    const QString archive =
        oldFile(QStringLiteral("disk/Documents"), QStringLiteral("backup.iso"), QByteArray(40000, 'i'));
    const QString installer =
        oldFile(QStringLiteral("home/Sync/Downloads"), QStringLiteral("tool.deb"), QByteArray(50000, 'd'));
    const QString original = oldFile(QStringLiteral("disk/Documents"), QStringLiteral("report.bin"), bytes);
    const QString copy = oldFile(QStringLiteral("home/Sync/Downloads"), QStringLiteral("report copy.bin"), bytes);

    const CategoryResult large = LargeOldFilesScanner(10000, 180).scan({}, [] { return false; });
    QStringList everyFile{archive, installer, original, copy};
    everyFile.sort();
    // All four files are found through the links and named by their real paths.
    EXPECT_EQ(locations(large), everyFile);

    // The installer locations point at tree paths where nothing is written, so only the linked
    // home folders supply hits.
    InstallersScanner::Locations places;
    places.applicationFolders = QStringList{tree.path("Applications")};
    places.systemInstallers = tree.path("Applications");
    places.updates = tree.path("Updates");
    const CategoryResult installers = InstallersScanner(10000, 14, places).scan({}, [] { return false; });
    QStringList installerFiles{archive, installer};
    installerFiles.sort();
    // Only the .iso and the .deb count as installers; the two .bin files do not.
    EXPECT_EQ(locations(installers), installerFiles);

    const CategoryResult duplicates = DuplicatesScanner(10000).scan({}, [] { return false; });
    ASSERT_EQ(duplicates.groups.size(), 1);
    const QStringList copies = locations(duplicates);
    ASSERT_EQ(copies.size(), 1);
    // The two .bin files have equal bytes and form one group with one listed copy, and either copy
    // may be the one listed.
    EXPECT_TRUE(copies.first() == original || copies.first() == copy) << copies.first().toStdString();
}
