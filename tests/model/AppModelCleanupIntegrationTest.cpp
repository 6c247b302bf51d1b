#include "model/AppModelSetup.h"
#include "model/FakeEngine.h"
#include "model/ScanSession.h"
#include "platform/machine/Clock.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "platform/machine/XdgDataHome.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"
#include "shared/MemoryDefaults.h"
#include "support/FixtureTree.h"
#include "support/Mounts.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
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

class AppModelCleanupIntegrationTest : public ::testing::Test {
protected:
    FixtureTree tree;
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    platform::Seam<QString>::Override data{platform::xdgDataHome(), tree.path("home/.local/share")};
    platform::Seam<QList<platform::MountEntry>>::Override mounts{platform::mountTable(), test::mountsAt({"/"})};
    platform::Seam<QDateTime>::Override clock{platform::clock(), QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC)};
    MemoryDefaults defaults;
    std::shared_ptr<BackgroundRunner> runner = std::make_shared<BackgroundRunner>(4);

    ~AppModelCleanupIntegrationTest() override
    {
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
