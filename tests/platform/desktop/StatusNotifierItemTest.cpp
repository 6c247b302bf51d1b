/*
 * Tests StatusNotifierItem and StatusNotifierHost on a private D-Bus, with FakeStatusNotifierHost
 * acting as the watcher and host. The fixture skips each test when dbus-daemon is missing.
 * readIcon decodes IconPixmap as a host would. The tests check four things. The item's properties
 * are readable, and each real change is signalled once. Clicks reach the item, and a watcher that
 * starts later still learns of it. The host's state follows the watcher's registration flag. The
 * host's program name is read through the procRoot seam.
 */
#include "platform/desktop/StatusNotifierItem.h"
#include "platform/desktop/StatusNotifierHost.h"
#include "platform/machine/KernelRoots.h"
#include "support/EventWait.h"
#include "support/FakeStatusNotifierHost.h"
#include "support/FixtureTree.h"
#include "support/PrivateBus.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace harborlite;
using platform::StatusNotifierHost;
using platform::StatusNotifierIcon;
using platform::StatusNotifierItem;

namespace {

// An item and a host on a bus of the test's own.
class StatusNotifierItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also skips the test body, so no test runs without a bus.
        if (!test::PrivateBus::isInstalled()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        ASSERT_FALSE(bus.address().isEmpty()) << "the private bus did not start";
        host = std::make_unique<test::FakeStatusNotifierHost>(bus.address());
    }

    // The item's icon sizes as a host reads them.
    QList<StatusNotifierIcon> readIcon(const QString& service)
    {
        QList<StatusNotifierIcon> sizes;
        // IconPixmap arrives as a QDBusArgument holding an array of (width, height, pixels)
        // structures. The fields are read in that order.
        const QDBusArgument argument = host->read(service, QStringLiteral("IconPixmap")).value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            StatusNotifierIcon icon;
            argument.beginStructure();
            argument >> icon.width >> icon.height >> icon.pixels;
            argument.endStructure();
            sizes.append(icon);
        }
        argument.endArray();
        return sizes;
    }

    test::PrivateBus bus;
    std::unique_ptr<test::FakeStatusNotifierHost> host;
};

} // namespace

TEST_F(StatusNotifierItemTest, RegistersWithTheWatcherAndShowsItsLabelToTheHost)
{
    ASSERT_TRUE(host->start());
    // The item is made after the watcher started, so it can register at once.
    StatusNotifierItem item(QStringLiteral("harborlite"), bus.address());
    ASSERT_TRUE(item.isConnected());
    // The service name carries this process's pid and then a suffix, which keeps two items of one
    // program apart.
    EXPECT_TRUE(item.serviceName().startsWith(
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid())));
    test::waitFor([&] { return host->items().contains(item.serviceName()); });
    const QString service = item.serviceName();

    item.setTitle(QStringLiteral("Harborlite"));
    item.setLabel(QStringLiteral(u"42% \u00B7 3.1 GB"));
    item.setToolTip(QStringLiteral("Harborlite"), QStringLiteral(u"42% \u00B7 3.1 GB"));
    // A single one-pixel icon with four bytes of pixel data.
    const StatusNotifierIcon red{1, 1, QByteArray::fromHex("ffff0000")};
    item.setIcon({red});

    EXPECT_EQ(host->read(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral(u"42% \u00B7 3.1 GB"));
    // No label guide is set, so the guide reads as an empty string.
    EXPECT_EQ(host->read(service, QStringLiteral("XAyatanaLabelGuide")).toString(), QString());
    EXPECT_EQ(host->read(service, QStringLiteral("Id")).toString(), QStringLiteral("harborlite"));
    EXPECT_EQ(host->read(service, QStringLiteral("Title")).toString(), QStringLiteral("Harborlite"));
    EXPECT_EQ(host->read(service, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_EQ(host->read(service, QStringLiteral("ItemIsMenu")).toBool(), false);
    EXPECT_EQ(readIcon(service), QList<StatusNotifierIcon>{red});
    EXPECT_EQ(host->readToolTip(service),
              std::make_pair(QStringLiteral("Harborlite"), QStringLiteral(u"42% \u00B7 3.1 GB")));

    // Every change is announced once; the same value again is none.
    test::waitFor([&] { return host->signalCount(QStringLiteral("XAyatanaNewLabel")) == 1; });
    // The same label and the same icon again must send no new signal; only the changed label below
    // does.
    item.setLabel(QStringLiteral(u"42% \u00B7 3.1 GB"));
    item.setIcon({red});
    item.setLabel(QStringLiteral(u"7% \u00B7 3.1 GB"));
    test::waitFor([&] { return host->signalCount(QStringLiteral("XAyatanaNewLabel")) == 2; });
    EXPECT_EQ(host->signalledLabel(), QStringLiteral(u"7% \u00B7 3.1 GB"));
    EXPECT_EQ(host->read(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral(u"7% \u00B7 3.1 GB"));
    // NewIcon is still 1, because resetting the identical icon was not announced.
    EXPECT_EQ(host->signalCount(QStringLiteral("NewIcon")), 1);
    EXPECT_EQ(host->signalCount(QStringLiteral("NewToolTip")), 1);
}

TEST_F(StatusNotifierItemTest, AClickOfTheHostReachesTheItemAndAWatcherThatComesLaterIsToldOfIt)
{
    StatusNotifierItem item(QStringLiteral("harborlite"), bus.address());
    ASSERT_TRUE(item.isConnected());
    QList<QPoint> activated;
    QObject::connect(&item, &StatusNotifierItem::activated, [&](QPoint at) { activated.append(at); });

    // The desktop's shell starts after the item, then starts again.
    ASSERT_TRUE(host->start());
    test::waitFor([&] { return host->items() == QStringList{item.serviceName()}; });
    host->stop();
    ASSERT_TRUE(host->start());
    test::waitFor([&] { return host->items() == QStringList{item.serviceName()}; });

    // Activate hands the host's point to the activated signal.
    EXPECT_TRUE(host->call(item.serviceName(), QStringLiteral("Activate"), {40, 12}));
    EXPECT_EQ(activated, QList<QPoint>{QPoint(40, 12)});
    // ContextMenu adds nothing to activated. SecondaryActivate, though, reports its point like a
    // click.
    EXPECT_TRUE(host->call(item.serviceName(), QStringLiteral("ContextMenu"), {41, 13}));
    EXPECT_TRUE(host->call(item.serviceName(), QStringLiteral("SecondaryActivate"), {41, 13}));
    EXPECT_EQ(activated, (QList<QPoint>{QPoint(40, 12), QPoint(41, 13)}));

    // A second item of the same program takes a name of its own.
    StatusNotifierItem second(QStringLiteral("harborlite"), bus.address());
    ASSERT_TRUE(second.isConnected());
    EXPECT_NE(second.serviceName(), item.serviceName());
}

TEST_F(StatusNotifierItemTest, AHostIsThereOnlyWhenAWatcherSaysOneRegistered)
{
    const auto answered = [](const StatusNotifierHost& probe) {
        return probe.state() != StatusNotifierHost::State::unknown;
    };
    {
        const StatusNotifierHost noWatcher(bus.address());
        // The state reads unknown until the probe has an answer. With no watcher on the bus, the
        // answer is absent.
        test::waitFor([&] { return answered(noWatcher); });
        EXPECT_EQ(noWatcher.state(), StatusNotifierHost::State::absent);
    }

    // A watcher with no host behind it shows nothing.
    host->setHostRegistered(false);
    ASSERT_TRUE(host->start());
    StatusNotifierHost probe(bus.address());
    int changed = 0;
    QObject::connect(&probe, &StatusNotifierHost::changed, [&] { ++changed; });
    test::waitFor([&] { return answered(probe); });
    EXPECT_EQ(probe.state(), StatusNotifierHost::State::absent);

    // Nothing is asked again until the watcher says something changed.
    EXPECT_EQ(probe.questions(), 1);
    host->setHostRegistered(true);
    test::waitFor([&] { return probe.state() == StatusNotifierHost::State::present; });
    host->setHostRegistered(false);
    test::waitFor([&] { return probe.state() == StatusNotifierHost::State::absent; });
    host->setHostRegistered(true);
    test::waitFor([&] { return probe.state() == StatusNotifierHost::State::present; });
    // The watcher leaves the bus.
    host->stop();
    test::waitFor([&] { return probe.state() == StatusNotifierHost::State::absent; });
    // Five changes: the first answer, unknown to absent, followed by four flips between present
    // and absent, the last when the watcher leaves.
    EXPECT_EQ(changed, 5);
    EXPECT_EQ(probe.questions(), 5);
}

TEST_F(StatusNotifierItemTest, TheHostIsNamedByTheWatchersProgramFollowedAsTheNameChangesHands)
{
    // The watcher stands in this process, named as the process list names it.
    ASSERT_TRUE(host->start());
    StatusNotifierHost probe(bus.address());
    const StatusNotifierItem item(QStringLiteral("harborlite"), bus.address());
    test::waitFor([&] { return probe.state() == StatusNotifierHost::State::present; });
    // The fake watcher runs in this test process, so the program is this executable's file name.
    EXPECT_EQ(probe.program(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    int changed = 0;
    QObject::connect(&probe, &StatusNotifierHost::changed, [&] { ++changed; });

    // Each watcher that takes the name over is asked for anew, the host never
    // gone in between, and learns of the item: one named as a desktop shell's
    // process, then one whose process cannot be read (as from another process
    // namespace).
    test::FixtureTree tree;
    // The comm file for this pid names a desktop shell, so reading through the redirected procRoot
    // yields "gnome-shell".
    tree.file(QStringLiteral("proc/%1/comm").arg(::getpid()), QByteArray("gnome-shell\n"));
    const struct {
        QString procRoot;
        QString program;
    } rows[] = {{tree.path(QStringLiteral("proc")), QStringLiteral("gnome-shell")},
                {tree.path(QStringLiteral("nowhere")), QString()}};
    // owner always holds the current name owner; each row hands the name to next.
    std::unique_ptr<test::FakeStatusNotifierHost> owner = std::move(host);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program.toStdString());
        // The Override redirects procRoot only for this row. The second row's "nowhere" does not
        // exist, so the program reads empty.
        const platform::Seam<QString>::Override proc(platform::procRoot(), row.procRoot);
        auto next = std::make_unique<test::FakeStatusNotifierHost>(bus.address());
        // afterOwner waits its turn for the name, so it takes over the moment owner stops and the
        // host never appears absent.
        ASSERT_TRUE(next->start(test::FakeStatusNotifierHost::Claim::afterOwner));
        const int before = changed;
        owner->stop();
        test::waitFor([&] { return changed > before; });
        EXPECT_EQ(probe.state(), StatusNotifierHost::State::present);
        EXPECT_EQ(probe.program(), row.program);
        // Exactly one change per handover: the new owner is asked about, and the state stays
        // present.
        EXPECT_EQ(changed, before + 1);
        // The new watcher must learn of the item that registered with the one before it.
        test::waitFor([&] { return next->items().contains(item.serviceName()); });
        owner = std::move(next);
    }
}

TEST(StatusNotifierHost, WithoutABusNoHostIsThere)
{
    // Nothing listens at this socket path, so the state is absent straight after construction,
    // with no wait.
    const StatusNotifierHost probe(QStringLiteral("unix:path=/nonexistent/harborlite-no-bus"));
    EXPECT_EQ(probe.state(), StatusNotifierHost::State::absent);
}
