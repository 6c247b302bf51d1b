#include "ui/paintcache/PictureCache.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

using namespace harborlite;

namespace {

constexpr int kQtDefaultLimit = 10240;

int widestScreen()
{
    int widest = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        widest = std::max(widest, screen->geometry().width());
    }
    return widest;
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

// Collects the warnings logged while it lives.
class Warnings {
public:
    Warnings() { previous_ = qInstallMessageHandler(&Warnings::collect); }
    ~Warnings() { qInstallMessageHandler(previous_); }
    static QStringList& seen()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg) {
            seen().append(message);
        }
    }
    QtMessageHandler previous_;
};

} // namespace

// The room the screens' pictures take grows with the ratio (four times the
// pixels at two) and with the screens' width (the surfaces across them).
TEST(PictureCache, TheRoomForTheScreensGrowsWithRatioAndWidth)
{
    EXPECT_GT(PictureCache::roomFor(2, 1600), 3 * PictureCache::roomFor(1, 1600));
    EXPECT_GT(PictureCache::roomFor(1, 2560), PictureCache::roomFor(1, 1280));
    qint64 counted = 0;
    for (const PictureCache::Holding& holding : PictureCache::holdings(2, 1600)) {
        EXPECT_GT(holding.pictures, 0) << holding.kind.toStdString();
        EXPECT_FALSE(holding.each.isEmpty()) << holding.kind.toStdString();
        counted +=
            holding.pictures * std::max<qint64>(1, qint64(holding.each.width()) * holding.each.height() * 4 / 1024);
    }
    EXPECT_GT(PictureCache::roomFor(2, 1600), counted);
}

// A picture kept at a ratio gives the cache room for what the screens keep
// at that ratio; a picture kept later at a lower ratio takes none of it away,
// since the windows of the higher one may show theirs again.
TEST(PictureCache, KeepingAtAHigherRatioMakesRoomForItsScreens)
{
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(kQtDefaultLimit);
    PictureCache::keep(keyOf("one", QSize(8, 8), 1), pictureOf(QSize(8, 8)));
    EXPECT_EQ(QPixmapCache::cacheLimit(), std::max(kQtDefaultLimit, PictureCache::roomFor(1, widestScreen())));
    PictureCache::keep(keyOf("two", QSize(16, 16), 2), pictureOf(QSize(16, 16)));
    const int atTwo = PictureCache::roomFor(2, widestScreen());
    EXPECT_EQ(QPixmapCache::cacheLimit(), std::max(kQtDefaultLimit, atTwo));
    PictureCache::keep(keyOf("one again", QSize(8, 8), 1), pictureOf(QSize(8, 8)));
    EXPECT_EQ(QPixmapCache::cacheLimit(), std::max(kQtDefaultLimit, atTwo));
    QPixmap found;
    EXPECT_TRUE(PictureCache::find(keyOf("two", QSize(16, 16), 2), &found));
}

// A picture larger than all the room the cache has is kept all the same, the
// room grown to hold it, and the growth is logged: refused, it would be drawn
// anew on every paint without a word.
TEST(PictureCache, APictureLargerThanTheRoomIsKeptAndSaidSo)
{
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(kQtDefaultLimit);
    const int room = std::max(kQtDefaultLimit, PictureCache::roomFor(1, widestScreen()));
    // 256 pixels wide: a KiB a row, more rows than the room has KiB.
    const QSize large(256, room + 64);
    Warnings warnings;
    Warnings::seen().clear();
    PictureCache::keep(keyOf("large", large, 1), pictureOf(large));
    QPixmap found;
    EXPECT_TRUE(PictureCache::find(keyOf("large", large, 1), &found));
    EXPECT_EQ(found.size(), large);
    EXPECT_GE(QPixmapCache::cacheLimit(), large.height());
    ASSERT_EQ(Warnings::seen().size(), 1);
    EXPECT_TRUE(Warnings::seen().front().contains(QStringLiteral("test"))) << Warnings::seen().front().toStdString();
}

// A picture wider than every screen (a window spanning two) makes room for
// a screen as wide as it.
TEST(PictureCache, APictureWiderThanTheScreensMakesRoomForItsWidth)
{
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(kQtDefaultLimit);
    const int wide = 3 * widestScreen();
    PictureCache::keep(keyOf("wide", QSize(wide * 2, 1), 2), pictureOf(QSize(wide * 2, 1)));
    EXPECT_GE(QPixmapCache::cacheLimit(), PictureCache::roomFor(2, wide));
    EXPECT_GT(PictureCache::roomFor(2, wide), PictureCache::roomFor(2, widestScreen()));
}
