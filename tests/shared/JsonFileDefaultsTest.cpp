/*
 * Tests for JsonFileDefaults, a settings store that keeps JSON values in one file. They cover
 * values surviving a reopen, empty and damaged files, unwritable places, many forms the file can
 * take, writes kept off the calling thread, and a writer killed mid-write. Most tests build a
 * temporary folder, construct the store on a path, call setValue and flush, and then call
 * QCoreApplication::sendPostedEvents before counting the troubles reported through onTrouble. Only
 * after that do they look at the disk. Some tests swap in a Settings::writeFile hook to hold,
 * count or observe each write; the kill test runs this same binary again as a child process.
 */
#include "shared/JsonFileDefaults.h"
#include "platform/files/FileDescriptor.h"
#include "support/ConditionWait.h"
#include "support/EventWait.h"
#include "support/FixtureTree.h"
#include "support/OrdinaryUser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, copied whole into the child that WriterChild spawns.
extern char** environ;

using namespace harborlite;

namespace {

// On failure the ASSERTs end only this helper, not the calling test; the failure is still
// recorded.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// contents.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives 0 when stat fails. Comparing inodes tells a file rewritten in place from one replaced
// under the same name.
ino_t inodeOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Hidden entries are listed so that a dot-named leftover also counts. QDir sorts by name by
// default, so "defaults.json" comes before "defaults.json.bad-…".
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// The path is two folders deep under the temporary home, so the store must create
// config/harborlite itself.
TEST(JsonFileDefaults, KeepsEveryTypeAcrossALaunch)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("config/harborlite/defaults.json"));
    const QJsonObject values{
        {QStringLiteral("flag"), true},
        {QStringLiteral("number"), 2.5},
        {QStringLiteral("text"), QStringLiteral("dark")},
        {QStringLiteral("list"), QJsonArray{QStringLiteral("cpu"), QStringLiteral("memory")}},
        {QStringLiteral("empty.list"), QJsonArray{}},
    };
    {
        // This store is ended by the closing brace with no flush, so the values must reach the
        // disk when it is destroyed.
        JsonFileDefaults defaults(path);
        // Constructing the store on a missing file must not create it.
        EXPECT_FALSE(QFile::exists(path));
        for (auto it = values.begin(); it != values.end(); ++it) {
            defaults.setValue(it.key(), it.value());
        }
    }

    JsonFileDefaults reread(path);
    for (auto it = values.begin(); it != values.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // ASSERT ends the test here, so the dereference on the next line never sees an empty
        // optional.
        ASSERT_TRUE(reread.object(it.key()).has_value());
        EXPECT_EQ(*reread.object(it.key()), it.value());
    }
    EXPECT_EQ(reread.boolean(QStringLiteral("flag")), true);
    // A temporary file left beside the settings would show up here as a second entry.
    EXPECT_EQ(entriesOf(home.filePath(QStringLiteral("config/harborlite"))),
              QStringList{QStringLiteral("defaults.json")});
}

TEST(JsonFileDefaults, AnEmptyFileReadsAsEmptyAndIsLeftAsItIs)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("defaults.json"));
    // A file holding only a newline has no JSON value in it and must count as empty, not as
    // damaged.
    writeFile(path, "\n");
    const ino_t inode = inodeOf(path);

    JsonFileDefaults defaults(path);

    EXPECT_FALSE(defaults.object(QStringLiteral("monitor.showMenuBar")).has_value());
    EXPECT_EQ(readFile(path), QByteArray("\n"));
    // The same inode shows the file was neither replaced nor rewritten.
    EXPECT_EQ(inodeOf(path), inode);
    // No defaults.json.bad-* copy is made for an empty file.
    EXPECT_EQ(entriesOf(home.path()), QStringList{QStringLiteral("defaults.json")});
}

TEST(JsonFileDefaults, ADamagedFileIsKeptBesideAndWhatItStillHoldsWrittenBack)
{
    // Each row holds the bytes on disk and the object expected from the members that are still
    // complete.
    const struct {
        const char* name;
        QByteArray contents;
        QJsonObject readable;
    } cases[] = {
        {"truncated",
         R"({"monitor.showMenuBar": false, "monitor.topBar": ["cp)",
         {{QStringLiteral("monitor.showMenuBar"), false}}},
        {"cut inside a nested value",
         R"({"a": 1, "b": {"c": 2, "d)",
         {{QStringLiteral("a"), 1}, {QStringLiteral("b"), QJsonObject{{QStringLiteral("c"), 2}}}}},
        {"cut after a whole nested value",
         R"({"a": "x\",y", "b": [1, {"c": 2}], "c": tr)",
         {{QStringLiteral("a"), QStringLiteral("x\",y")},
          {QStringLiteral("b"), QJsonArray{1, QJsonObject{{QStringLiteral("c"), 2}}}}}},
        {"not JSON", "showMenuBar=false\n", {}},
        {"an array", R"(["monitor.showMenuBar", false])", {}},
        {"a bare value", "false", {}},
    };
    // Example: in the third row the string "x\",y" holds an escaped quote and a comma, the nested
    // array is whole, and "c": tr is cut. Only a and b are expected back.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString path = home.filePath(QStringLiteral("defaults.json"));
        writeFile(path, row.contents);

        // Static because a lambda with no captures is needed to convert to the QtMessageHandler
        // function pointer. It is reset for each row.
        static int warnings = 0;
        warnings = 0;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
                warnings += type == QtWarningMsg ? 1 : 0;
            });
        JsonFileDefaults defaults(path);
        // The previous handler is restored before flush, so only warnings from reading the file
        // are counted, and there must be exactly one.
        qInstallMessageHandler(previous);
        defaults.flush();

        EXPECT_EQ(warnings, 1);
        for (auto it = row.readable.begin(); it != row.readable.end(); ++it) {
            EXPECT_EQ(defaults.object(it.key()), std::optional<QJsonValue>(it.value())) << it.key().toStdString();
        }
        // In the first row this is the member cut in the middle; in no row may it appear.
        EXPECT_FALSE(defaults.object(QStringLiteral("monitor.topBar")).has_value());
        // For rows with nothing readable, the file written back is an empty object.
        EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object(), row.readable);
        const QStringList entries = entriesOf(home.path());
        ASSERT_EQ(entries.size(), 2) << entries.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(entries.at(0), QStringLiteral("defaults.json"));
        // The sorted listing puts the kept copy second; it keeps the damaged bytes exactly as they
        // were.
        EXPECT_TRUE(entries.at(1).startsWith(QStringLiteral("defaults.json.bad-"))) << entries.at(1).toStdString();
        EXPECT_EQ(readFile(home.filePath(entries.at(1))), row.contents);
    }
}

TEST(JsonFileDefaults, ReplacesTheFileWholeNeverRewritingItInPlace)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("defaults.json"));
    const QByteArray old = R"({"appearance.theme": "dark", "monitor.refreshInterval": 5})";
    writeFile(path, old);
    JsonFileDefaults defaults(path);

    // A reader holding the old file still sees all of it after the write: the
    // new contents arrive under a new inode by rename, so no moment exists in
    // which the path names a partly written file.
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    defaults.setValue(QStringLiteral("appearance.theme"), QStringLiteral("light"));
    defaults.flush();

    // The handle opened before the write still reads the whole old file.
    EXPECT_EQ(before.readAll(), old);
    JsonFileDefaults reread(path);
    EXPECT_EQ(reread.string(QStringLiteral("appearance.theme")), QStringLiteral("light"));
    // A key the change did not touch survives the rewrite.
    EXPECT_DOUBLE_EQ(reread.doubleValue(QStringLiteral("monitor.refreshInterval")), 5);
    // No temporary file from the replacement is left behind.
    EXPECT_EQ(entriesOf(home.path()), QStringList{QStringLiteral("defaults.json")});
}

TEST(JsonFileDefaults, AnUnwritableLocationKeepsTheValueForThisRun)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A regular file where the configuration folder should be.
    const QString blocker = home.filePath(QStringLiteral("config"));
    // Creating the config folder fails because a regular file already has its name.
    writeFile(blocker, "not a folder");
    JsonFileDefaults defaults(blocker + QStringLiteral("/defaults.json"));
    QList<DefaultsStore::Trouble> troubles;
    defaults.onTrouble([&](const DefaultsStore::Trouble& trouble) { troubles.append(trouble); });

    defaults.setValue(QStringLiteral("nav.route"), QStringLiteral("maintenance"));
    defaults.flush();
    // Events posted during the failed write are delivered here, before the troubles are counted.
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(troubles.size(), 1);
    EXPECT_EQ(troubles.at(0).title, QStringLiteral("Settings could not be saved"));
    // The value stays in memory for the rest of the run even though it reached no disk.
    EXPECT_EQ(defaults.string(QStringLiteral("nav.route")), QStringLiteral("maintenance"));
    // The blocking file is never touched or removed.
    EXPECT_EQ(readFile(blocker), QByteArray("not a folder"));
    EXPECT_EQ(entriesOf(home.path()), QStringList{QStringLiteral("config")});
}

TEST(JsonFileDefaults, StandardFileLivesInTheConfigurationFolder)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // qgetenv gives a null array when the variable is unset, which lets the restore below tell
    // unset from set-but-empty.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    const QString path = JsonFileDefaults::standardFilePath();

    // The variable is restored right after the call, so the asserts and later tests see the
    // environment as it was.
    if (previous.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", previous);
    }
    EXPECT_TRUE(path.startsWith(config.path() + QLatin1Char('/'))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/defaults.json"))) << path.toStdString();
}

namespace {

using Trouble = DefaultsStore::Trouble;

const QString kTheme = QStringLiteral("appearance.theme");
const QString kInterval = QStringLiteral("monitor.refreshInterval");
const QString kRoute = QStringLiteral("nav.route");
// The form most cases store: a theme and a route, both readable.
const QByteArray kStored = R"({"appearance.theme": "dark", "nav.route": "maintenance"})";

// What a path holds as lstat and readlink see it: a file replaced has another inode.
struct Entry {
    mode_t mode = 0;
    ino_t inode = 0;
    off_t size = 0;
    QByteArray target;

    // Compares mode, inode, size and link target together, so equality means the entry was not
    // replaced, resized or repointed.
    bool operator==(const Entry&) const = default;
};

// A path that cannot be lstat'ed gives an all-zero Entry.
Entry entryAt(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    struct stat st { };
    if (::lstat(bytes.constData(), &st) != 0) {
        return {};
    }
    Entry entry{st.st_mode, st.st_ino, st.st_size, {}};
    if (S_ISLNK(st.st_mode)) {
        entry.target = QFile::encodeName(QFile::symLinkTarget(path));
    }
    return entry;
}

// One form the settings file may take when the application starts.
struct Form {
    const char* name;
    // Puts the form at config/defaults.json.
    std::function<void(test::FixtureTree&)> make;
    // What string(kTheme) gives right after construction; none when nothing could be read.
    std::optional<QString> themeAtStart;
    // The one trouble reported over the start and both changes, if any.
    std::optional<QString> trouble;
    // The file once both changes are made; none when it must stay as it was.
    std::optional<QJsonObject> written;
    // Whether exactly one defaults.json.bad-* copy is expected in config afterwards.
    bool keptAside = false;
    // Gives the test back the rights the form took away.
    std::function<void(test::FixtureTree&)> unlock = [](test::FixtureTree&) {};
};

void chmodAt(test::FixtureTree& tree, const char* relative, mode_t mode)
{
    // The failing ASSERT ends only this helper.
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path(relative)).constData(), mode), 0) << relative;
}

std::vector<Form> forms()
{
    // The two changes every form receives; changedStored adds the route that the stored file still
    // holds.
    const QJsonObject changes{{kTheme, QStringLiteral("light")}, {kInterval, 5}};
    QJsonObject changedStored = changes;
    changedStored.insert(kRoute, QStringLiteral("maintenance"));
    const QString read = QStringLiteral("Settings could not be read");
    const QString saved = QStringLiteral("Settings could not be saved");
    const QString repaired = QStringLiteral("Settings could not be repaired");
    // Builds a maker that writes kStored and then sets the file's permission bits to the given
    // mode.
    const auto stored = [](mode_t mode) {
        return [mode](test::FixtureTree& tree) {
            tree.file("config/defaults.json", kStored);
            chmodAt(tree, "config/defaults.json", mode);
        };
    };
    // Builds a maker that makes config/defaults.json a link to the given absolute path.
    const auto linkTo = [](const char* target) {
        return [target](test::FixtureTree& tree) { tree.symlink("config/defaults.json", target); };
    };
    return {
        {"missing", [](test::FixtureTree& tree) { tree.folder("config"); }, std::nullopt, std::nullopt, changes},
        {"empty", [](test::FixtureTree& tree) { tree.file("config/defaults.json", QByteArray()); }, std::nullopt,
         std::nullopt, changes},
        {"damaged",
         [](test::FixtureTree& tree) {
             // Cut inside the theme's value, so only nav.route can be read back.
             tree.file("config/defaults.json", R"({"nav.route": "maintenance", "appearance.theme": "da)");
         },
         std::nullopt, std::nullopt, changedStored, true},
        {"200 MB", [](test::FixtureTree& tree) { tree.sparseFile("config/defaults.json", 200'000'000); }, std::nullopt,
         std::nullopt, changes, true},
        {"linked into a dotfiles folder",
         [](test::FixtureTree& tree) {
             tree.file("dotfiles/harborlite/defaults.json", kStored);
             // The store must read through the link and, when writing, replace the target while
             // leaving the link itself in place.
             tree.symlink("config/defaults.json", tree.path("dotfiles/harborlite/defaults.json"));
         },
         QStringLiteral("dark"), std::nullopt, changedStored},
        {"unreadable", stored(0200), std::nullopt, read, std::nullopt, false,
         [](test::FixtureTree& tree) { chmodAt(tree, "config/defaults.json", 0600); }},
        {"unwritable", stored(0400), QStringLiteral("dark"), saved, std::nullopt},
        {"in an unwritable folder",
         [](test::FixtureTree& tree) {
             tree.file("config/defaults.json", kStored);
             // Mode 0555 on the folder prevents creating or renaming entries in it, so no
             // replacement file can be put in place.
             chmodAt(tree, "config", 0555);
         },
         QStringLiteral("dark"), saved, std::nullopt, false,
         [](test::FixtureTree& tree) { chmodAt(tree, "config", 0755); }},
        {"damaged, linked from a folder it may not be renamed in",
         [](test::FixtureTree& tree) {
             tree.file("dotfiles/defaults.json", R"({"nav.route": "maintenance", "appearance.theme": "da)");
             tree.symlink("config/defaults.json", tree.path("dotfiles/defaults.json"));
             // The damaged file cannot be kept aside by rename here, so the store reports it could
             // not repair the file.
             chmodAt(tree, "config", 0555);
         },
         std::nullopt, repaired, std::nullopt, false, [](test::FixtureTree& tree) { chmodAt(tree, "config", 0755); }},
        {"a named pipe",
         [](test::FixtureTree& tree) {
             tree.folder("config");
             // A pipe with no writer; reading it must not hang the constructor.
             ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("config/defaults.json")).constData(), 0600), 0);
         },
         std::nullopt, read, std::nullopt},
        {"a link to /dev/zero", linkTo("/dev/zero"), std::nullopt, read, std::nullopt},
        {"a link to /dev/urandom", linkTo("/dev/urandom"), std::nullopt, read, std::nullopt},
    };
}

QStringList keptAsideIn(const QString& folder)
{
    // QDir::System also lists entries that are not regular files, such as a kept link that no
    // longer resolves.
    return QDir(folder).entryList({QStringLiteral("defaults.json.bad-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Whatever the settings file is, the store is made at once and the changes
// after it neither hang nor lose what the user's file holds: one it cannot
// read is left as it is and said once, as is a change it cannot write.
TEST(JsonFileDefaults, EveryFormOfTheFileStartsAtOnceAndLosesNothing)
{
    test::asOrdinaryUser([] {
        for (const Form& form : forms()) {
            SCOPED_TRACE(form.name);
            test::FixtureTree tree;
            // The forms that chmod rely on the permission checks being enforced while the test
            // runs.
            form.make(tree);
            const QString path = tree.path("config/defaults.json");
            // Taken before the store opens the path, to compare against the entry that is left
            // afterwards.
            const Entry before = entryAt(path);
            QList<Trouble> troubles;

            // A step that hangs has failed the test already; the next form is tried all the same.
            const std::optional<std::shared_ptr<JsonFileDefaults>> made =
                test::finishesInTime([path] { return std::make_shared<JsonFileDefaults>(path); });
            if (!made) {
                continue;
            }
            // Shared ownership is copied into each timed step, so the store stays alive as long as
            // any step holding it.
            const std::shared_ptr<JsonFileDefaults> defaults = *made;
            defaults->onTrouble([&troubles](const Trouble& trouble) { troubles.append(trouble); });
            EXPECT_EQ(defaults->string(kTheme), form.themeAtStart);
            bool changed = true;
            for (const auto& [key, value] :
                 {std::pair{kTheme, QJsonValue(QStringLiteral("light"))}, std::pair{kInterval, QJsonValue(5)}}) {
                // The && stops running steps after the first one that did not finish.
                changed = changed && test::finishesInTime([defaults, key = key, value = value] {
                              defaults->setValue(key, value);
                              defaults->flush();
                              return true;
                          });
            }
            if (!changed) {
                continue;
            }
            QCoreApplication::sendPostedEvents();

            EXPECT_EQ(defaults->string(kTheme), QStringLiteral("light"));
            // Exactly one trouble over the start and both changes when the form expects one; none
            // otherwise.
            EXPECT_EQ(troubles.size(), form.trouble ? 1 : 0);
            if (form.trouble && !troubles.isEmpty()) {
                EXPECT_EQ(troubles.at(0).title, *form.trouble);
                EXPECT_FALSE(troubles.at(0).message.isEmpty());
            }
            if (form.written) {
                EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object(), *form.written);
                // A link stays the link it was; the file it leads to is replaced.
                EXPECT_EQ(entryAt(path).target, before.target);
            } else {
                // Nothing was to be written, so the entry must be the very same: same inode, mode,
                // size and target.
                EXPECT_EQ(entryAt(path), before);
            }
            // The rights are given back before reading, since the unreadable form could not be
            // read otherwise.
            form.unlock(tree);
            // Only a regular file is read back; a pipe or a link to a device would not give
            // kStored.
            if (!form.written && S_ISREG(before.mode)) {
                EXPECT_EQ(readFile(path), kStored);
            }
            const QStringList kept = keptAsideIn(tree.path("config"));
            EXPECT_EQ(kept.size(), form.keptAside ? 1 : 0) << kept.join(QLatin1Char(' ')).toStdString();
            if (form.keptAside && kept.size() == 1) {
                const Entry keptEntry = entryAt(tree.path("config/" + kept.at(0)));
                // The kept copy is the original entry moved aside, not a copy. For the 200 MB form
                // its size is still 200'000'000.
                EXPECT_EQ(keptEntry.inode, before.inode);
                EXPECT_EQ(keptEntry.size, before.size);
            }
        }
    });
}

// A damaged file that cannot be kept aside (a link to the only copy, in a
// folder the user may not rename in) is never written over, neither by a
// change nor by the last flush; once it can be kept aside, the next change,
// or the flush as the application quits, keeps it and writes every change
// made since, and the file the link led to keeps its damaged bytes.
TEST(JsonFileDefaults, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver)
{
    // Cut inside the theme's value, so only nav.route is readable.
    const QByteArray damaged = R"({"nav.route": "maintenance", "appearance.theme": "da)";
    // Expected file after the folder is writable again: both held changes, plus the interval when
    // a later change is made.
    const QJsonObject changed{{kTheme, QStringLiteral("light")}, {kRoute, QStringLiteral("smartScan")}};
    QJsonObject changedAgain = changed;
    changedAgain.insert(kInterval, 5);
    struct Way {
        const char* name;
        // What brings the changes to the disk once the file can be kept aside.
        std::function<void(JsonFileDefaults&)> write;
        QJsonObject written;
    };
    const Way ways[] = {
        {"a later change", [](JsonFileDefaults& defaults) { defaults.setValue(kInterval, 5); }, changedAgain},
        {"the last flush", [](JsonFileDefaults&) {}, changed},
    };
    test::asOrdinaryUser([&damaged, &ways] {
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            test::FixtureTree tree;
            const QString target = tree.file("dotfiles/defaults.json", damaged);
            const QString path = tree.symlink("config/defaults.json", target);
            // The folder holding the link becomes unrenamable, so the damaged file cannot be kept
            // aside by renaming the link.
            chmodAt(tree, "config", 0555);
            const Entry link = entryAt(path);
            const Entry file = entryAt(target);

            JsonFileDefaults defaults(path);
            QList<Trouble> troubles;
            defaults.onTrouble([&troubles](const Trouble& trouble) { troubles.append(trouble); });
            EXPECT_EQ(defaults.string(kRoute), QStringLiteral("maintenance"));
            defaults.setValue(kTheme, QStringLiteral("light"));
            defaults.flush();
            defaults.setValue(kRoute, QStringLiteral("smartScan"));
            defaults.flush();
            QCoreApplication::sendPostedEvents();

            // Two changes and two flushes must leave the link, its target and both folders as they
            // were.
            EXPECT_EQ(entryAt(path), link) << "the link was replaced";
            EXPECT_EQ(entryAt(target), file) << "the damaged file was written over";
            EXPECT_EQ(readFile(target), damaged);
            EXPECT_EQ(entriesOf(tree.path("config")), QStringList{QStringLiteral("defaults.json")});
            EXPECT_EQ(entriesOf(tree.path("dotfiles")), QStringList{QStringLiteral("defaults.json")});
            EXPECT_EQ(defaults.string(kTheme), QStringLiteral("light"));
            EXPECT_EQ(troubles.size(), 1);
            if (!troubles.isEmpty()) {
                // Only one trouble is reported for both changes.
                EXPECT_EQ(troubles.at(0).title, QStringLiteral("Settings could not be repaired"));
            }

            chmodAt(tree, "config", 0755);
            way.write(defaults);
            // For "the last flush" the step above does nothing, so this flush alone must write the
            // changes held since the failure.
            defaults.flush();
            const QStringList kept = keptAsideIn(tree.path("config"));
            ASSERT_EQ(kept.size(), 1);
            // The kept copy is the link itself, moved aside and still pointing at the damaged
            // file.
            EXPECT_EQ(QFile::symLinkTarget(tree.path("config/" + kept.at(0))), target);
            // The path now names a regular file holding the changes, while the target keeps its
            // damaged bytes.
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object(), way.written);
            EXPECT_EQ(readFile(target), damaged);
            // Succeeding later adds no trouble.
            EXPECT_EQ(troubles.size(), 1);
        }
    });
}

namespace {

// A writer whose first write stays in flight until the test lets it end, and
// that keeps every write it was given, with the thread it ran on.
struct HeldWriter {
    // Guards every field below. The condition variable is signalled when a write enters and when
    // it is released.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    // Each write's bytes parsed back into an object, in the order the writes began.
    std::vector<QJsonObject> written;
    bool wroteOnCaller = false;
    // The thread that constructed the writer, which is the test thread.
    const std::thread::id caller = std::this_thread::get_id();

    // The hook records the write, marks it entered, then blocks until release(). The lock is
    // dropped before saving, so the save runs with the mutex free. released is never reset, so
    // only writes begun before release() wait.
    JsonFileDefaults::Settings settings()
    {
        JsonFileDefaults::Settings made;
        made.writeFile = [this](const QString& at, const QByteArray& bytes) {
            std::unique_lock lock(mutex);
            written.push_back(QJsonDocument::fromJson(bytes).object());
            wroteOnCaller = wroteOnCaller || std::this_thread::get_id() == caller;
            entered = true;
            changed.notify_all();
            test::waitUntil(lock, changed, [this] { return released; });
            lock.unlock();
            return JsonFileDefaults::saveFile(at, bytes);
        };
        return made;
    }

    // Returns once the first write is inside the hook.
    void waitUntilEntered()
    {
        std::unique_lock lock(mutex);
        test::waitUntil(lock, changed, [this] { return entered; });
    }

    void release()
    {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

QJsonObject topBar(const QJsonArray& kinds)
{
    return {{QStringLiteral("monitor.topBar"), kinds}};
}

} // namespace

// A change is taken up at once, without waiting for others; the changes made
// while it is written, a burst of chip taps, follow it as one write. Both are
// written off the calling thread.
TEST(JsonFileDefaults, ChangesMadeWhileAWriteIsInFlightFollowItAsOneWrite)
{
    test::FixtureTree tree;
    const QString path = tree.path("config/defaults.json");
    HeldWriter writer;
    JsonFileDefaults defaults(path, writer.settings());

    // If the first write ran on the calling thread, setValue would block in the hook and
    // waitUntilEntered would never be reached.
    QJsonArray kinds{QStringLiteral("cpu")};
    defaults.setValue(QStringLiteral("monitor.topBar"), kinds);
    writer.waitUntilEntered();
    const QJsonArray first = kinds;
    // Fifty more changes, alternating cpu and memory, so kinds ends with 51 entries while the
    // first write is still held.
    for (int i = 0; i < 50; ++i) {
        kinds.append(i % 2 == 0 ? QStringLiteral("cpu") : QStringLiteral("memory"));
        defaults.setValue(QStringLiteral("monitor.topBar"), kinds);
    }
    writer.release();
    defaults.flush();

    const std::lock_guard lock(writer.mutex);
    // Exactly two writes: the first change, then only the last of the fifty as one write.
    EXPECT_EQ(writer.written, (std::vector<QJsonObject>{topBar(first), topBar(kinds)}));
    EXPECT_FALSE(writer.wroteOnCaller);
    EXPECT_EQ(JsonFileDefaults(path).object(QStringLiteral("monitor.topBar")), QJsonValue(kinds));
}

// The store going while a write is in flight and a newer change waits behind
// it, as at the end of the application: the newer change reaches the disk.
TEST(JsonFileDefaults, AChangeStillWaitingWhenTheStoreGoesIsWritten)
{
    test::FixtureTree tree;
    const QString path = tree.path("config/defaults.json");
    HeldWriter writer;
    // Owned through a unique_ptr so it can be destroyed on another thread while the test thread
    // still releases the writer.
    auto defaults = std::make_unique<JsonFileDefaults>(path, writer.settings());

    defaults->setValue(kTheme, QStringLiteral("dark"));
    writer.waitUntilEntered();
    defaults->setValue(kRoute, QStringLiteral("maintenance"));
    defaults->setValue(kTheme, QStringLiteral("light"));
    // The reset runs on its own thread because destruction may wait for the held write. The test
    // thread must stay free to call release().
    std::thread ending([&defaults] { defaults.reset(); });
    writer.release();
    ending.join();

    const QJsonObject last{{kTheme, QStringLiteral("light")}, {kRoute, QStringLiteral("maintenance")}};
    const std::lock_guard lock(writer.mutex);
    // The first write has theme dark only; the second carries the route and the later theme
    // together.
    ASSERT_EQ(writer.written.size(), 2u);
    EXPECT_EQ(writer.written.back(), last);
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object(), last);
}

// Without a flush, a change is written on its own.
TEST(JsonFileDefaults, AChangeIsWrittenOnItsOwn)
{
    test::FixtureTree tree;
    const QString path = tree.path("config/defaults.json");
    // Atomic because it is incremented on the writing thread and read on the test thread.
    std::atomic<int> writes = 0;
    JsonFileDefaults::Settings settings;
    settings.writeFile = [&](const QString& at, const QByteArray& bytes) {
        const std::optional<QString> error = JsonFileDefaults::saveFile(at, bytes);
        ++writes;
        // Wakes test::waitFor so it checks the count again instead of waiting out its limit.
        test::wakeWaiters();
        return error;
    };
    JsonFileDefaults defaults(path, settings);

    defaults.setValue(kTheme, QStringLiteral("light"));
    // No flush is called; the write must start on its own.
    test::waitFor([&] { return writes.load() == 1; });

    EXPECT_EQ(JsonFileDefaults(path).string(kTheme), QStringLiteral("light"));
}

namespace {

// Set in the environment of the child that writes until it is killed.
constexpr char kWriterVariable[] = "HARBORLITE_TEST_SETTINGS_WRITER";

// The child's part: rounds of changes, each written in full, the first said
// on standard output; it never returns.
[[noreturn]] void writeUntilKilled(const QString& path)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    JsonFileDefaults defaults(path);
    // Large enough that most of the child's time goes into writing.
    const QString padding(200'000, QLatin1Char('p'));
    // One value a round: the store writes as soon as a value changes, so two
    // values set one after the other can be on disk a round apart.
    for (qint64 round = 1;; ++round) {
        defaults.setValue(QStringLiteral("padding"), padding + QString::number(round));
        // Each flush puts a whole round on disk before the next change.
        defaults.flush();
        if (round == 1) {
            // Printed once, after the first round is on disk, so the parent kills only when a
            // whole file exists.
            std::fputs("written\n", stdout);
            // Standard output is a pipe here and so fully buffered; without the flush the line
            // might not reach the parent.
            std::fflush(stdout);
        }
    }
}

// The current test run again in a child process that writes to `path` until
// it is killed (posix_spawn, which the thread sanitizer follows).
class WriterChild {
public:
    explicit WriterChild(const QString& path)
    {
        int channel[2];
        // With O_CLOEXEC the child inherits neither end directly; it gets only the write end,
        // duplicated onto its standard output. If the pipe cannot be made, pid_ stays -1 and
        // started() is false.
        if (::pipe2(channel, O_CLOEXEC) != 0) {
            return;
        }
        output_.reset(channel[0]);
        const testing::TestInfo* current = testing::UnitTest::GetInstance()->current_test_info();
        const std::string program = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
        // The child runs this binary limited to the current test, which turns into the writer when
        // it sees kWriterVariable.
        std::string filter = std::string("--gtest_filter=") + current->test_suite_name() + "." + current->name();
        std::vector<char*> arguments{const_cast<char*>(program.c_str()), filter.data(), nullptr};
        // The writer variable comes first, followed by a copy of every variable the parent has.
        std::vector<std::string> variables{std::string(kWriterVariable) + "=" + QFile::encodeName(path).toStdString()};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            variables.emplace_back(*variable);
        }
        std::vector<char*> environment;
        // These pointers point into variables, which must stay alive until posix_spawn has
        // returned.
        for (std::string& variable : variables) {
            environment.push_back(variable.data());
        }
        environment.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments.data(), environment.data()) != 0) {
            // A failed spawn leaves pid_ at -1, so started() reports it.
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(channel[1]);
    }

    ~WriterChild() { kill(); }

    WriterChild(const WriterChild&) = delete;
    WriterChild& operator=(const WriterChild&) = delete;

    bool started() const { return pid_ > 0; }

    // Whether the child wrote `line` within the wait limit, among the test
    // framework's own lines.
    bool wrote(const QByteArray& line)
    {
        // One deadline covers every poll, so the whole wait is bounded by kWaitLimit.
        const QDeadlineTimer deadline(test::kWaitLimit);
        QByteArray seen;
        // Output is gathered across reads, since the line may arrive split or mixed in with the
        // framework's own lines.
        while (!seen.contains(line)) {
            pollfd ready{output_.get(), POLLIN, 0};
            char buffer[4096];
            // A timeout or a poll error gives false.
            if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0) {
                return false;
            }
            const ssize_t got = ::read(output_.get(), buffer, sizeof buffer);
            // Zero means end of file: the child exited without writing the line.
            if (got <= 0) {
                return false;
            }
            seen.append(buffer, got);
        }
        return true;
    }

    void kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            // The child is reaped, retrying waits cut short by a signal. Resetting pid_ makes a
            // second kill, such as the destructor's, do nothing.
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) { }
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    platform::FileDescriptor output_;
};

} // namespace

// A writer killed while it writes leaves the old file or the new one, never
// a part of one, and the next start reads it and writes again.
TEST(JsonFileDefaults, AWriterKilledMidWriteLeavesAWholeFile)
{
    const QString childPath = qEnvironmentVariable(kWriterVariable);
    // In the spawned child the variable is set and this call never returns, so the parent's part
    // below runs only in the parent.
    if (!childPath.isEmpty()) {
        writeUntilKilled(childPath);
    }
    test::FixtureTree tree;
    const QString path = tree.path("config/defaults.json");
    // Three kills on the same path; each child starts from the file the previous one left behind.
    for (int kill = 0; kill < 3; ++kill) {
        SCOPED_TRACE(kill);
        WriterChild child(path);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.wrote("written\n")) << "the child never wrote";
        child.kill();

        const QJsonDocument left = QJsonDocument::fromJson(readFile(path));
        // Whatever moment the kill came, the file must parse as a whole object.
        ASSERT_TRUE(left.isObject());
        const QString padding = left.object().value(QStringLiteral("padding")).toString();
        EXPECT_TRUE(padding.startsWith(QString(200'000, QLatin1Char('p'))));
        // The digits after the padding are the round number. toLongLong gives 0 for a cut or
        // garbled number, so at least 1 means a whole round.
        EXPECT_GE(QStringView(padding).mid(200'000).toLongLong(), 1);
    }
    JsonFileDefaults next(path);
    int troubles = 0;
    next.onTrouble([&](const Trouble&) { ++troubles; });
    next.setValue(kTheme, QStringLiteral("dark"));
    next.flush();
    QCoreApplication::sendPostedEvents();
    // A file left by a killed writer must read with no trouble.
    EXPECT_EQ(troubles, 0);
    EXPECT_EQ(JsonFileDefaults(path).string(kTheme), QStringLiteral("dark"));
    // The file was never treated as damaged, so nothing was kept aside.
    EXPECT_TRUE(keptAsideIn(tree.path("config")).isEmpty());
}
