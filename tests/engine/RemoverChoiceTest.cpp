#include "engine/apps/AppCatalog.h"
#include "engine/removal/Remover.h"
#include "engine/scanners/DuplicatesScanner.h"
#include "engine/scanners/LargeOldFilesScanner.h"
#include "engine/scanners/SystemJunkScanner.h"
#include "platform/files/FileWriter.h"
#include "platform/machine/Clock.h"
#include "shared/FileSystem.h"
#include "support/CleanupReasons.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/PatternedBytes.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::contents;
using harborlite::test::FixtureTree;
using harborlite::test::outside;
using harborlite::test::reasons;
using harborlite::test::snapshot;
using Mode = Remover::Mode;

namespace {

constexpr qint64 MiB = 1 << 20;
const QDateTime kNow(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);

// A home holding what three scanners offer: two copies of one report
// (Duplicates lists the newer), a download left unused for a year (Large &
// Old Files) and a program's log in the user's cache (User Cache Files).
struct ChoiceWorld {
    FixtureTree tree;
    test::FixtureHome home{tree};
    platform::Seam<QDateTime>::Override clock{platform::clock(), kNow};
    QString copy = tree.path("home/Documents/report copy.pdf");
    QString download = tree.path("home/Downloads/big.iso");
    QString log = tree.path("home/.cache/app.log");

    ChoiceWorld()
    {
        const QByteArray report = test::patternedBytes(300'000, 1);
        tree.file("home/Documents/report.pdf", report);
        tree.setTimes("home/Documents/report.pdf", kNow.addDays(-30));
        tree.file("home/Documents/report copy.pdf", report);
        tree.setTimes("home/Documents/report copy.pdf", kNow.addDays(-10));
        tree.file("home/Downloads/big.iso", test::patternedBytes(2 * MiB, 2));
        tree.setTimes("home/Downloads/big.iso", kNow.addDays(-400), kNow.addDays(-400));
        tree.file("home/.cache/app.log", test::patternedBytes(5000, 3));
    }

    // Every item the three scanners offer now, by location, planned as a
    // scan plans it.
    QMap<QString, platform::PlannedLocation> offered() const
    {
        const auto quiet = [](const ScanProgress&) {};
        const auto never = [] { return false; };
        QMap<QString, platform::PlannedLocation> found;
        for (CategoryResult result :
             {DuplicatesScanner(1000, QStringList{tree.path("home/Documents")}).scan(quiet, never),
              LargeOldFilesScanner(MiB, 180).scan(quiet, never),
              SystemJunkScanner(tree.path("shared/Library"),
                                AppCatalog({tree.path("apps")}, tree.path("shared/Library")))
                  .scan(quiet, never)}) {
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

// Saves `bytes` at `path` as an editor or a program saves: a new file
// written beside it and renamed over it.
void saveAnew(const QString& path, const QByteArray& bytes)
{
    const QString written = path + ".saving";
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_EQ(::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()), 0);
}

// Adds bytes at the end of the file, which stays the same file.
void growInPlace(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write("more"), 4);
}

// Dates the file a minute later than it was, its bytes as they were.
void dateAgain(const QString& path)
{
    struct stat st { };
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 60, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

// What a scan chose for what it holds (a copy of another file, a large file
// unused for long) is removed only while it is the file the scan chose, in
// every mode: saved anew under its name, or for a copy changed in length or
// date where it is, it stays as it now is and the item fails as changed. A
// cache is chosen for where it lies: a log its program saved anew since is
// still the log to remove, unless it is shredded.
TEST(RemoverChoiceTest, AFileChosenForWhatItHoldsIsRemovedOnlyWhileItIsThatFile)
{
    enum class Item { copy, download, log };
    struct Row {
        const char* name;
        Item item;
        std::function<void(const QString& path)> change; // after the plan
        // In which modes the item is removed; it fails as changed in the others.
        QList<Mode> removedIn;
    };
    const QList<Mode> everyMode = {Mode::trash, Mode::permanent, Mode::shred};
    const QList<Row> rows = {
        {"a copy as it was compared", Item::copy, {}, everyMode},
        {"a large file as it was listed", Item::download, {}, everyMode},
        {"a copy saved anew", Item::copy, [](const QString& p) { saveAnew(p, test::patternedBytes(300'000, 9)); }, {}},
        {"a large file saved anew",
         Item::download,
         [](const QString& p) { saveAnew(p, test::patternedBytes(MiB, 9)); },
         {}},
        {"a copy grown where it is", Item::copy, growInPlace, {}},
        {"a copy dated again where it is", Item::copy, dateAgain, {}},
        {"a log its program saved anew",
         Item::log,
         [](const QString& p) { saveAnew(p, test::patternedBytes(6000, 9)); },
         {Mode::trash, Mode::permanent}},
    };
    for (const Row& row : rows) {
        for (const Mode mode : Remover::allModes) {
            SCOPED_TRACE(std::string(row.name) + " / " + rawValue(mode).toStdString());
            ChoiceWorld world;
            const QMap<Item, QString> paths = {
                {Item::copy, world.copy}, {Item::download, world.download}, {Item::log, world.log}};
            const QString path = paths[row.item];
            const QMap<QString, platform::PlannedLocation> offered = world.offered();
            ASSERT_TRUE(offered.contains(path)) << path.toStdString();
            if (row.change) {
                row.change(path);
            }
            const QByteArray now = contents(path);
            const auto before = snapshot(world.tree.root());

            const CleanupReport report = Remover(mode).remove({offered[path]}, true);

            if (row.removedIn.contains(mode)) {
                EXPECT_EQ(reasons(report), QStringList{});
                EXPECT_EQ(report.removed, 1);
                EXPECT_FALSE(QFileInfo::exists(path));
                const QString data = world.tree.path("home/.local");
                EXPECT_EQ(outside(snapshot(world.tree.root()), {data}), outside(before, {path, data}));
            } else {
                EXPECT_EQ(reasons(report), QStringList{path + " -> The location changed since the scan"});
                EXPECT_EQ(report.removed, 0);
                EXPECT_EQ(report.reclaimed, 0);
                EXPECT_EQ(contents(path), now);
                EXPECT_EQ(snapshot(world.tree.root()), before);
            }
        }
    }
}

// A file saved under a name of a folder being shredded while the file that
// bore the name is overwritten (an editor's save: a new file written beside
// it and renamed over it) is not the file overwritten: it stays whole under
// its name, and the folder fails saying so.
TEST(RemoverChoiceTest, AFileSavedIntoAFolderWhileItIsShreddedStaysWhole)
{
    FixtureTree tree;
    test::FixtureHome home{tree};
    const QString folder = tree.folder("home/Documents/drafts");
    const QString draft = tree.file("home/Documents/drafts/draft.odt", test::patternedBytes(3 * MiB, 4));
    tree.file("home/Documents/drafts/notes.txt", test::patternedBytes(5000, 5));
    struct stat planned { };
    ASSERT_EQ(::lstat(QFile::encodeName(draft).constData(), &planned), 0);
    const QByteArray saved = test::patternedBytes(400'000, 6);
    int saves = 0;
    const platform::FileWriter real = platform::realFileWriter();
    // The save comes while the first chunk of the draft that was there is written.
    const platform::FileWriter writer{[&](int fd, const char* data, std::size_t size, off_t offset) {
                                          struct stat written { };
                                          if (saves == 0 && ::fstat(fd, &written) == 0
                                              && written.st_ino == planned.st_ino) {
                                              saveAnew(draft, saved);
                                              ++saves;
                                          }
                                          return real.writeAt(fd, data, size, offset);
                                      },
                                      real.sync};

    const CleanupReport report = Remover(Mode::shred, writer).remove(platform::planLocations({folder}), true);

    EXPECT_EQ(saves, 1);
    EXPECT_EQ(contents(draft), saved);
    EXPECT_EQ(
        reasons(report),
        QStringList{folder + " -> "
                    + QString::fromUtf8("\u201Cdrafts\u201D was only partly removed: \u201Cdraft.odt\u201D changed "
                                        "while it was being shredded; the file now under its name was left as "
                                        "it is.")});
    EXPECT_TRUE(report.failures.value(0).partly);
    EXPECT_EQ(report.removed, 0);
    EXPECT_EQ(report.reclaimed, 0);
}
