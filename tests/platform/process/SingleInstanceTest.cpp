#include "platform/process/SingleInstance.h"

#include "platform/files/FileDescriptor.h"
#include "platform/machine/UserId.h"
#include "support/EventWait.h"
#include "support/FixtureTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using harborlite::platform::SingleInstance;

namespace {

// Sets an environment variable, or unsets it for a null value, until it goes.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name)
        , previous_(qgetenv(name))
    {
        set(value);
    }
    ~ScopedVariable() { set(previous_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const QByteArray& value) const
    {
        if (value.isNull()) {
            qunsetenv(name_);
        } else {
            qputenv(name_, value);
        }
    }
    const char* name_;
    QByteArray previous_;
};

// Whether a process waits for the flock on the file with this inode: the
// kernel lists a waiter under the lock it waits for, marked "->".
bool someoneWaitsForLock(ino_t inode)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray suffix = ':' + QByteArray::number(quint64(inode));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 6 && fields.at(1) == "->" && fields.at(2) == "FLOCK" && fields.at(6).endsWith(suffix)) {
            return true;
        }
    }
    return false;
}

// A socket bound to `path` and listened on, as a copy's server holds it;
// closed with its owner, leaving the socket file in place.
harborlite::platform::FileDescriptor listenAt(const QString& path)
{
    harborlite::platform::FileDescriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (!listening.isOpen() || std::size_t(name.size()) >= sizeof address.sun_path) {
        return {};
    }
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    if (::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listening.get(), 1) != 0) {
        return {};
    }
    return listening;
}

mode_t modeOf(const QString& path)
{
    struct stat status { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

} // namespace

TEST(SingleInstance, ASecondCopyRaisesTheFirstAndLeaves)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString socket = runtime.filePath(QStringLiteral("harborlite-1000.socket"));

    SingleInstance first(socket);
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.isListening());
    int raised = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });

    SingleInstance second(socket);
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.isListening());
    harborlite::test::waitFor([&] { return raised == 1; });

    SingleInstance third(socket);
    EXPECT_FALSE(third.claim());
    harborlite::test::waitFor([&] { return raised == 2; });
}

// Two copies starting at the same moment: the first has found nobody
// answering and is about to listen when the second starts. The second waits
// for the first to listen and then asks it, rather than also finding nobody,
// listening, and having its socket taken by the first as a crashed copy's.
TEST(SingleInstance, ACopyStartingWhileAnotherClaimsWaitsAndThenAsksIt)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString socket = runtime.filePath(QStringLiteral("harborlite-1000.socket"));

    // The first copy, between asking and listening: it holds the turn.
    const harborlite::platform::FileDescriptor turn(
        ::open(QFile::encodeName(socket + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(turn.isOpen());
    ASSERT_EQ(::flock(turn.get(), LOCK_EX), 0);
    struct stat lock { };
    ASSERT_EQ(::fstat(turn.get(), &lock), 0);

    std::atomic<bool> ended = false;
    std::atomic<bool> claimed = false;
    std::thread second([&] {
        SingleInstance copy(socket);
        claimed = copy.claim();
        ended = true;
        harborlite::test::wakeWaiters();
    });
    harborlite::test::waitFor([&] { return ended || someoneWaitsForLock(lock.st_ino); });

    const harborlite::platform::FileDescriptor first = listenAt(socket);
    ::flock(turn.get(), LOCK_UN);
    second.join();
    ASSERT_FALSE(claimed) << "the second copy runs beside the first";
    ASSERT_TRUE(first.isOpen());
    // Its request is there for the first to take.
    const harborlite::platform::FileDescriptor asked(::accept4(first.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(asked.isOpen());
    char request[16] = {};
    EXPECT_EQ(QByteArray(request, int(::recv(asked.get(), request, sizeof request, 0))), QByteArray("raise\n"));
}

TEST(SingleInstance, TakesOverASocketLeftByACrashedCopy)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString socket = runtime.filePath(QStringLiteral("harborlite-1000.socket"));
    {
        QFile leftover(socket);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    SingleInstance copy(socket);
    EXPECT_TRUE(copy.claim());
    EXPECT_TRUE(copy.isListening());
}

// A copy started while the first one ends, or after it was killed, is not
// turned away: the ending copy has let go of its socket, and the socket a
// killed one leaves behind answers no one, so it is taken over at once.
TEST(SingleInstance, ACopyStartedWhileTheFirstEndsOrAfterItWasKilledRunsAsTheOnlyOne)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString socket = runtime.filePath(QStringLiteral("harborlite-1000.socket"));
    {
        SingleInstance ending(socket);
        ASSERT_TRUE(ending.claim());
        ending.release();
        EXPECT_FALSE(ending.isListening());
        EXPECT_FALSE(QFileInfo::exists(socket));

        SingleInstance next(socket);
        EXPECT_TRUE(next.claim());
    }
    {
        // What a copy ended by SIGKILL leaves: its socket, bound and listened
        // on, with no process behind it.
        ASSERT_TRUE(listenAt(socket).isOpen());
    }
    ASSERT_TRUE(QFileInfo::exists(socket));
    SingleInstance next(socket);
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(next.isListening());
}

TEST(SingleInstance, SocketLivesInTheRuntimeFolderNamedAfterTheUser)
{
    const QString path = SingleInstance::defaultSocketPath();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/'))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("-") + QString::number(::getuid()) + QStringLiteral(".socket")));
}

TEST(SingleInstance, TheSocketFolderIsOnlyEverOneNoOtherUserMayEnter)
{
    harborlite::test::FixtureTree tree;
    const QString temporary = tree.folder(QStringLiteral("tmp"));
    ::chmod(QFile::encodeName(temporary).constData(), 01777);
    const QString own = temporary + QStringLiteral("/harborlite-runtime-") + QString::number(::getuid());
    const QString privateRuntime = tree.folder(QStringLiteral("run/user"));
    ::chmod(QFile::encodeName(privateRuntime).constData(), 0700);
    const QString openRuntime = tree.folder(QStringLiteral("run/open"));
    ::chmod(QFile::encodeName(openRuntime).constData(), 0755);
    const ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary));

    struct Case {
        const char* name;
        QByteArray runtime;
        QString folder;
    };
    const Case cases[] = {
        {"a private runtime folder", QFile::encodeName(privateRuntime), privateRuntime},
        {"no runtime folder", QByteArray(), own},
        {"an empty runtime folder name", QByteArray(""), own},
        {"a runtime folder others may enter", QFile::encodeName(openRuntime), own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
        const QString path = SingleInstance::defaultSocketPath();
        EXPECT_EQ(path,
                  c.folder + QStringLiteral("/harborlite-") + QString::number(::getuid()) + QStringLiteral(".socket"));
        EXPECT_EQ(modeOf(c.folder) & 07777, 0700u);
    }

    // A folder of that name that others may enter, or a link, is never used.
    const ScopedVariable runtime("XDG_RUNTIME_DIR", QByteArray());
    ::chmod(QFile::encodeName(own).constData(), 0755);
    EXPECT_EQ(SingleInstance::defaultSocketPath(), QString());
    ASSERT_TRUE(QDir(own).removeRecursively());
    tree.symlink(QStringLiteral("tmp/harborlite-runtime-") + QString::number(::getuid()), privateRuntime);
    EXPECT_EQ(SingleInstance::defaultSocketPath(), QString());
}

TEST(SingleInstance, AnotherUsersCopyIsNeitherAskedNorAnswered)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString socket = runtime.filePath(QStringLiteral("harborlite-1000.socket"));
    SingleInstance first(socket);
    ASSERT_TRUE(first.claim());
    int raised = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });

    // Both ends now take this process for another user's.
    const harborlite::platform::Seam<uid_t>::Override other(harborlite::platform::userId(), ::getuid() + 1);
    const int asking = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(asking, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socket);
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    ASSERT_EQ(::connect(asking, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(asking, "raise\n", 6, MSG_NOSIGNAL), 6);
    // The listener either asks for the window or hangs up.
    harborlite::test::waitFor([&] {
        char byte = 0;
        return raised > 0 || ::recv(asking, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
    });
    ::close(asking);
    EXPECT_EQ(raised, 0);

    // The listener is not this user's copy: the later one runs rather than leaves.
    SingleInstance second(socket);
    EXPECT_TRUE(second.claim());
    EXPECT_EQ(raised, 0);
}
