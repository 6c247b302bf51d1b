#include "engine/removal/Remover.h"
#include "platform/files/PlannedLocation.h"
#include "platform/machine/MountTable.h"
#include "shared/FileSystem.h"
#include "support/CleanupReasons.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/LoopVolume.h"
#include "support/OwnNamespaces.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/btrfs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::bytesOf;
using harborlite::test::contents;
using harborlite::test::FixtureTree;
using harborlite::test::reasons;
using Mode = Remover::Mode;
using platform::planLocations;

namespace {

constexpr qint64 MiB = 1 << 20;

QString quoted(const QString& text)
{
    return QString::fromUtf8("\u201C") + text + QString::fromUtf8("\u201D");
}

// A mount made in the test's own mount namespace for the life of the object.
// It is undone wherever the mount went meanwhile (a removal that moved it
// along into the Trash), so the fixture tree can be removed.
class Mounted {
public:
    Mounted(const QString& source, const QString& target, const char* type, unsigned long flags)
    {
        const QByteArray where = QFile::encodeName(target);
        if (::mount(QFile::encodeName(source).constData(), where.constData(), type, flags, nullptr) != 0) {
            error_ = errno;
            return;
        }
        root_ = ::open(where.constData(), O_PATH | O_CLOEXEC);
    }
    ~Mounted()
    {
        if (root_ >= 0) {
            ::umount2(("/proc/self/fd/" + std::to_string(root_)).c_str(), MNT_DETACH);
            ::close(root_);
        }
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;

    bool made() const { return root_ >= 0; }
    const char* why() const { return std::strerror(error_); }

private:
    int root_ = -1;
    int error_ = 0;
};

// What is mounted inside the folder to remove.
enum class Inside {
    boundFolder, // a folder of the same disk bound there: ~/Documents/keep
    otherVolume, // another file system (a tmpfs) mounted deeper down
    boundFile, // a file of the same disk bound there: ~/Documents/keep/1.txt
};

// How the folder is removed.
enum class Act {
    permanent,
    shred,
    trash, // moved to the Trash
    trashEntry, // an entry of the Trash, deleted for good
};

// A home whose ~/.cache/big (or, for an entry of the Trash, the can's
// files/big) holds a.bin, sub/b.bin and a mount: the user's documents bound
// at zzdocs (last in name order, as a cache's "zz..." folder would be), a
// tmpfs of six files at sub/zzmem, or a document bound at zzfile.
struct MountWorld {
    FixtureTree tree;
    test::FixtureHome home{tree};
    QString keep = tree.folder("home/Documents/keep");
    QString base;
    QString item;
    QString mountPoint;
    QString relativePoint; // below the item's folder
    std::optional<Mounted> mounted;
    // The run reads the mount table the kernel has here, the mount included.
    std::optional<platform::Seam<QList<platform::MountEntry>>::Override> table;

    MountWorld(Inside inside, Act act)
    {
        for (int i = 1; i <= 6; ++i) {
            tree.file(QString("home/Documents/keep/%1.txt").arg(i), QByteArray("kept ") + QByteArray::number(i));
        }
        base = act == Act::trashEntry ? "home/.local/share/Trash/files" : "home/.cache";
        tree.file(base + "/big/a.bin", QByteArray(5000, 'a'));
        tree.file(base + "/big/sub/b.bin", QByteArray(3000, 'b'));
        if (act == Act::trashEntry) {
            tree.file("home/.local/share/Trash/info/big.trashinfo", QByteArray("[Trash Info]\nPath=/big\n"));
        }
        item = tree.path(base + "/big");
        switch (inside) {
        case Inside::boundFolder:
            relativePoint = "big/zzdocs";
            mountPoint = tree.folder(base + "/" + relativePoint);
            mounted.emplace(keep, mountPoint, nullptr, MS_BIND);
            break;
        case Inside::otherVolume:
            relativePoint = "big/sub/zzmem";
            mountPoint = tree.folder(base + "/" + relativePoint);
            mounted.emplace("tmpfs", mountPoint, "tmpfs", 0UL);
            for (int i = 1; i <= 6 && mounted->made(); ++i) {
                tree.file(base + QString("/big/sub/zzmem/%1.txt").arg(i),
                          QByteArray("in memory ") + QByteArray::number(i));
            }
            break;
        case Inside::boundFile:
            relativePoint = "big/zzfile";
            mountPoint = tree.file(base + "/" + relativePoint);
            mounted.emplace(keep + "/1.txt", mountPoint, nullptr, MS_BIND);
            break;
        }
        table.emplace(platform::mountTable(), platform::readMountTable({}));
    }

    QString can() const { return tree.path("home/.local/share/Trash"); }
};

} // namespace

// A folder being removed holds a mount: the user's documents bound there
// from elsewhere on the same disk, another volume, a single file bound
// there. No walk that removes passes it: in every mode what is mounted stays
// whole, the folders holding it stay, the folder is not counted as removed,
// and the report says why, naming the mount; the Trash refuses such a
// folder before anything moves, since the can would take the mount with it.
// An entry of the Trash that already holds a mount is deleted by the same
// walk, which leaves the mount whole too.
TEST(RemoverMountTest, AMountInsideAFolderBeingRemovedStaysWhole)
{
    test::inOwnNamespaces([] {
        struct Row {
            const char* what;
            Inside inside;
        };
        const QList<Row> rows = {
            {"a folder of the same disk bound inside", Inside::boundFolder},
            {"another volume mounted deeper inside", Inside::otherVolume},
            {"a file of the same disk bound inside", Inside::boundFile},
        };
        for (const Row& row : rows) {
            for (const Act act : {Act::permanent, Act::shred, Act::trash, Act::trashEntry}) {
                const Mode mode = act == Act::permanent ? Mode::permanent
                    : act == Act::shred                 ? Mode::shred
                                                        : Mode::trash;
                SCOPED_TRACE(std::string(row.what) + " / " + rawValue(mode).toStdString()
                             + (act == Act::trashEntry ? " (an entry of the Trash)" : ""));
                MountWorld world(row.inside, act);
                if (!world.mounted->made()) {
                    GTEST_SKIP() << "no mount can be made here: " << world.mounted->why();
                }
                const auto documents = bytesOf(world.keep);
                const auto mountedBefore = bytesOf(world.mountPoint);
                const auto itemBefore = bytesOf(world.item);
                ASSERT_FALSE(mountedBefore.isEmpty());

                const CleanupReport report = Remover(mode).remove(planLocations({world.item}), false);

                EXPECT_EQ(bytesOf(world.mountPoint), mountedBefore);
                EXPECT_EQ(bytesOf(world.keep), documents);
                EXPECT_EQ(contents(world.keep + "/1.txt"), "kept 1");
                EXPECT_EQ(report.removed, 0);
                ASSERT_EQ(report.failures.size(), 1);
                const QString reason = report.failures[0].reason;
                if (act == Act::trash) {
                    EXPECT_EQ(reason,
                              "Could not move " + quoted("big")
                                  + " to the Trash: A volume or folder is "
                                    "mounted inside it, at "
                                  + quoted(world.mountPoint) + ", and would go to the Trash with it.");
                    EXPECT_EQ(bytesOf(world.item), itemBefore);
                    EXPECT_EQ(
                        QDir(world.can() + "/files").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                        QStringList{});
                } else if (row.inside == Inside::boundFile) {
                    // Its name cannot be removed either: the kernel keeps a
                    // mount point in place.
                    EXPECT_TRUE(reason.contains(quoted("zzfile"))) << reason.toStdString();
                } else {
                    // The entries before the mount in name order went.
                    EXPECT_EQ(reason,
                              quoted("big") + " was only partly removed: Another volume or folder is mounted at "
                                  + quoted(world.relativePoint) + "; what is mounted there was left whole.");
                    EXPECT_TRUE(report.failures[0].partly);
                }
                if (act == Act::trashEntry) {
                    EXPECT_TRUE(FS::exists(world.can() + "/info/big.trashinfo"));
                }
            }
        }
    });
}

// The folder chosen is itself the root of a mount that the run's mount table
// does not list (it was mounted after the table was read): the walk's own
// look at it refuses it whole.
TEST(RemoverMountTest, AFolderThatIsItselfAMountIsLeftWhole)
{
    test::inOwnNamespaces([] {
        for (const Mode mode : {Mode::permanent, Mode::shred}) {
            SCOPED_TRACE(rawValue(mode).toStdString());
            FixtureTree tree;
            const test::FixtureHome home(tree);
            const QString keep = tree.folder("home/Documents/keep");
            tree.file("home/Documents/keep/1.txt", QByteArray("kept 1"));
            tree.file("home/Documents/keep/sub/2.txt", QByteArray("kept 2"));
            const QString item = tree.folder("home/.cache/big");
            const Mounted bound(keep, item, nullptr, MS_BIND);
            if (!bound.made()) {
                GTEST_SKIP() << "no mount can be made here: " << bound.why();
            }
            const auto documents = bytesOf(keep);

            const CleanupReport report = Remover(mode).remove(planLocations({item}), false);

            EXPECT_EQ(reasons(report),
                      QStringList{item + " -> Another volume or folder is mounted at " + quoted("big")
                                  + "; what is mounted there was left whole."});
            EXPECT_EQ(bytesOf(keep), documents);
        }
    });
}

// A btrfs home whose ~/.cache is a subvolume of its own (kept out of the
// home's snapshots): no rename crosses from one subvolume to another, so the
// Trash in the home cannot take its items, and the reason says so plainly,
// for a file and a folder alike, and what to do. A subvolume inside a folder
// removed for good is another volume: it is not entered, and stays whole.
TEST(RemoverMountTest, AnItemInASubvolumeOfTheHomeSaysWhyTheTrashCannotTakeIt)
{
    test::inOwnNamespaces([] {
        FixtureTree tree;
        const QString home = tree.folder("home");
        const test::LoopVolume volume(tree, "btrfs", home, 256 * MiB);
        if (volume.unavailable()) {
            GTEST_SKIP() << volume.unavailable()->toStdString();
        }
        const test::FixtureHome fixtureHome(tree);
        const platform::Seam<QList<platform::MountEntry>>::Override table(platform::mountTable(),
                                                                          platform::readMountTable({}));
        const auto subvolume = [&](const QString& folder, const char* name) {
            const int fd = ::open(QFile::encodeName(tree.path(folder)).constData(), O_RDONLY | O_DIRECTORY);
            btrfs_ioctl_vol_args args{};
            args.fd = -1;
            std::strncpy(args.name, name, sizeof args.name - 1);
            const bool made = ::ioctl(fd, BTRFS_IOC_SUBVOL_CREATE, &args) == 0;
            ::close(fd);
            return made;
        };
        ASSERT_TRUE(subvolume("home", ".cache"));
        const QString folder = tree.folder("home/.cache/thumbnails");
        tree.file("home/.cache/thumbnails/a.png", QByteArray(4096, 'p'));
        const QString file = tree.file("home/.cache/session.log", QByteArray(4096, 'l'));
        const auto before = bytesOf(tree.path("home/.cache"));

        const CleanupReport trashed = Remover(Mode::trash).remove(planLocations({folder, file}), false);

        const QString why = "It lies in another btrfs subvolume than the Trash of its volume, and nothing can be "
                            "moved from one subvolume to another; remove it permanently instead.";
        EXPECT_EQ(reasons(trashed),
                  (QStringList{folder + " -> Could not move " + quoted("thumbnails") + " to the Trash: " + why,
                               file + " -> Could not move " + quoted("session.log") + " to the Trash: " + why}));
        for (const CleanupReport::Failure& failure : trashed.failures) {
            EXPECT_EQ(failure.error, EXDEV);
        }
        EXPECT_EQ(trashed.removed, 0);
        EXPECT_EQ(bytesOf(tree.path("home/.cache")), before);

        tree.file("home/.cache/big/a.bin", QByteArray(4096, 'a'));
        ASSERT_TRUE(subvolume("home/.cache/big", "inner"));
        tree.file("home/.cache/big/inner/kept.bin", QByteArray(4096, 'k'));
        const auto inner = bytesOf(tree.path("home/.cache/big/inner"));

        const CleanupReport removed =
            Remover(Mode::permanent).remove(planLocations({tree.path("home/.cache/big")}), false);

        EXPECT_EQ(reasons(removed),
                  QStringList{tree.path("home/.cache/big") + " -> " + quoted("big") + " was only partly removed: "
                              + quoted("inner") + " is another volume. Refusing to remove an entire volume."});
        EXPECT_EQ(bytesOf(tree.path("home/.cache/big/inner")), inner);
    });
}
