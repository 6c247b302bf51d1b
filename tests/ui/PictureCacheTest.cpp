#include "ui/paintcache/PictureCache.h"

#include <QPixmapCache>

#include <gtest/gtest.h>

using namespace harborlite;

namespace {

constexpr int kQtDefaultLimit = 10240;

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

// The room is three of the largest screenfuls in device pixels any one screen
// shows, each screen at its own ratio, and never less than Qt's own 10 MiB:
// 23.7 MiB, 94.9 MiB and 213.6 MiB for a 1,920 x 1,080 screen at ratios 1, 2
// and 3. A large screen at ratio 1 beside a small one at ratio 2 is not
// counted at ratio 2: no screen shows that many pixels.
TEST(PictureCache, TheRoomIsThreeOfTheLargestScreenfulsOfAnyOneScreen)
{
    const struct {
        const char* name;
        QList<PictureCache::Screen> screens;
        qreal ratio;
        int room;
    } rows[] = {
        {"one screen at ratio 1", {{{1920, 1080}, 1}}, 1, 24300},
        {"one screen at ratio 2", {{{1920, 1080}, 2}}, 2, 97200},
        {"one screen at ratio 3", {{{1920, 1080}, 3}}, 3, 218700},
        {"a smaller screen at ratio 2", {{{1600, 1000}, 2}}, 2, 75000},
        {"a small screen at ratio 1.5", {{{1280, 720}, 1.5}}, 1.5, 24300},
        {"a screen smaller than Qt's room", {{{800, 600}, 1}}, 1, kQtDefaultLimit},
        {"no screen", {}, 2, kQtDefaultLimit},
        {"a 4K screen at ratio 1 beside a laptop panel at ratio 2", {{{3840, 2160}, 1}, {{1440, 900}, 2}}, 1, 97200},
        {"the same, a picture kept at the panel's ratio", {{{3840, 2160}, 1}, {{1440, 900}, 2}}, 2, 97200},
        {"a laptop panel at ratio 2 beside a larger screen at ratio 1",
         {{{1280, 800}, 2}, {{1920, 1080}, 1}},
         1,
         48000},
        {"a picture drawn aside at a ratio higher than every screen's",
         {{{1280, 800}, 1}, {{1920, 1080}, 1}},
         3,
         218700},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const platform::Seam<QList<PictureCache::Screen>>::Override screens(PictureCache::screens(), row.screens);
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(kQtDefaultLimit);
        PictureCache::keep(keyOf("small", QSize(8, 8), row.ratio), pictureOf(QSize(8, 8)));
        EXPECT_EQ(QPixmapCache::cacheLimit(), row.room);
    }
}

// Beside a screen of another ratio, every picture a window filling one screen
// keeps at one size and appearance (about a screenful) fits twice over. A
// picture kept later at a lower ratio takes none of the room away: the
// pictures of the higher one may be shown again.
TEST(PictureCache, EachScreensPicturesFitBesideAScreenOfAnotherRatio)
{
    const QList<PictureCache::Screen> shown{{{3840, 2160}, 1}, {{1440, 900}, 2}};
    const platform::Seam<QList<PictureCache::Screen>>::Override screens(PictureCache::screens(), shown);
    for (const PictureCache::Screen& screen : shown) {
        SCOPED_TRACE(screen.ratio);
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(kQtDefaultLimit);
        // Two screenfuls, in bands a screen wide and a tenth of it tall.
        const QSize band(int(screen.size.width() * screen.ratio), int(screen.size.height() * screen.ratio / 10));
        for (int i = 0; i < 20; ++i) {
            PictureCache::keep(keyOf(QByteArray::number(i).constData(), band, screen.ratio), pictureOf(band));
        }
        const int room = QPixmapCache::cacheLimit();
        PictureCache::keep(keyOf("lower", QSize(8, 8), 1), pictureOf(QSize(8, 8)));
        EXPECT_EQ(QPixmapCache::cacheLimit(), room);
        for (int i = 0; i < 20; ++i) {
            QPixmap found;
            EXPECT_TRUE(PictureCache::find(keyOf(QByteArray::number(i).constData(), band, screen.ratio), &found)) << i;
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
