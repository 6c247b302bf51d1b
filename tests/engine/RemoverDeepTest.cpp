#include "engine/removal/Remover.h"
#include "engine/scanners/DuplicatesScanner.h"
#include "platform/files/PlannedLocation.h"
#include "platform/machine/Clock.h"
#include "shared/FileSystem.h"
#include "support/CleanupReasons.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::contents;
using harborlite::test::FixtureTree;
using harborlite::test::reasons;
using Mode = Remover::Mode;
using platform::planLocations;

namespace {

// Whether `name` is in the folder `depth` steps of "d" below `top`, looked up
// one step at a time (the path is too long to name at once).
bool inDeepChain(const QString& top, int depth, const char* name)
{
    const int fd = FixtureTree::openDeepChain(top, depth);
    struct stat st { };
    const bool found = fd >= 0 && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return found;
}

} // namespace

// Copies lying 4,200 bytes deep, past PATH_MAX, are found by the duplicates
// scanner and then removed from its results, one in each mode: their folders
// are planned and reached one step at a time.
TEST(RemoverDeepTest, DuplicatesDeeperThanPathMaxAreFoundThenRemovedInEveryMode)
{
    constexpr int depth = 2100; // "/d" each
    constexpr qint64 size = 30000;
    const QDateTime now(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);
    FixtureTree tree;
    test::FixtureHome home{tree};
    platform::Seam<QDateTime>::Override clock{platform::clock(), now};
    const QString original = tree.file("home/Downloads/original.bin", QByteArray(size, 'x'));
    tree.setTimes("home/Downloads/original.bin", now.addDays(-40));
    QMap<Mode, QString> tops;
    for (const Mode mode : Remover::allModes) {
        tops[mode] = tree.deepChain("home/Downloads/" + rawValue(mode), depth, size);
    }

    CategoryResult found = DuplicatesScanner(1000).scan({}, [] { return false; });
    CategoryScanner::planLocations(found);

    ASSERT_EQ(found.groups.size(), 1);
    QMap<QString, platform::PlannedLocation> copies;
    for (const ScanItem& item : found.groups[0].items) {
        copies.insert(item.url, item.location());
    }
    for (const Mode mode : Remover::allModes) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        const QString copy = tops[mode] + QString("/d").repeated(depth) + "/f";
        ASSERT_GE(copy.size() - tree.path("home").size(), 4200);
        ASSERT_TRUE(copies.contains(copy));

        const CleanupReport report = Remover(mode).remove({copies[copy]}, false);

        EXPECT_EQ(reasons(report), QStringList{});
        EXPECT_EQ(report.removed, 1);
        EXPECT_EQ(report.reclaimed, FS::size(original));
        EXPECT_FALSE(inDeepChain(tops[mode], depth, "f"));
        EXPECT_TRUE(contents(original) == QByteArray(size, 'x'));
        if (mode == Mode::trash) {
            const QString can = tree.path("home/.local/share/Trash");
            EXPECT_TRUE(contents(can + "/files/f") == QByteArray(size, 'x'));
            EXPECT_TRUE(contents(can + "/info/f.trashinfo").contains(QFile::encodeName(copy).toPercentEncoding("/")));
        }
    }
}
