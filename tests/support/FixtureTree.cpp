/*
 * Builds throw-away test trees in a temporary folder and removes them whatever they hold. The
 * builders work on paths under root() and report refusals with ADD_FAILURE instead of aborting the
 * test. Removal and the deep chains work through descriptors with openat, unlinkat and mkdirat,
 * one folder open at a time. That way no full path is ever formed, and depth is not limited by
 * PATH_MAX. The destructor, not QTemporaryDir, removes the tree.
 */
#include "support/FixtureTree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harborlite::test {

namespace {

timespec toTimespec(const QDateTime& date)
{
    if (!date.isValid()) {
        // UTIME_OMIT leaves that time as it is. An unset accessed time therefore keeps the file's
        // current access time.
        return {0, UTIME_OMIT};
    }
    const qint64 ms = date.toMSecsSinceEpoch();
    // Splits milliseconds into seconds and nanoseconds. For example, 1500 ms gives {1, 500000000}.
    return {time_t(ms / 1000), long(ms % 1000) * 1000000};
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The first subfolder of the open folder after unlinking every other entry;
// empty when none is left or the folder cannot be read.
std::string emptyAllButFolders(int folder)
{
    // fdopendir takes over the descriptor it is given and closedir closes it. The duplicate keeps
    // `folder` open for the caller.
    const int listing = ::dup(folder);
    DIR* stream = listing < 0 ? nullptr : ::fdopendir(listing);
    if (stream == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return {};
    }
    std::string subfolder;
    while (const dirent* entry = ::readdir(stream)) {
        if (isDotOrDotDot(entry->d_name)) {
            continue;
        }
        struct stat st { };
        // Links are not followed, so a link to a folder is unlinked as a file and its target is
        // left alone.
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            if (subfolder.empty()) {
                subfolder = entry->d_name;
            }
        } else {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(stream);
    return subfolder;
}

// Removes a tree whatever its depth, names or permissions, holding one folder
// open at a time: QDir::removeRecursively gives up on paths longer than
// PATH_MAX, on names that are not valid UTF-8 and on folders a test locked.
void removeTree(const QByteArray& root)
{
    ::chmod(root.constData(), 0700);
    // The chmod above makes a locked root readable and enterable. O_NOFOLLOW keeps a root that is
    // a link from being entered.
    int folder = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    std::vector<std::string> names;
    // The loop is a depth-first walk. `names` is the stack of folder names from the root down to
    // the current folder. It descends into the first subfolder left, and when a folder is empty,
    // climbs back through ".." and removes it.
    while (true) {
        const std::string next = emptyAllButFolders(folder);
        if (!next.empty()) {
            ::fchmodat(folder, next.c_str(), 0700, 0);
            const int child = ::openat(folder, next.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                break;
            }
            ::close(folder);
            folder = child;
            names.push_back(next);
            continue;
        }
        if (names.empty()) {
            break;
        }
        const int parent = ::openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        if (parent < 0) {
            return;
        }
        folder = parent;
        // A folder that cannot be removed would be visited forever.
        if (::unlinkat(folder, names.back().c_str(), AT_REMOVEDIR) != 0) {
            break;
        }
        names.pop_back();
    }
    ::close(folder);
    ::rmdir(root.constData());
}

} // namespace

FixtureTree::FixtureTree()
{
    // Auto-removal is off so that removeTree does the removal.
    dir_.setAutoRemove(false);
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
}

FixtureTree::~FixtureTree()
{
    if (dir_.isValid()) {
        removeTree(QFile::encodeName(dir_.path()));
    }
}

QString FixtureTree::path(const QString& relative) const
{
    // An empty relative path names the root itself. For example, "a/b" gives root + "/a/b".
    return relative.isEmpty() ? root() : root() + QLatin1Char('/') + relative;
}

QString FixtureTree::folder(const QString& relative)
{
    const QString full = path(relative);
    if (!QDir().mkpath(full)) {
        ADD_FAILURE() << "cannot create folder " << full.toStdString();
    }
    return full;
}

QString FixtureTree::privateFolder(const QString& relative)
{
    const QString full = folder(relative);
    // Owner read, write and execute only, which is 0700.
    if (!QFile::setPermissions(full, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        ADD_FAILURE() << "cannot make folder " << full.toStdString() << " private";
    }
    return full;
}

QString FixtureTree::file(const QString& relative, qint64 bytes)
{
    // The file holds 'x' bytes actually written, so its blocks are allocated, unlike sparseFile.
    return file(relative, QByteArray(bytes, 'x'));
}

QString FixtureTree::file(const QString& relative, const QByteArray& content)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile out(full);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size()) {
        ADD_FAILURE() << "cannot write " << full.toStdString();
    }
    return full;
}

QString FixtureTree::sparseFile(const QString& relative, qint64 bytes)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    const int fd = ::open(QFile::encodeName(full).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // ftruncate extends the empty file to `bytes` without writing data.
    if (fd < 0 || ::ftruncate(fd, bytes) != 0) {
        ADD_FAILURE() << "cannot create sparse file " << full.toStdString();
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return full;
}

QString FixtureTree::symlink(const QString& relative, const QString& target)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(full).constData()) != 0) {
        ADD_FAILURE() << "cannot create link " << full.toStdString();
    }
    return full;
}

void FixtureTree::setTimes(const QString& relative, const QDateTime& modified, const QDateTime& accessed)
{
    // utimensat takes the access time first and the modification time second.
    const timespec times[2] = {toTimespec(accessed), toTimespec(modified)};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path(relative)).constData(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        ADD_FAILURE() << "cannot set times of " << relative.toStdString();
    }
}

QString FixtureTree::deepChain(const QString& relative, int depth, qint64 bytesAtBottom)
{
    // Built with openat so the path never has to fit PATH_MAX.
    const QString start = folder(relative);
    int fd = ::open(QFile::encodeName(start).constData(), O_RDONLY | O_DIRECTORY);
    // Each level creates "d" and steps into it, closing the level above. Only one descriptor is
    // held at a time.
    for (int i = 0; i < depth && fd >= 0; ++i) {
        if (::mkdirat(fd, "d", 0755) != 0) {
            ADD_FAILURE() << "mkdirat failed at depth " << i;
            break;
        }
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    if (fd >= 0 && bytesAtBottom > 0) {
        const int out = ::openat(fd, "f", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const QByteArray data(bytesAtBottom, 'x');
        if (out < 0 || ::write(out, data.constData(), size_t(data.size())) != data.size()) {
            ADD_FAILURE() << "cannot write the file at the bottom of the chain";
        }
        if (out >= 0) {
            ::close(out);
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    // The result is the top folder. The bottom is reached again through openDeepChain.
    return start;
}

int FixtureTree::openDeepChain(const QString& top, int depth)
{
    // With O_PATH the descriptors only name folders, which is enough to walk down a chain.
    int fd = ::open(QFile::encodeName(top).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        // With O_NOFOLLOW, a step named "d" that is a link is not followed.
        const int next = ::openat(fd, "d", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

} // namespace harborlite::test
