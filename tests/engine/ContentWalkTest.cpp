#include "engine/scanners/ContentWalk.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

using namespace harborlite;
using harborlite::test::FixtureTree;

// The content scans never look at a network file system other than the
// home's own: not below a root (a share mounted in ~/Downloads), and not as a
// root (a share mounted at ~/Music), which is left out before anything looks
// whether it is there.
TEST(ContentWalk, NetworkFileSystemsBelowTheRootsOrAsRootsAreNeverWalked)
{
    FixtureTree tree;
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.folder("home"));
    tree.file("home/Downloads/setup.iso", 4096);
    tree.file("home/Downloads/server/remote.iso", 4096);
    tree.file("home/Music/song.flac", 4096);
    tree.file("home/Documents/letter.pdf", 4096);
    const platform::Seam<QList<platform::MountEntry>>::Override mounts(
        platform::mountTable(),
        {{"/", "ext4", makedev(254, 0)},
         {tree.path("home/Downloads/server"), "fuse.sshfs", makedev(0, 60)},
         {tree.path("home/Music"), "nfs4", makedev(0, 61)}});

    const QStringList roots = ContentWalk::existingRoots(std::nullopt, {"Downloads", "Music", "Documents"});
    EXPECT_EQ(roots, (QStringList{tree.path("home/Downloads"), tree.path("home/Documents")}));

    QStringList met;
    ContentWalk walk({});
    for (const QString& root : roots) {
        walk.walk(root, [&](const ContentEntry& entry) {
            met << entry.path.mid(tree.path("home").size() + 1);
            return true;
        });
    }
    EXPECT_EQ(met, (QStringList{"Downloads/setup.iso", "Documents/letter.pdf"}));
}
