#include "engine/removal/Remover.h"
#include "platform/files/OverwriteReach.h"
#include "platform/files/PlannedLocation.h"
#include "support/CleanupReasons.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/LoopVolume.h"
#include "support/OwnNamespaces.h"
#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using harborlite::test::reasons;
using Mode = Remover::Mode;

namespace {

constexpr qint64 MiB = 1 << 20;

// What each file holds, one marker repeated, so that what is left of it on
// the device can be counted afterwards.
const QByteArray kMarked("marked-file-0123");
const QByteArray kShared("shared-file-4567");

// Writes the file, `marker` over and over, and flushes it to the device so
// that its blocks hold it before anything else happens.
bool writeMarked(const QString& path, const QByteArray& marker)
{
    QFile file(path);
    const QByteArray bytes = marker.repeated(MiB / marker.size());
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && ::fsync(file.handle()) == 0;
}

// A copy of the file that shares its blocks (a reflink), where the file
// system can make one.
bool cloneOf(const QString& from, const QString& to)
{
    QFile source(from);
    QFile copy(to);
    return source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)
        && ::ioctl(copy.handle(), FICLONE, source.handle()) == 0 && ::fsync(copy.handle()) == 0;
}

// How many times `marker` occurs in the file (a device's image, read whole).
qsizetype occurrences(const QString& path, const QByteArray& marker)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || marker.isEmpty()) {
        return 0;
    }
    qsizetype found = 0;
    QByteArray carried;
    while (!file.atEnd()) {
        const QByteArray chunk = carried + file.read(qint64(4) << 20);
        found += chunk.count(marker);
        // An occurrence across the chunks' border is counted in the next one.
        carried = chunk.right(marker.size() - 1);
    }
    return found;
}

// A file system of `type` in an image file of the tree, mounted at ~/disk
// for a shred of two files: `marked.bin`, which nothing shares, and
// `shared.bin`, whose blocks a reflinked copy shares when asked for. For a
// test in a mount namespace of its own (inOwnNamespaces).
struct ImageWorld {
    FixtureTree tree;
    QString disk = tree.folder("home/disk");
    test::FixtureHome home{tree, {"/", disk}};
    QString marked = disk + "/marked.bin";
    QString shared = disk + "/shared.bin";
    // The file system's image, all it wrote there once shred() returns.
    QString image;

    // Shreds both files on a volume mounted for the shred alone; nothing when
    // this machine cannot, with why in `skipped`. A copy that could not be
    // made, or a look before the act (as the Shredder's confirmation takes)
    // that does not find the disk keeping copies as `keepsCopies` says, is a
    // failure of the report.
    std::optional<CleanupReport> shred(const QString& type, qint64 bytes, const QByteArray& options, bool reflink,
                                       bool keepsCopies, QString& skipped)
    {
        const test::LoopVolume volume(tree, type, disk, bytes, options);
        image = volume.image();
        if (volume.unavailable()) {
            skipped = *volume.unavailable();
            return std::nullopt;
        }
        if (!writeMarked(marked, kMarked) || !writeMarked(shared, kShared)) {
            skipped = QStringLiteral("the files to shred could not be written");
            return std::nullopt;
        }
        const bool copied = !reflink || cloneOf(shared, disk + "/shared copy.bin");
        const bool looksKept = !platform::overwriteReachAt(marked).reachesEveryCopy();
        CleanupReport made = Remover(Mode::shred).remove(platform::planLocations({marked, shared}), true);
        if (!copied) {
            made.failures.append({QStringLiteral("shared copy.bin"), QStringLiteral("no reflink")});
        }
        if (looksKept != keepsCopies) {
            made.failures.append({QStringLiteral("the look before"), QStringLiteral("found otherwise")});
        }
        return made;
    }
};

} // namespace

// btrfs writes new data elsewhere and frees the old blocks without writing
// them: the marker of a shredded file stays on the device. The blocks of a
// file a reflinked copy shares stay with the copy and are not freed. The
// shred still overwrites and removes both files, says that earlier copies
// may remain, and counts as reclaimed only the file whose blocks were freed.
TEST(RemoverCopiesTest, AShredOnCopyOnWriteSaysEarlierCopiesMayRemain)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting an image needs root";
    }
    test::inOwnNamespaces([] {
        ImageWorld world;
        QString skipped;
        // No discard: a freed block keeps its bytes on the image, as on most disks.
        const std::optional<CleanupReport> report =
            world.shred(QStringLiteral("btrfs"), 128 * MiB, "nodiscard", true, true, skipped);
        if (!report) {
            GTEST_SKIP() << "no btrfs here: " << skipped.toStdString();
        }

        EXPECT_EQ(reasons(*report), QStringList{});
        EXPECT_EQ(report->removed, 2);
        EXPECT_EQ(report->copiesMayRemain, (QStringList{world.marked, world.shared}));
        EXPECT_EQ(report->reclaimed, MiB);
        // What was said is so: the shredded file's bytes are still on the device.
        EXPECT_GT(occurrences(world.image, kMarked), 0);
    });
}

// ext4 overwrites a file in place: no earlier copy of it is left on the
// device, and the report says nothing of any.
TEST(RemoverCopiesTest, AShredInPlaceLeavesNoCopyAndSaysNone)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting an image needs root";
    }
    test::inOwnNamespaces([] {
        ImageWorld world;
        QString skipped;
        const std::optional<CleanupReport> report =
            world.shred(QStringLiteral("ext4"), 32 * MiB, {}, false, false, skipped);
        if (!report) {
            GTEST_SKIP() << "no ext4 image here: " << skipped.toStdString();
        }

        EXPECT_EQ(reasons(*report), QStringList{});
        EXPECT_EQ(report->removed, 2);
        EXPECT_EQ(report->copiesMayRemain, QStringList{});
        EXPECT_EQ(report->reclaimed, 2 * MiB);
        EXPECT_EQ(occurrences(world.image, kMarked), 0);
        EXPECT_EQ(occurrences(world.image, kShared), 0);
    });
}
