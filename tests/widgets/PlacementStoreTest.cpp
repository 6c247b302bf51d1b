/*
 * Tests PlacementStore, which keeps widget placements in a JSON file under a "placements" array.
 * It covers a first run with no file, a round trip, and what happens to damaged or unreadable
 * files. load takes a predicate, offers here, saying which kind and family pairs can be shown, and
 * entries outside it are dropped. A damaged file is kept beside under a ".bad-" name and rewritten
 * with what survives. A file that cannot be read, or a damaged one that cannot be moved aside, is
 * left exactly as it was and saves refuse. The permission tests run as an ordinary user because
 * root passes every permission check.
 */
#include "widgets/host/PlacementStore.h"
#include "support/FixtureTree.h"
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace harborlite;

namespace {

// The monitor offers every family but extra large; storage offers small and medium only; any other
// kind offers nothing, so ("HarborliteStorage", systemLarge) gives false.
bool offers(const QString& kind, WidgetFamily family)
{
    if (kind == QLatin1String("HarborliteSystemMonitor")) {
        return family != WidgetFamily::systemExtraLarge;
    }
    return kind == QLatin1String("HarborliteStorage")
        && (family == WidgetFamily::systemSmall || family == WidgetFamily::systemMedium);
}

// A missing file or one that is not a JSON object reads as an empty array, since each Qt JSON step
// falls back to an empty value.
QJsonArray savedList(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("placements")).toArray();
}

// Two valid ids that differ only in their first character.
const QUuid kFirst = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
const QUuid kSecond = QUuid::fromString(QStringLiteral("2b4e28ba-2fa1-11d2-883f-0016d3cca427"));

} // namespace

TEST(PlacementStore, TheFirstRunHasNoFileAndNoPlacements)
{
    test::FixtureTree tree;
    // The config folder does not exist yet; loading must neither create it nor write the file.
    PlacementStore store(tree.path(QStringLiteral("config/placements.json")));
    const PlacementStore::Loaded loaded = store.load(offers);
    EXPECT_FALSE(loaded.existed);
    EXPECT_FALSE(loaded.repaired);
    EXPECT_TRUE(loaded.placements.empty());
    EXPECT_FALSE(QFile::exists(store.filePath())) << "loading never writes a file that was not there";
}

TEST(PlacementStore, PlacementsComeBackAsTheyWereSaved)
{
    test::FixtureTree tree;
    PlacementStore store(tree.path(QStringLiteral("config/placements.json")));
    // A negative coordinate and an absent position must both come back unchanged.
    const std::vector<WidgetPlacement> placements = {
        {kFirst, QStringLiteral("HarborliteSystemMonitor"), WidgetFamily::systemLarge, QPoint(40, -12)},
        {kSecond, QStringLiteral("HarborliteStorage"), WidgetFamily::systemSmall, std::nullopt},
    };
    ASSERT_TRUE(store.save(placements));
    const PlacementStore::Loaded loaded = store.load(offers);
    EXPECT_TRUE(loaded.existed);
    EXPECT_FALSE(loaded.repaired);
    EXPECT_EQ(loaded.placements, placements);
}

namespace {

// The file as it was, kept beside the repaired one.
QByteArray keptBeside(const QString& path)
{
    // Exactly one copy named after the file plus ".bad-" is expected in the same folder; its
    // contents are returned, or empty bytes when there is none.
    const QFileInfo info(path);
    const QStringList kept = info.dir().entryList({info.fileName() + QStringLiteral(".bad-*")}, QDir::Files);
    EXPECT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
    QFile file(info.dir().filePath(kept.value(0)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PlacementStore, AFileThatIsNotAPlacementListReadsAsNoneIsKeptBesideAndIsRewritten)
{
    // An empty file, cut-off JSON, plain text, an array at the top, a non-array list, a missing
    // key and bytes that are not UTF-8.
    const char* contents[] = {
        "", "{", "not json at all", "[1, 2, 3]", "{\"placements\": 4}", "{\"other\": []}", "\xff\xfe\x00garbage",
    };
    for (const char* content : contents) {
        test::FixtureTree tree;
        const QString path = tree.file(QStringLiteral("config/placements.json"), QByteArray(content));
        // For each: the file existed, was repaired and now holds an empty list, and the original
        // bytes were kept beside.
        const PlacementStore::Loaded loaded = PlacementStore(path).load(offers);
        EXPECT_TRUE(loaded.existed) << content;
        EXPECT_TRUE(loaded.repaired) << content;
        EXPECT_TRUE(loaded.placements.empty()) << content;
        EXPECT_TRUE(savedList(path).isEmpty()) << content;
        EXPECT_EQ(keptBeside(path), QByteArray(content));
    }
}

TEST(PlacementStore, AFileCutShortKeepsTheEntriesThatEndedBeforeTheDamage)
{
    test::FixtureTree tree;
    // The text breaks off inside the second entry's family, so only the first, complete entry can
    // survive.
    const QByteArray content = QStringLiteral(R"({"placements": [
        {"id": "%1", "kind": "HarborliteStorage", "family": "systemMedium", "x": 100, "y": 200},
        {"id": "%2", "kind": "HarborliteSystemMonitor", "family": "systemSm)")
                                   .arg(kFirst.toString(QUuid::WithoutBraces), kSecond.toString(QUuid::WithoutBraces))
                                   .toUtf8();
    const QString path = tree.file(QStringLiteral("config/placements.json"), content);
    const PlacementStore::Loaded loaded = PlacementStore(path).load(offers);
    EXPECT_TRUE(loaded.repaired);
    const std::vector<WidgetPlacement> expected = {
        {kFirst, QStringLiteral("HarborliteStorage"), WidgetFamily::systemMedium, QPoint(100, 200)},
    };
    EXPECT_EQ(loaded.placements, expected);
    EXPECT_EQ(savedList(path).size(), 1);
    EXPECT_EQ(keptBeside(path), content);
}

TEST(PlacementStore, EntriesThePlugInCannotShowAreDroppedAndTheRestKept)
{
    test::FixtureTree tree;
    const QString good = kFirst.toString(QUuid::WithoutBraces);
    // Besides the first entry, all but the last are dropped: a repeated id, an unknown kind, a
    // family storage does not offer, an unknown family, a malformed id, no id, and two entries
    // that are not objects.
    const QByteArray content = QStringLiteral(R"({"placements": [
        {"id": "%1", "kind": "HarborliteStorage", "family": "systemMedium", "x": 100, "y": 200},
        {"id": "%1", "kind": "HarborliteStorage", "family": "systemSmall"},
        {"id": "%2", "kind": "SomeoneElsesWidget", "family": "systemSmall"},
        {"id": "%2", "kind": "HarborliteStorage", "family": "systemLarge"},
        {"id": "%2", "kind": "HarborliteStorage", "family": "huge"},
        {"id": "not-a-uuid", "kind": "HarborliteStorage", "family": "systemSmall"},
        {"kind": "HarborliteStorage", "family": "systemSmall"},
        "a string",
        7,
        {"id": "%2", "kind": "HarborliteSystemMonitor", "family": "systemSmall", "x": "left", "y": 1e300}
    ]})")
                                   .arg(good, kSecond.toString(QUuid::WithoutBraces))
                                   .toUtf8();
    // The entries dropped for other reasons do not claim kSecond, so the last entry still gets it;
    // its non-number x and out-of-range y leave it with no position rather than dropping it.
    const QString path = tree.file(QStringLiteral("config/placements.json"), content);
    const PlacementStore::Loaded loaded = PlacementStore(path).load(offers);
    EXPECT_TRUE(loaded.repaired);
    const std::vector<WidgetPlacement> expected = {
        {kFirst, QStringLiteral("HarborliteStorage"), WidgetFamily::systemMedium, QPoint(100, 200)},
        {kSecond, QStringLiteral("HarborliteSystemMonitor"), WidgetFamily::systemSmall, std::nullopt},
    };
    EXPECT_EQ(loaded.placements, expected);
    EXPECT_EQ(savedList(path).size(), 2);
    EXPECT_EQ(keptBeside(path), content);
    // The repaired file loads clean.
    const PlacementStore::Loaded again = PlacementStore(path).load(offers);
    EXPECT_FALSE(again.repaired);
    EXPECT_EQ(again.placements, expected);
}

namespace {

// What a path holds as lstat and readlink see it: a file written over has
// another inode, size or time.
struct Entry {
    mode_t mode = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    QString target;

    bool operator==(const Entry& other) const
    {
        return mode == other.mode && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && target == other.target;
    }
};

// lstat describes a link itself rather than its target; a missing path gives an all-zero Entry.
Entry entryAt(const QString& path)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return {st.st_mode, st.st_ino, st.st_size, st.st_mtim,
            S_ISLNK(st.st_mode) ? QFile::symLinkTarget(path) : QString()};
}

// One form a placements file the host cannot read may take.
struct Unreadable {
    const char* name;
    std::function<void(test::FixtureTree&, const QString& path)> make;
};

// Global because qInstallMessageHandler takes a plain function pointer, so the counting lambda
// must not capture anything.
int warnings = 0;

} // namespace

// A file that is there but cannot be read is the user's, whatever it holds:
// the host starts with no placements, says so once, and never writes it over
// or moves it aside, however often a widget is placed.
TEST(PlacementStore, AFileItCannotReadIsNeverWrittenOver)
{
    const QByteArray stored = QStringLiteral(R"({"placements": [{"id": "%1", "kind": "HarborliteStorage", )"
                                             R"("family": "systemSmall", "x": 10, "y": 20}]})")
                                  .arg(kFirst.toString(QUuid::WithoutBraces))
                                  .toUtf8();
    // Write-only permission, a FIFO, a link to an endless device, a sparse file one byte past
    // kLargestFile, and a folder.
    const Unreadable forms[] = {
        {"unreadable",
         [&stored](test::FixtureTree& tree, const QString& path) {
             tree.file(QStringLiteral("config/placements.json"), stored);
             ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
         }},
        {"a named pipe",
         [](test::FixtureTree& tree, const QString& path) {
             tree.folder(QStringLiteral("config"));
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         }},
        {"a link to /dev/zero",
         [](test::FixtureTree& tree, const QString&) {
             tree.symlink(QStringLiteral("config/placements.json"), QStringLiteral("/dev/zero"));
         }},
        {"larger than any placement list",
         [](test::FixtureTree& tree, const QString&) {
             tree.sparseFile(QStringLiteral("config/placements.json"), PlacementStore::kLargestFile + 1);
         }},
        {"a folder",
         [](test::FixtureTree& tree, const QString&) { tree.folder(QStringLiteral("config/placements.json")); }},
    };
    // Root reads every file: the rows run as an ordinary user.
    test::asOrdinaryUser([&forms] {
        for (const Unreadable& form : forms) {
            SCOPED_TRACE(form.name);
            test::FixtureTree tree;
            const QString path = tree.path(QStringLiteral("config/placements.json"));
            form.make(tree, path);
            const Entry before = entryAt(path);
            // Reset before the handler is installed, so only this row's warnings are counted.
            warnings = 0;
            const QtMessageHandler previous =
                qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
                    warnings += type == QtWarningMsg ? 1 : 0;
                });

            PlacementStore store(path);
            const PlacementStore::Loaded loaded = store.load(offers);
            // Both a save with a placement and an empty save must be refused.
            const bool savedOnce =
                store.save({{kFirst, QStringLiteral("HarborliteStorage"), WidgetFamily::systemSmall, QPoint(1, 2)}});
            const bool savedAgain = store.save({});

            qInstallMessageHandler(previous);
            EXPECT_TRUE(loaded.existed);
            EXPECT_TRUE(loaded.unreadable);
            EXPECT_FALSE(loaded.repaired);
            EXPECT_TRUE(loaded.placements.empty());
            EXPECT_FALSE(savedOnce);
            EXPECT_FALSE(savedAgain);
            // Exactly one warning across the load and both saves.
            EXPECT_EQ(warnings, 1);
            EXPECT_TRUE(entryAt(path) == before) << "the file was replaced";
            // The folder must still hold only the original entry: no ".bad-" copy and no other
            // file.
            EXPECT_EQ(QDir(tree.path(QStringLiteral("config")))
                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                      QStringList{QStringLiteral("placements.json")});
        }
    });
}

// A damaged file that cannot be moved aside (a link in a folder the user may
// not rename in, to a file in one they may write) stays as it was: the
// repaired list is not written through the link, however often a widget is
// placed, until the file can be kept aside.
TEST(PlacementStore, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver)
{
    // The text is cut after the second entry's opening, leaving one complete placement.
    const QByteArray damaged = QStringLiteral(R"({"placements": [{"id": "%1", "kind": "HarborliteStorage", )"
                                              R"("family": "systemSmall", "x": 10, "y": 20}, {"id": )")
                                   .arg(kFirst.toString(QUuid::WithoutBraces))
                                   .toUtf8();
    // Root renames anywhere: the test runs as an ordinary user.
    test::asOrdinaryUser([&damaged] {
        test::FixtureTree tree;
        // The link sits in config and points into dotfiles; config is made 0555, so nothing in it
        // can be renamed or created, while the target stays writable.
        const QString target = tree.file(QStringLiteral("dotfiles/placements.json"), damaged);
        const QString path = tree.symlink(QStringLiteral("config/placements.json"), target);
        const QString config = tree.path(QStringLiteral("config"));
        const QByteArray configBytes = QFile::encodeName(config);
        ASSERT_EQ(::chmod(configBytes.constData(), 0555), 0);
        const Entry before = entryAt(path);
        const Entry targetBefore = entryAt(target);

        PlacementStore store(path);
        const PlacementStore::Loaded loaded = store.load(offers);
        EXPECT_TRUE(loaded.repaired);
        const std::vector<WidgetPlacement> expected = {
            {kFirst, QStringLiteral("HarborliteStorage"), WidgetFamily::systemSmall, QPoint(10, 20)},
        };
        EXPECT_EQ(loaded.placements, expected);
        // The save is refused rather than written through the link, and neither the link nor its
        // target changes.
        EXPECT_FALSE(store.save(expected));
        EXPECT_TRUE(entryAt(path) == before) << "the link was replaced";
        EXPECT_TRUE(entryAt(target) == targetBefore) << "the damaged file was written over";
        const auto entries = [&tree](const char* folder) {
            return QDir(tree.path(QLatin1String(folder)))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        };
        EXPECT_EQ(entries("config"), QStringList{QStringLiteral("placements.json")});
        EXPECT_EQ(entries("dotfiles"), QStringList{QStringLiteral("placements.json")});
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), damaged);

        // Once it can be kept aside, it is, and the list is written anew.
        ASSERT_EQ(::chmod(configBytes.constData(), 0755), 0);
        EXPECT_TRUE(store.save(expected));
        const QStringList kept =
            QDir(config).entryList({QStringLiteral("placements.json.bad-*")}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(kept.size(), 1);
        // The kept copy is the link itself, still pointing at the untouched damaged file in
        // dotfiles.
        EXPECT_EQ(QFile::symLinkTarget(QDir(config).filePath(kept.first())), target);
        EXPECT_EQ(savedList(path).size(), 1);
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        ASSERT_TRUE(file.seek(0));
        EXPECT_EQ(file.readAll(), damaged);
    });
}

TEST(PlacementStore, TheStandardFileLivesInTheHostsOwnConfigFolder)
{
    // The path is checked by its ending only, since the home folder differs from one machine to
    // another.
    EXPECT_TRUE(
        PlacementStore::standardFilePath().endsWith(QStringLiteral("/.config/harborlite-widget-host/placements.json")));
}
