#include "platform/files/MountRoot.h"
#include "support/FixtureTree.h"
#include "support/OwnNamespaces.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;

// Whatever is mounted at an entry, the entry is the root of a mount: another
// file system, a folder or a file of the same disk bound there, even a folder
// bound onto itself (the same device and inode as before); a plain folder or
// file is not.
TEST(MountRoot, TellsEveryKindOfMountFromAPlainEntry)
{
    test::inOwnNamespaces([] {
        FixtureTree tree;
        tree.file("elsewhere/e", 10);
        const QString document = tree.file("document.txt", QByteArray("kept"));
        tree.file("r/plain/p", 10);
        tree.file("r/file.txt", 10);
        tree.file("r/bound-file.txt");
        tree.folder("r/bound");
        tree.folder("r/self");
        tree.folder("r/mem");
        const auto mount = [&](const QString& source, const char* target, const char* type, unsigned long flags) {
            return ::mount(QFile::encodeName(source).constData(),
                           QFile::encodeName(tree.path(QString("r/") + target)).constData(), type, flags, nullptr)
                == 0;
        };
        if (!mount(tree.path("elsewhere"), "bound", nullptr, MS_BIND)) {
            GTEST_SKIP() << "no bind mount can be made here: " << std::strerror(errno);
        }
        ASSERT_TRUE(mount(tree.path("r/self"), "self", nullptr, MS_BIND));
        ASSERT_TRUE(mount("tmpfs", "mem", "tmpfs", 0));
        ASSERT_TRUE(mount(document, "bound-file.txt", nullptr, MS_BIND));

        const int r = ::open(QFile::encodeName(tree.path("r")).constData(), O_PATH | O_DIRECTORY);
        ASSERT_GE(r, 0);
        struct Case {
            const char* name;
            bool mountRoot;
        };
        for (const Case& c : {Case{"plain", false}, Case{"file.txt", false}, Case{"bound", true}, Case{"self", true},
                              Case{"mem", true}, Case{"bound-file.txt", true}}) {
            SCOPED_TRACE(c.name);
            const int fd = ::openat(r, c.name, O_PATH | O_NOFOLLOW);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(platform::isMountRoot(r, fd), c.mountRoot);
            ::close(fd);
        }
        ::close(r);
    });
}
