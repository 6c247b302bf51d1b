/*
 * Renders the whole root view over a real model, for a person to inspect. It covers each route in
 * each appearance, banners in a normal and the smallest window, and the update sheet's states. The
 * fixture's constructor fills fixed disk and CPU figures and turns reduced motion on, and the
 * destructor lifts that override. open() builds the view over the model only after a sample and a
 * probe have arrived. save() settles, writes and reads back each PNG. The route test also compares
 * the pictures pairwise so that distinct screens and appearances are seen to differ.
 */
#include "model/ScanSession.h"
#include "ui/shell/RootView.h"

#include "WindowFixture.h"
#include "model/MonitorSettings.h"
#include "paint/AppTheme.h"
#include "support/ImageDifference.h"
#include "ui/theme/Motion.h"
#include "ui/updates/UpdateSheet.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace harborlite;

namespace {

// Renders the window's content for a person to look at: every route in both
// appearances, the update banner and access card, the smallest window, the
// transient banner and the update sheet's states. Files go to window/ beside
// the test executable.
class RootViewLookTest : public testing::Test {
protected:
    test::WindowFixture fixture;
    QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/window");
    std::unique_ptr<RootView> root;

    RootViewLookTest()
    {
        QDir().mkpath(folder);
        // Pictures show where things come to rest.
        Motion::setReduceMotion(true);
        // Fixed disk and CPU figures make every picture show the same numbers: 180 GB free of 500
        // GB, and 23% CPU.
        fixture.snapshot.diskTotal = 500'000'000'000;
        fixture.snapshot.diskFree = 180'000'000'000;
        fixture.snapshot.cpuUsage = 0.23;
        fixture.defaults.setValue(QStringLiteral("QuorvaneKit.update.automaticallyChecks"), false);
    }

    // nullopt removes the override, so later tests see the normal motion setting.
    ~RootViewLookTest() override { Motion::setReduceMotion(std::nullopt); }

    void open(AppTheme theme, QSize size = {1180, 780})
    {
        // The model is made on first use only. Tests that already called makeModel keep their
        // model and its scan results.
        if (!fixture.model) {
            fixture.makeModel();
        }
        fixture.model->settings().setTheme(theme);
        RootView::Setup setup;
        setup.services = {[](const QStringList&) {}, [](const QString&) { return QIcon(); }, {}};
        // The callback handed to bannerWait is dropped and never run, so a banner set by a test
        // stays on screen for the picture.
        setup.bannerWait = [](QObject*, std::function<void()>) {};
        root = std::make_unique<RootView>(*fixture.model, setup);
        root->resize(size);
        root->show();
        // The test waits for at least one sample and one probe, then for the runner's work, so the
        // screen shows data rather than empty gauges.
        test::waitFor([&] { return *fixture.samples >= 1 && *fixture.probes >= 1; });
        fixture.runner->waitForDone();
        settle();
    }

    static void settle()
    {
        // Several passes let events queued during one settle be handled by the next one.
        for (int i = 0; i < 3; ++i) {
            test::WindowFixture::settle();
        }
    }

    // The picture written, as it was read back.
    QImage save(QWidget* widget, const QString& name)
    {
        settle();
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
        // Reading the file back checks that what was written decodes as an image.
        const QImage written(file);
        EXPECT_FALSE(written.isNull());
        return written;
    }
};

QString themeName(AppTheme theme)
{
    // Any theme other than dark is named light.
    return theme == AppTheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace

TEST_F(RootViewLookTest, EveryRouteInBothAppearances)
{
    AppModel& model = fixture.makeModel();
    // Each scanned item is 1.4 GB, so the screens show large sizes.
    fixture.script.setItemSize(1'400'000'000);
    for (ScanCategory category : {ScanCategory::trash, ScanCategory::largeAndOld, ScanCategory::malware}) {
        model.scanSession().scan(category);
    }
    // All three scans must have results before the view opens, so every route has content to draw.
    test::waitFor([&] { return model.scanSession().results().size() == 3; });
    std::map<std::pair<AppTheme, Route>, QImage> pictures;
    for (AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        open(theme);
        for (Route route : Routes::allCases) {
            fixture.model->setRoute(route);
            pictures[{theme, route}] =
                save(root.get(), QStringLiteral("route-") + rawValue(route) + QLatin1Char('-') + themeName(theme));
        }
        // The view is destroyed before the next theme opens a new one.
        root.reset();
    }
    // Every route shows a screen of its own, and each appearance its own colours.
    for (const auto& [shown, picture] : pictures) {
        for (const auto& [other, otherPicture] : pictures) {
            // shown < other visits each unordered pair once. Only pairs that share a theme or a
            // route are compared, so each pair differs in one respect only.
            if (shown < other && (shown.first == other.first || shown.second == other.second)) {
                EXPECT_GT(test::differenceOf(picture, otherPicture).largest, 40)
                    << rawValue(shown.second).toStdString() << " " << themeName(shown.first).toStdString() << " and "
                    << rawValue(other.second).toStdString() << " " << themeName(other.first).toStdString();
            }
        }
    }
}

TEST_F(RootViewLookTest, BannersCardAndTheSmallestWindow)
{
    // Access is stored as false before the model is made.
    fixture.access->store(false);
    fixture.makeModel();
    fixture.makeAvailable({QStringLiteral("Scans finish in half the time on large home folders"),
                           QStringLiteral("The disk map remembers where you were")},
                          QStringLiteral("March 1, 2026"));
    for (AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        open(theme);
        // This banner's last field is false, while the error banner below sets it to true.
        fixture.model->setBanner(AppModel::Banner{QUuid::createUuid(), QStringLiteral("Cleanup complete"),
                                                  QStringLiteral("1.2 GB reclaimed from 48 item(s)."), false});
        save(root.get(), QStringLiteral("extras-") + themeName(theme));
        // The same view is shrunk to 1000 by 680 for the smallest-window picture.
        root->resize(1000, 680);
        save(root.get(), QStringLiteral("minimum-") + themeName(theme));
        fixture.model->setBanner(
            AppModel::Banner{QUuid::createUuid(), QStringLiteral("Could not change startup item"),
                             QString(QStringLiteral("The item could not be switched. ")).repeated(6), true});
        save(root.get(), QStringLiteral("error-banner-") + themeName(theme));
        fixture.model->setBanner(std::nullopt);
        root.reset();
    }
}

TEST_F(RootViewLookTest, UpdateSheetStates)
{
    fixture.makeModel();
    for (AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        open(theme);
        fixture.model->setShowUpdateSheet(true);
        settle();
        ASSERT_NE(root->updateSheet(), nullptr);
        save(root->updateSheet(), QStringLiteral("sheet-uptodate-") + themeName(theme));
        // A 404 from the feed followed by an immediate check puts the sheet into its failed state.
        fixture.serve({404, "The feed is not there."});
        fixture.checkNow();
        save(root->updateSheet(), QStringLiteral("sheet-failed-") + themeName(theme));
        fixture.makeAvailable({QStringLiteral("Scans finish in half the time on large home folders"),
                               QStringLiteral("The disk map remembers where you were")},
                              QStringLiteral("March 1, 2026"));
        save(root->updateSheet(), QStringLiteral("sheet-available-") + themeName(theme));
        // The sheet is dismissed before the view is destroyed and the next theme opens.
        fixture.model->updates().remindLater();
        fixture.model->setShowUpdateSheet(false);
        root.reset();
    }
}
