#include "platform/desktop/FileManager.h"
#include "support/EventWait.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/PrivateBus.h"
#include "support/QtPrinters.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QUrl>

#include <memory>
#include <optional>

#include <cerrno>

#include <gtest/gtest.h>

using namespace harborlite;
using harborlite::test::FixtureTree;

namespace {

// The desktop's file manager on a test's own bus: it records what it is asked
// to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

struct RevealCase {
    const char* name;
    bool onABus;
    bool fileManager;
    // The opener's status when it runs; none when there is no opener.
    std::optional<int> opener;
    // What happens: the file manager shows the item, the opener runs on its
    // folder, and the caller hears why nothing showed it.
    bool shown;
    bool opened;
    std::optional<platform::OpenFailure::Kind> failed;
};

} // namespace

// Without a file manager on the bus, nor a bus, the opener shows the folder;
// when the opener is missing or fails the caller hears why nothing showed it.
TEST(FileManager, TheCallerHearsWhenNothingShowedTheItem)
{
    if (!test::PrivateBus::isInstalled()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    using Kind = platform::OpenFailure::Kind;
    const QList<RevealCase> cases = {
        {"a file manager on the bus", true, true, std::nullopt, true, false, std::nullopt},
        {"a bus without a file manager, an opener", true, false, 0, false, true, std::nullopt},
        {"a bus without a file manager, an opener that fails", true, false, 4, false, true, Kind::failed},
        {"a bus without a file manager, no opener", true, false, std::nullopt, false, false, Kind::notStarted},
        {"no bus, an opener", false, false, 0, false, true, std::nullopt},
        {"no bus, an opener with nothing to open folders with", false, false, 3, false, true, Kind::failed},
        {"no bus, no opener", false, false, std::nullopt, false, false, Kind::notStarted},
    };
    for (const RevealCase& row : cases) {
        SCOPED_TRACE(row.name);
        FixtureTree tree;
        const QString item = tree.file("Docs/report.txt", 10);
        test::PrivateBus privateBus;
        ASSERT_FALSE(privateBus.address().isEmpty());
        // A bus nobody listens on stands for none.
        const QString bus = row.onABus ? privateBus.address() : QStringLiteral("unix:path=") + tree.path("no-bus");
        // Connections are named, and live on after a row: each row names its own.
        const QString managerName = QStringLiteral("manager ") + privateBus.address();
        QDBusConnection managerBus = QDBusConnection::connectToBus(privateBus.address(), managerName);
        FakeFileManager manager;
        if (row.fileManager) {
            ASSERT_TRUE(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
            ASSERT_TRUE(managerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                                  QDBusConnection::ExportAllSlots));
        }
        platform::ToolTable tools;
        tools.xdgOpen = row.opener ? test::writeFakeTool(tree.root(), QStringLiteral("opener"),
                                                         "touch \"$0.done\"\nexit " + QByteArray::number(*row.opener))
                                   : tree.path("missing/opener");

        // Told to a list of the row's own, in case a late answer outlives it.
        const auto failed = std::make_shared<QList<platform::OpenFailure>>();
        platform::revealInFileManager(
            {item}, tools, [failed](const platform::OpenFailure& failure) { failed->append(failure); }, bus);
        const auto opened = [&] { return QFileInfo::exists(tools.xdgOpen + QStringLiteral(".done")); };
        test::waitFor([&] { return !failed->isEmpty() || (opened() && !row.failed) || !manager.shown.isEmpty(); });

        EXPECT_EQ(manager.shown, row.shown ? QStringList{QUrl::fromLocalFile(item).toString()} : QStringList());
        EXPECT_EQ(opened(), row.opened);
        if (row.opened) {
            EXPECT_EQ(test::recordedArguments(tools.xdgOpen),
                      QStringList{QUrl::fromLocalFile(tree.path("Docs")).toString(QUrl::FullyEncoded)});
        }
        ASSERT_EQ(failed->size(), row.failed ? 1 : 0);
        if (row.failed) {
            EXPECT_EQ(failed->front().kind, *row.failed);
            EXPECT_EQ(failed->front().number, row.opener ? *row.opener : ENOENT);
            EXPECT_EQ(failed->front().handler, tools.xdgOpen);
        }
        QDBusConnection::disconnectFromBus(managerName);
    }
}

#include "FileManagerTest.moc"
