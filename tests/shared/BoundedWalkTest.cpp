/*
 * Exercises FS::BoundedWalk, which walks a folder tree from a starting folder and reports each
 * step to a Visitor whose enter, entry, leave and mount callbacks let the walk go on or pass
 * something over. The events helper turns one walk into a flat list of lines, so a whole traversal
 * is checked with one comparison. The tests check the order of events, what a skip at entry or at
 * enter leaves out, the warning logged for a folder that cannot be opened, and how mount roots are
 * told and passed by. recordWarning and its two globals capture warnings of the harborlite.shared
 * category while a test holds them.
 */
#include "shared/BoundedWalk.h"
#include "shared/FolderListing.h"
#include "shared/SharedLog.h"
#include "support/FixtureTree.h"
#include "support/OrdinaryUser.h"
#include "support/OwnNamespaces.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;
using harborlite::test::FixtureTree;
using Step = FS::BoundedWalk::Step;

namespace {

// What a walk met, one line per event: "enter <path>", "entry <name> <type>", "leave <name>".
QStringList events(const QString& root, FS::BoundedWalk::Options options, const char* passOver = nullptr)
{
    QStringList seen;
    FS::BoundedWalk::Visitor visitor;
    visitor.enter = [&](const FS::BoundedWalk::Folder& folder) {
        // The root's own text is cut from each path, so the starting folder prints as "enter "
        // plus an empty path, a space and depth 0: the double space in "enter  0".
        seen << "enter " + QString::fromUtf8(folder.path.data(), qsizetype(folder.path.size())).mid(root.size()) + " "
                + QString::number(folder.depth);
        return Step::go;
    };
    visitor.entry = [&](const FS::BoundedWalk::Folder&, const FS::BoundedWalk::Entry& entry) {
        const QString name = QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()));
        // Only directories and symbolic links are told apart; every other entry type is written as
        // file.
        seen << "entry " + name + (entry.type == DT_DIR ? " dir" : entry.type == DT_LNK ? " link" : " file");
        // A skip returned for the entry named passOver keeps the walk out of that folder, so it
        // gets an entry line but no enter or leave line.
        return passOver && name == QLatin1String(passOver) ? Step::skip : Step::go;
    };
    // The expected traces show a bare name here for inner folders, but the full given path for the
    // root.
    visitor.leave = [&](int, const std::string& name) {
        seen << "leave " + QString::fromStdString(name);
        return true;
    };
    // The helper checks completion itself, so every caller also checks that the walk was not cut
    // short.
    EXPECT_EQ(FS::BoundedWalk::run(AT_FDCWD, QFile::encodeName(root).toStdString(), visitor, options),
              FS::BoundedWalk::Outcome::completed);
    return seen;
}

// Saved so the test can put back whatever handler was installed before recordWarning.
QtMessageHandler previousHandler = nullptr;
// Null except while a test collects; recordWarning drops every message while it is null.
QStringList* warnings = nullptr;

void recordWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only warnings in the harborlite.shared category are kept, so other Qt warnings raised during
    // the walk do not change the count.
    if (type == QtWarningMsg && warnings != nullptr && QLatin1String(context.category) == "harborlite.shared") {
        warnings->append(message);
    }
}

} // namespace

// A folder's contents come right after it and before its next sibling: the
// order a recursive listing in name order gives, however the disk lists them.
TEST(BoundedWalk, ShowsEachEntryThenWhatLiesBelowItInNameOrder)
{
    FixtureTree tree;
    tree.file("r/b/y", 10);
    tree.file("r/b/x", 10);
    tree.file("r/a", 10);
    tree.file("r/c/deep/z", 10);
    tree.file("r/.hidden/h", 10);
    tree.file("r/skipped/s", 10);
    // The link points at a folder, yet the trace shows it once as a link entry and never enters
    // it, so links are not followed.
    tree.symlink("r/link", tree.path("r/b"));
    const QString root = tree.path("r");

    // With skipHidden, .hidden and everything below it are absent. Depth rises 0, 1, 2 as the walk
    // goes into c and then c/deep, and each folder is left before its next sibling appears.
    EXPECT_EQ(events(root, {.nameOrder = true, .skipHidden = true}, "skipped"),
              (QStringList{"enter  0", "entry a file", "entry b dir", "enter /b 1", "entry x file", "entry y file",
                           "leave b", "entry c dir", "enter /c 1", "entry deep dir", "enter /c/deep 2", "entry z file",
                           "leave deep", "leave c", "entry link link", "entry skipped dir", "leave " + root}));
    // The same tree walked without skipHidden does show the hidden folder and its file.
    const QStringList all = events(root, {.nameOrder = true, .skipHidden = false});
    EXPECT_TRUE(all.contains("entry .hidden dir"));
    EXPECT_TRUE(all.contains("entry h file"));
}

TEST(BoundedWalk, AFolderSkippedOnEntryIsNeitherListedNorLeft)
{
    FixtureTree tree;
    tree.file("r/keep/k", 10);
    tree.file("r/drop/d", 10);
    QStringList seen;
    FS::BoundedWalk::Visitor visitor;
    visitor.enter = [&](const FS::BoundedWalk::Folder& folder) {
        // A skip at enter comes after the parent has already reported the entry, so "drop" is
        // still named, but neither its file d nor a leave line for it appears.
        return std::string_view(folder.path).ends_with("drop") ? Step::skip : Step::go;
    };
    visitor.entry = [&](const FS::BoundedWalk::Folder&, const FS::BoundedWalk::Entry& entry) {
        seen << QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()));
        return Step::go;
    };
    visitor.leave = [&](int, const std::string& name) {
        seen << "leave " + QString::fromStdString(name);
        return true;
    };
    FS::BoundedWalk::run(AT_FDCWD, QFile::encodeName(tree.path("r")).toStdString(), visitor, {.nameOrder = true});
    // nameOrder puts drop before keep; keep's file k follows, then keep is left before the root
    // is.
    EXPECT_EQ(seen, (QStringList{"drop", "keep", "k", "leave keep", "leave " + tree.path("r")}));
}

// A walk that passes over a folder says so, naming it.
TEST(BoundedWalk, AFolderThatCannotBeOpenedIsReportedAndPassedOver)
{
    // Mode 0 does not stop a privileged process from opening a folder, so the walk runs as an
    // ordinary user.
    test::asOrdinaryUser([] {
        FixtureTree tree;
        tree.file("r/closed/c", 10);
        tree.file("r/open/o", 10);
        // Mode 0 takes away read and search rights, so the walk cannot open closed.
        ASSERT_EQ(::chmod(QFile::encodeName(tree.path("r/closed")).constData(), 0), 0);
        QStringList seen;
        warnings = &seen;
        previousHandler = qInstallMessageHandler(recordWarning);
        const QStringList met = events(tree.path("r"), {.nameOrder = true});
        // The handler is restored and the pointer cleared before any assertion runs, so an early
        // return from a failed ASSERT cannot leave recordWarning pointing at the local list.
        qInstallMessageHandler(previousHandler);
        warnings = nullptr;
        ::chmod(QFile::encodeName(tree.path("r/closed")).constData(), 0755);

        EXPECT_TRUE(met.contains("entry o file"));
        EXPECT_FALSE(met.contains("entry c file"));
        // Exactly one warning: the closed folder is reported once and nothing else in the walk
        // warns.
        ASSERT_EQ(seen.size(), 1);
        EXPECT_TRUE(seen[0].contains(tree.path("r/closed"))) << seen[0].toStdString();
    });
}

// A folder of the same disk bound inside the tree, the tree's own folder
// bound onto itself (same device, same inode) and another file system
// mounted deeper down: the walk tells each root of a mount, as every walker
// asks (FolderListing::openBelow), and a visitor that passes them by never
// reads below them. The folder a walk starts at is told too when it is given
// with its parent folder.
TEST(BoundedWalk, TellsTheRootOfEachMountAndPassesItByUnreadWhenAsked)
{
    test::inOwnNamespaces([] {
        FixtureTree tree;
        tree.file("elsewhere/e", 10);
        tree.file("r/plain/p", 10);
        tree.file("r/self/s", 10);
        tree.folder("r/bound");
        tree.folder("r/plain/mem");
        const auto mount = [&](const QString& source, const QString& target, const char* type, unsigned long flags) {
            return ::mount(QFile::encodeName(source).constData(), QFile::encodeName(tree.path(target)).constData(),
                           type, flags, nullptr)
                == 0;
        };
        // If even the first bind mount fails here, the test is skipped rather than failed.
        if (!mount(tree.path("elsewhere"), "r/bound", nullptr, MS_BIND)) {
            GTEST_SKIP() << "no bind mount can be made here: " << std::strerror(errno);
        }
        // Binding r/self onto itself keeps the same device and inode but still makes it a mount
        // root.
        ASSERT_TRUE(mount(tree.path("r/self"), "r/self", nullptr, MS_BIND));
        // tmpfs is a separate file system below a plain folder; m is written after mounting, so it
        // lives on the tmpfs.
        ASSERT_TRUE(mount("tmpfs", "r/plain/mem", "tmpfs", 0));
        tree.file("r/plain/mem/m", 10);

        // The same walk runs twice: with no mount callback, mount roots are entered with
        // anotherMount set; with one, that callback returns skip.
        for (const bool passBy : {false, true}) {
            SCOPED_TRACE(passBy ? "passed by" : "entered");
            QStringList seen;
            FS::BoundedWalk::Visitor visitor;
            visitor.enter = [&](const FS::BoundedWalk::Folder& folder) {
                seen << "enter " + QString::fromUtf8(folder.path.data(), qsizetype(folder.path.size()))
                        + (folder.anotherMount ? " (a mount)" : "");
                return Step::go;
            };
            if (passBy) {
                visitor.mount = [&](const FS::BoundedWalk::Folder& folder) {
                    seen << "mount " + QString::fromUtf8(folder.path.data(), qsizetype(folder.path.size()));
                    // Skip here means nothing below the mount is read: it has no enter line and
                    // none of its files appear.
                    return Step::skip;
                };
            }
            visitor.entry = [&](const FS::BoundedWalk::Folder&, const FS::BoundedWalk::Entry& entry) {
                if (entry.type != DT_DIR) {
                    seen << QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()));
                }
                return Step::go;
            };
            // The walk starts at "r" relative to an O_PATH handle on the tree root, so reported
            // paths begin with "r" and the starting folder is given with its parent.
            const int parent = ::open(QFile::encodeName(tree.root()).constData(), O_PATH | O_DIRECTORY);
            FS::BoundedWalk::run(parent, "r", visitor, {.nameOrder = true});
            ::close(parent);
            if (passBy) {
                // When passing by, the mount callback replaces enter for all three mount roots,
                // and only p is read from the plain folder; mem sorts before p, so its mount line
                // comes first.
                EXPECT_EQ(seen,
                          (QStringList{"enter r", "mount r/bound", "enter r/plain", "mount r/plain/mem", "p",
                                       "mount r/self"}));
            } else {
                // Without a mount callback, each mount is entered and marked, and its files e, m
                // and s are read.
                EXPECT_EQ(seen,
                          (QStringList{"enter r", "enter r/bound (a mount)", "e", "enter r/plain",
                                       "enter r/plain/mem (a mount)", "m", "p", "enter r/self (a mount)", "s"}));
            }
        }

        // The walk's own root, when it is a mount and given with its parent;
        // below a plain root, the mounts inside it.
        QStringList roots;
        // Only mount is set; enter, entry and leave stay empty for these walks.
        FS::BoundedWalk::Visitor visitor;
        visitor.mount = [&](const FS::BoundedWalk::Folder& folder) {
            roots << QString::fromUtf8(folder.path.data(), qsizetype(folder.path.size()));
            return Step::skip;
        };
        const int r = ::open(QFile::encodeName(tree.path("r")).constData(), O_PATH | O_DIRECTORY);
        const int self = ::openat(r, "self", O_PATH | O_DIRECTORY);
        const int plain = ::openat(r, "plain", O_PATH | O_DIRECTORY);
        // self is itself a mount and is given with its parent r, so it is told as "self".
        FS::BoundedWalk::runOpen(self, r, "self", visitor, {});
        // plain is not a mount, so the walk goes in and tells the tmpfs below it as "plain/mem".
        FS::BoundedWalk::runOpen(plain, r, "plain", visitor, {});
        FS::BoundedWalk::run(r, "bound", visitor, {});
        // With AT_FDCWD as the parent, the same self handle is not told: the expected list has no
        // fourth name.
        FS::BoundedWalk::runOpen(self, AT_FDCWD, "self", visitor, {});
        EXPECT_EQ(roots, (QStringList{"self", "plain/mem", "bound"}));
        for (const int fd : {plain, self, r}) {
            ::close(fd);
        }
    });
}
