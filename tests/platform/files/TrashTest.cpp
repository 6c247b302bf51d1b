/*
 * Tests the trash mover against fixture trees. The fixture overrides the home folder, the data
 * home, the mount table and the clock through seams, and each test moves a planned location with
 * Trash::moveToTrash. It then checks where the item landed, the .trashinfo text written beside it,
 * and which can was chosen. A test that declares a volume adds its own mount-table override inside
 * its scope, so items under that folder go to the volume's can with a path relative to it.
 * Everything else goes to the home trash with an absolute path. A refusal comes back as a message
 * and leaves the item where it was.
 */
#include "platform/files/Trash.h"
#include "platform/files/PlannedLocation.h"
#include "platform/machine/Clock.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "platform/machine/UserId.h"
#include "platform/machine/XdgDataHome.h"
#include "support/FixtureTree.h"
#include "support/Mounts.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::contents;
using harborlite::test::FixtureTree;
namespace Trash = harborlite::platform::Trash;

namespace {

// The clock seam returns this fixed UTC moment, so every deletion date written by a move is known
// before the move.
const QDateTime deletedAt = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7), Qt::UTC);

QByteArray localDeletionDate()
{
    // The date is compared in local time with no zone and no fractions; for example, with the
    // machine at UTC+1 it reads 2024-03-09T15:05:07.
    return deletedAt.toLocalTime().toString("yyyy-MM-dd'T'HH:mm:ss").toLatin1();
}

QByteArray expectedInfo(const QByteArray& encodedPath)
{
    // The whole text of an info file. The caller passes the already encoded Path: absolute for the
    // home trash, relative to the volume root for a volume's can.
    return "[Trash Info]\nPath=" + encodedPath + "\nDeletionDate=" + localDeletionDate() + "\n";
}

// A home in a fixture tree whose data folder does not exist yet, every fixture
// folder on the root mount unless a test declares more mount points.
class TrashTest : public ::testing::Test {
protected:
    // Declared first because the members below call tree.path in their initializers, and members
    // are initialized in declaration order.
    FixtureTree tree;
    // Names the per-user can ".Trash-<uid>" and the per-user folder under a shared ".Trash".
    QString uid = QString::number(getuid());
    platform::Seam<QString>::Override home{platform::homeFolder(), tree.path("home")};
    platform::Seam<QString>::Override data{platform::xdgDataHome(), tree.path("home/.local/share")};
    // With "/" the only mount point, every fixture path counts as being on the root mount, so it
    // goes to the home trash.
    platform::Seam<QList<platform::MountEntry>>::Override mounts{platform::mountTable(), test::mountsAt({"/"})};
    platform::Seam<QDateTime>::Override clock{platform::clock(), deletedAt};

    QString homeTrash() const { return tree.path("home/.local/share/Trash"); }
};

} // namespace

TEST_F(TrashTest, RoundTripWritesTheInfoFileAndCreatesTheHomeTrash)
{
    const QString original = tree.file("home/work/report 100%.txt", QByteArray("quarterly"));
    // The data folder is missing, so the move itself must create the whole chain down to the
    // trash.
    ASSERT_FALSE(QFileInfo::exists(tree.path("home/.local")));

    const Trash::MoveResult moved = Trash::moveToTrash(platform::planLocation(original));

    ASSERT_FALSE(moved.failure.has_value()) << moved.failure->toStdString();
    EXPECT_EQ(moved.trashedAs, homeTrash() + "/files/report 100%.txt");
    EXPECT_FALSE(QFileInfo::exists(original));
    EXPECT_EQ(contents(moved.trashedAs), "quarterly");
    const QString info = homeTrash() + "/info/report 100%.txt.trashinfo";
    // The name is percent-encoded on the Path line: the space becomes %20 and the percent sign
    // becomes %25, while the folder part is compared byte for byte.
    EXPECT_EQ(contents(info), expectedInfo(QFile::encodeName(tree.path("home/work/")) + "report%20100%25.txt"));
    // A top-level entry under files maps back to its info file by adding ".trashinfo" under info.
    EXPECT_EQ(Trash::Mover().infoFileOf(moved.trashedAs), info);
    EXPECT_TRUE(Trash::Mover().isInsideTrash(moved.trashedAs));
    EXPECT_FALSE(Trash::Mover().isInsideTrash(original));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(homeTrash()).constData(), &st), 0);
    // The created trash folder is private to the user: only the owner's bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TrashTest, NameCollisionsGetNumberedNamesAndTheirOwnInfo)
{
    // These two leftovers each hold only half of a pair, but either half is enough to make the
    // name taken.
    tree.file("home/.local/share/Trash/files/orphan", 1); // an entry without info
    tree.file("home/.local/share/Trash/info/claimed.trashinfo", 1); // info without an entry
    const QString first = tree.file("home/a/same.txt", QByteArray("1"));
    const QString second = tree.file("home/b/same.txt", QByteArray("2"));
    const QString third = tree.file("home/c/same.txt", QByteArray("3"));
    const QString orphan = tree.file("home/d/orphan", QByteArray("4"));
    const QString claimed = tree.file("home/e/claimed", QByteArray("5"));
    const QString longName = tree.file("home/f/" + QString(250, QChar(u'é')).left(124) + "xx", QByteArray("6"));

    // A clash adds ".N" after the whole name, extension included, counting from 2; the third
    // same.txt therefore becomes same.txt.3.
    const QStringList expected = {"same.txt", "same.txt.2", "same.txt.3", "orphan.2", "claimed.2"};
    const QStringList originals = {first, second, third, orphan, claimed};
    for (int i = 0; i < originals.size(); ++i) {
        const Trash::MoveResult moved = Trash::moveToTrash(platform::planLocation(originals[i]));
        ASSERT_FALSE(moved.failure.has_value()) << moved.failure->toStdString();
        EXPECT_EQ(moved.trashedAs, homeTrash() + "/files/" + expected[i]);
        EXPECT_EQ(contents(moved.trashedAs), QByteArray::number(i + 1));
        EXPECT_EQ(contents(homeTrash() + "/info/" + expected[i] + ".trashinfo"),
                  expectedInfo(QFile::encodeName(originals[i]).toPercentEncoding("/")));
    }
    // The earlier entry under the taken name keeps its own content; nothing is overwritten.
    EXPECT_EQ(contents(homeTrash() + "/files/orphan"), QByteArray(1, 'x'));

    // 250 bytes of name: with ".trashinfo" the info file would pass 255 bytes,
    // so the name is cut at a character boundary.
    const Trash::MoveResult moved = Trash::moveToTrash(platform::planLocation(longName));
    ASSERT_FALSE(moved.failure.has_value()) << moved.failure->toStdString();
    const QByteArray trashedName = QFile::encodeName(QFileInfo(moved.trashedAs).fileName());
    // 255 bytes minus the 10 of ".trashinfo" leaves 245. In UTF-8 each é is two bytes, so the last
    // whole character ends at 244 bytes (122 é).
    EXPECT_EQ(trashedName.size(), 244);
    EXPECT_TRUE(QFile::encodeName(QFileInfo(longName).fileName()).startsWith(trashedName));
    EXPECT_EQ(contents(moved.trashedAs), "6");
}

TEST_F(TrashTest, LinksAndFoldersMoveAsThemselves)
{
    const QString target = tree.file("home/target.txt", QByteArray("kept"));
    const QString link = tree.symlink("home/link", target);
    const QString folder = tree.folder("home/album");
    tree.file("home/album/.hidden", 3);

    const Trash::MoveResult movedLink = Trash::moveToTrash(platform::planLocation(link));
    ASSERT_FALSE(movedLink.failure.has_value());
    // A link is moved as the link itself and still points at its target, which stays untouched.
    EXPECT_EQ(QFileInfo(movedLink.trashedAs).symLinkTarget(), target);
    EXPECT_EQ(contents(target), "kept");

    const Trash::MoveResult movedFolder = Trash::moveToTrash(platform::planLocation(folder));
    ASSERT_FALSE(movedFolder.failure.has_value());
    EXPECT_TRUE(QFileInfo::exists(movedFolder.trashedAs + "/.hidden"));
    // Only what lies below the files folder counts as inside the trash, not the folder itself.
    EXPECT_FALSE(Trash::Mover().isInsideTrash(homeTrash() + "/files"));
    EXPECT_TRUE(Trash::Mover().isInsideTrash(movedFolder.trashedAs + "/.hidden"));
    // Something inside a trashed folder is in the trash but has no info file of its own; only
    // top-level entries do.
    EXPECT_FALSE(Trash::Mover().infoFileOf(movedFolder.trashedAs + "/.hidden").has_value());
}

TEST_F(TrashTest, AVolumeItemGoesToTheVolumesOwnTrashWithARelativePath)
{
    const QString volume = tree.folder("Volume");
    // Laid over the fixture's table, this override makes Volume a mount point for the rest of the
    // test.
    platform::Seam<QList<platform::MountEntry>>::Override volumeMounted(platform::mountTable(),
                                                                        test::mountsAt({"/", volume}));
    const QString item = tree.file("Volume/Photos/beach day.jpg", QByteArray("sand"));
    // No can exists on the volume until the first move creates one.
    EXPECT_TRUE(Trash::volumeTrashes(volume).isEmpty());

    const Trash::MoveResult moved = Trash::moveToTrash(platform::planLocation(item));

    ASSERT_FALSE(moved.failure.has_value()) << moved.failure->toStdString();
    const QString can = volume + "/.Trash-" + uid;
    EXPECT_EQ(moved.trashedAs, can + "/files/beach day.jpg");
    // The Path line is relative to the volume root, so the record stays valid wherever the volume
    // is mounted.
    EXPECT_EQ(contents(can + "/info/beach day.jpg.trashinfo"), expectedInfo("Photos/beach%20day.jpg"));
    EXPECT_FALSE(QFileInfo::exists(homeTrash()));
    struct stat st { };
    ASSERT_EQ(::lstat(QFile::encodeName(can).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Trash::volumeTrashes(volume), QStringList{can});
    EXPECT_EQ(Trash::Mover().infoFileOf(moved.trashedAs), can + "/info/beach day.jpg.trashinfo");
    EXPECT_TRUE(Trash::Mover().isInsideTrash(moved.trashedAs));

    // The same folder names away from a mount point are no trash can.
    const QString lookalike = tree.file("home/.Trash-" + uid + "/files/x", 1);
    EXPECT_FALSE(Trash::Mover().infoFileOf(lookalike).has_value());
    EXPECT_FALSE(Trash::Mover().isInsideTrash(lookalike));
}

TEST_F(TrashTest, TheSharedVolumeTrashIsUsedOnlyWhenStickyAndReal)
{
    struct Case {
        const char* name;
        std::function<void(FixtureTree&, const QString&)> prepare;
        const char* expectedCan; // relative to the volume; "" for none
    };
    const QString id = uid;
    // The shared .Trash is used only when it is a real folder with the sticky bit set, and then
    // the can is the uid folder inside it. Otherwise the move falls back to .Trash-<uid>. When
    // that name is taken by a file or a link, no can may be used at all.
    const std::vector<Case> cases = {
        {"sticky shared folder",
         [](FixtureTree& t, const QString& v) {
             // The volume sits directly under the tree root, so its file name is its path relative
             // to the tree.
             t.folder(QFileInfo(v).fileName() + "/.Trash");
             ::chmod(QFile::encodeName(v + "/.Trash").constData(), 01777);
         },
         ".Trash/UID"},
        {"shared folder without the sticky bit",
         [](FixtureTree& t, const QString& v) { t.folder(QFileInfo(v).fileName() + "/.Trash"); }, ".Trash-UID"},
        {"shared folder reached through a link",
         [](FixtureTree& t, const QString& v) {
             const QString real = t.folder("elsewhere-" + QFileInfo(v).fileName());
             ::chmod(QFile::encodeName(real).constData(), 01777);
             t.symlink(QFileInfo(v).fileName() + "/.Trash", real);
         },
         ".Trash-UID"},
        {"own folder taken by a file",
         [id](FixtureTree& t, const QString& v) { t.file(QFileInfo(v).fileName() + "/.Trash-" + id, 1); }, ""},
        {"own folder as a link",
         [id](FixtureTree& t, const QString& v) {
             t.symlink(QFileInfo(v).fileName() + "/.Trash-" + id, t.folder("stolen-" + QFileInfo(v).fileName()));
         },
         ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh volume for each case, so no case finds a can that an earlier case left behind.
        const QString volume = tree.folder("Volume" + QString::number(index++));
        c.prepare(tree, volume);
        platform::Seam<QList<platform::MountEntry>>::Override volumeMounted(platform::mountTable(),
                                                                            test::mountsAt({"/", volume}));
        const QString item = tree.file(QFileInfo(volume).fileName() + "/item", QByteArray("v"));

        const Trash::MoveResult moved = Trash::moveToTrash(platform::planLocation(item));

        // The "UID" placeholder in the table is replaced by the real user id here.
        const QString expected = QString(c.expectedCan).replace("UID", uid);
        if (expected.isEmpty()) {
            ASSERT_TRUE(moved.failure.has_value());
            EXPECT_EQ(*moved.failure,
                      QString::fromUtf8("Could not move \u201Citem\u201D to the Trash: The volume has no "
                                        "Trash folder you may use."));
            // On refusal the item keeps its content and no can is created on the volume.
            EXPECT_EQ(contents(item), "v");
            EXPECT_TRUE(Trash::volumeTrashes(volume).isEmpty());
        } else {
            ASSERT_FALSE(moved.failure.has_value()) << moved.failure->toStdString();
            EXPECT_EQ(moved.trashedAs, volume + "/" + expected + "/files/item");
            EXPECT_EQ(contents(volume + "/" + expected + "/info/item.trashinfo"), expectedInfo("item"));
            EXPECT_EQ(Trash::volumeTrashes(volume), QStringList{volume + "/" + expected});
        }
        // A volume item never falls back to the home trash, even when the volume has no can.
        EXPECT_FALSE(QFileInfo::exists(homeTrash()));
    }
}

TEST_F(TrashTest, WhatCannotBeTrashedStaysWhereItIs)
{
    const QString volume = tree.folder("Volume");
    tree.file("Volume/kept", 1);
    const QString local = tree.folder("home/.local");
    tree.file("home/.local/share/Trash/files/old", 1);
    platform::Seam<QList<platform::MountEntry>>::Override volumeMounted(platform::mountTable(),
                                                                        test::mountsAt({"/", volume}));

    // A mount point itself is refused, since moving it would take the whole volume.
    const Trash::MoveResult wholeVolume = Trash::moveToTrash(platform::planLocation(volume));
    ASSERT_TRUE(wholeVolume.failure.has_value());
    EXPECT_TRUE(wholeVolume.failure->endsWith("Refusing to remove an entire volume."));

    // A folder that holds the home trash cannot go into that trash.
    const Trash::MoveResult holder = Trash::moveToTrash(platform::planLocation(local));
    ASSERT_TRUE(holder.failure.has_value());
    EXPECT_TRUE(holder.failure->endsWith("It holds the Trash itself."));

    // A missing item fails with the system's error text after the quoted name.
    const Trash::MoveResult missing = Trash::moveToTrash(platform::planLocation(tree.path("home/gone")));
    ASSERT_TRUE(missing.failure.has_value());
    EXPECT_EQ(*missing.failure,
              QString::fromUtf8("Could not move \u201Cgone\u201D to the Trash: No such file or directory"));

    EXPECT_TRUE(QFileInfo::exists(tree.path("Volume/kept")));
    EXPECT_TRUE(QFileInfo::exists(tree.path("home/.local/share/Trash/files/old")));
    // None of the three refusals wrote an info file or moved anything.
    EXPECT_EQ(QDir(homeTrash() + "/info").entryList(QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(TrashTest, TheWayIsFollowedAsPlannedAndThePlannedPathIsRecorded)
{
    // The home behind a link of the system's own layout is still the home, and
    // a folder linked inside it when the plan is made is followed as planned.
    const QString realHome = tree.folder("real-home");
    tree.file("real-home/notes/draft.txt", QByteArray("draft"));
    tree.file("real-home/elsewhere/linked.txt", QByteArray("linked"));
    tree.file("real-home/later/draft.txt", QByteArray("later"));
    tree.file("real-home/decoy/draft.txt", QByteArray("decoy"));
    tree.symlink("real-home/linked-notes", tree.path("real-home/elsewhere"));
    const QString linkedHome = tree.symlink("home-link", realHome);
    // The home seams name the link, not the real folder, so the link must be treated as the home
    // itself.
    platform::Seam<QString>::Override viaLink{platform::homeFolder(), linkedHome};
    platform::Seam<QString>::Override dataViaLink{platform::xdgDataHome(), linkedHome + "/.local/share"};
    // All three plans are made now, before any link on their ways is changed.
    const QList<platform::PlannedLocation> planned = platform::planLocations(
        {linkedHome + "/notes/draft.txt", linkedHome + "/linked-notes/linked.txt", linkedHome + "/later/draft.txt"});

    const Trash::MoveResult moved = Trash::moveToTrash(planned[0]);
    ASSERT_EQ(moved.failure, std::nullopt);
    // The info file lands under the real home, but its Path line records the planned path through
    // the home's link.
    EXPECT_EQ(contents(realHome + "/.local/share/Trash/info/draft.txt.trashinfo"),
              expectedInfo(QFile::encodeName(linkedHome + "/notes/draft.txt")));

    const Trash::MoveResult throughLink = Trash::moveToTrash(planned[1]);
    ASSERT_EQ(throughLink.failure, std::nullopt);
    // A link that was there at planning time is followed: the file it led to is moved.
    EXPECT_EQ(contents(realHome + "/.local/share/Trash/files/linked.txt"), "linked");

    // A link put on the way after the plan is refused, never followed.
    ASSERT_TRUE(QFile::rename(realHome + "/later", realHome + "/later-aside"));
    tree.symlink("real-home/later", tree.path("real-home/decoy"));
    const Trash::MoveResult redirected = Trash::moveToTrash(planned[2]);
    EXPECT_EQ(redirected.failure,
              QString::fromUtf8("Could not move \u201Cdraft.txt\u201D to the Trash: "
                                "The location changed since the scan"));
    EXPECT_EQ(contents(realHome + "/decoy/draft.txt"), "decoy");
    EXPECT_EQ(contents(realHome + "/later-aside/draft.txt"), "later");
    // The refused move leaves both files in place and writes no numbered info file.
    EXPECT_FALSE(QFileInfo::exists(realHome + "/.local/share/Trash/info/draft.txt.2.trashinfo"));
}
