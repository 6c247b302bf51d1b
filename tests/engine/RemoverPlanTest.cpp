#include "engine/removal/Remover.h"
#include "platform/files/PlannedLocation.h"
#include "support/CleanupReasons.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using harborlite::test::outside;
using harborlite::test::reasons;
using harborlite::test::snapshot;
using Mode = Remover::Mode;
using platform::planLocations;

namespace {

// A home whose folders are links made long before any plan: the documents on
// a second disk (an absolute link), ~/.local/bin a relative link into a
// dotfiles folder as GNU Stow makes it, ~/.var on the second disk. Beside
// them plain folders, a link as an item, a personal folder and decoys.
struct LinkedHome {
    FixtureTree tree;
    QString disk = tree.folder("disk");
    test::FixtureHome home{tree, {"/", disk}};

    LinkedHome()
    {
        tree.file("disk/Documents/report.txt", QByteArray(5000, 'r'));
        tree.file("disk/Documents/Project/a.txt", QByteArray("a"));
        tree.file("disk/Documents/Project/sub/b.txt", QByteArray("b"));
        tree.symlink("home/Documents", tree.path("disk/Documents"));
        tree.file("home/dotfiles/local-bin/Tool.AppImage", QByteArray(7000, 't'));
        tree.folder("home/.local/share");
        tree.symlink("home/.local/bin", "../dotfiles/local-bin");
        tree.file("disk/var/app/org.example.Editor/config/settings.ini", QByteArray("settings"));
        tree.symlink("home/.var", tree.path("disk/var"));
        tree.file("home/.cache/x/data.bin", QByteArray(3000, 'x'));
        tree.file("home/.cache/log.txt", QByteArray("log"));
        tree.symlink("home/.cache/shortcut", tree.path("home/.cache/x"));
        tree.file("home/Music/song.mp3", QByteArray("song"));
        tree.symlink("home/.cache/mirror", tree.path("home/Music"));
        tree.file("home/decoy/data.bin", QByteArray("decoy's data"));
        tree.file("home/decoy/log.txt", QByteArray("decoy's log"));
        tree.file("home/decoy/report.txt", QByteArray("decoy's report"));
        tree.file("home/decoy/song.mp3", QByteArray("decoy's song"));
    }

    void moveAside(const QString& relative) const
    {
        ASSERT_TRUE(QFile::rename(tree.path(relative), tree.path(relative + "-aside")));
    }

    void relink(const QString& relative, const QString& target)
    {
        ASSERT_TRUE(QFile::remove(tree.path(relative)));
        tree.symlink(relative, tree.path(target));
    }
};

} // namespace

// One table over every mode: links that were there when the plan was made are
// followed as planned (Trash mode then uses the trash can of the volume that
// really holds the item); a link, a rename or a replacement after the plan is
// refused with a true text and nothing is touched, save a cache its program
// saved again, which is still the cache to remove unless it is shredded.
// Every entry of the world, decoys included, is compared before and after.
TEST(RemoverPlanTest, LinksPresentAtThePlanAreFollowedAndChangesAfterItRefused)
{
    const QString changed = QStringLiteral("The location changed since the scan");
    const QString homeCan = QStringLiteral("home/.local/share/Trash");
    const QString diskCan = QStringLiteral("disk/.Trash-") + QString::number(getuid());
    struct Row {
        const char* name;
        QString location; // as shown, relative to the tree
        bool userSelected;
        std::function<void(LinkedHome&)> change; // after the plan
        // Removed: where the item really was, and the trash can it goes to.
        QString removed = {};
        QString can = {};
        // Refused: why, in every mode or only when shredding.
        QString failure = {};
        bool onlyShredRefuses = false;
        // Chosen for where it lies (a cache, a log), not for what it holds.
        bool byPlace = false;
    };
    const QList<Row> rows = {
        {"a file behind an absolute link to another disk",
         "home/Documents/report.txt",
         true,
         {},
         "disk/Documents/report.txt",
         diskCan},
        {"a folder behind it", "home/Documents/Project", true, {}, "disk/Documents/Project", diskCan},
        {"a file behind a relative link",
         "home/.local/bin/Tool.AppImage",
         false,
         {},
         "home/dotfiles/local-bin/Tool.AppImage",
         homeCan},
        {"a folder behind a link to another disk",
         "home/.var/app/org.example.Editor",
         false,
         {},
         "disk/var/app/org.example.Editor",
         diskCan},
        {"an item that is a link", "home/.cache/shortcut", false, {}, "home/.cache/shortcut", homeCan},
        {"the linked folder pointed elsewhere after the plan", "home/Documents/report.txt", true,
         [](LinkedHome& h) { h.relink("home/Documents", "home/decoy"); }, "disk/Documents/report.txt", diskCan},
        {"a file its program replaced after the plan", "home/.cache/log.txt", false,
         [](LinkedHome& h) {
             h.tree.file("home/.cache/log.txt.new", QByteArray("log, saved again"));
             ASSERT_TRUE(::rename(QFile::encodeName(h.tree.path("home/.cache/log.txt.new")).constData(),
                                  QFile::encodeName(h.tree.path("home/.cache/log.txt")).constData())
                         == 0);
         },
         "home/.cache/log.txt", homeCan, changed, true, true},
        {"a file chosen for what it holds, saved again after the plan",
         "home/Documents/report.txt",
         true,
         [](LinkedHome& h) {
             h.tree.file("disk/Documents/report.txt.new", QByteArray("report, saved again"));
             ASSERT_TRUE(::rename(QFile::encodeName(h.tree.path("disk/Documents/report.txt.new")).constData(),
                                  QFile::encodeName(h.tree.path("disk/Documents/report.txt")).constData())
                         == 0);
         },
         {},
         {},
         changed},
        {"a parent replaced by a link after the plan",
         "home/.cache/x/data.bin",
         false,
         [](LinkedHome& h) {
             h.moveAside("home/.cache/x");
             h.tree.symlink("home/.cache/x", h.tree.path("home/decoy"));
         },
         {},
         {},
         changed},
        {"a linked folder's target replaced by a link after the plan",
         "home/Documents/Project",
         true,
         [](LinkedHome& h) {
             h.moveAside("disk/Documents");
             h.tree.symlink("disk/Documents", h.tree.path("home/decoy"));
         },
         {},
         {},
         changed},
        {"a parent renamed away and another folder put in its place",
         "home/.cache/x/data.bin",
         false,
         [](LinkedHome& h) {
             h.moveAside("home/.cache/x");
             ASSERT_TRUE(QFile::rename(h.tree.path("home/decoy"), h.tree.path("home/.cache/x")));
         },
         {},
         {},
         changed},
        {"a folder item replaced by another folder",
         "home/.cache/x",
         false,
         [](LinkedHome& h) {
             h.moveAside("home/.cache/x");
             ASSERT_TRUE(QFile::rename(h.tree.path("home/decoy"), h.tree.path("home/.cache/x")));
         },
         {},
         {},
         changed},
        {"a link put in a file item's place",
         "home/.cache/log.txt",
         false,
         [](LinkedHome& h) {
             h.moveAside("home/.cache/log.txt");
             h.tree.symlink("home/.cache/log.txt", h.tree.path("home/decoy/log.txt"));
         },
         {},
         {},
         changed},
        {"a link into a personal folder pointed elsewhere after the plan",
         "home/.cache/mirror/song.mp3",
         false,
         [](LinkedHome& h) { h.relink("home/.cache/mirror", "home/decoy"); },
         {},
         {},
         QStringLiteral("Inside Music, which is only cleaned by hand.")},
    };
    for (const Row& row : rows) {
        for (const Mode mode : Remover::allModes) {
            SCOPED_TRACE(std::string(row.name) + " / " + rawValue(mode).toStdString());
            LinkedHome world;
            FixtureTree& tree = world.tree;
            const QString shown = tree.path(row.location);
            const QList<platform::PlannedLocation> planned = planLocations(
                {shown},
                row.byPlace ? platform::PlannedLocation::Choice::place : platform::PlannedLocation::Choice::contents);
            if (row.change) {
                row.change(world);
            }
            const auto before = snapshot(tree.root());
            const bool refused = !row.failure.isEmpty() && (!row.onlyShredRefuses || mode == Mode::shred);

            const CleanupReport report = Remover(mode).remove(planned, row.userSelected);

            const QStringList cans = {tree.path(homeCan), tree.path(diskCan)};
            if (refused) {
                EXPECT_EQ(reasons(report), QStringList{shown + " -> " + row.failure});
                EXPECT_EQ(report.removed, 0);
                EXPECT_EQ(report.reclaimed, 0);
                EXPECT_EQ(snapshot(tree.root()), before);
                continue;
            }
            EXPECT_EQ(reasons(report), QStringList{});
            EXPECT_EQ(report.removed, 1);
            const QString removed = tree.path(row.removed);
            EXPECT_EQ(outside(snapshot(tree.root()), cans), outside(before, QStringList{removed} + cans));
            const QString name = QFileInfo(removed).fileName();
            EXPECT_EQ(QFileInfo::exists(tree.path(row.can + "/files/" + name))
                          || QFileInfo(tree.path(row.can + "/files/" + name)).isSymLink(),
                      mode == Mode::trash)
                << row.can.toStdString();
        }
    }
}
