#include "ui/paintcache/PictureCache.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>

#include <algorithm>
#include <limits>
#include <utility>

namespace harborlite::PictureCache {

namespace {

// Qt's own room for its pixmap cache, in KiB, as an application starts with it.
constexpr int kQtDefaultRoom = 10240;

// How many screenfuls of pictures the cache holds (see roomFor()).
constexpr int kScreenfuls = 3;

// The room for the screens as they are: the largest screenful of any one
// screen at its own ratio. A picture drawn aside at `ratio`, higher than every
// screen's, may be shown on any of them: each then counts at that ratio.
int roomForScreens(qreal ratio)
{
    const QList<Screen> shown = screens().get();
    const bool aside =
        std::all_of(shown.begin(), shown.end(), [ratio](const Screen& screen) { return screen.ratio < ratio; });
    int room = kQtDefaultRoom;
    for (const Screen& screen : shown) {
        room = std::max(room, roomFor(screen.size, aside ? ratio : screen.ratio));
    }
    return room;
}

// Sets the room for the screens as they now are: a ratio only a picture drawn
// aside had raised it to no longer counts.
void fitScreens()
{
    QPixmapCache::setCacheLimit(roomForScreens(1));
}

void watch(const QScreen* screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, qApp, fitScreens);
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, qApp, fitScreens);
}

// From the first picture kept on, the room is fitted again whenever a screen
// comes, goes, or changes its size or ratio. A screen going is still listed
// while it says so: the room is fitted once it has gone.
void followScreens()
{
    [[maybe_unused]] static const bool following = [] {
        for (const QScreen* screen : QGuiApplication::screens()) {
            watch(screen);
        }
        QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, [](const QScreen* screen) {
            watch(screen);
            fitScreens();
        });
        QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp, fitScreens, Qt::QueuedConnection);
        return true;
    }();
}

// Gives the cache room for the screens at the key's ratio: a picture drawn
// aside at a ratio higher than any screen's raises it until the screens change.
void makeRoom(const PictureKey& key)
{
    followScreens();
    const int room = roomForScreens(key.ratio);
    if (room > QPixmapCache::cacheLimit()) {
        QPixmapCache::setCacheLimit(room);
    }
}

} // namespace

platform::Seam<QList<Screen>>& screens()
{
    static platform::Seam<QList<Screen>> seam([] {
        QList<Screen> shown;
        for (const QScreen* screen : QGuiApplication::screens()) {
            shown.append({screen->geometry().size(), screen->devicePixelRatio()});
        }
        return shown;
    });
    return seam;
}

bool find(const PictureKey& key, QPixmap* found)
{
    return QPixmapCache::find(key.text(), found);
}

void keep(const PictureKey& key, const QPixmap& picture)
{
    makeRoom(key);
    // Qt refuses a picture larger than all the room: it is drawn, not kept.
    QPixmapCache::insert(key.text(), picture);
}

QPixmap made(const PictureKey& key, const std::function<void(QPainter& painter)>& paint, DrawnOnto drawn)
{
    QPixmap picture;
    if (find(key, &picture)) {
        return picture;
    }
    QImage image(key.size, QImage::Format_ARGB32_Premultiplied);
    if (drawn == DrawnOnto::logicalPixels) {
        // The painter then scales by the ratio itself.
        image.setDevicePixelRatio(key.ratio);
    }
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        if (drawn == DrawnOnto::devicePixels) {
            painter.scale(key.ratio, key.ratio);
        }
        paint(painter);
    }
    picture = QPixmap::fromImage(std::move(image));
    keep(key, picture);
    return picture;
}

bool seenBefore(const PictureKey& key)
{
    const QString text = key.text();
    // The mark is a key of its own: no look of ours is written this way.
    const QString seen = text + QStringLiteral("|seen");
    QPixmap found;
    if (QPixmapCache::find(text, &found) || QPixmapCache::find(seen, &found)) {
        return true;
    }
    QPixmapCache::insert(seen, QPixmap(1, 1));
    return false;
}

int roomFor(const QSize& screen, qreal ratio)
{
    const qreal screenful = qreal(screen.width()) * screen.height() * ratio * ratio * 4 / 1024;
    return int(std::clamp<qreal>(kScreenfuls * screenful, kQtDefaultRoom, std::numeric_limits<int>::max()));
}

} // namespace harborlite::PictureCache
