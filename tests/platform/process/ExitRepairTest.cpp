#include "platform/process/ExitRepair.h"
#include "support/EventWait.h"
#include "support/FixtureTree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using harborlite::test::FixtureTree;

namespace {

struct stat statOf(const QByteArray& path)
{
    struct stat st { };
    ::stat(path.constData(), &st);
    return st;
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

// The repair comes once the process has ended, after everything it wrote: a
// write that lands after the repair was asked for, while the process still
// runs, dates and lengthens the file, and the file still gets the length and
// date it was given back.
TEST(ExitRepair, TheFileGetsItsLengthAndDateBackOnceTheProcessHasEnded)
{
    FixtureTree tree;
    const QByteArray path = QFile::encodeName(tree.file(QStringLiteral("held.bin"), 1'800'000));
    tree.setTimes(QStringLiteral("held.bin"), QDateTime(QDate(2023, 3, 1), QTime(12, 0), Qt::UTC));
    const struct stat before = statOf(path);

    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || !harborlite::platform::repairAfterExit(fd, before.st_size, before.st_mtim)) {
            ::_exit(1);
        }
        const char late[4096] = {};
        ::_exit(::pwrite(fd, late, sizeof late, before.st_size) == sizeof late ? 0 : 2);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The process that repairs may still be at it.
    harborlite::test::waitFor([&] {
        const struct stat now = statOf(path);
        return now.st_size == before.st_size && sameTime(now.st_mtim, before.st_mtim);
    });
    EXPECT_EQ(statOf(path).st_size, 1'800'000);
}
