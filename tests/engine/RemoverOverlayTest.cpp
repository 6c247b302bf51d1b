#include "engine/removal/Remover.h"
#include "platform/files/OverwriteReach.h"
#include "platform/files/PlannedLocation.h"
#include "shared/FileSystem.h"
#include "support/ChildReport.h"
#include "support/CleanupReasons.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/OwnNamespaces.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::bytesOf;
using harborlite::test::FixtureTree;
using harborlite::test::reasons;
using Mode = Remover::Mode;

namespace {

// A tree with the layers of an overlay (`layers/lower` holding a cache
// folder, `layers/upper`, `layers/work`) and the home's ~/.cache as the
// folder the overlay is mounted on, as a live system or a container mounts
// its root.
struct OverlayWorld {
    FixtureTree tree;
    QString merged = tree.folder("home/.cache");
    test::FixtureHome home{tree, {"/", merged}};

    OverlayWorld()
    {
        tree.file("layers/lower/big/a.bin", QByteArray(5000, 'a'));
        tree.file("layers/lower/big/sub/b.bin", QByteArray(3000, 'b'));
        tree.file("layers/lower/keep.txt", QByteArray("kept"));
        tree.file("layers/lower/notes.bin", QByteArray(20000, 'n'));
        tree.folder("layers/upper");
        tree.folder("layers/work");
    }

    // Mounts the overlay on ~/.cache in a user and mount namespace of the
    // calling process's own (which must be single-threaded, as a forked
    // child is); false when this machine does not allow it.
    bool mount() const
    {
        if (test::enterOwnNamespaces(true, test::rootMapping(::geteuid()), test::rootMapping(::getegid()))
            != test::NamespaceStep::entered) {
            return false;
        }
        const QByteArray options = "userxattr,lowerdir=" + QFile::encodeName(tree.path("layers/lower")) + ",upperdir="
            + QFile::encodeName(tree.path("layers/upper")) + ",workdir=" + QFile::encodeName(tree.path("layers/work"));
        return ::mount("overlay", QFile::encodeName(merged).constData(), "overlay", 0, options.constData()) == 0;
    }
};

} // namespace

namespace {

// Whether an overlay can be mounted in a namespace of this process's own here.
bool overlaysMount()
{
    const OverlayWorld probe;
    return test::reportFromChild([&]() -> std::optional<CleanupReport> {
               if (!probe.mount()) {
                   return std::nullopt;
               }
               return CleanupReport{};
           })
        .has_value();
}

// Whether the upper layer of the world holds a whiteout at `relative`: the
// overlay no longer shows what its lower layer holds there.
bool whitedOut(const OverlayWorld& world, const QString& relative)
{
    struct stat whiteout { };
    return ::lstat(QFile::encodeName(world.tree.path("layers/upper/" + relative)).constData(), &whiteout) == 0
        && S_ISCHR(whiteout.st_mode) && whiteout.st_rdev == makedev(0, 0);
}

} // namespace

// A folder of an overlay's lower layer cannot be renamed (the kernel answers
// EXDEV unless the overlay redirects folders), yet `rm -rf` removes it: the
// removal empties it and removes it under its own name too, for good or
// shredded. Moving it to the Trash is a rename, which this file system
// refuses: the reason says so in plain words. A shred writes only the copies
// the overlay makes in its upper layer: it says that earlier copies may
// remain, and counts nothing as reclaimed.
TEST(RemoverOverlayTest, ALowerLayerFolderIsRemovedAsRmRemovesIt)
{
    if (!overlaysMount()) {
        GTEST_SKIP() << "no overlay can be mounted in a namespace of this process's own here";
    }
    struct Row {
        Mode mode;
        QString failure; // empty when removed
    };
    const QList<Row> rows = {
        {Mode::permanent, {}},
        {Mode::shred, {}},
        {Mode::trash,
         QString::fromUtf8("Could not move \u201Cbig\u201D to the Trash: This file system cannot move folders to the "
                           "Trash; remove it permanently instead.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.mode).toStdString());
        OverlayWorld world;
        const QString lower = world.tree.path("layers/lower");
        const auto lowerBefore = bytesOf(lower);
        const qint64 size = FS::size(lower + "/big");
        const QString item = world.merged + "/big";

        const std::optional<CleanupReport> report = test::reportFromChild([&]() -> std::optional<CleanupReport> {
            if (!world.mount()) {
                return std::nullopt;
            }
            return Remover(row.mode).remove(platform::planLocations({item}), false);
        });

        ASSERT_TRUE(report.has_value());
        // The lower layer is never written: a removal from the overlay is a
        // whiteout in its upper layer.
        EXPECT_EQ(bytesOf(lower), lowerBefore);
        if (row.failure.isEmpty()) {
            EXPECT_EQ(reasons(*report), QStringList{});
            EXPECT_EQ(report->removed, 1);
            const bool shredded = row.mode == Mode::shred;
            EXPECT_EQ(report->reclaimed, shredded ? 0 : size);
            EXPECT_EQ(report->copiesMayRemain, shredded ? QStringList{item} : QStringList{});
            EXPECT_TRUE(whitedOut(world, "big"));
        } else {
            EXPECT_EQ(reasons(*report), QStringList{item + " -> " + row.failure});
            EXPECT_EQ(report->failures.value(0).error, EXDEV);
            EXPECT_EQ(report->removed, 0);
            EXPECT_EQ(report->copiesMayRemain, QStringList{});
            EXPECT_FALSE(whitedOut(world, "big"));
        }
    }
}

// A file of the lower layer is copied up to be overwritten: the shred reaches
// the copy in the upper layer, and the lower one stays whole on the disk. The
// file still leaves the overlay, and the report says that earlier copies may
// remain and counts nothing as reclaimed.
TEST(RemoverOverlayTest, ALowerLayerFileShreddedSaysItsEarlierCopyRemains)
{
    if (!overlaysMount()) {
        GTEST_SKIP() << "no overlay can be mounted in a namespace of this process's own here";
    }
    OverlayWorld world;
    const QString lower = world.tree.path("layers/lower/notes.bin");
    const auto lowerBefore = bytesOf(lower);
    const QString item = world.merged + "/notes.bin";

    const std::optional<CleanupReport> report = test::reportFromChild([&]() -> std::optional<CleanupReport> {
        if (!world.mount()) {
            return std::nullopt;
        }
        // As the Shredder's confirmation looks before the act.
        const bool layered =
            platform::overwriteReachAt(item).fileSystem == platform::OverwriteReach::FileSystem::layered;
        CleanupReport made = Remover(Mode::shred).remove(platform::planLocations({item}), true);
        if (!layered) {
            made.failures.append({QStringLiteral("the look before"), QStringLiteral("found no overlay")});
        }
        return made;
    });

    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(reasons(*report), QStringList{});
    EXPECT_EQ(report->removed, 1);
    EXPECT_EQ(report->reclaimed, 0);
    EXPECT_EQ(report->copiesMayRemain, QStringList{item});
    EXPECT_TRUE(whitedOut(world, "notes.bin"));
    EXPECT_EQ(bytesOf(lower), lowerBefore);
}
