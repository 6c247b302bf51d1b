#include "platform/files/PlannedWay.h"
#include "platform/files/PlannedLocation.h"
#include "support/FixtureTree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using platform::PlannedLocation;
using platform::PlannedWay;

namespace {

// The device and inode of an open folder or of a path.
std::pair<dev_t, ino_t> identity(int fd)
{
    struct stat st { };
    ::fstat(fd, &st);
    return {st.st_dev, st.st_ino};
}

std::pair<dev_t, ino_t> identity(const QString& path)
{
    struct stat st { };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return {st.st_dev, st.st_ino};
}

// A home behind a link of the system's own layout, with links inside it made
// long before any plan: a folder linked by absolute and by relative path, and
// an item that is itself a link.
struct LinkedWorld {
    FixtureTree tree;
    QString home;

    LinkedWorld()
    {
        tree.file("real-home/a/b/item", 1);
        tree.file("real-home/decoy/b/item", 1);
        tree.symlink("real-home/linked", tree.path("real-home/a"));
        tree.symlink("real-home/relative", QStringLiteral("a/b"));
        tree.symlink("real-home/a/b/link-item", tree.path("real-home/decoy"));
        tree.file("real-home/plain", 1);
        tree.file("outside/x/item", 1);
        tree.symlink("outside/to-x", tree.path("outside/x"));
        home = tree.symlink("home", tree.path("real-home"));
    }
};

} // namespace

// Links that were there when the plan was made are followed as planned, the
// home's own link included; the item's own name never is.
TEST(PlannedWayTest, LinksPresentWhenPlannedAreFollowedAsPlanned)
{
    LinkedWorld world;
    FixtureTree& tree = world.tree;
    const QString& home = world.home;
    struct Case {
        QString location;
        int error;
        QString parent; // the folder expected open, as a real path
        PlannedLocation::Kind kind;
    };
    const QList<Case> cases = {
        {home + "/a/b/item", 0, tree.path("real-home/a/b"), PlannedLocation::Kind::file},
        {home + "/a/b/link-item", 0, tree.path("real-home/a/b"), PlannedLocation::Kind::link},
        {home + "/item-at-top", 0, tree.path("real-home"), PlannedLocation::Kind::none},
        {home + "/linked/b/item", 0, tree.path("real-home/a/b"), PlannedLocation::Kind::file},
        {home + "/relative/item", 0, tree.path("real-home/a/b"), PlannedLocation::Kind::file},
        {home + "/a/b/link-item/b/item", 0, tree.path("real-home/decoy/b"), PlannedLocation::Kind::file},
        {home + "/a", 0, tree.path("real-home"), PlannedLocation::Kind::folder},
        {tree.path("outside/x/item"), 0, tree.path("outside/x"), PlannedLocation::Kind::file},
        {tree.path("outside/to-x/item"), 0, tree.path("outside/x"), PlannedLocation::Kind::file},
        {tree.path("real-home/linked/b/item"), 0, tree.path("real-home/a/b"), PlannedLocation::Kind::file},
        // No plan can be made: the act finds no way.
        {home + "/missing/item", ENOENT, {}, PlannedLocation::Kind::none},
        {home + "/plain/item", ENOENT, {}, PlannedLocation::Kind::none},
        {home + "/a/../a/b/item", ENOENT, {}, PlannedLocation::Kind::none},
        {"relative/item", ENOENT, {}, PlannedLocation::Kind::none},
        {"/", ENOENT, {}, PlannedLocation::Kind::none},
    };
    QStringList locations;
    for (const Case& c : cases) {
        locations << c.location;
    }
    const QList<PlannedLocation> plans = platform::planLocations(locations);
    for (const PlannedWay::Steps steps : {PlannedWay::Steps::kernel, PlannedWay::Steps::oneByOne}) {
        const PlannedWay way(steps);
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.location.toStdString() + (steps == PlannedWay::Steps::kernel ? " (kernel)" : " (steps)"));
            const PlannedLocation& planned = plans[i];
            EXPECT_EQ(planned.shown, c.location);
            EXPECT_EQ(planned.parent, c.parent);
            EXPECT_EQ(planned.kind, c.kind);
            const PlannedWay::Parent parent = way.openParent(planned);
            EXPECT_EQ(parent.error, c.error);
            EXPECT_FALSE(parent.changed());
            EXPECT_EQ(parent.folder.isOpen(), c.error == 0);
            if (c.error == 0) {
                EXPECT_EQ(identity(parent.folder.get()), identity(c.parent));
                EXPECT_EQ(parent.name, QFile::encodeName(c.location.section('/', -1)));
            }
        }
    }
}

// Whatever changes on the way after the plan is found, never followed: a link
// put in place of any folder on it, another real folder under the planned
// folder's name, a folder gone.
TEST(PlannedWayTest, ChangesOnTheWayAfterThePlanAreFound)
{
    struct Case {
        const char* name;
        QString location; // relative to the tree
        std::function<void(FixtureTree&)> change;
        int error;
    };
    const auto replaceByLink = [](const char* folder, const char* target) {
        return [=](FixtureTree& tree) {
            ASSERT_TRUE(QFile::rename(tree.path(folder), tree.path(QString(folder) + "-aside")));
            tree.symlink(folder, tree.path(target));
        };
    };
    const QList<Case> cases = {
        {"parent replaced by a link", "real-home/a/b/item", replaceByLink("real-home/a/b", "real-home/decoy/b"), ELOOP},
        {"folder higher up replaced by a link", "real-home/a/b/item", replaceByLink("real-home/a", "real-home/decoy"),
         ELOOP},
        {"linked folder re-pointed", "home/linked/b/item",
         [](FixtureTree& tree) {
             ASSERT_TRUE(QFile::remove(tree.path("real-home/linked")));
             tree.symlink("real-home/linked", tree.path("real-home/decoy"));
         },
         0},
        {"parent replaced by another folder", "outside/x/item",
         [](FixtureTree& tree) {
             ASSERT_TRUE(QFile::rename(tree.path("outside/x"), tree.path("outside/x-aside")));
             tree.file("outside/x/item", 1);
         },
         ESTALE},
        {"parent gone", "outside/x/item",
         [](FixtureTree& tree) { ASSERT_TRUE(QDir(tree.path("outside/x")).removeRecursively()); }, ENOENT},
    };
    for (const PlannedWay::Steps steps : {PlannedWay::Steps::kernel, PlannedWay::Steps::oneByOne}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (steps == PlannedWay::Steps::kernel ? " (kernel)" : " (steps)"));
            LinkedWorld world;
            const PlannedLocation planned = platform::planLocation(world.tree.path(c.location));
            const auto folderBefore = identity(planned.parent);
            c.change(world.tree);

            const PlannedWay::Parent parent = PlannedWay(steps).openParent(planned);
            EXPECT_EQ(parent.error, c.error);
            EXPECT_EQ(parent.changed(), c.error == ELOOP || c.error == ESTALE);
            EXPECT_EQ(parent.folder.isOpen(), c.error == 0);
            if (parent.folder.isOpen()) {
                // A link re-pointed after the plan changes nothing: the plan
                // goes where the link led when it was made.
                EXPECT_EQ(identity(parent.folder.get()), folderBefore);
            }
        }
    }
}

// A location longer than PATH_MAX is planned through descriptors, the links on
// its way resolved as the kernel would (an absolute one, a relative one going
// up), and its folder is reached a step at a time.
TEST(PlannedWayTest, LocationsPastPathMaxArePlannedAndReached)
{
    constexpr int depth = 2100; // "/d" each
    FixtureTree tree;
    const QString deep = tree.deepChain("a", depth);
    const QString near = tree.deepChain("b", 3);
    tree.file("b/d/d/d/f", 1);
    const int bottom = FixtureTree::openDeepChain(deep, depth);
    ASSERT_GE(bottom, 0);
    const int leaf = ::openat(bottom, "g", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(leaf, 0);
    ::close(leaf);
    ASSERT_EQ(::symlinkat(QFile::encodeName(near).constData(), bottom, "far"), 0);
    ASSERT_EQ(::symlinkat("../..", bottom, "up"), 0);
    ::close(bottom);
    const QString way = deep + QString("/d").repeated(depth);
    struct Case {
        QString location;
        QString parent;
    };
    const QList<Case> cases = {
        {way + "/g", way},
        {way + "/far/d/d/d/f", near + "/d/d/d"},
        {way + "/up/d/d/g", way},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.location.size(), PATH_MAX);
        const PlannedLocation planned = platform::planLocation(c.location);
        EXPECT_TRUE(planned.parent == c.parent);
        EXPECT_EQ(planned.kind, PlannedLocation::Kind::file);
        for (const PlannedWay::Steps steps : {PlannedWay::Steps::kernel, PlannedWay::Steps::oneByOne}) {
            const PlannedWay::Parent parent = PlannedWay(steps).openParent(planned);
            EXPECT_EQ(parent.error, 0);
            EXPECT_TRUE(parent.folder.isOpen());
        }
    }
}
