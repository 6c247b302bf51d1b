#include "support/LoopVolume.h"

#include "platform/files/FileDescriptor.h"

#include <QFile>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harborlite::test {

namespace {

using platform::FileDescriptor;

QString errorText(int error)
{
    return QString::fromUtf8(std::strerror(error));
}

// Runs the program with its output discarded; its exit status, or -1.
int run(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> held{QFile::encodeName(program)};
    for (const QString& argument : arguments) {
        held.push_back(QFile::encodeName(argument));
    }
    std::vector<char*> argv;
    for (QByteArray& argument : held) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A free loop device bound to the image, cleared once nothing holds it; the
// device's path in `device`.
FileDescriptor attach(int image, std::string& device)
{
    const FileDescriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
    if (!control.isOpen()) {
        return {};
    }
    // Another program may take the free device first: ask again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
        if (number < 0) {
            return {};
        }
        device = "/dev/loop" + std::to_string(number);
        FileDescriptor loop(::open(device.c_str(), O_RDWR | O_CLOEXEC));
        if (!loop.isOpen()) {
            return {};
        }
        loop_config config{};
        config.fd = __u32(image);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (::ioctl(loop.get(), LOOP_CONFIGURE, &config) == 0) {
            return loop;
        }
        if (errno != EBUSY) {
            return {};
        }
    }
    return {};
}

} // namespace

LoopVolume::LoopVolume(FixtureTree& tree, const QString& type, const QString& mountPoint, qint64 bytes,
                       const QByteArray& options)
    : mountPoint_(QFile::encodeName(mountPoint))
    , image_(tree.path(type + ".img"))
{
    // On the path, else in the system's folders, which an ordinary user's path may leave out.
    QString mkfs = QStandardPaths::findExecutable("mkfs." + type);
    if (mkfs.isEmpty()) {
        mkfs = QStandardPaths::findExecutable("mkfs." + type, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    if (mkfs.isEmpty()) {
        unavailable_ = "mkfs." + type + " is not installed";
        return;
    }
    tree.sparseFile(type + ".img", bytes);
    if (run(mkfs, {QStringLiteral("-q"), image_}) != 0) {
        unavailable_ = mkfs + " could not make a file system on an image";
        return;
    }
    const FileDescriptor imageFd(::open(QFile::encodeName(image_).constData(), O_RDWR | O_CLOEXEC));
    std::string device;
    const FileDescriptor loop = imageFd.isOpen() ? attach(imageFd.get(), device) : FileDescriptor();
    if (!loop.isOpen()) {
        unavailable_ = "no loop device can be attached here: " + errorText(errno);
        return;
    }
    // The loop device stays while the file system is mounted, and goes with it.
    mounted_ = ::mount(device.c_str(), mountPoint_.constData(), type.toUtf8().constData(), 0,
                       options.isEmpty() ? nullptr : options.constData())
        == 0;
    if (!mounted_) {
        unavailable_ = "the kernel cannot mount " + type + " here: " + errorText(errno);
    }
}

LoopVolume::~LoopVolume()
{
    // A plain unmount writes the file system out to its image before it
    // returns; one still busy is let go as soon as nothing holds it.
    if (mounted_ && ::umount2(mountPoint_.constData(), 0) != 0) {
        ::umount2(mountPoint_.constData(), MNT_DETACH);
    }
}

} // namespace harborlite::test
