#include "support/FakeStatusNotifierHost.h"
#include "support/FixtureTree.h"
#include "support/PrivateBus.h"
#include "support/ProgramEnvironment.h"
#include "support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using harborlite::test::FixtureTree;
using harborlite::test::programEnvironment;

namespace {

// Generous: the sanitizer build starts slowly on a busy machine.
constexpr int kWaitMilliseconds = 240'000;
constexpr int kPollMilliseconds = 200;
// Clicks on the icon before the test gives up on the panel, each given its
// share of the wait.
constexpr int kClickAttempts = 4;
constexpr int kPanelWidth = 348;

const QString kProgram = QStringLiteral(HARBORLITE_PROGRAM);

struct Window {
    QString id;
    QString description;
    QRect geometry;
    int depth = 0;
};

struct Opened {
    Window icon;
    Window panel;
};

// The icon is the program's window embedded in the tray's.
bool isIcon(const Window& window)
{
    return window.depth > 2 && window.description.contains(QStringLiteral("\"harborlite\""))
        && window.geometry.top() < 24 && window.geometry.width() <= 48;
}

bool isPanel(const Window& window)
{
    return window.description.startsWith(QStringLiteral("\"Harborlite\"")) && window.geometry.width() == kPanelWidth;
}

std::optional<Window> firstOf(const QList<Window>& windows, const std::function<bool(const Window&)>& wanted)
{
    const auto found = std::find_if(windows.begin(), windows.end(), wanted);
    return found == windows.end() ? std::nullopt : std::optional<Window>(*found);
}

bool hasWindow(const QList<Window>& windows, const QString& id)
{
    return std::any_of(windows.begin(), windows.end(), [&](const Window& window) { return window.id == id; });
}

void expectUnder(const Opened& opened)
{
    EXPECT_GE(opened.panel.geometry.top(), opened.icon.geometry.bottom());
    EXPECT_LE(opened.panel.geometry.right(), 1399);
    EXPECT_GT(opened.panel.geometry.height(), 200);
}

bool isBrandGreen(QRgb pixel)
{
    return qGreen(pixel) > qRed(pixel) + 40 && qGreen(pixel) > qBlue(pixel);
}

bool isWhitish(QRgb pixel)
{
    return std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= 230;
}

// How many bars the icon in `picture` shows, as an eye finds them: inside the
// brand's green tile, the runs of white along the lowest row that holds any.
// The bars stand on one line; the brand mark alone shows one run there, the
// foot of its ring, and a tray that scales the icon blurs no bar away.
int shownBars(const QImage& picture)
{
    QRect tile;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (isBrandGreen(picture.pixel(x, y))) {
                tile |= QRect(x, y, 1, 1);
            }
        }
    }
    // Clear of the tile's rounded corners, where the tray shows through.
    const int inset = std::max(2, tile.width() / 7);
    const QRect inside = tile.adjusted(inset, inset, -inset, -inset);
    for (int y = inside.bottom(); y >= inside.top(); --y) {
        int runs = 0;
        bool inRun = false;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const bool white = isWhitish(picture.pixel(x, y));
            runs += white && !inRun ? 1 : 0;
            inRun = white;
        }
        if (runs > 0) {
            return runs;
        }
    }
    return 0;
}

// The program on a display of its own with a real system tray beside it
// (trayer, an XEmbed tray at the top right, or Xfce's panel with its status
// tray at the bottom), in a home of the test's own.
class RealTrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "trayer", "xwininfo", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
        home = tree.folder(QStringLiteral("home"));
        runtime = tree.privateFolder(QStringLiteral("runtime"));

        // Nothing starts on the display before it answers: a tray turned away ends at once.
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start or its display never answered";
    }

    // What xwininfo says of the display, or nothing when it could not ask.
    std::optional<QString> xwininfo(const QStringList& arguments) const
    {
        QProcess info;
        info.setProcessEnvironment(environment());
        info.start(QStringLiteral("xwininfo"), arguments);
        if (!info.waitForFinished(kWaitMilliseconds) || info.exitStatus() != QProcess::NormalExit
            || info.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(info.readAllStandardOutput());
    }

    void TearDown() override
    {
        for (QProcess* process : {&program, &tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(kWaitMilliseconds);
            }
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment made = programEnvironment(home, runtime);
        made.insert(QStringLiteral("DISPLAY"), display.name());
        // The trays' toolkit looks for no accessibility bus and keeps its
        // settings in memory.
        made.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        made.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        // The tray is the X one on this display, or a host on the test's own
        // bus; never the desktop's session bus.
        if (!busAddress.isEmpty()) {
            made.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        }
        made.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        if (!desktop.isEmpty()) {
            made.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        }
        return made;
    }

    void start(QProcess& process, const QString& name, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment());
        process.start(name, arguments);
        ASSERT_TRUE(process.waitForStarted(kWaitMilliseconds)) << name.toStdString();
    }

    // Every window of the display, with its place on screen and its depth in the tree.
    QList<Window> windows() const
    {
        static const QRegularExpression line(
            QStringLiteral(R"(^(\s*)(0x[0-9a-f]+) (.*)\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)"));
        QList<Window> found;
        const QString listing = xwininfo({QStringLiteral("-root"), QStringLiteral("-tree")}).value_or(QString());
        for (const QString& text : listing.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = line.match(text);
            if (match.hasMatch()) {
                found.append({match.captured(2), match.captured(3),
                              QRect(match.captured(6).toInt(), match.captured(7).toInt(), match.captured(4).toInt(),
                                    match.captured(5).toInt()),
                              static_cast<int>(match.captured(1).size())});
            }
        }
        return found;
    }

    // Waits, while the program runs, until `done` holds for the display's windows.
    bool waitForWindows(const std::function<bool(const QList<Window>&)>& done, int milliseconds = kWaitMilliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            if (done(windows())) {
                return true;
            }
            if (program.state() != QProcess::NotRunning && program.waitForFinished(kPollMilliseconds)) {
                ADD_FAILURE() << "Harborlite ended: " << program.readAllStandardError().toStdString();
                return false;
            }
        }
        return false;
    }

    // Whether the window is mapped and all its ancestors too: the tray lists the
    // icon's window as soon as it takes it in, before the embedding maps it,
    // and a click on a window not yet shown reaches the tray instead.
    bool isViewable(const Window& window) const
    {
        return xwininfo({QStringLiteral("-id"), window.id})
            .value_or(QString())
            .contains(QStringLiteral("Map State: IsViewable"));
    }

    // Clicks the middle of the window, placed where the window is when the
    // click comes: a tray still laying itself out moves its icons after they
    // are shown, and a point taken from an earlier listing may then be beside
    // the icon.
    void click(const Window& window)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), window.id,
                    QString::number(window.geometry.width() / 2), QString::number(window.geometry.height() / 2),
                    QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(tool.waitForFinished(kWaitMilliseconds));
    }

    void startTray()
    {
        start(tray, QStringLiteral("trayer"),
              {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
               QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
               QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("false")});
    }

    // Xfce's panel along the bottom of the screen with its status tray alone,
    // configured in the test's home, on the test's bus, whose services (the
    // panel's settings daemon) start in that home too.
    void startXfcePanel()
    {
        tree.file(QStringLiteral("home/.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"),
                  QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)"));
        QMap<QString, QString> activation;
        const QProcessEnvironment made = environment();
        for (const QString& name : made.keys()) {
            activation.insert(name, made.value(name));
        }
        const QString connection = QStringLiteral("real-tray-test-activation");
        QDBusMessage update = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
        qDBusRegisterMetaType<QMap<QString, QString>>();
        update << QVariant::fromValue(activation);
        const QDBusMessage reply =
            QDBusConnection::connectToBus(busAddress, connection).call(update, QDBus::Block, kWaitMilliseconds);
        QDBusConnection::disconnectFromBus(connection);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        start(tray, QStringLiteral("xfce4-panel"), {QStringLiteral("--disable-wm-check")});
    }

    // The monitors whose readings are never zero, so each shows a bar.
    void chooseNonZeroReadings()
    {
        tree.file(QStringLiteral("home/.config/Harborlite/defaults.json"),
                  QByteArrayLiteral(R"({"monitor.menuBar": ["memory", "storage"]})"));
    }

    // What the display shows in `area`, as a picture; empty when it could not
    // be taken.
    QImage screen(const QRect& area) const
    {
        QProcess shot;
        shot.setProcessEnvironment(environment());
        shot.start(QStringLiteral("import"),
                   {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
        if (!shot.waitForFinished(kWaitMilliseconds) || shot.exitStatus() != QProcess::NormalExit
            || shot.exitCode() != 0) {
            return {};
        }
        return QImage::fromData(shot.readAllStandardOutput(), "PNG").copy(area);
    }

    // Waits until the window that `wanted` finds shows the bars of the two
    // chosen readings; says how many it showed last.
    int waitForTwoBars(const std::function<bool(const Window&)>& wanted)
    {
        int bars = 0;
        waitForWindows([&](const QList<Window>& all) {
            if (trayEnded()) {
                return true;
            }
            if (const std::optional<Window> window = firstOf(all, wanted)) {
                bars = shownBars(screen(window->geometry));
            }
            return bars == 2;
        });
        return bars;
    }

    // Whether the tray ended on its own, said with what it printed. Its end is
    // looked for here: no event loop runs while the test waits.
    bool trayEnded()
    {
        if (tray.state() != QProcess::NotRunning && !tray.waitForFinished(0)) {
            return false;
        }
        ADD_FAILURE() << "the tray ended (" << (tray.exitStatus() == QProcess::CrashExit ? "crashed" : "exit code ")
                      << (tray.exitStatus() == QProcess::CrashExit ? "" : std::to_string(tray.exitCode()))
                      << "): " << tray.readAllStandardError().toStdString()
                      << tray.readAllStandardOutput().toStdString();
        return true;
    }

    // The icon once a tray shows it. Qt gives the icon a new window each time
    // a tray announces itself, and a tray may do so after the program docked
    // its icon (a tray still starting up, or one started again): the icon is
    // looked for anew at each poll, never followed by the id of a window that
    // may be gone.
    std::optional<Window> waitForShownIcon(int milliseconds = kWaitMilliseconds)
    {
        std::optional<Window> shown;
        waitForWindows(
            [&](const QList<Window>& all) {
                if (trayEnded()) {
                    return true;
                }
                shown = firstOf(all, [this](const Window& window) { return isIcon(window) && isViewable(window); });
                return shown.has_value();
            },
            milliseconds);
        return shown;
    }

    // Clicks the shown icon until a panel opens. A click on an icon that is
    // being replaced is lost, so it is given again on the icon shown next as
    // soon as the clicked one's window is gone.
    std::optional<Opened> clickIconForPanel()
    {
        for (int attempt = 0; attempt < kClickAttempts; ++attempt) {
            const std::optional<Window> icon = waitForShownIcon(kWaitMilliseconds / kClickAttempts);
            if (!icon) {
                continue;
            }
            click(*icon);
            std::optional<Window> panel;
            waitForWindows(
                [&](const QList<Window>& all) {
                    panel = firstOf(all, isPanel);
                    return panel || !hasWindow(all, icon->id);
                },
                kWaitMilliseconds / kClickAttempts);
            if (panel) {
                return Opened{*icon, *panel};
            }
        }
        return std::nullopt;
    }

    FixtureTree tree;
    QString busAddress;
    // $XDG_CURRENT_DESKTOP, unset when empty.
    QString desktop;
    QString home;
    QString runtime;
    harborlite::test::VirtualDisplay display;
    QProcess tray;
    QProcess program;
};

} // namespace

TEST_F(RealTrayTest, TheIconSitsInTheTrayShowingTheReadingsAndAClickOpensThePanelUnderIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
        GTEST_SKIP() << "import (ImageMagick) is not installed";
    }
    chooseNonZeroReadings();
    startTray();
    start(program, kProgram, {});

    ASSERT_TRUE(waitForShownIcon()) << "the tray icon was never shown";
    EXPECT_EQ(waitForTwoBars(isIcon), 2) << "the icon never showed a bar per chosen reading";
    const std::optional<Opened> opened = clickIconForPanel();
    ASSERT_TRUE(opened) << "no panel opened";
    expectUnder(*opened);
}

TEST_F(RealTrayTest, AfterTheTrayStartsAgainAClickOnItsNewIconOpensThePanel)
{
    startTray();
    start(program, kProgram, {});
    // The icon as soon as the tray lists it; the tray then announces itself
    // anew, as a tray still starting up may, before the icon is shown.
    std::optional<Window> first;
    waitForWindows([&](const QList<Window>& all) {
        if (trayEnded()) {
            return true;
        }
        first = firstOf(all, isIcon);
        return first.has_value();
    });
    ASSERT_TRUE(first) << "no tray icon appeared";

    tray.kill();
    ASSERT_TRUE(tray.waitForFinished(kWaitMilliseconds));
    ASSERT_TRUE(waitForWindows([&](const QList<Window>& all) { return !hasWindow(all, first->id); }))
        << "the icon's window outlived its tray";
    startTray();

    const std::optional<Opened> opened = clickIconForPanel();
    ASSERT_TRUE(opened) << "no panel opened";
    EXPECT_NE(opened->icon.id, first->id);
    expectUnder(*opened);
}

TEST_F(RealTrayTest, WhereAStatusNotifierHostAnswersTheReadingsStandInTheItemsLabel)
{
    if (!harborlite::test::PrivateBus::isInstalled()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    const harborlite::test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "the private bus did not start";
    harborlite::test::FakeStatusNotifierHost host(bus.address());
    ASSERT_TRUE(host.start());
    busAddress = bus.address();
    start(program, kProgram, {});

    QElapsedTimer clock;
    clock.start();
    QString label;
    // The bus's messages wait while the program runs; each poll handles them.
    while (clock.elapsed() < kWaitMilliseconds && !program.waitForFinished(kPollMilliseconds)) {
        QCoreApplication::processEvents();
        if (!host.items().isEmpty()) {
            label = host.read(host.items().constFirst(), QStringLiteral("XAyatanaLabel")).toString();
        }
        // The first sample gives every figure.
        if (label.split(QStringLiteral(u" \u00B7 ")).size() == 3 && !label.contains(QStringLiteral(u"\u2014"))) {
            break;
        }
    }
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    ASSERT_EQ(host.items().size(), 1);
    // The default monitors of the label: processor, memory, network.
    const QStringList figures = label.split(QStringLiteral(u" \u00B7 "));
    ASSERT_EQ(figures.size(), 3) << label.toStdString();
    EXPECT_TRUE(figures[0].endsWith(QLatin1Char('%'))) << label.toStdString();
    EXPECT_TRUE(figures[2].endsWith(QStringLiteral("/s"))) << label.toStdString();
}

TEST_F(RealTrayTest, XfcesStatusTrayShowsNoLabelsSoTheIconDrawsTheReadings)
{
    for (const char* tool : {"xfce4-panel", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    if (!harborlite::test::PrivateBus::isInstalled()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    const harborlite::test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "the private bus did not start";
    busAddress = bus.address();
    desktop = QStringLiteral("XFCE");
    chooseNonZeroReadings();
    ASSERT_NO_FATAL_FAILURE(startXfcePanel());
    start(program, kProgram, {});

    const auto isPanelBar = [](const Window& window) {
        return window.description.startsWith(QStringLiteral(R"("xfce4-panel": ("xfce4-panel")"))
            && window.geometry.width() == 1400;
    };
    EXPECT_EQ(waitForTwoBars(isPanelBar), 2) << "the panel never showed the icon with a bar per chosen reading";
}
