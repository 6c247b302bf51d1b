#include "engine/removal/Remover.h"
#include "model/AppModelSetup.h"
#include "model/FakeEngine.h"
#include "model/ScanSession.h"
#include "model/SystemTools.h"
#include "platform/machine/Clock.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "platform/machine/XdgDataHome.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"
#include "shared/MemoryDefaults.h"
#include "support/ConditionWait.h"
#include "support/FixtureTree.h"
#include "support/Mounts.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using harborlite::test::Gate;
using harborlite::test::waitFor;

namespace {

// Lists cache files of the fixture home as System Junk, by the paths given.
class CacheScanner : public CategoryScanner {
public:
    explicit CacheScanner(QStringList files)
        : files_(std::move(files))
    {
    }

    ScanCategory category() const override { return ScanCategory::systemJunk; }
    CategoryResult scan(const ProgressCallback&, const CancelPredicate&) const override
    {
        ScanGroup group;
        group.title = "User Caches";
        for (const QString& file : files_) {
            ScanItem item;
            item.url = file;
            item.displayName = FS::lastPathComponent(file);
            item.size = FS::size(file);
            group.items.append(item);
        }
        return {ScanCategory::systemJunk, {group}, platform::now()};
    }

private:
    QStringList files_;
};

// The real remover, held at its first entry (checked, about to be acted on)
// until its run is asked to stop and the test wakes it.
struct HeldRemoval {
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    Gate gate;

    // The engine's removal through `held`.
    static decltype(ModelEngine::remove) removal(std::shared_ptr<HeldRemoval> held)
    {
        return [held = std::move(held)](const QList<platform::PlannedLocation>& locations, bool userSelected,
                                        Remover::Mode mode, const ModelEngine::CancelTest& isCancelled) {
            const Remover remover(mode, platform::realFileWriter(),
                                  [held, isCancelled](const platform::PlannedLocation&) {
                                      {
                                          std::lock_guard lock(held->mutex);
                                          ++held->entered;
                                          held->changed.notify_all();
                                      }
                                      held->gate.pass(isCancelled);
                                  });
            return remover.remove(locations, userSelected, {}, isCancelled);
        };
    }

    void waitEntered()
    {
        std::unique_lock lock(mutex);
        test::waitUntil(lock, changed, [this] { return entered > 0; });
    }
};

class AppModelCleanupIntegrationTest : public ::testing::Test {
protected:
    FixtureTree tree;
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    platform::Seam<QString>::Override data{platform::xdgDataHome(), tree.path("home/.local/share")};
    platform::Seam<QList<platform::MountEntry>>::Override mounts{platform::mountTable(), test::mountsAt({"/"})};
    platform::Seam<QDateTime>::Override clock{platform::clock(), QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC)};
    MemoryDefaults defaults;
    std::shared_ptr<HeldRemoval> held = std::make_shared<HeldRemoval>();
    std::shared_ptr<BackgroundRunner> runner = std::make_shared<BackgroundRunner>(4);

    ~AppModelCleanupIntegrationTest() override
    {
        held->gate.open();
        runner->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    QString trashFile(const QString& name) const { return tree.path("home/.local/share/Trash/files/" + name); }

    // The real engine, with System Junk listing exactly these files.
    AppModel::Setup setupListing(const QStringList& junk)
    {
        AppModel::Setup setup;
        setup.engine = ModelEngine::real();
        const ModelEngine real = setup.engine;
        setup.engine.scanner = [junk, real](ScanCategory category) -> std::unique_ptr<CategoryScanner> {
            if (category == ScanCategory::systemJunk) {
                return std::make_unique<CacheScanner>(junk);
            }
            return real.scanner(category);
        };
        setup.updateConfiguration = QuorvaneConfiguration("harborlite", QUrl("http://127.0.0.1:9"));
        setup.runner = runner;
        return setup;
    }
};

} // namespace

TEST_F(AppModelCleanupIntegrationTest, CleanedJunkLandsInTheTrashAndCleaningTheTrashEmptiesIt)
{
    const QString cache = tree.file("home/Library/Caches/org.example.app/cache.bin", 40'000);
    tree.file("home/.local/share/Trash/files/kept.txt", 5'000);
    AppModel model(defaults, setupListing({cache}));

    model.scanSession().scan(ScanCategory::systemJunk);
    waitFor([&] { return model.scanSession().runningCategories().empty(); });
    model.scanSession().clean({ScanCategory::systemJunk});
    waitFor([&] { return !model.scanSession().isCleaning(); });

    EXPECT_FALSE(FS::exists(cache));
    EXPECT_TRUE(FS::exists(trashFile("cache.bin")));
    ASSERT_TRUE(model.banner());
    EXPECT_EQ(model.banner()->title, "Cleanup complete");
    EXPECT_EQ(model.banner()->message,
              Format::byteText(model.scanSession().lastReport()->reclaimed) + " reclaimed from 1 item(s).");
    EXPECT_GT(model.scanSession().lastReport()->reclaimed, 0);
    EXPECT_FALSE(model.scanSession().result(ScanCategory::systemJunk));

    // The Trash scan finds both; only the selected one goes, for good.
    model.scanSession().scan(ScanCategory::trash);
    waitFor([&] { return model.scanSession().runningCategories().empty(); });
    const std::optional<CategoryResult> found = model.scanSession().result(ScanCategory::trash);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->itemCount(), 2);
    for (const ScanItem& item : found->groups.at(0).items) {
        if (item.displayName == "kept.txt") {
            model.scanSession().toggleItem(item, ScanCategory::trash);
        }
    }
    model.scanSession().clean({ScanCategory::trash});
    waitFor([&] { return !model.scanSession().isCleaning(); });

    EXPECT_FALSE(FS::exists(trashFile("cache.bin")));
    EXPECT_FALSE(FS::exists(tree.path("home/.local/share/Trash/info/cache.bin.trashinfo")));
    EXPECT_TRUE(FS::exists(trashFile("kept.txt")));
    EXPECT_EQ(model.scanSession().lastReport()->removed, 1);
    EXPECT_TRUE(model.scanSession().lastReport()->failures.isEmpty());
    EXPECT_FALSE(model.scanSession().result(ScanCategory::trash));
}

// What a scan listed through a folder that was a link then is cleaned through
// it; an item whose folder was replaced by a link after the scan is refused
// and nothing behind that link is touched.
TEST_F(AppModelCleanupIntegrationTest, CleaningActsOnWhatTheScanListedThroughItsLinksAndNothingChangedSince)
{
    tree.file("disk/cache/org.example.app/cache.bin", 40'000);
    tree.symlink("home/.cache", tree.path("disk/cache"));
    const QString linked = tree.path("home/.cache/org.example.app/cache.bin");
    const QString swapped = tree.file("home/Library/Caches/org.example.other/data.bin", 20'000);
    tree.file("home/decoy/data.bin", QByteArray("decoy"));
    AppModel model(defaults, setupListing({linked, swapped}));

    model.scanSession().scan(ScanCategory::systemJunk);
    waitFor([&] { return model.scanSession().runningCategories().empty(); });
    ASSERT_TRUE(QFile::rename(tree.path("home/Library/Caches/org.example.other"), tree.path("home/aside")));
    tree.symlink("home/Library/Caches/org.example.other", tree.path("home/decoy"));
    model.scanSession().clean({ScanCategory::systemJunk});
    waitFor([&] { return !model.scanSession().isCleaning(); });

    ASSERT_TRUE(model.scanSession().lastReport());
    EXPECT_EQ(model.scanSession().lastReport()->removed, 1);
    ASSERT_EQ(model.scanSession().lastReport()->failures.size(), 1);
    EXPECT_EQ(model.scanSession().lastReport()->failures.first().url, swapped);
    EXPECT_EQ(model.scanSession().lastReport()->failures.first().reason, "The location changed since the scan");
    EXPECT_FALSE(FS::exists(tree.path("disk/cache/org.example.app/cache.bin")));
    EXPECT_TRUE(FS::exists(trashFile("cache.bin")));
    EXPECT_TRUE(QFileInfo(tree.path("home/.cache")).isSymLink());
    EXPECT_EQ(QFile(tree.path("home/aside/data.bin")).size(), 20'000);
    EXPECT_EQ(QFile(tree.path("home/decoy/data.bin")).size(), 5);
    EXPECT_EQ(model.banner()->title, "Cleanup finished with skips");
}

// A cleanup or a shred under way when the application ends stops before its
// next entry: the file in hand, of one chunk, is shredded whole, every other
// one is left as it was under its own name, and the report of what was done
// is handed in as usual (a cleanup's is the model's last report, with its
// banner).
TEST_F(AppModelCleanupIntegrationTest, TheEndStopsARemovalBetweenEntriesAndKeepsItsReport)
{
    struct Row {
        const char* name;
        // Starts the removal of the files in shred mode.
        std::function<void(AppModel&, const QStringList& files)> start;
        // Its report, once handed in.
        std::function<std::optional<CleanupReport>(const AppModel&)> report;
        // The model raises the banner of a cleanup's report; the Shredder
        // screen raises a shred's.
        bool raisesBanner;
    };
    std::optional<CleanupReport> shredReport;
    const Row rows[] = {
        {"the cleanup",
         [](AppModel& model, const QStringList&) {
             model.scanSession().setCleanupMode(RemovalMode::shred);
             model.scanSession().scan(ScanCategory::systemJunk);
             waitFor([&] { return model.scanSession().runningCategories().empty(); });
             model.scanSession().clean({ScanCategory::systemJunk});
         },
         [](const AppModel& model) { return model.scanSession().lastReport(); }, true},
        {"the shred",
         [&shredReport](AppModel& model, const QStringList& files) {
             QList<platform::PlannedLocation> locations;
             for (const QString& file : files) {
                 locations << platform::planLocation(file);
             }
             model.systemTools().shred(locations, [&shredReport](const CleanupReport& got) { shredReport = got; });
         },
         [&shredReport](const AppModel&) { return shredReport; }, false},
    };
    int run = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        held = std::make_shared<HeldRemoval>();
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            files << tree.file(QStringLiteral("home/.cache/run-%1/item-%2.bin").arg(run).arg(i),
                               QByteArray(4096, char('a' + i)));
        }
        ++run;
        AppModel::Setup setup = setupListing(files);
        setup.engine.remove = HeldRemoval::removal(held);
        AppModel model(defaults, std::move(setup));
        row.start(model, files);

        // The stop is asked for while the removal waits at its first entry,
        // which is let go only then.
        held->waitEntered();
        QTimer::singleShot(0, [held = held] { held->gate.wake(); });
        EXPECT_TRUE(model.endRuns(QDeadlineTimer(test::kWaitLimit)));

        EXPECT_FALSE(FS::exists(files[0]));
        for (int i = 1; i < files.size(); ++i) {
            EXPECT_EQ(test::contents(files[i]), QByteArray(4096, char('a' + i))) << files[i].toStdString();
        }
        const std::optional<CleanupReport> report = row.report(model);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->removed, 1);
        EXPECT_GT(report->reclaimed, 0);
        ASSERT_EQ(report->failures.size(), files.size() - 1);
        for (qsizetype i = 0; i < report->failures.size(); ++i) {
            EXPECT_EQ(report->failures[i].url, files[i + 1]);
            EXPECT_EQ(report->failures[i].error, ECANCELED);
        }
        EXPECT_FALSE(model.scanSession().isCleaning());
        EXPECT_FALSE(model.systemTools().isShredding());
        if (row.raisesBanner) {
            ASSERT_TRUE(model.banner());
            EXPECT_EQ(model.banner()->title, "Cleanup finished with skips");
        }
    }
    ASSERT_TRUE(shredReport);
}

// A shred held in the middle of a chunk when the end's wait is over (a
// stalled disk) is cut: the end is told which file it holds, what the file
// was before and how much of it holds random bytes; no chunk starts after the
// cut; once the write returns the file has its length and date back, and the
// report, said in the log, says how much was overwritten.
TEST_F(AppModelCleanupIntegrationTest, TheEndCutsAShredHeldInAWrite)
{
    constexpr qint64 MiB = 1 << 20;
    const QString file = tree.file("home/Downloads/large.iso", QByteArray(3 * MiB + 1000, 'x'));
    tree.setTimes("home/Downloads/large.iso", QDateTime(QDate(2023, 3, 1), QTime(12, 0), Qt::UTC));
    struct stat before { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    std::atomic<int> writes = 0;
    std::promise<void> reached;
    Gate gate;
    const platform::FileWriter real = platform::realFileWriter();
    AppModel::Setup setup = setupListing({});
    const ModelEngine holding = ModelEngine::real({[&](int fd, const char* bytes, std::size_t size, off_t offset) {
                                                       const ssize_t written = real.writeAt(fd, bytes, size, offset);
                                                       if (++writes == 2) {
                                                           reached.set_value();
                                                           gate.pass();
                                                       }
                                                       return written;
                                                   },
                                                   real.sync});
    setup.engine.remove = holding.remove;
    setup.engine.cutShreds = holding.cutShreds;
    AppModel model(defaults, std::move(setup));
    std::optional<CleanupReport> report;
    model.systemTools().shred({platform::planLocation(file)}, [&report](const CleanupReport& got) { report = got; });
    ASSERT_TRUE(test::waitUntilReady(reached.get_future()));

    EXPECT_FALSE(model.endRuns(QDeadlineTimer(0)));
    const std::vector<FilesInHand::Cut> cut = model.cutShreds();

    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].path, file);
    EXPECT_EQ(cut[0].length, 3 * MiB + 1000);
    EXPECT_EQ(cut[0].modified.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(cut[0].overwritten, MiB);
    EXPECT_EQ(cut[0].writing, MiB);
    gate.open();
    waitFor([&] { return report.has_value(); });
    EXPECT_EQ(writes, 2) << "a chunk started after the cut";
    ASSERT_EQ(report->failures.size(), 1);
    EXPECT_EQ(report->failures[0].reason,
              "The shred was stopped partway through \u201Clarge.iso\u201D: 2.1 MB of its 3.1 MB were overwritten "
              "with random bytes and the rest is as it was; it keeps its name, its length and its date.");
    EXPECT_EQ(report->failures[0].error, ECANCELED);
    struct stat after { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}
