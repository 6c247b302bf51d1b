#include "engine/apps/AppCatalog.h"
#include "engine/removal/FilesInHand.h"
#include "engine/removal/Remover.h"
#include "engine/scanners/LargeOldFilesScanner.h"
#include "engine/scanners/SystemJunkScanner.h"
#include "platform/files/FileWriter.h"
#include "platform/machine/Clock.h"
#include "shared/FileSystem.h"
#include "support/CleanupReasons.h"
#include "support/ConditionWait.h"
#include "support/EventWait.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::bytesOf;
using harborlite::test::contents;
using harborlite::test::FixtureTree;
using harborlite::test::reasons;
using Mode = Remover::Mode;

namespace {

constexpr qint64 MiB = 1 << 20;
// A download's length is seldom a whole number of blocks: its last block has
// slack past its end, which a shred overwrites too.
constexpr qint64 kDownloadBytes = 8 * MiB + 1000;
const QDateTime kNow(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);

// A home holding what two scanners offer: a cache folder of 121 small files
// (User Cache Files) and a large download left unused for a year (Large &
// Old Files), each planned by its scanner as a scan plans it.
struct CutWorld {
    FixtureTree tree;
    test::FixtureHome home{tree};
    platform::Seam<QDateTime>::Override clock{platform::clock(), kNow};
    QString cache = tree.folder("home/.cache/big");
    QString download = tree.path("home/Downloads/big.iso");

    CutWorld()
    {
        tree.file("home/.cache/big/.hidden", QByteArray(4096, 'h'));
        for (const char* sub : {"a", "b", "c", "d"}) {
            for (int i = 0; i < 30; ++i) {
                tree.file(QString("home/.cache/big/%1/%2.bin").arg(sub).arg(i, 2, 10, QChar('0')),
                          QByteArray(4096, 'x'));
            }
        }
        tree.file("home/Downloads/big.iso", QByteArray(kDownloadBytes, 'x'));
        leaveUnused();
    }

    // The download, where it is, was last used a year ago, whatever read it since.
    void leaveUnused()
    {
        if (FS::exists(download)) {
            tree.setTimes("home/Downloads/big.iso", kNow.addDays(-400), kNow.addDays(-400));
        }
    }

    QString can() const { return tree.path("home/.local/share/Trash"); }

    // Every item the two scanners offer now, by location, planned.
    QMap<QString, platform::PlannedLocation> offered() const
    {
        const auto quiet = [](const ScanProgress&) {};
        const auto never = [] { return false; };
        QMap<QString, platform::PlannedLocation> found;
        for (CategoryResult result : {SystemJunkScanner(tree.path("shared/Library"),
                                                        AppCatalog({tree.path("apps")}, tree.path("shared/Library")))
                                          .scan(quiet, never),
                                      LargeOldFilesScanner(MiB, 180).scan(quiet, never)}) {
            CategoryScanner::planLocations(result);
            for (const ScanGroup& group : result.groups) {
                for (const ScanItem& item : group.items) {
                    found.insert(item.url, item.location());
                }
            }
        }
        return found;
    }
};

// Runs `removal` in a child process and kills it (SIGKILL, as a logout or a
// power cut ends it) once it reaches the cut: `removal` is handed the cut,
// which tells the parent through a pipe and waits there. True when the child
// reached it.
bool killAtTheCut(const std::function<void(const std::function<void()>& cut)>& removal)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        removal([fd = channel[1]] {
            const char reached = '!';
            if (::write(fd, &reached, 1) == 1) {
                for (;;) {
                    ::pause();
                }
            }
        });
        ::_exit(0);
    }
    ::close(channel[1]);
    pollfd wait{channel[0], POLLIN, 0};
    char reached = 0;
    const bool told = ::poll(&wait, 1, test::kWaitLimitMilliseconds) == 1 && ::read(channel[0], &reached, 1) == 1;
    ::close(channel[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return told;
}

} // namespace

// A removal killed at any moment leaves what it has not removed under its own
// name, where the scanner that offered it offers it again (as after `rm -rf`),
// or whole in the Trash with its info file: never under a hidden name of ours.
TEST(RemoverCutTest, ARunKilledMidwayLeavesTheRestUnderItsOwnName)
{
    enum class Cut {
        checked, // when the n-th location has been compared with its plan
        poll, // at the n-th stop poll, between entries
        write, // in the n-th write of shredding
        flush, // in the n-th flush of shredding, each file overwritten whole
    };
    enum class Item { cache, download };
    struct Row {
        const char* name;
        Mode mode;
        QList<Item> items;
        Cut cut;
        int at;
        // Where each item is once the child is killed.
        QList<Item> inPlace;
        QList<Item> inTheTrash = {};
    };
    const QList<Row> rows = {
        {"a folder removed for good, cut between its entries",
         Mode::permanent,
         {Item::cache},
         Cut::poll,
         3,
         {Item::cache}},
        {"a folder removed for good, cut deeper in", Mode::permanent, {Item::cache}, Cut::poll, 70, {Item::cache}},
        {"a folder shredded, cut between its files", Mode::shred, {Item::cache}, Cut::poll, 3, {Item::cache}},
        {"a folder shredded, cut while a file is overwritten",
         Mode::shred,
         {Item::cache},
         Cut::write,
         20,
         {Item::cache}},
        {"a large file shredded, cut at a quarter", Mode::shred, {Item::download}, Cut::write, 3, {Item::download}},
        {"a large file shredded, cut past half", Mode::shred, {Item::download}, Cut::write, 6, {Item::download}},
        {"a large file shredded, cut while it is flushed",
         Mode::shred,
         {Item::download},
         Cut::flush,
         1,
         {Item::download}},
        {"a folder shredded, cut while a file is flushed", Mode::shred, {Item::cache}, Cut::flush, 7, {Item::cache}},
        {"a large file removed for good, cut before its unlink",
         Mode::permanent,
         {Item::download},
         Cut::checked,
         1,
         {Item::download}},
        {"both moved to the Trash, cut before the first move",
         Mode::trash,
         {Item::cache, Item::download},
         Cut::checked,
         1,
         {Item::cache, Item::download}},
        {"both moved to the Trash, cut after the folder moved",
         Mode::trash,
         {Item::cache, Item::download},
         Cut::checked,
         2,
         {Item::download},
         {Item::cache}},
        {"both moved to the Trash, cut after the file moved",
         Mode::trash,
         {Item::download, Item::cache},
         Cut::checked,
         2,
         {Item::cache},
         {Item::download}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CutWorld world;
        const QMap<Item, QString> paths = {{Item::cache, world.cache}, {Item::download, world.download}};
        const QMap<QString, platform::PlannedLocation> offered = world.offered();
        QList<platform::PlannedLocation> planned;
        QMap<Item, QMap<QString, QByteArray>> before;
        for (const Item item : row.items) {
            ASSERT_TRUE(offered.contains(paths[item])) << paths[item].toStdString();
            planned << offered[paths[item]];
            before[item] = bytesOf(paths[item]);
        }
        world.leaveUnused();

        const bool reached = killAtTheCut([&](const std::function<void()>& cut) {
            int calls = 0;
            const auto at = [&](Cut point) {
                if (point == row.cut && ++calls == row.at) {
                    cut();
                }
            };
            const platform::FileWriter real = platform::realFileWriter();
            const platform::FileWriter writer{[&](int fd, const char* data, std::size_t size, off_t offset) {
                                                  at(Cut::write);
                                                  return real.writeAt(fd, data, size, offset);
                                              },
                                              [&](int fd) {
                                                  at(Cut::flush);
                                                  return real.sync(fd);
                                              }};
            Remover(row.mode, writer, [&](const platform::PlannedLocation&) {
                at(Cut::checked);
            }).remove(planned, true, {}, [&] {
                at(Cut::poll);
                return false;
            });
        });

        EXPECT_TRUE(reached) << "the removal never reached the cut";
        if (!reached) {
            continue;
        }
        EXPECT_EQ(test::namesOfOurOwn(world.tree.root()), QStringList{});
        const QMap<QString, platform::PlannedLocation> again = world.offered();
        for (const Item item : row.inPlace) {
            const QString path = paths[item];
            EXPECT_TRUE(again.contains(path)) << "not offered again: " << path.toStdString();
            if (item == Item::download) {
                // Its length too, though the slack past its end was overwritten.
                EXPECT_EQ(QFileInfo(path).size(), kDownloadBytes);
            }
            if (row.cut == Cut::checked) {
                EXPECT_EQ(bytesOf(path), before[item]);
            }
        }
        for (const Item item : row.inTheTrash) {
            const QString name = QFileInfo(paths[item]).fileName();
            EXPECT_FALSE(FS::exists(paths[item]));
            EXPECT_EQ(bytesOf(world.can() + "/files/" + name), before[item]);
            EXPECT_TRUE(contents(world.can() + "/info/" + name + ".trashinfo")
                            .contains("Path=" + QFile::encodeName(paths[item]).toPercentEncoding("/")));
        }
    }
}

// A stop request is heard between the entries of a folder too: the folder in
// hand keeps what it reclaimed (counted, though the folder is not removed), a
// small file being shredded (one chunk) is finished first, and the rest stays
// in place under its own name, the location failing as stopped.
TEST(RemoverCutTest, AStopBetweenEntriesKeepsWhatWentAndLeavesTheRest)
{
    for (const Mode mode : {Mode::permanent, Mode::shred}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        CutWorld world;
        const QMap<QString, platform::PlannedLocation> offered = world.offered();
        const qint64 sizeBefore = FS::size(world.cache);
        const qint64 perFile = FS::allocatedSize(world.cache + "/.hidden");
        const auto downloadBefore = bytesOf(world.download);
        world.leaveUnused();
        bool stop = false;
        int polls = 0;
        int shredded = 0;
        const platform::FileWriter real = platform::realFileWriter();
        // Removing: the stop comes at the sixth poll, after ".hidden", "a" and
        // two files in "a". Shredding: in the middle of the fifth file's overwrite.
        const platform::FileWriter writer{[&](int fd, const char* data, std::size_t size, off_t offset) {
                                              stop = stop || ++shredded == 5;
                                              return real.writeAt(fd, data, size, offset);
                                          },
                                          real.sync};
        const auto isCancelled = [&] { return stop || (mode == Mode::permanent && ++polls == 6); };

        const CleanupReport report =
            Remover(mode, writer).remove({offered[world.cache], offered[world.download]}, true, {}, [&] {
                return isCancelled();
            });

        const qint64 sizeAfter = FS::size(world.cache);
        EXPECT_EQ(reasons(report),
                  (QStringList{world.cache
                                   + " -> The removal was stopped partway; what is left of this item is still "
                                     "in its place.",
                               world.download + " -> The removal was stopped before it reached this item."}));
        EXPECT_EQ(report.failures.value(0).error, ECANCELED);
        EXPECT_EQ(report.removed, 0);
        EXPECT_EQ(report.reclaimed, sizeBefore - sizeAfter);
        EXPECT_EQ(sizeBefore - sizeAfter, (mode == Mode::shred ? 5 : 3) * perFile);
        EXPECT_TRUE(world.offered().contains(world.cache));
        EXPECT_EQ(bytesOf(world.download), downloadBefore);
    }
}

namespace {

struct stat statOf(const QString& path)
{
    struct stat st { };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Bytes that tell one stretch of a file from another.
QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        bytes[i] = char('a' + (i / 4096) % 26);
    }
    return bytes;
}

// A home holding a large download left unused for a year, alone or in a
// folder of its own; its bytes as they were.
struct LargeFileWorld {
    FixtureTree tree;
    test::FixtureHome home{tree};
    platform::Seam<QDateTime>::Override clock{platform::clock(), kNow};
    QString file;
    QByteArray content;
    struct stat before { };

    LargeFileWorld(const QString& relative, qint64 size)
        : file(tree.file(relative, patterned(size)))
        , content(patterned(size))
    {
        tree.setTimes(relative, kNow.addDays(-400), kNow.addDays(-400));
        before = statOf(file);
    }

    bool keepsItsLengthAndDate() const
    {
        const struct stat now = statOf(file);
        return now.st_size == before.st_size && sameTime(now.st_mtim, before.st_mtim);
    }

    bool offeredByLargeAndOld() const
    {
        CategoryResult result = LargeOldFilesScanner(MiB, 180).scan([](const ScanProgress&) {}, [] { return false; });
        for (const ScanGroup& group : result.groups) {
            for (const ScanItem& item : group.items) {
                if (item.url == file) {
                    return true;
                }
            }
        }
        return false;
    }
};

} // namespace

// The application's end asks a shred to stop, and it stops between two chunks
// of a large file, not at its end: the file stays under its own name, partly
// overwritten, with its length and its date, so Large & Old offers it again
// at once; the report says how much of it holds random bytes and that the
// rest is as it was.
TEST(RemoverCutTest, AStopBetweenChunksLeavesTheFilePartlyOverwrittenWithItsLengthAndDate)
{
    const QString partway = "The shred was stopped partway through \u201Cbig.iso\u201D: 2.1 MB of its 3.1 MB were "
                            "overwritten with random bytes and the rest is as it was; it keeps its name, its length "
                            "and its date.";
    struct Row {
        const char* name;
        QString planned;
        QString reason;
    };
    const Row rows[] = {
        {"the file chosen", "home/Downloads/big.iso", partway},
        {"a file of the folder chosen", "home/Downloads/folder",
         "The removal was stopped partway; what is left of this item is still in its place. " + partway},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString relative = row.planned.endsWith("folder") ? row.planned + "/big.iso" : row.planned;
        LargeFileWorld world(relative, 3 * MiB + 1000);
        int writes = 0;
        const platform::FileWriter real = platform::realFileWriter();
        const platform::FileWriter writer{[&](int fd, const char* data, std::size_t size, off_t offset) {
                                              ++writes;
                                              return real.writeAt(fd, data, size, offset);
                                          },
                                          real.sync};

        // The stop comes once two chunks are written.
        const CleanupReport report =
            Remover(Mode::shred, writer).remove({platform::planLocation(world.tree.path(row.planned))}, true, {}, [&] {
                return writes == 2;
            });

        EXPECT_EQ(writes, 2);
        EXPECT_EQ(reasons(report), QStringList{world.tree.path(row.planned) + " -> " + row.reason});
        EXPECT_EQ(report.failures.value(0).error, ECANCELED);
        EXPECT_EQ(report.removed, 0);
        EXPECT_EQ(report.reclaimed, 0);
        EXPECT_TRUE(world.keepsItsLengthAndDate());
        // Before its bytes are read, which makes it used.
        if (row.planned == relative) {
            EXPECT_TRUE(world.offeredByLargeAndOld());
        }
        const QByteArray now = contents(world.file);
        EXPECT_TRUE(now.left(MiB) != world.content.left(MiB)) << "the first chunk was not overwritten";
        EXPECT_TRUE(now.mid(MiB, MiB) != world.content.mid(MiB, MiB)) << "the second chunk was not overwritten";
        EXPECT_TRUE(now.mid(2 * MiB) == world.content.mid(2 * MiB)) << "the rest is not as it was";
    }
}

// The end cuts a shred held in a write (a stalled disk, a writer that does
// not return): the cut tells which file is held, what it was before (the
// held chunk has dated it, and one over the slack past its end has made it
// longer), how much of it holds random bytes and how much the chunk under way
// writes; from then on no chunk starts and the file is neither flushed nor
// removed; once the write returns the file has its length and date back, and
// the report says the shred stopped.
TEST(RemoverCutTest, TheEndsCutLetsNoChunkStartAndTellsWhatTheFileHeld)
{
    struct Row {
        const char* name;
        // Two chunks or more; the second is held.
        qint64 size;
        // The second chunk is the last, over the slack past the file's end.
        bool overTheSlack;
        QString reason;
    };
    const Row rows[] = {
        {"held in a chunk in the middle", 3 * MiB + 1000, false,
         "The shred was stopped partway through \u201Cbig.iso\u201D: 2.1 MB of its 3.1 MB were overwritten with "
         "random bytes and the rest is as it was; it keeps its name, its length and its date."},
        {"held in the chunk over the slack", 1'800'000, true,
         "The shred was stopped once \u201Cbig.iso\u201D was overwritten with random bytes, before it was removed; "
         "it keeps its name, its length and its date."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LargeFileWorld world("home/Downloads/big.iso", row.size);
        const qint64 allocated = qint64(world.before.st_blocks) * 512;
        ASSERT_GT(allocated, row.size) << "the file system leaves no slack in the last block";
        FilesInHand hand;
        std::atomic<int> writes = 0;
        std::promise<void> reached;
        std::promise<void> released;
        const std::shared_future<void> letGo = released.get_future().share();
        const platform::FileWriter real = platform::realFileWriter();
        const platform::FileWriter writer{[&](int fd, const char* data, std::size_t size, off_t offset) {
                                              const ssize_t written = real.writeAt(fd, data, size, offset);
                                              if (++writes == 2) {
                                                  reached.set_value();
                                                  letGo.wait();
                                              }
                                              return written;
                                          },
                                          real.sync};
        std::optional<CleanupReport> report;
        std::thread shred([&] {
            report = Remover(Mode::shred, writer, {}, &hand).remove({platform::planLocation(world.file)}, true);
        });
        ASSERT_TRUE(test::waitUntilReady(reached.get_future()));
        if (row.overTheSlack) {
            EXPECT_GT(statOf(world.file).st_size, row.size) << "the chunk over the slack made it longer";
        }
        EXPECT_FALSE(world.keepsItsLengthAndDate()) << "the kernel dated the held write";

        const std::vector<FilesInHand::Cut> cut = hand.cut();

        released.set_value();
        shred.join();
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_EQ(cut[0].path, world.file);
        EXPECT_EQ(cut[0].length, row.size);
        EXPECT_TRUE(sameTime(cut[0].modified, world.before.st_mtim));
        EXPECT_EQ(cut[0].overwritten, MiB);
        EXPECT_EQ(cut[0].writing, row.overTheSlack ? allocated - MiB : MiB);
        EXPECT_EQ(cut[0].total, allocated);
        EXPECT_TRUE(cut[0].file.isOpen());
        EXPECT_EQ(writes, 2) << "a chunk started after the cut";
        ASSERT_TRUE(report);
        EXPECT_EQ(reasons(*report), QStringList{world.file + " -> " + row.reason});
        EXPECT_EQ(report->removed, 0);
        EXPECT_TRUE(world.keepsItsLengthAndDate());
        EXPECT_TRUE(world.offeredByLargeAndOld());
    }
}
