#include "model/AppModelSetup.h"
#include "model/ScanSession.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/XdgConfigHome.h"
#include "platform/machine/XdgDataHome.h"
#include "shared/MemoryDefaults.h"
#include "support/DeadVolumes.h"
#include "support/EventWait.h"
#include "support/QtPrinters.h"
#include "support/WriteFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>

using namespace harborlite;
using harborlite::test::waitFor;

namespace {

// The model with the machine's own scanners, in a home of the child's below
// `root`: a file in its Trash, the volume at ~/mnt/server.
class ModelInAHome {
public:
    explicit ModelInAHome(const QString& root)
        : home_(root + QStringLiteral("/home"))
        , homeSeam_(platform::homeFolder(), home_)
        , dataSeam_(platform::xdgDataHome(), home_ + QStringLiteral("/.local/share"))
        , configSeam_(platform::xdgConfigHome(), home_ + QStringLiteral("/.config"))
    {
        EXPECT_TRUE(
            test::writeFile(home_ + QStringLiteral("/.local/share/Trash/files/old.txt"), QByteArray(4096, 't')));
        AppModel::Setup setup;
        setup.updateConfiguration = QuorvaneConfiguration("harborlite", QUrl("http://127.0.0.1:9"));
        setup.bundleInformation = {};
        setup.scheduleTick = [](QObject*, double, std::function<void()>) {};
        setup.runner = runner_;
        model_.emplace(defaults_, setup);
    }

    ScanSession& scans() { return model_->scanSession(); }

private:
    QString home_;
    platform::Seam<QString>::Override homeSeam_;
    platform::Seam<QString>::Override dataSeam_;
    platform::Seam<QString>::Override configSeam_;
    MemoryDefaults defaults_;
    std::shared_ptr<BackgroundRunner> runner_ = std::make_shared<BackgroundRunner>(4);
    std::optional<AppModel> model_;
};

} // namespace

// A user's sshfs share at ~/mnt/server whose server went away, in the real
// mount table: Trash Bins lists the home's Trash and Smart Scan runs its
// eight steps to the end, neither looking below the share.
TEST(DeadVolumeScan, TrashBinsAndSmartScanFinish)
{
    test::belowDeadVolumes({"home/mnt/server"}, [](const QString& root) {
        ModelInAHome fixture(root);

        fixture.scans().scan(ScanCategory::trash);
        waitFor([&] { return fixture.scans().runningCategories().empty(); });
        const std::optional<CategoryResult> trash = fixture.scans().result(ScanCategory::trash);
        ASSERT_TRUE(trash);
        EXPECT_EQ(trash->itemCount(), 1);

        fixture.scans().startSmartScan();
        waitFor([&] { return !fixture.scans().isSmartScanning(); });
        EXPECT_EQ(fixture.scans().smartScanMessage(), "Scan complete");
        for (const ScanCategory category : ScanCategories::smartScan) {
            EXPECT_TRUE(fixture.scans().result(category)) << int(category);
        }
    });
}

// A process running Smart Scan beside that share ends at once on SIGTERM,
// however it handles the signal: no thread of it waits on the share, and a
// process cannot end while one of its threads is held in the kernel by a
// request its server never answers.
TEST(DeadVolumeScan, AProcessRunningSmartScanEndsWithinTwoSecondsOfSigterm)
{
    constexpr char pastTheVolumes[] = "past the mounted volumes";
    if (const std::optional<QString> root = test::DeadVolumes::inside()) {
        ModelInAHome fixture(*root);
        fixture.scans().startSmartScan();
        // The Trash step, whose look at the mounted volumes comes last, is done.
        waitFor([&] {
            const auto progress = fixture.scans().progress().find(ScanCategory::trash);
            return progress != fixture.scans().progress().end() && progress->second.fraction >= 1.0;
        });
        std::printf("%s\n", pastTheVolumes);
        std::fflush(stdout);
        // Runs on until the signal ends it.
        QCoreApplication::exec();
        return;
    }
    test::DeadVolumes volumes({"home/mnt/server"});
    if (volumes.unavailable()) {
        GTEST_SKIP() << volumes.unavailable()->toStdString();
    }
    // The signal comes once the scan is past the volumes, or held by one.
    ASSERT_TRUE(volumes.waitUntil([&] { return volumes.output().contains(pastTheVolumes) || volumes.looks() > 0; },
                                  test::kWaitLimit))
        << volumes.output().toStdString();

    volumes.signal(SIGTERM);
    const bool ended = volumes.endsWithin(std::chrono::seconds(2));
    EXPECT_TRUE(ended) << "still there 2 s after SIGTERM; it ended only once the volume's connection was aborted\n"
                       << volumes.output().toStdString();
    EXPECT_TRUE(WIFSIGNALED(volumes.status()) && WTERMSIG(volumes.status()) == SIGTERM) << volumes.status();
    EXPECT_EQ(volumes.looks(), 0);
}
