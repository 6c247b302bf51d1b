#include "support/FakeTool.h"
#include "support/FixtureTree.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

using harborlite::test::FixtureTree;

namespace {

constexpr int kFinishMilliseconds = 60'000;

const QString kBootstrap = QStringLiteral(HARBORLITE_SOURCE_DIR "/scripts/bootstrap");

// What Harborlite is built with.
const QStringList kBuild = {QStringLiteral("g++"),         QStringLiteral("cmake"),
                            QStringLiteral("ninja-build"), QStringLiteral("qt6-base-dev"),
                            QStringLiteral("qt6-svg-dev"), QStringLiteral("libplist-dev")};
// What it shows and runs once built.
const QStringList kRuntime = {QStringLiteral("adwaita-icon-theme"), QStringLiteral("fonts-inter"),
                              QStringLiteral("pkexec"), QStringLiteral("sqlite3")};
// What ./run takes its screenshot with where there is no display.
const QStringList kHeadless = {QStringLiteral("xvfb"), QStringLiteral("x11-utils"), QStringLiteral("imagemagick")};
// What only the tests and the benchmarks use.
const QStringList kTestsAlone = {
    QStringLiteral("xfce4-panel"),  QStringLiteral("trayer"),       QStringLiteral("openbox"),
    QStringLiteral("gdu"),          QStringLiteral("ncdu"),         QStringLiteral("jdupes"),
    QStringLiteral("htop"),         QStringLiteral("strace"),       QStringLiteral("btrfs-progs"),
    QStringLiteral("libgtest-dev"), QStringLiteral("clang-format"), QStringLiteral("xdotool")};

// scripts/bootstrap with apt-get, dpkg-query and id of the test's own first on
// its path: dpkg-query answers as on a machine without any package, or with
// all of them, and apt-get only records what it was asked to install.
class BootstrapTest : public ::testing::Test {
protected:
    struct Finished {
        int status = -1;
        // The packages apt-get was asked to install; none when it never was.
        QSet<QString> installed;
    };

    Finished bootstrap(const QStringList& arguments, bool everythingPresent)
    {
        const QString tools = tree.folder(QStringLiteral("tools"));
        const QString aptGet = harborlite::test::writeFakeTool(tools, QStringLiteral("apt-get"), "exit 0");
        harborlite::test::writeFakeTool(tools, QStringLiteral("id"), "echo 0");
        harborlite::test::writeFakeTool(tools, QStringLiteral("dpkg-query"),
                                        everythingPresent ? "printf 'install ok installed'" : "exit 1");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"),
                           tools + QStringLiteral(":") + environment.value(QStringLiteral("PATH")));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(kBootstrap, arguments);
        EXPECT_TRUE(process.waitForFinished(kFinishMilliseconds));
        Finished finished{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, {}};
        const QStringList asked = harborlite::test::recordedArguments(aptGet);
        if (asked.value(0) == QStringLiteral("install")) {
            for (const QString& argument : asked.mid(1)) {
                if (!argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QStringLiteral("Dpkg::"))) {
                    finished.installed.insert(argument);
                }
            }
        }
        return finished;
    }

    FixtureTree tree;
};

} // namespace

// Each purpose gets what it is about to use and nothing more: ./run asks for
// what it builds with, then for what Harborlite shows and runs (and its
// screenshot's tools without a display); ./test asks for all of that and what
// the tests and benchmarks use.
TEST_F(BootstrapTest, InstallsWhatEachPurposeUsesAndNothingElse)
{
    struct Case {
        QStringList purposes;
        QList<QStringList> wanted;
        QList<QStringList> unwanted;
    };
    const Case cases[] = {
        {{QStringLiteral("build")}, {kBuild}, {kRuntime, kHeadless, kTestsAlone}},
        {{QStringLiteral("runtime")}, {kRuntime}, {kBuild, kHeadless, kTestsAlone}},
        {{QStringLiteral("runtime"), QStringLiteral("headless")}, {kRuntime, kHeadless}, {kBuild, kTestsAlone}},
        {{QStringLiteral("test")}, {kBuild, kRuntime, kHeadless, kTestsAlone}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purposes.join(QLatin1Char(' ')).toStdString());
        const Finished finished = bootstrap(c.purposes, false);
        EXPECT_EQ(finished.status, 0);
        for (const QStringList& packages : c.wanted) {
            for (const QString& package : packages) {
                EXPECT_TRUE(finished.installed.contains(package)) << package.toStdString();
            }
        }
        for (const QStringList& packages : c.unwanted) {
            for (const QString& package : packages) {
                EXPECT_FALSE(finished.installed.contains(package)) << package.toStdString();
            }
        }
    }
}

TEST_F(BootstrapTest, InstallsNothingWhenEverythingIsPresent)
{
    const Finished finished = bootstrap({QStringLiteral("test")}, true);
    EXPECT_EQ(finished.status, 0);
    EXPECT_TRUE(finished.installed.isEmpty());
}

TEST_F(BootstrapTest, ACallerThatNamesNoPurposeIsToldHowAndNothingIsInstalled)
{
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("everything")}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Finished finished = bootstrap(arguments, false);
        EXPECT_EQ(finished.status, 2);
        EXPECT_TRUE(finished.installed.isEmpty());
    }
}
