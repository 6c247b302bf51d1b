/*
 * Tests the Remover in all three modes: what a run removes, what it counts as reclaimed, and what
 * it reports as failed. Each test plans its locations with planLocations and hands them to
 * Remover(mode, …).remove together with a flag, an optional progress callback and an optional stop
 * question. RemoverTest gives every test a fresh FixtureTree, a home inside it and a pinned clock.
 * WriteLog sits between shredding and the real file: it records each write and flush and can make
 * one of them fail. Rights are tested by running the removal in a child acting as another user.
 * Races are staged from the progress callback, which runs just before a location is acted on.
 */
#include "engine/removal/Remover.h"
#include "engine/models/ScanItem.h"
#include "engine/safety/SafetyGuard.h"
#include "platform/files/FileWriter.h"
#include "platform/files/PlannedLocation.h"
#include "platform/machine/Clock.h"
#include "platform/machine/MountTable.h"
#include "shared/FileSystem.h"
#include "support/ChildReport.h"
#include "support/CleanupReasons.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/Mounts.h"
#include "support/OpenFileLimit.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::contents;
using harborlite::test::FixtureTree;
using harborlite::test::outside;
using harborlite::test::reasons;
using harborlite::test::snapshot;
using Mode = Remover::Mode;
using platform::planLocations;

namespace {

// One mebibyte, 1048576 bytes. For example, 5 * MiB / 2 is 2621440 bytes, which shredding splits
// into chunks of 1 MiB, 1 MiB and 512 KiB.
constexpr qint64 MiB = 1 << 20;

// A file of `logical` bytes holding data only in [dataAt, dataAt + 4096).
QString sparseWithData(FixtureTree& tree, const QString& relative, qint64 logical, qint64 dataAt)
{
    // Starts from a file that is all hole, then writes a single 4096-byte block of 'd' at dataAt.
    // For logical 3 MiB and dataAt 1 MiB, data lies only in [1048576, 1052672).
    const QString path = tree.sparseFile(relative, logical);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    const QByteArray block(4096, 'd');
    // A short or failed pwrite shows up here, because the whole block must land for the sparse
    // cases below to mean anything.
    EXPECT_EQ(::pwrite(fd, block.constData(), size_t(block.size()), dataAt), block.size());
    ::close(fd);
    return path;
}

// Records what shredding writes, passing every call on to the real file.
struct WriteLog {
    // One write as the shredder asked for it. The defaulted == lets a whole list of them be
    // compared against the expected chunks.
    struct Write {
        off_t offset;
        qint64 size;
        bool operator==(const Write&) const = default;
    };
    // Each entry holds the size that was asked for, not the size written, so a short write still
    // logs its full request.
    QList<Write> writes;
    int syncs = 0;
    // Size and inode of the file, and whether any original byte survived, at each flush.
    QList<std::tuple<qint64, ino_t, bool>> atSync;
    // Compared against writes.size() before the write is logged. The failing write is never
    // recorded, so failWriteNumber 1 leaves exactly one entry. The value -1 never matches.
    int failWriteNumber = -1; // this write (0-based) fails with ENOSPC
    // The shortened write is still logged and passed on, but pwrite reports only half, so the
    // Remover sees fewer bytes than it asked for.
    int shortWriteNumber = -1; // this write writes half of what it is given
    bool failSync = false;

    // Captures this, so the WriteLog must outlive any Remover holding the returned writer.
    platform::FileWriter writer()
    {
        return {[this](int fd, const char* data, std::size_t size, off_t offset) -> ssize_t {
                    // The number of writes made so far is the 0-based number of this one.
                    if (writes.size() == failWriteNumber) {
                        errno = ENOSPC;
                        return -1;
                    }
                    const bool isShort = writes.size() == shortWriteNumber;
                    writes.append({offset, qint64(size)});
                    return ::pwrite(fd, data, isShort ? size / 2 : size, offset);
                },
                [this](int fd) {
                    // Counted before the injected failure, so a failing flush still counts as one.
                    ++syncs;
                    struct stat st { };
                    ::fstat(fd, &st);
                    // Reads the contents back through a fresh read-only descriptor on the same
                    // open file. What is checked is then the file the shredder holds, whatever
                    // access its own descriptor has.
                    QByteArray back(st.st_size, '\0');
                    const int reader = ::open(("/proc/self/fd/" + QByteArray::number(fd)).constData(), O_RDONLY);
                    ::pread(reader, back.data(), size_t(back.size()), 0);
                    ::close(reader);
                    // Fixture files hold runs of 'x'; random bytes never hold 64 in a row.
                    atSync.append({qint64(st.st_size), st.st_ino, back.contains(QByteArray(64, 'x'))});
                    // Fails only after the snapshot, so atSync still shows what the writes did.
                    // EIO is what the reason below reports as "Input/output error".
                    if (failSync) {
                        errno = EIO;
                        return -1;
                    }
                    return ::fsync(fd);
                }};
    }
};

// Fresh per test: the tree and the home made in it are its members, so nothing carries over
// between tests.
class RemoverTest : public ::testing::Test {
protected:
    FixtureTree tree;
    test::FixtureHome home{tree};
    // A member, so the override lasts for the whole test: anything the removal stamps with the
    // time sees one fixed moment.
    platform::Seam<QDateTime>::Override clock{platform::clock(), QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC)};

    // The home's own Trash. Tests look in its files/ and info/ folders and clear it between modes.
    QString homeTrash() const { return tree.path("home/.local/share/Trash"); }
};

} // namespace

TEST(RemoverMode, RawValuesAreTheCaseNames)
{
    // The order of allModes is part of the contract: loops below run trash first, then permanent,
    // then shred.
    EXPECT_EQ(Remover::allModes, (std::array<Mode, 3>{Mode::trash, Mode::permanent, Mode::shred}));
    for (Mode mode : Remover::allModes) {
        EXPECT_EQ(removerModeFromRawValue(rawValue(mode)), mode);
    }
    EXPECT_EQ(rawValue(Mode::permanent), "permanent");
    // Parsing is exact and case-sensitive: a capitalised name and the empty string both give no
    // mode.
    EXPECT_EQ(removerModeFromRawValue("Trash"), std::nullopt);
    EXPECT_EQ(removerModeFromRawValue(""), std::nullopt);
}

TEST_F(RemoverTest, EveryModeRemovesExactlyTheSelection)
{
    for (Mode mode : Remover::allModes) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        // Each mode works in its own folder under home, so names from an earlier iteration never
        // collide.
        const QString base = "home/" + rawValue(mode);
        const QString outsideFile = tree.file(base + "/keep/target.txt", QByteArray("precious"));
        const QString outsideFolder = tree.folder(base + "/keep/folder");
        tree.file(base + "/keep/folder/inner", 10);
        const QString folder = tree.folder(base + "/sel/folder");
        tree.file(base + "/sel/folder/.hidden", 700);
        tree.file(base + "/sel/folder/.cache/.deep", 5000);
        // Links inside the selected folder point outside it. They must go as links: the target's
        // "precious" content is checked afterwards.
        tree.symlink(base + "/sel/folder/links/to-file", outsideFile);
        tree.symlink(base + "/sel/folder/links/to-folder", outsideFolder);
        tree.symlink(base + "/sel/folder/links/dangling", tree.path("nowhere"));
        const QString big = tree.file(base + "/sel/big.bin", 5 * MiB / 2);
        const QString empty = tree.file(base + "/sel/empty");
        // 3 MiB long but holding only 4096 bytes of data, so its size as FS::size reports it
        // differs from its length.
        const QString sparse = sparseWithData(tree, base + "/sel/sparse.img", 3 * MiB, MiB);
        const QString link = tree.symlink(base + "/sel/link-to-keep", outsideFile);
        const QStringList selection = {folder, big, empty, sparse, link};
        qint64 expectedBytes = 0;
        // Measured before the removal, since nothing is left to measure afterwards. reclaimed must
        // equal this sum exactly.
        for (const QString& s : selection) {
            expectedBytes += FS::size(s);
        }
        const auto before = snapshot(tree.root());

        const CleanupReport report = Remover(mode).remove(planLocations(selection), false);

        EXPECT_EQ(reasons(report), QStringList{});
        // Five selected locations count as five, however many entries the folder holds inside.
        EXPECT_EQ(report.removed, 5);
        EXPECT_EQ(report.reclaimed, expectedBytes);
        EXPECT_GE(report.duration, 0.0);
        for (const QString& s : selection) {
            EXPECT_FALSE(FS::exists(s)) << s.toStdString();
        }
        const auto after = snapshot(tree.root());
        // Only the selection goes; the Trash (and the data folder holding it) is
        // the one place that gains entries.
        const QString dataFolder = tree.path("home/.local");
        // Before minus the selection equals after, with the data folder set aside on both sides.
        // Nothing outside the selection was touched, and the Trash is the only place that grew.
        EXPECT_EQ(outside(after, {dataFolder}), outside(before, selection + QStringList{dataFolder}));
        EXPECT_EQ(contents(outsideFile), "precious");
        if (mode == Mode::trash) {
            for (const QString& s : selection) {
                const QString name = QFileInfo(s).fileName();
                EXPECT_TRUE(FS::exists(homeTrash() + "/files/" + name)) << name.toStdString();
                EXPECT_TRUE(contents(homeTrash() + "/info/" + name + ".trashinfo").contains("Path="))
                    << name.toStdString();
            }
            // The trashed link still points at the kept file, so it was moved as a link, not
            // copied through.
            EXPECT_EQ(QFileInfo(homeTrash() + "/files/link-to-keep").symLinkTarget(), outsideFile);
        } else {
            // Only trash mode may create the Trash. This holds because trash mode runs first and
            // the Trash is cleared at the end of every iteration.
            EXPECT_FALSE(FS::exists(homeTrash()));
        }
        QDir(homeTrash()).removeRecursively();
    }
}

TEST_F(RemoverTest, ShreddingWritesRandomChunksInPlaceAndFlushesOnce)
{
    const QString big = tree.file("home/big.bin", 5 * MiB / 2);
    const QString small = tree.file("home/small.txt", 5000);
    const QString empty = tree.file("home/empty");
    const QString hollow = tree.sparseFile("home/hollow.img", 50 * MiB);
    const QString sparse = sparseWithData(tree, "home/sparse.img", 3 * MiB, MiB);
    struct Case {
        QString file;
        QList<WriteLog::Write> writes;
    };
    // big: 2.5 MiB in three chunks. small: one write of its allocated size (e.g. 8192 on 4096-byte
    // blocks), covering slack past byte 5000. empty and hollow hold no data blocks, so they get no
    // write and, per the flush check, no flush. sparse: only its one data block.
    const std::vector<Case> cases = {
        {big, {{0, MiB}, {MiB, MiB}, {2 * MiB, MiB / 2}}},
        // The whole last block, not just the 5000 bytes of data.
        {small, {{0, FS::allocatedSize(small)}}},
        {empty, {}},
        {hollow, {}},
        // Only the block that holds data; the holes stay holes.
        {sparse, {{MiB, 4096}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Taken before shredding, so the inode and length at each flush can be compared with the
        // original file.
        struct stat st { };
        ::lstat(QFile::encodeName(c.file).constData(), &st);
        WriteLog log;
        const CleanupReport report = Remover(Mode::shred, log.writer()).remove(planLocations({c.file}), false);

        EXPECT_EQ(reasons(report), QStringList{});
        EXPECT_EQ(report.removed, 1);
        EXPECT_FALSE(FS::exists(c.file));
        EXPECT_EQ(log.writes, c.writes);
        EXPECT_EQ(log.syncs, c.writes.isEmpty() ? 0 : 1);
        // At each flush: the same inode, so the file was overwritten in place and not replaced. No
        // shorter than before. No run of the original 'x' left.
        for (const auto& [size, inode, originalLeft] : log.atSync) {
            EXPECT_EQ(inode, st.st_ino);
            EXPECT_GE(size, qint64(st.st_size)); // never truncated
            EXPECT_FALSE(originalLeft);
        }
    }
}

TEST_F(RemoverTest, ShreddingNeverWritesBeyondTheSelection)
{
    const QString outsideFile = tree.file("home/keep/target.txt", QByteArray(3000, 'k'));
    const QString folder = tree.folder("home/sel");
    tree.file("home/sel/.hidden", 3000);
    tree.symlink("home/sel/link", outsideFile);
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("home/sel/pipe")).constData(), 0600), 0);
    const QString hardLinked = tree.file("home/other/shared.bin", QByteArray(3000, 'h'));
    const QString hardLink = tree.path("home/sel2/shared.bin");
    tree.folder("home/sel2");
    ASSERT_EQ(::link(QFile::encodeName(hardLinked).constData(), QFile::encodeName(hardLink).constData()), 0);
    WriteLog log;
    const CleanupReport report = Remover(Mode::shred, log.writer()).remove(planLocations({folder, hardLink}), false);

    // The hidden file is overwritten, the link and the pipe removed as themselves.
    EXPECT_EQ(log.writes.size(), 1);
    EXPECT_EQ(log.syncs, 1);
    EXPECT_FALSE(FS::exists(folder));
    EXPECT_EQ(contents(outsideFile), QByteArray(3000, 'k'));
    // A hard-linked file would change under its other name too: not shredded.
    EXPECT_EQ(reasons(report),
              QStringList{hardLink + " -> "
                          + QString::fromUtf8(
                              "Could not overwrite \u201Cshared.bin\u201D: Other hard links share its contents.")});
    // The single removal is the selected folder. The hard-linked file is a failure and is not
    // counted.
    EXPECT_EQ(report.removed, 1);
    EXPECT_EQ(contents(hardLinked), QByteArray(3000, 'h'));
    EXPECT_TRUE(FS::exists(hardLink));
}

// A failure marks the file as partly done as soon as a byte of it was
// overwritten, a byte of a chunk that failed partway included.
TEST_F(RemoverTest, AFailedOverwriteIsAFailureAndTheFileStays)
{
    // 3 MiB takes three 1 MiB writes, so failing write 1 comes after a whole chunk already landed.
    // 3000 bytes take one write, which makes a failing flush the first thing that can go wrong.
    const QString first = tree.file("home/a.bin", 3 * MiB);
    const QString second = tree.file("home/b.bin", 3000);
    const QString noSpace = QString::fromUtf8("Could not overwrite \u201Ca.bin\u201D: No space left on device");
    struct Case {
        const char* name;
        int failWrite;
        int shortWrite;
        bool failSync;
        QString file;
        QString reason;
        bool partly;
    };
    // Failing write 1: chunk 0 is done, so partly. Failing write 0: nothing written, so not
    // partly. Short write 0 then failing write 1: half a chunk landed, so partly. Failing flush:
    // the bytes were written, so partly.
    const std::vector<Case> cases = {
        {"write fails", 1, -1, false, first, noSpace, true},
        {"the first write fails", 0, -1, false, first, noSpace, false},
        {"a write fails partway through the first chunk", 1, 0, false, first, noSpace, true},
        {"flush fails", -1, -1, true, second,
         QString::fromUtf8("Could not overwrite \u201Cb.bin\u201D: Input/output error"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLog log;
        log.failWriteNumber = c.failWrite;
        log.shortWriteNumber = c.shortWrite;
        log.failSync = c.failSync;
        const CleanupReport report = Remover(Mode::shred, log.writer()).remove(planLocations({c.file}), false);

        EXPECT_EQ(reasons(report), QStringList{c.file + " -> " + c.reason});
        // value(0) yields a default Failure when the list is empty, so a missing failure shows up
        // as a mismatch instead of a crash.
        EXPECT_EQ(report.failures.value(0).partly, c.partly);
        EXPECT_EQ(report.removed, 0);
        EXPECT_EQ(report.reclaimed, 0);
        EXPECT_TRUE(FS::exists(c.file));
    }
}

TEST_F(RemoverTest, BadInputIsRefusedOrSkippedAndNothingElseChanges)
{
    const QString kept = tree.file("home/keep/notes.txt", QByteArray("keep me"));
    const QString twice = tree.file("home/junk/twice.log", 4096);
    const QString toSystem = tree.symlink("home/junk/usr-bin", "/usr/bin");
    const QString traversal = tree.path("home/Apps/Tool.app/../../keep/notes.txt");
    tree.folder("home/Apps/Tool.app/Contents");
    const QString vanished = tree.path("home/junk/gone.tmp");
    const QString homeFolder = tree.path("home");
    const QString relative = "home/keep/notes.txt";

    for (Mode mode : Remover::allModes) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        // Recreated each mode, because the previous iteration removed it.
        tree.file("home/junk/twice.log", 4096);
        const auto before = snapshot(tree.root());
        // Each of these is confirmed refused by the guard first, so that its message can serve as
        // the expected reason.
        const QStringList refusedOnes = {"/", homeFolder, toSystem, relative};
        for (const QString& location : refusedOnes) {
            EXPECT_FALSE(SafetyGuard::verdict(location, true).allowed) << location.toStdString();
        }

        // Duplicates and a vanished path sit among refused ones. Expected: only the first twice is
        // removed, the second adds neither count nor failure, and the vanished path is skipped
        // without a failure.
        const CleanupReport report = Remover(mode).remove(
            planLocations({"/", homeFolder, twice, twice, vanished, toSystem, traversal, relative}), true);

        QStringList expected;
        for (const QString& location : refusedOnes) {
            expected << location + " -> " + SafetyGuard::verdict(location, true).message;
        }
        // Failures keep input order. The traversal, with its own fixed text, falls between the
        // link to /usr/bin and the relative path.
        expected.insert(3, traversal + " -> Path contains a parent traversal.");
        EXPECT_EQ(reasons(report), expected);
        EXPECT_EQ(report.removed, 1);
        EXPECT_EQ(report.reclaimed, 4096);
        EXPECT_EQ(contents(kept), "keep me");
        // The removed file, and the data folder the Trash lives in, are the only paths allowed to
        // differ.
        const QStringList changed = {twice, tree.path("home/.local")};
        EXPECT_EQ(outside(snapshot(tree.root()), changed), outside(before, changed));
    }
}

// A folder moved to the Trash counts the size its scan measured when it
// listed it, rather than be walked again in the can; a file counts what its
// last look found, which costs nothing more.
TEST_F(RemoverTest, TheTrashCountsAFoldersSizeFromItsPlan)
{
    const QString folder = tree.folder("home/.cache/app");
    tree.file("home/.cache/app/a.bin", 5000);
    const QString file = tree.file("home/.cache/log.txt", 3000);
    ScanItem listedFolder;
    listedFolder.url = folder;
    // Deliberately unlike the folder's real size: a matching reclaimed total proves the plan's
    // figure was used.
    listedFolder.size = 123456;
    listedFolder.planned = platform::planLocation(folder);
    ScanItem listedFile;
    listedFile.url = file;
    // A file's planned size is ignored. Below it counts what its trashed copy measures.
    listedFile.size = 1;
    listedFile.planned = platform::planLocation(file);
    EXPECT_EQ(listedFolder.location().size, 123456);

    const CleanupReport report = Remover(Mode::trash).remove({listedFolder.location(), listedFile.location()}, false);

    EXPECT_EQ(reasons(report), QStringList{});
    EXPECT_EQ(report.removed, 2);
    EXPECT_EQ(report.reclaimed, 123456 + FS::size(homeTrash() + "/files/log.txt"));
}

TEST_F(RemoverTest, TrashEntriesAreDeletedForGoodWithTheirInfo)
{
    const QString volume = tree.folder("Volume");
    // Volume is its own mount, so its item goes to the volume's .Trash-uid can, not the home
    // Trash.
    platform::Seam<QList<platform::MountEntry>>::Override volumeMounted(platform::mountTable(),
                                                                        test::mountsAt({"/", volume}));
    const QString file = tree.file("home/old.log", 4096);
    const QString other = tree.file("home/other.log", 4096);
    const QString onVolume = tree.file("Volume/clip.mov", 8192);

    const CleanupReport moved = Remover(Mode::trash).remove(planLocations({file, other, onVolume}), false);
    ASSERT_EQ(reasons(moved), QStringList{});
    EXPECT_EQ(moved.removed, 3);
    const QString trashed = homeTrash() + "/files/old.log";
    const QString volumeCan = volume + "/.Trash-" + QString::number(getuid());
    ASSERT_TRUE(FS::exists(trashed));
    ASSERT_TRUE(FS::exists(homeTrash() + "/info/old.log.trashinfo"));
    ASSERT_TRUE(FS::exists(volumeCan + "/files/clip.mov"));
    const auto before = snapshot(tree.root());

    // Moving an entry of the Trash into the Trash again would reclaim nothing:
    // in trash mode it is deleted for good, like in the other modes.
    const CleanupReport emptied = Remover(Mode::trash).remove(planLocations({trashed}), false);
    EXPECT_EQ(reasons(emptied), QStringList{});
    EXPECT_EQ(emptied.removed, 1);
    EXPECT_EQ(emptied.reclaimed, 4096);
    EXPECT_FALSE(FS::exists(trashed));
    EXPECT_FALSE(FS::exists(homeTrash() + "/info/old.log.trashinfo"));
    // No second copy under a new name: the entry was deleted, not trashed again.
    EXPECT_FALSE(FS::exists(homeTrash() + "/files/old.log.2"));

    // Shredding an entry of the volume's can removes its .trashinfo as well.
    const CleanupReport shredded = Remover(Mode::shred).remove(planLocations({volumeCan + "/files/clip.mov"}), false);
    EXPECT_EQ(reasons(shredded), QStringList{});
    EXPECT_FALSE(FS::exists(volumeCan + "/info/clip.mov.trashinfo"));

    const QStringList gone = {trashed, homeTrash() + "/info/old.log.trashinfo", volumeCan + "/files/clip.mov",
                              volumeCan + "/info/clip.mov.trashinfo"};
    // Exactly the four paths are gone, nothing else changed.
    EXPECT_EQ(snapshot(tree.root()), outside(before, gone));
}

TEST_F(RemoverTest, AnItemNoTrashCanTakeStaysAndFails)
{
    const QString volume = tree.folder("Volume");
    // A plain file takes the name the volume's can would need, so no can can be made or used
    // there.
    tree.file("Volume/.Trash-" + QString::number(getuid()), 1);
    platform::Seam<QList<platform::MountEntry>>::Override volumeMounted(platform::mountTable(),
                                                                        test::mountsAt({"/", volume}));
    const QString item = tree.file("Volume/keep.iso", 4096);

    const CleanupReport report = Remover(Mode::trash).remove(planLocations({item}), false);

    EXPECT_EQ(
        reasons(report),
        QStringList{item + " -> "
                    + QString::fromUtf8("Could not move \u201Ckeep.iso\u201D to the Trash: The volume has no Trash "
                                        "folder you may use.")});
    EXPECT_EQ(report.removed, 0);
    EXPECT_EQ(report.reclaimed, 0);
    // Trash mode does not fall back to deleting: the item stays.
    EXPECT_TRUE(FS::exists(item));
}

TEST_F(RemoverTest, ProgressNamesEachLocationAndEndsWithTheLast)
{
    const QString a = tree.file("home/a", 1);
    const QString b = tree.file("home/b", 1);
    QList<std::pair<double, QString>> calls;
    const auto record = [&](double fraction, const QString& location) { calls.append({fraction, location}); };

    Remover(Mode::permanent).remove(planLocations({a, b}), false, record);
    // Before each location, the fraction done so far (0 of 2, then 1 of 2) with that location,
    // then 1.0 with the last one.
    EXPECT_EQ(calls, (QList<std::pair<double, QString>>{{0.0, a}, {0.5, b}, {1.0, b}}));

    calls.clear();
    const CleanupReport report = Remover(Mode::permanent).remove({}, false, record);
    // With nothing to remove, one final call reports the home folder.
    EXPECT_EQ(calls, (QList<std::pair<double, QString>>{{1.0, tree.path("home")}}));
    EXPECT_EQ(report.removed, 0);
    EXPECT_EQ(report.reclaimed, 0);
    EXPECT_TRUE(report.failures.isEmpty());
    EXPECT_GE(report.duration, 0.0);
}

// A stop request is heard between locations: what was removed stays counted,
// and every location not reached stays where it was, reported as stopped.
TEST_F(RemoverTest, AStoppedRunLeavesTheRestAndSaysSo)
{
    for (Mode mode : Remover::allModes) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        const QString a = tree.file("home/a", 4096);
        const QString b = tree.file("home/b", 1);
        const QString c = tree.folder("home/c");
        tree.file("home/c/inner", 1);
        const qint64 bytesOfA = FS::size(a);
        int asked = 0;

        const CleanupReport report =
            Remover(mode).remove(planLocations({a, b, c}), false, {}, [&asked] { return ++asked > 1; });

        EXPECT_EQ(report.removed, 1);
        EXPECT_EQ(report.reclaimed, bytesOfA);
        EXPECT_FALSE(FS::exists(a));
        EXPECT_TRUE(FS::exists(b));
        EXPECT_TRUE(FS::exists(tree.path("home/c/inner")));
        ASSERT_EQ(report.failures.size(), 2);
        EXPECT_EQ(report.failures[0].url, b);
        EXPECT_EQ(report.failures[1].url, c);
        // ECANCELED marks a stop rather than an error of the location.
        EXPECT_EQ(report.failures[0].error, ECANCELED);
        // Cleared so the next mode finds fresh files and an empty Trash.
        QDir(tree.path("home/c")).removeRecursively();
        QFile::remove(b);
        QDir(homeTrash()).removeRecursively();
    }
}

namespace {

// A user id other than root's. It owns nothing in the tree until own hands it something.
constexpr uid_t nobody = 65534;

// Runs the removal in a child process acting as another user, so that rights
// are checked even though the tests run as root, and returns its report.
CleanupReport removeAs(uid_t user, Mode mode, const QStringList& locations)
{
    // Planned here, before the child switches user, so only the act runs with the other user's
    // rights.
    const QList<platform::PlannedLocation> planned = planLocations(locations);
    const std::optional<CleanupReport> report =
        test::reportAsUser(user, [&] { return Remover(mode).remove(planned, true); });
    if (!report) {
        ADD_FAILURE() << "no report from the child";
        // An empty report, with the test marked failed, rather than a stop.
        return {};
    }
    return *report;
}

void own(const QString& path, uid_t user, mode_t mode)
{
    // Owner and group are both set to the same id.
    EXPECT_EQ(::chown(QFile::encodeName(path).constData(), user, user), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

TEST_F(RemoverTest, MissingRightsAreFailuresThatSayPermission)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    // Folders are owned by root and the Trash folders by the user, so trash mode has a can it may
    // use and only the rights under test are missing.
    own(tree.root(), 0, 0755);
    for (const char* folder : {"home/.local", "home/.local/share", "home/.local/share/Trash",
                               "home/.local/share/Trash/files", "home/.local/share/Trash/info"}) {
        own(tree.folder(folder), nobody, 0700);
    }
    // Not the user's folder: its entries cannot be removed (EACCES).
    const QString locked = tree.file("home/locked/theirs-to-keep.txt", QByteArray("locked"));
    // The file is the user's, but its folder, made by the tree under root, is not: the user cannot
    // unlink it.
    own(locked, nobody, 0644);
    // A shared sticky folder: another user's file cannot be removed (EPERM).
    const QString sticky = tree.file("home/shared/root-owned.txt", QByteArray("sticky"));
    // Root-owned and sticky, holding a root-owned file: the user may write in the folder but not
    // remove another's entry.
    own(tree.path("home/shared"), 0, 01777);
    // The user's folder holding someone else's read-only file: it could be
    // deleted but not overwritten, so shredding must leave it.
    const QString foreign = tree.file("home/mine/foreign.txt", QByteArray("foreign"));
    own(foreign, 0, 0444);
    // The user's own read-only file: write access is granted back for shredding.
    const QString readOnly = tree.file("home/mine/read-only.txt", QByteArray(3000, 'r'));
    own(readOnly, nobody, 0444);
    // Set after the files were made, so the user may unlink entries in the folder.
    own(tree.path("home/mine"), nobody, 0755);

    for (Mode mode : Remover::allModes) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        // Taken anew each mode, because trash mode may touch the home's data folder, not this one.
        const auto before = snapshot(tree.path("home/shared"));
        const CleanupReport report = removeAs(nobody, mode, {locked, sticky});
        EXPECT_EQ(report.removed, 0);
        EXPECT_EQ(report.reclaimed, 0);
        ASSERT_EQ(report.failures.size(), 2) << reasons(report).join('\n').toStdString();
        for (const CleanupReport::Failure& failure : report.failures) {
            EXPECT_TRUE(failure.reason.contains("permission", Qt::CaseInsensitive)) << failure.reason.toStdString();
            // The uninstaller's retry looks at the error, never at the text.
            EXPECT_TRUE(failure.error == EACCES || failure.error == EPERM) << failure.error;
        }
        EXPECT_TRUE(FS::exists(locked));
        EXPECT_EQ(snapshot(tree.path("home/shared")), before);
        // A file its folder will not let go is not overwritten either.
        EXPECT_EQ(contents(locked), "locked");
    }
    // Permanent mode reports the sticky refusal with its exact text, EPERM's wording.
    EXPECT_EQ(reasons(removeAs(nobody, Mode::permanent, {sticky})),
              QStringList{sticky + " -> "
                          + QString::fromUtf8("Could not remove \u201Croot-owned.txt\u201D: "
                                              "Permission denied (operation not permitted)")});

    // foreign could be unlinked but not overwritten, so it stays. readOnly is the user's own, so
    // it is shredded and removed: one removal.
    const CleanupReport shredded = removeAs(nobody, Mode::shred, {foreign, readOnly});
    EXPECT_EQ(reasons(shredded),
              QStringList{foreign + " -> "
                          + QString::fromUtf8("Could not overwrite \u201Cforeign.txt\u201D: Permission denied")});
    EXPECT_EQ(contents(foreign), "foreign");
    EXPECT_EQ(shredded.removed, 1);
    EXPECT_FALSE(FS::exists(readOnly));
}

TEST_F(RemoverTest, RemovesATreeDeeperThanTheDescriptorLimit)
{
    for (const Mode mode : {Mode::permanent, Mode::shred}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        // A chain thousands of folders deep, plus a sibling file that must survive.
        const QString top = tree.deepChain("home/deep", 3000, 5000);
        tree.file("home/deep/beside", 100);
        const qint64 size = FS::size(top);
        EXPECT_GE(size, 5000);
        CleanupReport report;
        {
            // Far fewer descriptors than levels, so the walk cannot keep one open for every folder
            // on its path. The limit applies only within this block.
            test::ScopedOpenFileLimit limit(256);
            report = Remover(mode).remove(planLocations({top}), false);
        }
        EXPECT_EQ(reasons(report), QStringList{});
        EXPECT_EQ(report.removed, 1);
        EXPECT_EQ(report.reclaimed, size);
        EXPECT_FALSE(FS::exists(top));
    }
}

TEST_F(RemoverTest, AParentReplacedByALinkAfterThePlanIsRefusedInEveryMode)
{
    const QString volume = tree.folder("Volume");
    platform::Seam<QList<platform::MountEntry>>::Override volumeMounted(platform::mountTable(),
                                                                        test::mountsAt({"/", volume}));
    struct Case {
        const char* name;
        QString itemBase; // where the selected item lies
        QString decoyBase; // where the link now leads
    };
    // The link may cross from one mount to another in either direction. The refusal must hold for
    // each.
    const QList<Case> cases = {
        {"same volume", "home/same", "home/decoy-same"},
        {"from a volume to the home", "Volume/across", "home/decoy-across"},
        {"from the home to a volume", "home/onward", "Volume/decoy-onward"},
    };
    for (const Case& c : cases) {
        for (Mode mode : Remover::allModes) {
            SCOPED_TRACE(std::string(c.name) + " / " + rawValue(mode).toStdString());
            const QString base = c.itemBase + "/" + rawValue(mode);
            const QString decoy = c.decoyBase + "/" + rawValue(mode);
            const QString item = tree.file(base + "/parent/child", QByteArray(5000, 'x'));
            const QString folderItem = tree.folder(base + "/parent/folder");
            tree.file(base + "/parent/folder/inner", QByteArray("inner"));
            tree.file(decoy + "/child", QByteArray("decoy's own file"));
            tree.file(decoy + "/folder/inner", QByteArray("decoy's own folder"));
            const QString untouched = tree.file(base + "/other.txt", 4096);
            QMap<QString, QByteArray> atAction;
            // Progress runs just before a location is acted on, so the swap lands after planning
            // but before the act on item.
            const auto swapParent = [&](double, const QString& location) {
                if (location == item) {
                    ASSERT_TRUE(QFile::rename(tree.path(base + "/parent"), tree.path(base + "/moved-aside")));
                    tree.symlink(base + "/parent", tree.path(decoy));
                    atAction = snapshot(tree.root());
                }
            };

            const CleanupReport report =
                Remover(mode).remove(planLocations({item, folderItem, untouched}), false, swapParent);

            // Both items under the swapped parent are refused as changed, neither followed into
            // the decoy.
            EXPECT_EQ(reasons(report),
                      (QStringList{item + " -> The location changed since the scan",
                                   folderItem + " -> The location changed since the scan"}));
            // Only untouched, 4096 bytes, is removed and counted.
            EXPECT_EQ(report.removed, 1);
            EXPECT_EQ(report.reclaimed, 4096);
            EXPECT_FALSE(FS::exists(untouched));
            // Nothing but the one item left in the selection changed: not the decoy,
            // not the moved parent.
            const QStringList changed = {untouched, tree.path("home/.local"),
                                         volume + "/.Trash-" + QString::number(getuid())};
            EXPECT_EQ(outside(snapshot(tree.root()), changed), outside(atAction, changed));
            EXPECT_EQ(contents(tree.path(decoy + "/child")), "decoy's own file");
            // The real parent's child survives intact where it was moved.
            EXPECT_EQ(contents(tree.path(base + "/moved-aside/child")), QByteArray(5000, 'x'));
        }
    }
}

TEST_F(RemoverTest, ALinkDeeperOnTheWayIsRefusedAndAVanishedParentIsSkipped)
{
    const QString item = tree.file("home/a/b/c/item.log", 4096);
    const QString gone = tree.file("home/gone/item.log", 4096);
    tree.file("home/decoy/b/c/item.log", QByteArray("decoy"));
    const auto swap = [&](double, const QString& location) {
        if (location == item) {
            ASSERT_TRUE(QFile::rename(tree.path("home/a"), tree.path("home/a-aside")));
            tree.symlink("home/a", tree.path("home/decoy"));
            // gone's parent disappears at the same moment, to show a vanished location is skipped
            // rather than reported.
            QDir(tree.path("home/gone")).removeRecursively();
        }
    };
    for (Mode mode : Remover::allModes) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        // Undoes the previous mode's swap: the moved-aside tree and the link go, and both items
        // are made again.
        QDir(tree.path("home/a-aside")).removeRecursively();
        QFile::remove(tree.path("home/a"));
        tree.file("home/a/b/c/item.log", 4096);
        tree.file("home/gone/item.log", 4096);

        const CleanupReport report = Remover(mode).remove(planLocations({item, gone}), false, swap);

        // Only the item behind the link fails. gone is neither a failure nor a removal.
        EXPECT_EQ(reasons(report), QStringList{item + " -> The location changed since the scan"});
        EXPECT_EQ(report.removed, 0);
        EXPECT_EQ(contents(tree.path("home/decoy/b/c/item.log")), "decoy");
        EXPECT_TRUE(FS::exists(tree.path("home/a-aside/b/c/item.log")));
    }
}
