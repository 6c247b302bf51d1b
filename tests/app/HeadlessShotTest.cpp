/*
 * Runs the program and the headless-shot script as child processes in a home and runtime folder of
 * the test's own, then checks their exit status, their standard error and any picture written.
 * SetUp skips the test when a needed tool is missing and makes those folders. environment() builds
 * the variables each child gets, run() starts one child and collects its outcome, and
 * startFirstCopy() leaves a long-lived copy running for tests about a second copy. TearDown kills
 * that copy if it is still running.
 */
#include "support/FixtureTree.h"
#include "support/ProgramEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using harborlite::test::FixtureTree;

namespace {

// Generous: the sanitizer build starts slowly on a busy machine.
constexpr int kFinishMilliseconds = 240'000;

const QString kProgram = QStringLiteral(HARBORLITE_PROGRAM);
const QString kShot = QStringLiteral(HARBORLITE_SOURCE_DIR "/scripts/headless-shot");

// A home, configuration, data and runtime folder of the test's own, so the
// copies started here never meet the developer's.
class HeadlessShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing tool skips the whole test; GTEST_SKIP returns from SetUp, so the test body
        // never runs with empty folders.
        for (const char* tool : {"Xvfb", "xwininfo", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
        home = tree.folder(QStringLiteral("home"));
        runtime = tree.privateFolder(QStringLiteral("runtime"));
    }

    void TearDown() override
    {
        // Only startFirstCopy starts this process; in tests that never call it the state stays
        // NotRunning and nothing is killed.
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(kFinishMilliseconds);
        }
    }

    QProcessEnvironment environment(bool offscreen) const
    {
        QProcessEnvironment made = harborlite::test::programEnvironment(home, runtime);
        made.insert(QStringLiteral("HARBORLITE_WINDOW_WAIT"), QStringLiteral("200"));
        // run() passes false for the shot script, so this variable is not set for the script from
        // here.
        if (offscreen) {
            made.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        return made;
    }

    struct Finished {
        int status = -1;
        QString errors;
    };

    Finished run(const QString& program, const QStringList& arguments, bool offscreen) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(offscreen));
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(kFinishMilliseconds)) << program.toStdString();
        // A crash or kill gives status -1, so it never matches the 0 or 1 the tests expect.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Starts a first copy and waits until it listens for later ones.
    void startFirstCopy()
    {
        first.setProcessEnvironment(environment(true));
        first.start(kProgram, {});
        ASSERT_TRUE(first.waitForStarted(kFinishMilliseconds));
        const QDir folder(runtime);
        // A socket file in the runtime folder shows that the first copy listens for later copies.
        // QDir::System is needed because a socket is not a plain file. Each pass fails with the
        // copy's errors if it has ended, then waits up to 200 ms before looking again.
        while (folder.entryList({QStringLiteral("harborlite-*.socket")}, QDir::System).isEmpty()) {
            ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
            first.waitForReadyRead(200);
        }
    }

    FixtureTree tree;
    QString home;
    QString runtime;
    QProcess first;
};

} // namespace

TEST_F(HeadlessShotTest, ASecondCopySaysSoOnStandardErrorAndLeaves)
{
    startFirstCopy();
    // The first copy holds the socket, so this copy hands over and ends with status 0.
    const Finished second = run(kProgram, {}, true);
    EXPECT_EQ(second.status, 0);
    EXPECT_TRUE(second.errors.contains(
        QStringLiteral("Harborlite is already running for this user; it was asked to bring its window to the front.")))
        << second.errors.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(HeadlessShotTest, APictureOfTheWindowIsSaved)
{
    const QString picture = tree.path(QStringLiteral("shot.png"));
    const Finished shot = run(kShot, {kProgram, picture}, false);
    EXPECT_EQ(shot.status, 0) << shot.errors.toStdString();
    EXPECT_GT(QFileInfo(picture).size(), 0);
}

TEST_F(HeadlessShotTest, FailsWhenTheProgramEndsBeforeItsWindowAppears)
{
    // A copy already running for this user, on another display: the new one
    // raises it and leaves, and no picture is taken of anything.
    startFirstCopy();
    const QString picture = tree.path(QStringLiteral("shot.png"));
    // The script's program finds the first copy, hands over and ends at once, so the script
    // reports failure and writes no file.
    const Finished shot = run(kShot, {kProgram, picture}, false);
    EXPECT_EQ(shot.status, 1);
    EXPECT_TRUE(shot.errors.contains(QStringLiteral("already running"))) << shot.errors.toStdString();
    EXPECT_TRUE(shot.errors.contains(QStringLiteral("before its window appeared; no picture was taken.")))
        << shot.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(picture));
}

TEST_F(HeadlessShotTest, FailsWhenThePictureCannotBeWritten)
{
    // The folder is never created, so the picture cannot be written.
    const QString picture = tree.path(QStringLiteral("no-such-folder/shot.png"));
    const Finished shot = run(kShot, {kProgram, picture}, false);
    EXPECT_EQ(shot.status, 1);
    EXPECT_TRUE(shot.errors.contains(QStringLiteral("the picture could not be written to ") + picture))
        << shot.errors.toStdString();
}
