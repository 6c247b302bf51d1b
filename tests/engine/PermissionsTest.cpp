#include "engine/system/Permissions.h"
#include "platform/files/FullDiskAccessProbes.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/XdgDataHome.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::FixtureTree;

namespace {

bool probe(const QStringList& folders)
{
    platform::Seam<QStringList>::Override probes(platform::fullDiskAccessProbes(), folders);
    return Permissions::hasFullDiskAccess();
}

} // namespace

// Every probe folder that exists must be listable; one that does not exist
// hides nothing, one that cannot be looked at does.
TEST(Permissions, EveryExistingProbeMustBeListableAndAMissingOneHidesNothing)
{
    FixtureTree tree;
    const QString trash = tree.folder("Trash");
    const QString config = tree.folder(".config");
    // A regular file where a folder is expected cannot be listed, even by root.
    const QString unlistable = tree.file("Safari", 10);
    const QString missing = tree.path("missing");
    const QString underAFile = unlistable + QStringLiteral("/inside");
    // A link to itself cannot be looked at, even by root.
    const QString loop = tree.symlink("loop", tree.path("loop"));

    EXPECT_TRUE(probe({missing, tree.path("also-missing")}));
    EXPECT_TRUE(probe({}));
    EXPECT_TRUE(probe({underAFile}));
    EXPECT_TRUE(probe({trash}));
    EXPECT_TRUE(probe({trash, missing, config}));
    EXPECT_FALSE(probe({trash, unlistable}));
    EXPECT_FALSE(probe({unlistable, trash}));
    EXPECT_FALSE(probe({missing, unlistable}));
    EXPECT_FALSE(probe({trash, loop}));
}

// A brand-new home, without a data or configuration folder yet, has access;
// once those exist they must be listable.
TEST(Permissions, DefaultProbesAreTheUsersTrashConfigAndDataFolders)
{
    FixtureTree tree;
    platform::Seam<QString>::Override home(platform::homeFolder(), tree.root());
    platform::Seam<QString>::Override data(platform::xdgDataHome(), tree.path(".local/share"));
    EXPECT_EQ(platform::fullDiskAccessProbes().get(),
              (QStringList{tree.path(".local/share/Trash"), tree.path(".config"), tree.path(".local/share")}));
    EXPECT_TRUE(Permissions::hasFullDiskAccess());
    tree.folder(".config");
    tree.folder(".local/share");
    EXPECT_TRUE(Permissions::hasFullDiskAccess());
    tree.file(".local/share/Trash", 10);
    EXPECT_FALSE(Permissions::hasFullDiskAccess());
}
