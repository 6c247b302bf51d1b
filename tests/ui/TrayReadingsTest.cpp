#include "TrayFixture.h"
#include "model/MonitorSettings.h"
#include "platform/desktop/StatusNotifierItem.h"
#include "platform/machine/KernelRoots.h"
#include "platform/machine/XdgConfigHome.h"
#include "support/FakeStatusNotifierHost.h"
#include "support/FakeXEmbedTray.h"
#include "support/FixtureTree.h"
#include "support/PrivateBus.h"
#include "ui/monitor/ModelMonitorInputs.h"
#include "ui/tray/MenuBarLabel.h"
#include "ui/tray/ReadingBars.h"
#include "ui/tray/TrayItem.h"

#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unistd.h>

using namespace harborlite;

namespace {

constexpr MonitorKind cpu = MonitorKind::cpu;
constexpr MonitorKind memory = MonitorKind::memory;
constexpr MonitorKind network = MonitorKind::network;
constexpr MonitorKind processes = MonitorKind::processes;

MonitorReading readingOf(double fraction)
{
    MonitorReading reading;
    reading.fraction = fraction;
    return reading;
}

bool isWhite(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) >= 250 && qGreen(pixel) >= 250 && qBlue(pixel) >= 250;
}

// The bars of a drawn icon as a user sees them: the runs of white pixels
// along its lowest row of bars, and how many white pixels each bar's middle
// column holds.
struct SeenBar {
    int left;
    int width;
    int height;
};

std::vector<SeenBar> seenBars(const QImage& image, int row)
{
    std::vector<SeenBar> bars;
    for (int x = 0; x < image.width(); ++x) {
        if (!isWhite(image.pixel(x, row))) {
            continue;
        }
        int end = x;
        while (end < image.width() && isWhite(image.pixel(end, row))) {
            ++end;
        }
        int height = 0;
        for (int y = 0; y < image.height(); ++y) {
            height += isWhite(image.pixel((x + end - 1) / 2, y)) ? 1 : 0;
        }
        bars.push_back({x, end - x, height});
        x = end;
    }
    return bars;
}

SystemSnapshot sampleOf(double cpuUsage, qint64 memoryUsed)
{
    SystemSnapshot sample;
    sample.cpuUsage = cpuUsage;
    sample.memoryUsed = memoryUsed;
    sample.memoryTotal = 16'000'000'000;
    sample.networkIn = 2'000;
    return sample;
}

class TrayReadingsTest : public testing::Test {
protected:
    test::TrayFixture fixture;

    TrayReadingsTest() { fixture.makeTrayedModel(); }

    AppModel& model() { return *fixture.model; }

    QString summary()
    {
        return MenuBarLabel::summary(MenuBarLabel::kinds(model().settings().menuBar()),
                                     monitorInputs(model().monitorStores()));
    }
};

} // namespace

TEST(ReadingBars, EachReadingIsABarOfSixteenStepsAndAnyValueShows)
{
    const struct {
        double fraction;
        int steps;
    } rows[] = {
        {0, 0},      {0.001, 1}, {0.25, 4}, {0.42, 7}, {0.5, 8},
        {0.999, 16}, {1, 16},    {1.5, 16}, {-0.2, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fraction);
        EXPECT_EQ(ReadingBars::levels({readingOf(row.fraction)}), std::vector<int>{row.steps});
    }
    EXPECT_EQ(ReadingBars::levels({readingOf(0.25), readingOf(1), readingOf(0)}), (std::vector<int>{4, 16, 0}));
}

TEST(ReadingBars, BarsStayApartAndProportionalAtTwentyTwoPixels)
{
    // At 22 pixels a step is a pixel: the bars' heights are their steps.
    const QImage three = ReadingBars::image({4, 8, 16}, 22);
    ASSERT_EQ(three.size(), QSize(22, 22));
    std::vector<SeenBar> bars = seenBars(three, 18);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].height, 4);
    EXPECT_EQ(bars[1].height, 8);
    EXPECT_EQ(bars[2].height, 16);
    for (const SeenBar& bar : bars) {
        EXPECT_EQ(bar.width, bars[0].width);
        EXPECT_GE(bar.width, 3);
    }

    // Four, the most the label shows, are each at least two pixels wide with
    // two pixels between them; an empty bar leaves its track.
    const QImage four = ReadingBars::image({16, 1, 16, 16}, 22);
    bars = seenBars(four, 18);
    ASSERT_EQ(bars.size(), 4u);
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_GE(bars[i].width, 2);
        if (i > 0) {
            EXPECT_GE(bars[i].left - (bars[i - 1].left + bars[i - 1].width), 2);
        }
    }
    EXPECT_EQ(bars[1].height, 1);
    EXPECT_EQ(seenBars(ReadingBars::image({16, 0, 16, 16}, 22), 18).size(), 3u);

    // At twice the pixel density every bar is twice as tall and as wide.
    const QImage sharp = ReadingBars::image({4, 8, 16}, 22, 2);
    ASSERT_EQ(sharp.size(), QSize(44, 44));
    const std::vector<SeenBar> doubled = seenBars(sharp, 37);
    ASSERT_EQ(doubled.size(), 3u);
    const std::vector<SeenBar> single = seenBars(three, 18);
    for (size_t i = 0; i < doubled.size(); ++i) {
        EXPECT_EQ(doubled[i].height, 2 * single[i].height);
        EXPECT_EQ(doubled[i].width, 2 * single[i].width);
    }

    // The icon draws the same picture at whatever size the tray asks.
    EXPECT_EQ(ReadingBars::icon({4, 8, 16}).pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32),
              three.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(TrayReadingsTest, TheEmbeddedIconDrawsTheChosenReadingsAndOnlyAgainWhenABarChanges)
{
    model().settings().setMenuBar({cpu, memory});
    fixture.sampleSystem(sampleOf(0.42, 8'000'000'000));
    TrayItem tray(model().monitorStores(), model().settings(), test::showsRoute(model()),
                  {std::make_shared<test::FakeXEmbedTray>(true), std::nullopt}, {});
    ASSERT_EQ(tray.form(), TrayItem::Form::embedded);
    EXPECT_EQ(tray.drawnLevels(), (std::vector<int>{7, 8}));
    EXPECT_EQ(tray.iconDraws(), 1);
    const qint64 drawn = tray.icon()->icon().cacheKey();
    EXPECT_EQ(tray.icon()->toolTip(), summary());

    // A new figure that moves no bar: the tip follows, the icon stays.
    fixture.sampleSystem(sampleOf(0.43, 8'100'000'000));
    EXPECT_EQ(tray.icon()->toolTip(), summary());
    EXPECT_TRUE(tray.icon()->toolTip().startsWith(QStringLiteral("43%")));
    EXPECT_EQ(tray.iconDraws(), 1);
    EXPECT_EQ(tray.icon()->icon().cacheKey(), drawn);

    fixture.sampleSystem(sampleOf(0.9, 8'100'000'000));
    EXPECT_EQ(tray.drawnLevels(), (std::vector<int>{14, 8}));
    EXPECT_EQ(tray.iconDraws(), 2);
    EXPECT_NE(tray.icon()->icon().cacheKey(), drawn);

    // With no monitor for the label the icon is the brand mark again.
    model().settings().setMenuBar({processes});
    test::WindowFixture::settle();
    EXPECT_EQ(tray.drawnLevels(), std::nullopt);
    EXPECT_EQ(tray.iconDraws(), 3);
    EXPECT_EQ(tray.icon()->toolTip(), QStringLiteral("Harborlite"));
}

TEST(TrayItem, LabelsStandBesideTheIconOnlyForTheHostsKnownToShowThem)
{
    const struct {
        const char* program;
        bool labels;
    } rows[] = {
        {"gnome-shell", true},
        // Xfce's status tray runs in the panel's plug-in wrapper.
        {"wrapper-2.0", false},
        {"xfce4-panel", false},
        {"kded5", false},
        {"lxqt-panel", false},
        // A host whose process could not be read.
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        EXPECT_EQ(TrayItem::showsLabels(QString::fromLatin1(row.program)), row.labels);
    }
}

// A desktop whose tray speaks StatusNotifierItem, on a bus of the test's own;
// its watcher stands in this process, named as the test chooses.
class StatusNotifierTrayTest : public TrayReadingsTest {
protected:
    void SetUp() override
    {
        if (!test::PrivateBus::isInstalled()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        ASSERT_FALSE(bus.address().isEmpty()) << "the private bus did not start";
        host = std::make_unique<test::FakeStatusNotifierHost>(bus.address());
        model().settings().setMenuBar({cpu, memory, network});
        fixture.sampleSystem(sampleOf(0.42, 8'000'000'000));
    }

    // Names this process, and so the watcher in it, as the process list will.
    void nameHost(const char* program)
    {
        proc.file(QStringLiteral("proc/%1/comm").arg(::getpid()), QByteArray(program) + '\n');
    }

    // The item once the host knows it; Qt's tray is there too, and loses.
    std::unique_ptr<TrayItem> makeTray()
    {
        EXPECT_TRUE(host->start());
        auto tray = std::make_unique<TrayItem>(model().monitorStores(), model().settings(), test::showsRoute(model()),
                                               TrayHosts{std::make_shared<test::FakeXEmbedTray>(true), bus.address()},
                                               QList<MaintenanceTask>{});
        test::waitFor([&] { return tray->form() == TrayItem::Form::statusNotifier; });
        EXPECT_EQ(tray->icon(), nullptr);
        test::waitFor([&] { return host->items().contains(tray->statusNotifierItem()->serviceName()); });
        return tray;
    }

    QString label(const TrayItem& tray)
    {
        return host->read(tray.statusNotifierItem()->serviceName(), QStringLiteral("XAyatanaLabel")).toString();
    }

    test::PrivateBus bus;
    std::unique_ptr<test::FakeStatusNotifierHost> host;
    test::FixtureTree proc;
    const platform::Seam<QString>::Override procRoot{platform::procRoot(), proc.path(QStringLiteral("proc"))};
};

TEST_F(StatusNotifierTrayTest, WhereTheHostShowsLabelsTheReadingsStandBesideTheBrandMark)
{
    nameHost("gnome-shell");
    const auto tray = makeTray();
    EXPECT_EQ(label(*tray), summary());
    EXPECT_TRUE(label(*tray).startsWith(QStringLiteral(u"42% \u00B7 ")));
    EXPECT_EQ(tray->drawnLevels(), std::nullopt);

    fixture.sampleSystem(sampleOf(0.43, 8'000'000'000));
    test::waitFor([&] { return host->signalCount(QStringLiteral("XAyatanaNewLabel")) == 1; });
    EXPECT_EQ(host->signalledLabel(), summary());
    EXPECT_TRUE(host->signalledLabel().startsWith(QStringLiteral("43%")));
    EXPECT_EQ(label(*tray), summary());
    // The same figures again announce nothing; the icon never changes.
    fixture.sampleSystem(sampleOf(0.43, 8'000'000'000));
    fixture.sampleSystem(sampleOf(0.9, 8'000'000'000));
    test::waitFor([&] { return host->signalCount(QStringLiteral("XAyatanaNewLabel")) == 2; });
    EXPECT_EQ(host->signalCount(QStringLiteral("NewIcon")), 0);
    EXPECT_EQ(tray->iconDraws(), 1);

    // A click of the host opens the panel and another closes it.
    ASSERT_TRUE(host->call(tray->statusNotifierItem()->serviceName(), QStringLiteral("Activate"), {900, 10}));
    EXPECT_TRUE(tray->isPanelOpen());
    ASSERT_TRUE(host->call(tray->statusNotifierItem()->serviceName(), QStringLiteral("Activate"), {900, 10}));
    EXPECT_FALSE(tray->isPanelOpen());
}

TEST_F(StatusNotifierTrayTest, WhereTheHostShowsNoLabelsTheIconDrawsTheBarsAndTheHostsGoingLeavesQtsIcon)
{
    // Xfce's status tray, as Debian 12's panel runs it, in an Xfce session.
    const platform::Seam<QStringList>::Override desktops{platform::currentDesktops(), {QStringLiteral("XFCE")}};
    nameHost("wrapper-2.0");
    const auto tray = makeTray();
    EXPECT_EQ(tray->drawnLevels(), (std::vector<int>{7, 8, 1}));
    EXPECT_EQ(label(*tray), summary());
    EXPECT_EQ(host->readToolTip(tray->statusNotifierItem()->serviceName()).second, summary());

    fixture.sampleSystem(sampleOf(0.43, 8'000'000'000));
    test::waitFor([&] { return host->signalCount(QStringLiteral("XAyatanaNewLabel")) == 1; });
    EXPECT_EQ(host->signalCount(QStringLiteral("NewIcon")), 0);
    fixture.sampleSystem(sampleOf(0.9, 8'000'000'000));
    test::waitFor([&] { return host->signalCount(QStringLiteral("NewIcon")) == 1; });
    EXPECT_EQ(tray->drawnLevels(), (std::vector<int>{14, 8, 1}));
    EXPECT_EQ(tray->iconDraws(), 2);

    // The desktop's shell ends: Qt's icon takes over at the next look.
    host->stop();
    test::waitFor([&] { return tray->form() == TrayItem::Form::embedded; });
    EXPECT_EQ(tray->statusNotifierItem(), nullptr);
    EXPECT_EQ(tray->drawnLevels(), (std::vector<int>{14, 8, 1}));
}

TEST_F(StatusNotifierTrayTest, TheIconFollowsTheHostThatTakesOverTheWatcher)
{
    nameHost("gnome-shell");
    const auto tray = makeTray();
    const QString service = tray->statusNotifierItem()->serviceName();
    EXPECT_EQ(tray->drawnLevels(), std::nullopt);

    // A panel that shows no labels takes the watcher's name over, and then a
    // shell that does: the same item draws the bars, then the brand mark again.
    const struct {
        const char* program;
        std::optional<std::vector<int>> levels;
    } rows[] = {{"xfce4-panel", std::vector<int>{7, 8, 1}}, {"gnome-shell", std::nullopt}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        nameHost(row.program);
        auto next = std::make_unique<test::FakeStatusNotifierHost>(bus.address());
        ASSERT_TRUE(next->start(test::FakeStatusNotifierHost::Claim::afterOwner));
        host->stop();
        host = std::move(next);
        test::waitFor([&] { return tray->drawnLevels() == row.levels; });
        test::waitFor([&] { return host->items().contains(service); });
        EXPECT_EQ(tray->form(), TrayItem::Form::statusNotifier);
        EXPECT_EQ(tray->statusNotifierItem()->serviceName(), service);
        EXPECT_EQ(label(*tray), summary());
    }
}

TEST_F(StatusNotifierTrayTest, AHostThatComesLaterIsAskedWhatItShows)
{
    // No tray at all at first: nothing stands anywhere.
    TrayItem tray(model().monitorStores(), model().settings(), test::showsRoute(model()),
                  {std::make_shared<test::FakeXEmbedTray>(false), bus.address()}, {});
    test::WindowFixture::settle();
    EXPECT_EQ(tray.form(), TrayItem::Form::none);

    nameHost("wrapper-2.0");
    ASSERT_TRUE(host->start());
    test::waitFor([&] { return tray.form() == TrayItem::Form::statusNotifier; });
    EXPECT_EQ(tray.drawnLevels(), (std::vector<int>{7, 8, 1}));
}
