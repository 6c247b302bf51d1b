#include "engine/removal/Remover.h"
#include "platform/files/FileWriter.h"
#include "platform/files/PlannedLocation.h"
#include "shared/FileSystem.h"
#include "support/ChildReport.h"
#include "support/CleanupReasons.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"
#include "support/RenameHold.h"
#include "support/TreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <thread>

using namespace harborlite;
using harborlite::test::bytesOf;
using harborlite::test::FixtureTree;
using harborlite::test::reasons;
using Mode = Remover::Mode;
using platform::planLocations;

namespace {

const QString changed = QStringLiteral("The location changed since the scan");

// A home with a cache folder to clean and strangers that may take its name:
// the user's documents and a folder of another program's.
struct RaceWorld {
    FixtureTree tree;
    test::FixtureHome home{tree};

    RaceWorld()
    {
        for (const char* name : {"a.bin", "b.bin", "c.bin", "sub/d.bin", "sub/e.bin"}) {
            tree.file(QString("home/.cache/big/") + name, QByteArray(5000, 'c'));
        }
        tree.file("home/Documents/thesis.txt", QByteArray("the stranger's thesis"));
        tree.file("home/Documents/photos/summer.jpg", QByteArray("the stranger's photo"));
        tree.file("home/racer/notes.txt", QByteArray("the racer's notes"));
    }

    QString can() const { return tree.path("home/.local/share/Trash"); }

    void rename(const QString& from, const QString& to) const
    {
        ASSERT_TRUE(QFile::rename(tree.path(from), tree.path(to))) << from.toStdString();
    }

    void expectNoHiddenNameOfOurs() const { EXPECT_EQ(test::namesOfOurOwn(tree.root()), QStringList{}); }
};

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
}

} // namespace

// The planned folder is moved away while it is being emptied and a stranger
// folder takes its name. The walk goes on in the planned folder, which it holds
// open, and the name is looked at again before the emptied folder is removed:
// the stranger is never touched, in any mode that empties a folder (removing
// for good, shredding, deleting an entry of the Trash).
TEST(RemoverRaceTest, AStrangerSwappedInWhileTheFolderIsEmptiedIsNeverTouched)
{
    struct Row {
        Mode mode;
        QString item; // relative to the tree
    };
    const QList<Row> rows = {
        {Mode::permanent, "home/.cache/big"},
        {Mode::shred, "home/.cache/big"},
        {Mode::trash, "home/.local/share/Trash/files/big"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.mode).toStdString());
        RaceWorld world;
        FixtureTree& tree = world.tree;
        if (row.mode == Mode::trash) {
            tree.folder("home/.local/share/Trash/files");
            world.rename("home/.cache/big", row.item);
            tree.file("home/.local/share/Trash/info/big.trashinfo", QByteArray("[Trash Info]\nPath=/big\n"));
        }
        const QString item = tree.path(row.item);
        const auto stranger = bytesOf(tree.path("home/Documents"));
        int polls = 0;
        int swaps = 0;
        const auto swapWhileEmptying = [&] {
            // The first poll comes before the location; the third is between
            // two entries of the folder.
            if (++polls == 3) {
                world.rename(row.item, row.item + "-aside");
                world.rename("home/Documents", row.item);
                ++swaps;
            }
            return false;
        };

        const CleanupReport report = Remover(row.mode).remove(planLocations({item}), false, {}, swapWhileEmptying);

        ASSERT_EQ(swaps, 1);
        EXPECT_EQ(reasons(report),
                  QStringList{item + " -> "
                              + QString::fromUtf8("\u201Cbig\u201D: its contents were removed, the folder itself could "
                                                  "not be: ")
                              + changed});
        EXPECT_TRUE(report.failures.value(0).partly);
        EXPECT_EQ(report.removed, 0);
        EXPECT_EQ(bytesOf(item), stranger);
        // The planned folder was emptied where it went, and left there.
        EXPECT_EQ(QDir(item + "-aside").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{});
        world.expectNoHiddenNameOfOurs();
    }
}

// A stranger folder takes the planned folder's name between the check and
// the act, and a racer takes the name whenever it is free. Whatever happens,
// the stranger ends at its own name, untouched; nothing is left under a
// hidden name of ours or as a stranger in the Trash; what the racer put at
// the name ends under a visible name beside it that the report names,
// unless it was the planned folder itself, which then goes to the Trash.
// Only a move to the Trash frees the name even for a moment (the stranger
// goes into the can and is put back at once): there the racer's win is
// arranged, its rename made while the removal's rename that puts the
// stranger back is held at the kernel's door, and so is its loss, the
// removal let go unhindered. The other modes never rename anything: a racer
// spinning to take the name never wins.
TEST(RemoverRaceTest, AStrangerWhoseNameIsRetakenEndsAtItsName)
{
    struct Row {
        const char* name;
        QString racer; // what the racer moves to the planned name
        bool racerIsThePlannedFolder;
    };
    const QList<Row> rows = {
        {"another program's folder retakes the name", "home/racer", false},
        {"the planned folder itself is put back", "home/.cache/big-aside", true},
    };
    constexpr int spinningTrials = 300;
    for (const Row& row : rows) {
        for (const Mode mode : Remover::allModes) {
            const QList<bool> outcomes = mode == Mode::trash ? QList<bool>{false, true} : QList<bool>{false};
            for (const bool racerWins : outcomes) {
                const int trials = mode == Mode::trash ? 1 : spinningTrials;
                for (int trial = 0; trial < trials; ++trial) {
                    SCOPED_TRACE(std::string(row.name) + " / " + rawValue(mode).toStdString()
                                 + (racerWins ? " / the racer wins" : ""));
                    RaceWorld world;
                    FixtureTree& tree = world.tree;
                    const QString item = tree.path("home/.cache/big");
                    const auto planned = bytesOf(item);
                    const auto stranger = bytesOf(tree.path("home/Documents"));
                    const auto racing = row.racerIsThePlannedFolder ? planned : bytesOf(tree.path(row.racer));
                    const QByteArray racerFrom = QFile::encodeName(tree.path(row.racer));
                    const QByteArray racerTo = QFile::encodeName(item);
                    const auto swap = [&](const platform::PlannedLocation&) {
                        world.rename("home/.cache/big", "home/.cache/big-aside");
                        world.rename("home/Documents", "home/.cache/big");
                    };
                    std::atomic<bool> won = false;
                    std::optional<CleanupReport> report;
                    if (mode == Mode::trash) {
                        // The first rename out of the can's files folder puts
                        // the stranger back: the racer takes the name first.
                        const QString canFiles =
                            QFileInfo(tree.root()).canonicalFilePath() + "/home/.local/share/Trash/files";
                        test::RenameHold hold([&](const QString& from) {
                            if (racerWins && !won && from == canFiles) {
                                won = renameNoReplace(racerFrom, racerTo) == 0;
                            }
                        });
                        report = test::reportFromChild([&]() -> std::optional<CleanupReport> {
                            if (!hold.holdInChild()) {
                                return std::nullopt;
                            }
                            return Remover(mode, platform::realFileWriter(), swap).remove(planLocations({item}), false);
                        });
                        if (const std::optional<QString> why = hold.unavailable()) {
                            GTEST_SKIP() << why->toStdString();
                        }
                    } else {
                        std::atomic<bool> done = false;
                        std::thread racer;
                        const auto swapAndRace = [&](const platform::PlannedLocation& location) {
                            swap(location);
                            racer = std::thread([&] {
                                while (!done && !won) {
                                    won = renameNoReplace(racerFrom, racerTo) == 0;
                                }
                            });
                        };
                        report =
                            Remover(mode, platform::realFileWriter(), swapAndRace).remove(planLocations({item}), false);
                        done = true;
                        racer.join();
                    }
                    ASSERT_TRUE(report.has_value());
                    EXPECT_EQ(won, racerWins);

                    EXPECT_EQ(bytesOf(item), stranger);
                    world.expectNoHiddenNameOfOurs();
                    const QStringList canFiles =
                        QDir(world.can() + "/files").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                    const QStringList canInfo =
                        QDir(world.can() + "/info").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                    if (won && row.racerIsThePlannedFolder) {
                        EXPECT_EQ(reasons(*report), QStringList{});
                        EXPECT_EQ(report->removed, 1);
                        EXPECT_EQ(canFiles, QStringList{"big"});
                        EXPECT_EQ(bytesOf(world.can() + "/files/big"), planned);
                        EXPECT_EQ(canInfo, QStringList{"big.trashinfo"});
                        continue;
                    }
                    EXPECT_EQ(report->removed, 0);
                    EXPECT_EQ(canFiles, QStringList{});
                    EXPECT_EQ(canInfo, QStringList{});
                    if (won) {
                        // The racer's folder was put beside the name, and the report says where.
                        const QString beside = item + " (2)";
                        EXPECT_EQ(bytesOf(beside), racing);
                        EXPECT_EQ(reasons(*report),
                                  QStringList{item + " -> " + changed
                                              + ". Something else that took its place was left as "
                                              + QString::fromUtf8("\u201C") + beside + QString::fromUtf8("\u201D.")});
                    } else {
                        EXPECT_EQ(reasons(*report), QStringList{item + " -> " + changed});
                    }
                }
            }
        }
    }
}
