/*
 * Makes file system images with the system's mkfs tools and mounts them through loop devices, for
 * tests that need a real file system of a given type. make() sizes the image by resize and runs
 * mkfs.<type> with its output discarded. mount() needs the namespace step to succeed before it
 * touches any loop device. It attaches the image to a free loop device with auto-clear and mounts
 * that device at the given folder. Every failure returns a readable reason, and empty means
 * success. occurrences() scans an image for a byte marker in chunks.
 */
#include "support/LoopImage.h"

#include "support/OwnNamespaces.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace harborlite::test::LoopImage {

namespace {

// The folders a file system's tools live in, after those of the path.
QString tool(const QString& name)
{
    // PATH's folders come first, then the sbin folders, which are often missing from a user's
    // PATH. An empty result means the tool is absent.
    QStringList folders = QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/sbin") << QStringLiteral("/sbin");
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + name;
        if (::access(QFile::encodeName(path).constData(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// Runs the program with its output thrown away; its exit status, or -1.
int run(const QByteArray& program, const QList<QByteArray>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.constData()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // The child gets this process's environment. stdout and stderr are redirected to /dev/null by
    // the file actions above.
    const int spawned = ::posix_spawn(&child, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // Waits again when a signal interrupts the wait. A child that died of a signal reports -1.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QString failed(const char* step)
{
    // Reads errno, so it must be called right after the failing call.
    return QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString make(const QString& image, const QString& type, int megabytes)
{
    const QString mkfs = tool(QStringLiteral("mkfs.") + type);
    if (mkfs.isEmpty()) {
        return QStringLiteral("mkfs.") + type + QStringLiteral(" is not installed");
    }
    QFile file(image);
    // Resizing only sets the length, so the image is sparse. For example, 64 megabytes gives 64 <<
    // 20 = 67108864 bytes.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) << 20)) {
        return QStringLiteral("cannot make the image ") + image;
    }
    file.close();
    if (run(QFile::encodeName(mkfs), {"-q", QFile::encodeName(image)}) != 0) {
        return QStringLiteral("mkfs.") + type + QStringLiteral(" failed");
    }
    return {};
}

QString mount(const QString& image, const QString& type, const QString& at, const QByteArray& options)
{
    if (enterOwnNamespaces(false, {}, {}) != NamespaceStep::entered) {
        return failed("no mount namespace of its own");
    }
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
        return failed("no loop devices");
    }
    const int backing = ::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC);
    if (backing < 0) {
        ::close(control);
        return failed("cannot open the image");
    }
    // Another program may take the free device first: ask again then.
    QString why = QStringLiteral("no free loop device");
    // Up to 16 tries. A device that another program attached between LOOP_CTL_GET_FREE and
    // LOOP_CONFIGURE fails with EBUSY, and the loop then asks for a new free one.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            why = failed("no free loop device");
            break;
        }
        const QByteArray device = "/dev/loop" + QByteArray::number(number);
        const int loop = ::open(device.constData(), O_RDWR | O_CLOEXEC);
        if (loop < 0) {
            why = failed("cannot open a loop device");
            continue;
        }
        loop_config config{};
        // The loop device takes its own reference to the backing file. The descriptor is therefore
        // closed below without detaching it.
        config.fd = std::uint32_t(backing);
        // Let go as soon as nothing holds it: once the mount is gone.
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (::ioctl(loop, LOOP_CONFIGURE, &config) != 0) {
            why = failed("cannot attach the image");
            ::close(loop);
            if (errno == EBUSY) {
                continue;
            }
            break;
        }
        const bool mounted =
            ::mount(device.constData(), QFile::encodeName(at).constData(), QFile::encodeName(type).constData(), 0,
                    options.isEmpty() ? nullptr : options.constData())
            == 0;
        why = mounted ? QString() : failed("cannot mount the image");
        ::close(loop);
        break;
    }
    ::close(backing);
    ::close(control);
    return why;
}

qsizetype occurrences(const QString& path, const QByteArray& marker)
{
    QFile file(path);
    // An empty marker counts as zero occurrences.
    if (!file.open(QIODevice::ReadOnly) || marker.isEmpty()) {
        return 0;
    }
    qsizetype found = 0;
    QByteArray carried;
    while (!file.atEnd()) {
        const QByteArray chunk = carried + file.read(qint64(4) << 20);
        found += chunk.count(marker);
        // An occurrence across the chunks' border is counted in the next one.
        carried = chunk.right(marker.size() - 1);
    }
    return found;
}

} // namespace harborlite::test::LoopImage
