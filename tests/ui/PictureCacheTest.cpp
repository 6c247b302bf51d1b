#include "ui/paintcache/PictureCache.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

using namespace harborlite;

namespace {

constexpr int kQtDefaultLimit = 10240;

// The largest screen, by area, in logical pixels.
QSize largestScreen()
{
    QSize largest(0, 0);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QSize size = screen->geometry().size();
        if (size.width() * size.height() > largest.width() * largest.height()) {
            largest = size;
        }
    }
    return largest;
}

PictureKey keyOf(const char* look, QSize size, qreal ratio)
{
    return {PictureLook::of(u"test", look), size, ratio};
}

QPixmap pictureOf(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::red);
    return picture;
}

} // namespace

// The room is three screenfuls of device pixels of a screen at a ratio, and
// never less than Qt's own 10 MiB: 23.7 MiB, 94.9 MiB and 213.6 MiB for a
// 1,920 x 1,080 screen at ratios 1, 2 and 3.
TEST(PictureCache, TheRoomIsThreeScreenfuls)
{
    const struct {
        QSize screen;
        qreal ratio;
        int room;
    } rows[] = {
        {{1920, 1080}, 1, 24300},     {{1920, 1080}, 2, 97200},  {{1920, 1080}, 3, 218700},
        {{1600, 1000}, 2, 75000},     {{1280, 720}, 1.5, 24300}, {{800, 600}, 1, kQtDefaultLimit},
        {{0, 0}, 2, kQtDefaultLimit},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PictureCache::roomFor(row.screen, row.ratio), row.room)
            << row.screen.width() << "x" << row.screen.height() << " at " << row.ratio;
    }
}

// Keeping a picture at a ratio gives the cache the room for the largest
// screen at that ratio, so every picture a window filling it keeps at one
// size and appearance (about a screenful) fits twice over, at ratios 1, 2 and
// 3. A picture kept later at a lower ratio takes none of the room away: the
// pictures of the higher one may be shown again.
TEST(PictureCache, AScreensPicturesFitAtEveryRatio)
{
    const QSize screen = largestScreen();
    for (const qreal ratio : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(kQtDefaultLimit);
        const int room =
            std::max(kQtDefaultLimit, int(3 * screen.width() * screen.height() * ratio * ratio * 4 / 1024));
        // Two screenfuls, in bands a screen wide and a tenth of it tall.
        const QSize band(int(screen.width() * ratio), int(screen.height() * ratio / 10));
        for (int i = 0; i < 20; ++i) {
            PictureCache::keep(keyOf(QByteArray::number(i).constData(), band, ratio), pictureOf(band));
        }
        EXPECT_EQ(QPixmapCache::cacheLimit(), room);
        PictureCache::keep(keyOf("lower", QSize(8, 8), 1), pictureOf(QSize(8, 8)));
        EXPECT_EQ(QPixmapCache::cacheLimit(), room);
        for (int i = 0; i < 20; ++i) {
            QPixmap found;
            EXPECT_TRUE(PictureCache::find(keyOf(QByteArray::number(i).constData(), band, ratio), &found)) << i;
        }
    }
}

// A picture larger than all the room is not kept, and the room stays as it
// was: nothing kept before is pushed out for it.
TEST(PictureCache, APictureLargerThanTheRoomIsNotKeptAndTheRoomStays)
{
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(kQtDefaultLimit);
    PictureCache::keep(keyOf("small", QSize(8, 8), 1), pictureOf(QSize(8, 8)));
    const int room = QPixmapCache::cacheLimit();
    // 256 pixels wide: a KiB a row, more rows than the room has KiB.
    const QSize large(256, room + 64);
    PictureCache::keep(keyOf("large", large, 1), pictureOf(large));
    QPixmap found;
    EXPECT_FALSE(PictureCache::find(keyOf("large", large, 1), &found));
    EXPECT_EQ(QPixmapCache::cacheLimit(), room);
    EXPECT_TRUE(PictureCache::find(keyOf("small", QSize(8, 8), 1), &found));
}
