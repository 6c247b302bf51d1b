#include "platform/desktop/OpenUrl.h"
#include "support/EventWait.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using Kind = platform::OpenFailure::Kind;

namespace {

const QUrl kPage(QStringLiteral("https://example.org/download/Harborlite 2.0.AppImage"));

// The opener writes its pid before `body` runs.
QString fakeOpener(const FixtureTree& tree, const QByteArray& body)
{
    return test::writeFakeTool(tree.root(), QStringLiteral("xdg-open"), "echo $$ > \"$0.pid\"\n" + body);
}

pid_t openerPid(const QString& opener)
{
    QFile file(opener + QStringLiteral(".pid"));
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

// Waits until the opener has ended and been collected: by then whatever it
// came to has been told.
void waitUntilCollected(const QString& opener)
{
    test::waitFor([&] { return openerPid(opener) > 0; });
    const pid_t pid = openerPid(opener);
    test::waitFor([pid] { return ::kill(pid, 0) != 0 && errno == ESRCH; });
}

struct EndCase {
    const char* name;
    QByteArray body;
    std::optional<platform::OpenFailure> told;
};

} // namespace

// The opener's end is awaited: an opener that opened the location tells
// nothing; one that failed tells its status, one a signal ended tells the
// signal.
TEST(OpenUrl, AnOpenerThatFailsIsToldWithHowItEnded)
{
    // Each row's opener is its own; the failures told name it.
    const QString opener;
    const EndCase cases[] = {
        {"it opens the location", "exit 0", std::nullopt},
        {"it refuses the arguments", "exit 1", platform::OpenFailure{Kind::failed, 1, opener}},
        {"the location is not there", "exit 2", platform::OpenFailure{Kind::failed, 2, opener}},
        {"nothing is there to open it with", "exit 3", platform::OpenFailure{Kind::failed, 3, opener}},
        {"opening it fails", "exit 4", platform::OpenFailure{Kind::failed, 4, opener}},
        {"another status", "exit 9", platform::OpenFailure{Kind::failed, 9, opener}},
        {"a signal ends it", "kill -TERM $$", platform::OpenFailure{Kind::stopped, SIGTERM, opener}},
    };
    for (const EndCase& row : cases) {
        SCOPED_TRACE(row.name);
        FixtureTree tree;
        platform::ToolTable tools;
        tools.xdgOpen = fakeOpener(tree, row.body);
        auto told = std::make_shared<QList<platform::OpenFailure>>();
        EXPECT_TRUE(
            platform::openUrl(kPage, tools, [told](const platform::OpenFailure& failure) { told->append(failure); }));
        waitUntilCollected(tools.xdgOpen);
        EXPECT_EQ(test::recordedArguments(tools.xdgOpen), QStringList{kPage.toString(QUrl::FullyEncoded)});
        QList<platform::OpenFailure> expected;
        if (row.told) {
            platform::OpenFailure failure = *row.told;
            failure.handler = tools.xdgOpen;
            expected.append(failure);
        }
        EXPECT_EQ(*told, expected);
    }
}

// The call returns while the opener still runs (it may run as long as the
// application it started), in a session of its own so that it outlives this
// program; its failure is told once it ends.
TEST(OpenUrl, TheCallDoesNotWaitForTheOpener)
{
    FixtureTree tree;
    const QString gate = tree.path(QStringLiteral("gate"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
    platform::ToolTable tools;
    tools.xdgOpen = fakeOpener(tree, "read line < \"" + QFile::encodeName(gate) + "\"\nexit 4");
    auto told = std::make_shared<QList<platform::OpenFailure>>();
    ASSERT_TRUE(
        platform::openUrl(kPage, tools, [told](const platform::OpenFailure& failure) { told->append(failure); }));
    test::waitFor([&] { return openerPid(tools.xdgOpen) > 0; });
    const pid_t pid = openerPid(tools.xdgOpen);
    EXPECT_EQ(::getsid(pid), pid);
    EXPECT_TRUE(told->isEmpty());

    // Opening the gate for writing waits for the opener to read it.
    const int writer = ::open(QFile::encodeName(gate).constData(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "go\n", 3), 3);
    ::close(writer);
    test::waitFor([&] { return !told->isEmpty(); });
    EXPECT_EQ(*told, (QList<platform::OpenFailure>{{Kind::failed, 4, tools.xdgOpen}}));
}

TEST(OpenUrl, AnOpenerThatCannotStartIsToldAtOnceAndARelativeLocationNeverHandedOver)
{
    FixtureTree tree;
    platform::ToolTable tools;
    tools.xdgOpen = tree.path(QStringLiteral("missing/xdg-open"));
    QList<platform::OpenFailure> told;
    const auto tell = [&told](const platform::OpenFailure& failure) { told.append(failure); };
    EXPECT_FALSE(platform::openUrl(kPage, tools, tell));
    EXPECT_EQ(told, (QList<platform::OpenFailure>{{Kind::notStarted, ENOENT, tools.xdgOpen}}));

    told.clear();
    tools.xdgOpen = fakeOpener(tree, "exit 0");
    for (const char* location : {"--help", "report.pdf", ""}) {
        EXPECT_FALSE(platform::openUrl(QUrl(QString::fromUtf8(location)), tools, tell)) << location;
    }
    EXPECT_TRUE(told.isEmpty());
    EXPECT_FALSE(QFile::exists(tools.xdgOpen + QStringLiteral(".args")));
}

TEST(OpenUrl, EachFailureSaysWhy)
{
    const QString opener = QStringLiteral("/usr/bin/xdg-open");
    const std::pair<platform::OpenFailure, QString> cases[] = {
        {{Kind::notStarted, ENOENT, opener}, "The opener xdg-open could not be started: No such file or directory."},
        {{Kind::failed, 1, opener}, "The opener xdg-open did not accept the location."},
        {{Kind::failed, 2, opener}, "The location does not exist."},
        {{Kind::failed, 3, opener}, "No application is available to open it."},
        {{Kind::failed, 4, opener}, "The desktop could not open it."},
        {{Kind::failed, 127, opener}, "The opener xdg-open ended with status 127."},
        {{Kind::stopped, SIGKILL, opener}, "The opener xdg-open was stopped by signal 9."},
    };
    for (const auto& [failure, text] : cases) {
        EXPECT_EQ(failure.description(), text);
    }
}
