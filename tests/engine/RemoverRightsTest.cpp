#include "engine/removal/Remover.h"
#include "platform/files/FileWriter.h"
#include "platform/files/PlannedLocation.h"
#include "support/ChildReport.h"
#include "support/CleanupReasons.h"
#include "support/FixtureHome.h"
#include "support/FixtureTree.h"
#include "support/ImmutableFlag.h"
#include "support/QtPrinters.h"
#include "support/TreeSnapshot.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using harborlite::test::reasons;
using Mode = Remover::Mode;
using platform::planLocations;

namespace {

constexpr uid_t nobody = 65534;

void own(const QString& path, uid_t user, mode_t mode)
{
    EXPECT_EQ(::chown(QFile::encodeName(path).constData(), user, user), 0) << path.toStdString();
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Each entry at or below `location`, not followed, with its kind, length,
// modification time and what it holds: a file overwritten in place, even
// with its date set back, reads differently.
QMap<QString, QString> stateOf(const QString& location)
{
    QMap<QString, QString> state;
    QStringList paths{location};
    QDirIterator below(location, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (below.hasNext()) {
        paths << below.next();
    }
    for (const QString& path : paths) {
        struct stat st { };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            continue;
        }
        state.insert(path,
                     QStringLiteral("%1 %2 %3.%4 %5")
                         .arg(st.st_mode, 0, 8)
                         .arg(st.st_size)
                         .arg(st.st_mtim.tv_sec)
                         .arg(st.st_mtim.tv_nsec)
                         .arg(QString::fromLatin1(test::contents(path).toBase64())));
    }
    return state;
}

// A home whose folders an ordinary user owns, in a tree root made, with its
// Trash folders ready for that user.
struct RightsWorld {
    FixtureTree tree;
    test::FixtureHome home{tree};

    RightsWorld()
    {
        own(tree.root(), 0, 0755);
        own(tree.folder("home"), nobody, 0755);
        for (const char* folder : {"home/.local", "home/.local/share", "home/.local/share/Trash",
                                   "home/.local/share/Trash/files", "home/.local/share/Trash/info"}) {
            own(tree.folder(folder), nobody, 0700);
        }
    }

    // A folder of the user's own holding a folder `box` of two files, one of
    // them in a subfolder, and a file `data.bin`, all the user's.
    QString folderOfTheirOwn(const QString& relative)
    {
        own(tree.folder(relative), nobody, 0755);
        own(tree.folder(relative + "/box"), nobody, 0755);
        own(tree.file(relative + "/box/a.bin", QByteArray(20000, 'a')), nobody, 0644);
        own(tree.folder(relative + "/box/sub"), nobody, 0755);
        own(tree.file(relative + "/box/sub/b.bin", QByteArray(30000, 'b')), nobody, 0644);
        own(tree.file(relative + "/data.bin", QByteArray(200000, 'd')), nobody, 0644);
        return tree.path(relative);
    }
};

} // namespace

// What its folder will not let the user take out is refused whole, before a
// byte of it is overwritten or an entry of it removed, in every mode: an
// item of a folder the user may not write in, of an immutable folder, or
// another's item in a sticky folder. The reason says "Permission" and
// carries its error, and the item stays as it was, to its dates.
TEST(RemoverRightsTest, WhatItsFolderWillNotLetGoIsRefusedUntouched)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    const QString denied = QStringLiteral("Permission denied");
    const QString notPermitted = QStringLiteral("Permission denied (operation not permitted)");
    struct Row {
        const char* name;
        QString item; // relative to the folder
        // Makes the folder of the world the item lies in; false when this
        // machine cannot.
        std::function<bool(RightsWorld&, QString& folder)> make;
        int error;
        // Undoes what the tree's removal could not.
        std::function<void(const QString& folder)> undo = {};
    };
    // The user's folder made read-only, made immutable (false where the
    // tests' file system has no such flag), or made root's and sticky with
    // its `entry` root's too, for each kind of item in it.
    const auto readOnly = [](RightsWorld& w, QString& folder) {
        folder = w.folderOfTheirOwn("home/locked");
        own(folder, nobody, 0555);
        return true;
    };
    const auto sealed = [](RightsWorld& w, QString& folder) {
        folder = w.folderOfTheirOwn("home/sealed");
        return test::setImmutable(folder, true);
    };
    const auto unsealed = [](const QString& folder) { test::setImmutable(folder, false); };
    const auto anothersInASticky = [](const QString& entry, mode_t mode) {
        return [entry, mode](RightsWorld& w, QString& folder) {
            folder = w.folderOfTheirOwn("home/shared");
            own(folder + "/" + entry, 0, mode);
            own(folder, 0, 01777);
            return true;
        };
    };
    const QList<Row> rows = {
        {"a file in a read-only folder", "data.bin", readOnly, EACCES},
        {"a folder in a read-only folder", "box", readOnly, EACCES},
        {"a file in an immutable folder", "data.bin", sealed, EPERM, unsealed},
        {"a folder in an immutable folder", "box", sealed, EPERM, unsealed},
        {"another's file in a sticky folder", "data.bin", anothersInASticky("data.bin", 0666), EPERM},
        {"another's folder in a sticky folder", "box", anothersInASticky("box", 0777), EPERM},
    };
    for (const Row& row : rows) {
        for (const Mode mode : Remover::allModes) {
            SCOPED_TRACE(std::string(row.name) + " / " + rawValue(mode).toStdString());
            RightsWorld world;
            QString folder;
            if (!row.make(world, folder)) {
                // Only root may set the flag, on a file system that has it.
                std::cout << "skipped: " << row.name << ": the tests' file system has no immutable flag\n";
                continue;
            }
            const QString item = folder + "/" + row.item;
            const QList<platform::PlannedLocation> planned = planLocations({item});
            const auto before = stateOf(folder);

            const std::optional<CleanupReport> report =
                test::reportAsUser(nobody, [&] { return Remover(mode).remove(planned, true); });

            const auto after = stateOf(folder);
            if (row.undo) {
                row.undo(folder);
            }
            ASSERT_TRUE(report.has_value());
            EXPECT_EQ(report->removed, 0);
            EXPECT_EQ(report->reclaimed, 0);
            ASSERT_EQ(report->failures.size(), 1) << reasons(*report).join('\n').toStdString();
            const CleanupReport::Failure& failure = report->failures.first();
            EXPECT_TRUE(failure.reason.contains("Permission")) << failure.reason.toStdString();
            EXPECT_FALSE(failure.partly);
            if (mode != Mode::trash) {
                EXPECT_EQ(failure.error, row.error);
                EXPECT_EQ(failure.reason,
                          QString::fromUtf8("Could not remove \u201C%1\u201D: %2")
                              .arg(row.item, row.error == EPERM ? notPermitted : denied));
            }
            EXPECT_EQ(after, before);
        }
    }
}

// What still fails midway (its folder's rights changed after the check) is
// reported as what it is: a file overwritten but not removed, a folder
// emptied but not removed, a folder removed only in part; what was freed is
// counted, and what was not reached stays as it was.
TEST(RemoverRightsTest, AnActThatFailsMidwaySaysWhatItDid)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    struct Row {
        const char* name;
        Mode mode;
        QString item; // relative to the folder
        QString lockedAtTheAct; // relative to the folder: made read-only right after the check
        QString reason;
        bool partly;
        // Relative to the folder: what the act removed, and what it left whole.
        QStringList gone;
        QStringList whole;
    };
    const QString emptiedNotRemoved = QString::fromUtf8(
        "\u201Cbox\u201D: its contents were removed, the folder itself could not be: Permission denied");
    const QString partlyRemoved = QString::fromUtf8(
        "\u201Cbox\u201D was only partly removed: Could not remove \u201Cb.bin\u201D: Permission denied");
    const QList<Row> rows = {
        {"a file to remove for good",
         Mode::permanent,
         "data.bin",
         ".",
         QString::fromUtf8("Could not remove \u201Cdata.bin\u201D: Permission denied"),
         false,
         {},
         {"data.bin"}},
        {"a file to shred",
         Mode::shred,
         "data.bin",
         ".",
         QString::fromUtf8("\u201Cdata.bin\u201D was overwritten, but could not be removed: Permission denied"),
         true,
         {},
         {}},
        {"a folder to remove for good",
         Mode::permanent,
         "box",
         ".",
         emptiedNotRemoved,
         true,
         {"box/a.bin", "box/sub"},
         {}},
        {"a folder to shred", Mode::shred, "box", ".", emptiedNotRemoved, true, {"box/a.bin", "box/sub"}, {}},
        {"a folder whose subfolder turns read-only",
         Mode::permanent,
         "box",
         "box/sub",
         partlyRemoved,
         true,
         {"box/a.bin"},
         {"box/sub"}},
        {"a folder to shred whose subfolder turns read-only",
         Mode::shred,
         "box",
         "box/sub",
         partlyRemoved,
         true,
         {"box/a.bin"},
         {"box/sub"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RightsWorld world;
        const QString folder = world.folderOfTheirOwn("home/mine");
        const QString item = folder + "/" + row.item;
        const QList<platform::PlannedLocation> planned = planLocations({item});
        QMap<QString, QMap<QString, QString>> whole;
        for (const QString& relative : row.whole) {
            whole.insert(relative, stateOf(folder + "/" + relative));
        }
        qint64 freed = 0;
        for (const QString& relative : row.gone) {
            for (const QString& file : stateOf(folder + "/" + relative).keys()) {
                struct stat st { };
                if (::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
                    freed += qint64(st.st_blocks) * 512;
                }
            }
        }
        const QString locked = folder + "/" + row.lockedAtTheAct;

        const std::optional<CleanupReport> report = test::reportAsUser(nobody, [&] {
            return Remover(
                       row.mode, platform::realFileWriter(),
                       [&](const platform::PlannedLocation&) { ::chmod(QFile::encodeName(locked).constData(), 0555); })
                .remove(planned, true);
        });

        ::chmod(QFile::encodeName(locked).constData(), 0755);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(reasons(*report), QStringList{item + " -> " + row.reason});
        EXPECT_EQ(report->failures.value(0).error, EACCES);
        EXPECT_EQ(report->failures.value(0).partly, row.partly);
        EXPECT_EQ(report->removed, 0);
        EXPECT_EQ(report->reclaimed, freed);
        EXPECT_TRUE(QFile::exists(item));
        for (const QString& relative : row.gone) {
            EXPECT_FALSE(QFile::exists(folder + "/" + relative)) << relative.toStdString();
        }
        for (const QString& relative : row.whole) {
            EXPECT_EQ(stateOf(folder + "/" + relative), whole.value(relative)) << relative.toStdString();
        }
    }
}
