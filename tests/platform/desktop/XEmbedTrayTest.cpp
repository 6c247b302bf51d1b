#include "platform/desktop/XEmbedTray.h"
#include "support/EventWait.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using harborlite::platform::XEmbedTray;

namespace {

constexpr int kWaitMilliseconds = 60'000;

// An X display of the test's own, where a real XEmbed tray (trayer) starts
// and ends.
class XEmbedTrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "trayer"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
        // Xvfb picks a free display and writes its number; it never starts
        // afresh when a client leaves, which would turn the next one away.
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      QStringLiteral("-noreset")});
        ASSERT_TRUE(server.waitForStarted(kWaitMilliseconds));
        harborlite::test::waitFor([&] { return server.canReadLine() || server.state() != QProcess::Running; });
        ASSERT_EQ(server.state(), QProcess::Running) << "Xvfb ended";
        display = QStringLiteral(":") + QString::fromLatin1(server.readLine().trimmed());
    }

    void TearDown() override
    {
        for (QProcess* process : {&tray, &server}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(kWaitMilliseconds);
            }
        }
    }

    void startTray()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        tray.setProcessEnvironment(environment);
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--SetDockType"), QStringLiteral("false")});
        ASSERT_TRUE(tray.waitForStarted(kWaitMilliseconds));
    }

    void endTray()
    {
        tray.kill();
        ASSERT_TRUE(tray.waitForFinished(kWaitMilliseconds));
    }

    QProcess server;
    QProcess tray;
    QString display;
};

} // namespace

// The tray is followed by what the display says, and the server is asked only
// when a tray announces itself or its window ends.
TEST_F(XEmbedTrayTest, ATrayIsFollowedAsItStartsAndEnds)
{
    XEmbedTray watched(display);
    int changes = 0;
    QObject::connect(&watched, &XEmbedTray::changed, [&] { ++changes; });
    harborlite::test::waitFor([&] { return watched.state() != XEmbedTray::State::unknown; });
    EXPECT_EQ(watched.state(), XEmbedTray::State::absent);
    EXPECT_EQ(watched.questions(), 1);

    startTray();
    harborlite::test::waitFor([&] { return watched.state() == XEmbedTray::State::present; });
    endTray();
    harborlite::test::waitFor([&] { return watched.state() == XEmbedTray::State::absent; });
    startTray();
    harborlite::test::waitFor([&] { return watched.state() == XEmbedTray::State::present; });
    EXPECT_EQ(changes, 4);
    // Each start is one announcement and a check that the new owner's window
    // is watched; each end one question.
    EXPECT_LE(watched.questions(), 8);
}

TEST(XEmbedTray, WithoutADisplayNoTrayIsThere)
{
    const XEmbedTray none(std::nullopt);
    EXPECT_EQ(none.state(), XEmbedTray::State::absent);
    const XEmbedTray unreachable(QStringLiteral(":65000"));
    EXPECT_EQ(unreachable.state(), XEmbedTray::State::absent);
}
