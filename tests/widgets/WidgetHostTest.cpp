/*
 * Tests drive WidgetHost against a FakeBundle of two fake widgets and a placements file inside a
 * temporary fixture tree. Each test starts a host, places or loads widgets, then checks three
 * things: the placements list, the DesktopWindow made for each placement, and the gallery, which
 * is found by its title among visible top-level widgets. Persistence is checked by building a
 * second host on the same tree after the first, so the second reads what the first saved. Several
 * tests close the gallery and flush deferred deletes so that a later galleryWindow() lookup no
 * longer finds it. The static helpers freeSpot and onScreen are tested on plain rectangles with no
 * windows.
 */
#include "FakeWidget.h"

#include "platform/machine/Clock.h"
#include "support/EventWait.h"
#include "support/FixtureTree.h"
#include "ui/components/ThinScrollBar.h"
#include "widgets/host/DesktopWindow.h"
#include "widgets/host/WidgetHost.h"
#include "widgets/kit/WidgetBundle.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace harborlite;
using harborlite::test::FakeView;
using harborlite::test::FakeWidget;

namespace {

// Offers two kinds: "First" only in systemSmall, and "Second" in systemSmall and systemLarge. Any
// other kind name, such as "Unknown", is not in the bundle.
class FakeBundle : public WidgetBundle {
public:
    // Returns pointers into this object, so the bundle must outlive every host using it; each test
    // declares it before its hosts.
    std::vector<const Widget*> widgets() const override { return {&first, &second}; }

    FakeWidget first{QStringLiteral("First"), {WidgetFamily::systemSmall}};
    FakeWidget second{QStringLiteral("Second"), {WidgetFamily::systemSmall, WidgetFamily::systemLarge}};
};

// Every host built on the same tree reads and writes the same placements file under config/, which
// is what lets the reopening tests see a previous host's state.
WidgetHost::Setup setupIn(const test::FixtureTree& tree)
{
    WidgetHost::Setup setup;
    setup.placementsFile = tree.path(QStringLiteral("config/placements.json"));
    setup.desktopLayer = false;
    return setup;
}

// Matches on visibility and the title "Widgets", so a closed gallery yields nullptr.
QWidget* galleryWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == QStringLiteral("Widgets")) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

TEST(WidgetHost, WithNothingPlacedItOpensTheGalleryAndPlacesFromThere)
{
    test::FixtureTree tree;
    FakeBundle bundle;
    {
        // The enclosing braces destroy this host before the second one is built.
        WidgetHost host(bundle, setupIn(tree));
        host.start();
        ASSERT_NE(galleryWindow(), nullptr);
        EXPECT_TRUE(host.placements().empty());

        host.place(QStringLiteral("Second"), WidgetFamily::systemLarge);
        // A kind the bundle lacks adds nothing, so the count below stays at 1.
        host.place(QStringLiteral("Unknown"), WidgetFamily::systemSmall);
        ASSERT_EQ(host.placements().size(), 1u);
        const WidgetPlacement placed = host.placements()[0];
        DesktopWindow* window = host.window(placed.id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->size(), displaySize(WidgetFamily::systemLarge));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
        EXPECT_FALSE(window->picture().isNull()) << "the placeholder is painted at once";
        EXPECT_EQ(placed.position, window->pos());
        galleryWindow()->close();
        // No event loop runs in the test, so pending deferred deletions are delivered here by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The next start finds the widget where it was.
    WidgetHost again(bundle, setupIn(tree));
    again.start();
    ASSERT_EQ(again.placements().size(), 1u);
    EXPECT_EQ(again.placements()[0].kind, QStringLiteral("Second"));
    EXPECT_NE(again.window(again.placements()[0].id), nullptr);
    // With a widget already placed, starting does not open the gallery.
    EXPECT_EQ(galleryWindow(), nullptr);
}

TEST(WidgetHost, TheGalleryScrollsOnTheKitsThinBars)
{
    test::FixtureTree tree;
    FakeBundle bundle;
    WidgetHost host(bundle, setupIn(tree));
    host.showGallery();
    auto* scroll = qobject_cast<QScrollArea*>(galleryWindow());
    ASSERT_NE(scroll, nullptr);
    EXPECT_NE(qobject_cast<ThinScrollBar*>(scroll->verticalScrollBar()), nullptr);
    EXPECT_NE(qobject_cast<ThinScrollBar*>(scroll->horizontalScrollBar()), nullptr);
    EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
    scroll->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WidgetHost, RemovingTheLastWidgetEndsTheHostAndForgetsIt)
{
    test::FixtureTree tree;
    FakeBundle bundle;
    WidgetHost host(bundle, setupIn(tree));
    QSignalSpy quit(&host, &WidgetHost::quitRequested);
    host.start();
    host.place(QStringLiteral("First"), WidgetFamily::systemSmall);
    galleryWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Lets any queued quit request arrive before checking that none was sent.
    QCoreApplication::processEvents();
    EXPECT_EQ(quit.count(), 0);

    const QUuid id = host.placements().at(0).id;
    // Emitted as if the window's own control asked for removal.
    emit host.window(id)->removeRequested();
    EXPECT_TRUE(host.placements().empty());
    EXPECT_EQ(host.window(id), nullptr);
    EXPECT_FALSE(host.scheduler().isTracking(id));
    EXPECT_EQ(quit.count(), 1);

    // A late answer for the removed widget finds nothing to paint.
    bundle.first.answer({{test::fakeEntry(platform::now(), 3)}, ReloadPolicy::never()});
    QCoreApplication::processEvents();

    // The removal was saved, so the next host finds nothing placed and opens the gallery again.
    WidgetHost again(bundle, setupIn(tree));
    again.start();
    EXPECT_TRUE(again.placements().empty());
    ASSERT_NE(galleryWindow(), nullptr);
    galleryWindow()->close();
}

TEST(WidgetHost, ADraggedWidgetRemembersItsPlace)
{
    test::FixtureTree tree;
    FakeBundle bundle;
    {
        WidgetHost host(bundle, setupIn(tree));
        host.start();
        host.place(QStringLiteral("First"), WidgetFamily::systemSmall);
        galleryWindow()->close();
        // Emitted as after a drag; the new position is stored at once and is still there after a
        // restart.
        emit host.window(host.placements().at(0).id)->moved(QPoint(300, 140));
        EXPECT_EQ(host.placements().at(0).position, QPoint(300, 140));
    }
    WidgetHost again(bundle, setupIn(tree));
    again.start();
    ASSERT_EQ(again.placements().size(), 1u);
    EXPECT_EQ(again.placements()[0].position, QPoint(300, 140));
    EXPECT_EQ(again.window(again.placements()[0].id)->pos(), QPoint(300, 140));
}

TEST(WidgetHost, NewWidgetsGoWhereNoneIs)
{
    const QRect area(0, 0, 1000, 700);
    const QSize small(170, 170);
    // An empty area gives the 24-pixel margin corner.
    EXPECT_EQ(WidgetHost::freeSpot(area, small, {}), QPoint(24, 24));
    const QPoint second = WidgetHost::freeSpot(area, small, {QRect(QPoint(24, 24), small)});
    EXPECT_EQ(second.y(), 24);
    // The second spot stays on the first row and clears the first widget plus a gap: 24 + 170 + 12
    // = 206.
    EXPECT_GE(second.x(), 24 + 170 + 12);
    // A full row goes on below.
    std::vector<QRect> row;
    // Five 200×200 rectangles at x = 0, 200, …, 800 cover the whole top row of the 1000-wide area.
    for (int x = 0; x < 1000; x += 200) {
        row.push_back(QRect(x, 0, 200, 200));
    }
    const QPoint below = WidgetHost::freeSpot(area, small, row);
    EXPECT_GE(below.y(), 200 + 12);
    EXPECT_TRUE(area.contains(QRect(below, small)));
    // Nowhere free: the top-left.
    EXPECT_EQ(WidgetHost::freeSpot(area, small, {area}), QPoint(24, 24));
}

TEST(WidgetHost, AWidgetOffEveryScreenComesBack)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize size(364, 170);
    EXPECT_EQ(WidgetHost::onScreen(QPoint(100, 100), size, {screen}, screen), QPoint(100, 100));
    // Off to the right: x is clamped to 1280 − 364 = 916 so the whole width fits, and y is kept.
    EXPECT_EQ(WidgetHost::onScreen(QPoint(3000, 100), size, {screen}, screen), QPoint(1280 - 364, 100));
    // Both coordinates are clamped up to the screen's top-left corner.
    EXPECT_EQ(WidgetHost::onScreen(QPoint(-500, -40), size, {screen}, screen), QPoint(0, 0));
    // x = 1300 lies on the second screen, which starts at 1280, so the position is kept unchanged.
    EXPECT_EQ(WidgetHost::onScreen(QPoint(1300, 10), size, {screen, QRect(1280, 0, 1920, 1080)}, screen),
              QPoint(1300, 10));
}

TEST(WidgetHost, ACorruptPlacementFileOpensTheGallery)
{
    test::FixtureTree tree;
    // The JSON is cut short and gives "kind" as a number; the host starts with nothing placed.
    tree.file(QStringLiteral("config/placements.json"), QByteArray("{\"placements\": [{\"kind\": 12}"));
    FakeBundle bundle;
    WidgetHost host(bundle, setupIn(tree));
    host.start();
    EXPECT_TRUE(host.placements().empty());
    ASSERT_NE(galleryWindow(), nullptr);
    galleryWindow()->close();
}

// A placements file the host cannot read (here a named pipe another program
// put there) is the user's: the host opens the gallery, keeps what is placed
// for this run and never puts a file of its own in its place.
TEST(WidgetHost, APlacementFileItCannotReadIsNeverWrittenOver)
{
    test::FixtureTree tree;
    tree.folder(QStringLiteral("config"));
    const QByteArray path = QFile::encodeName(tree.path(QStringLiteral("config/placements.json")));
    // A FIFO with mode 0600 sits at the exact path the host will try to read.
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    FakeBundle bundle;
    WidgetHost host(bundle, setupIn(tree));
    host.start();
    ASSERT_NE(galleryWindow(), nullptr);

    host.place(QStringLiteral("First"), WidgetFamily::systemSmall);
    host.place(QStringLiteral("Second"), WidgetFamily::systemLarge);

    EXPECT_EQ(host.placements().size(), 2u);
    struct stat st { };
    // lstat examines the path itself without following links, so the check sees what is really
    // there after both places.
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    galleryWindow()->close();
}

TEST(WidgetHost, WidgetsPlacedWithoutASpotGetSeparateOnesAndKeepThem)
{
    test::FixtureTree tree;
    // Neither entry gives a position, so the host must choose the spots itself.
    tree.file(QStringLiteral("config/placements.json"), QByteArray(R"({"placements": [
                  {"id": "1b4e28ba-2fa1-11d2-883f-0016d3cca427", "kind": "First", "family": "systemSmall"},
                  {"id": "2b4e28ba-2fa1-11d2-883f-0016d3cca427", "kind": "Second", "family": "systemLarge"}
              ]})"));
    FakeBundle bundle;
    WidgetHost host(bundle, setupIn(tree));
    host.start();
    ASSERT_EQ(host.placements().size(), 2u);
    const DesktopWindow* first = host.window(host.placements()[0].id);
    const DesktopWindow* second = host.window(host.placements()[1].id);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // The two chosen spots must not overlap.
    EXPECT_FALSE(first->geometry().intersects(second->geometry()));
    EXPECT_EQ(host.placements()[0].position, first->pos());
    EXPECT_EQ(host.placements()[1].position, second->pos());

    WidgetHost again(bundle, setupIn(tree));
    again.start();
    // The lists compare equal, which shows the spots chosen on the first start were saved and read
    // back.
    EXPECT_EQ(again.placements(), host.placements());
}
