#include "engine/removal/Remover.h"
#include "platform/files/FileWriter.h"
#include "platform/files/PlannedLocation.h"
#include "shared/FileSystem.h"
#include "support/CleanupReasons.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::bytesOf;
using harborlite::test::FixtureTree;
using harborlite::test::outside;
using harborlite::test::reasons;
using harborlite::test::snapshot;
using Mode = Remover::Mode;
using platform::planLocations;

namespace {

// A home with three items to clean (a cache folder, a cache file, a file in a
// cache folder) and, for each, a decoy that a swap puts in its place.
struct SwapWorld {
    FixtureTree tree;
    test::FixtureHome home{tree};

    SwapWorld()
    {
        tree.file("home/.cache/big/a.bin", QByteArray(5000, 'a'));
        tree.file("home/.cache/big/sub/b.bin", QByteArray(3000, 'b'));
        tree.file("home/.cache/log.txt", QByteArray(3000, 'l'));
        tree.file("home/.cache/x/data.bin", QByteArray(4000, 'd'));
        tree.file("home/Documents/thesis.txt", QByteArray("decoy's thesis"));
        tree.file("home/Documents/photos/summer.jpg", QByteArray("decoy's photo"));
        tree.file("home/notes.txt", QByteArray("decoy's notes"));
        tree.file("home/decoy/data.bin", QByteArray("decoy's data").repeated(1000));
    }

    // Moves `relative` aside and the decoy into its place.
    void swap(const QString& relative, const QString& decoy) const
    {
        ASSERT_TRUE(QFile::rename(tree.path(relative), tree.path(relative + "-aside")));
        ASSERT_TRUE(QFile::rename(tree.path(decoy), tree.path(relative)));
    }
};

} // namespace

// Between the check of an item and the act on it, another folder or file takes
// its name, or another folder takes its folder's place. Whatever took the
// place is never touched, in any mode: the act reaches only what was
// compared, and finds a stranger under the item's name (reported as
// changed), or finds the item itself in its folder, wherever that folder now is.
TEST(RemoverSwapTest, WhatTakesAPlaceBetweenTheCheckAndTheActIsNeverTouched)
{
    const QString changed = QStringLiteral("The location changed since the scan");
    struct Row {
        const char* name;
        QString item; // relative to the tree
        QString swapped; // what moves aside at the seam
        QString decoy; // what takes its place
        // Where the item lies once the swap is done; empty when it is refused as changed.
        QString removedFrom;
    };
    const QList<Row> rows = {
        {"a folder takes a folder item's name", "home/.cache/big", "home/.cache/big", "home/Documents", {}},
        {"a file takes a file item's name", "home/.cache/log.txt", "home/.cache/log.txt", "home/notes.txt", {}},
        {"a folder takes the place of the item's folder", "home/.cache/x/data.bin", "home/.cache/x", "home/decoy",
         "home/.cache/x-aside/data.bin"},
    };
    for (const Row& row : rows) {
        for (const Mode mode : Remover::allModes) {
            SCOPED_TRACE(std::string(row.name) + " / " + rawValue(mode).toStdString());
            SwapWorld world;
            FixtureTree& tree = world.tree;
            const QString shown = tree.path(row.item);
            const qint64 size = FS::size(shown);
            const auto decoy = bytesOf(tree.path(row.decoy));
            QMap<QString, QByteArray> atAct;
            int swaps = 0;
            const auto swapAtTheLastMoment = [&](const platform::PlannedLocation& location) {
                if (location.shown == shown) {
                    world.swap(row.swapped, row.decoy);
                    atAct = snapshot(tree.root());
                    ++swaps;
                }
            };

            const CleanupReport report =
                Remover(mode, platform::realFileWriter(), swapAtTheLastMoment).remove(planLocations({shown}), false);

            ASSERT_EQ(swaps, 1);
            const QStringList changedData = {tree.path("home/.local")};
            if (row.removedFrom.isEmpty()) {
                EXPECT_EQ(reasons(report), QStringList{shown + " -> " + changed});
                EXPECT_EQ(report.removed, 0);
                EXPECT_EQ(report.reclaimed, 0);
                EXPECT_EQ(outside(snapshot(tree.root()), changedData), outside(atAct, changedData));
            } else {
                EXPECT_EQ(reasons(report), QStringList{});
                EXPECT_EQ(report.removed, 1);
                EXPECT_EQ(report.reclaimed, size);
                const QString removed = tree.path(row.removedFrom);
                EXPECT_EQ(outside(snapshot(tree.root()), changedData),
                          outside(atAct, changedData + QStringList{removed}));
                EXPECT_FALSE(FS::exists(removed));
            }
            // The decoy, byte for byte, where it went.
            EXPECT_EQ(bytesOf(tree.path(row.swapped)), decoy);
        }
    }
}
