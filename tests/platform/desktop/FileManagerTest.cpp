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
    bool opener;
    // What happens: the file manager shows the item, the opener opens its
    // folder, or the caller hears that nothing could be asked.
    bool shown;
    bool opened;
    bool failed;
};

} // namespace

// Without a file manager on the bus, nor a bus, the opener shows the folder;
// without the opener as well the caller hears that nothing could show it.
TEST(FileManager, TheCallerHearsWhenNothingCouldShowTheItem)
{
    if (!test::PrivateBus::isInstalled()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    const QList<RevealCase> cases = {
        {"a file manager on the bus", true, true, false, true, false, false},
        {"a bus without a file manager, an opener", true, false, true, false, true, false},
        {"a bus without a file manager, no opener", true, false, false, false, false, true},
        {"no bus, an opener", false, false, true, false, true, false},
        {"no bus, no opener", false, false, false, false, false, true},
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
        tools.xdgOpen = row.opener ? test::writeFakeTool(tree.root(), QStringLiteral("opener"), "touch \"$0.done\"")
                                   : tree.path("missing/opener");

        // Told to a flag of the row's own, in case a late answer outlives it.
        const auto failed = std::make_shared<bool>(false);
        platform::revealInFileManager(
            {item}, tools, [failed] { *failed = true; }, bus);
        const auto opened = [&] { return QFileInfo::exists(tools.xdgOpen + QStringLiteral(".done")); };
        test::waitFor([&] { return *failed || opened() || !manager.shown.isEmpty(); });

        EXPECT_EQ(manager.shown, row.shown ? QStringList{QUrl::fromLocalFile(item).toString()} : QStringList());
        EXPECT_EQ(opened(), row.opened);
        if (row.opened) {
            EXPECT_EQ(test::recordedArguments(tools.xdgOpen),
                      QStringList{QUrl::fromLocalFile(tree.path("Docs")).toString(QUrl::FullyEncoded)});
        }
        EXPECT_EQ(*failed, row.failed);
        QDBusConnection::disconnectFromBus(managerName);
    }
}

#include "FileManagerTest.moc"
