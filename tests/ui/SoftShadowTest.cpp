#include "ui/theme/SoftShadow.h"
#include "PaintRecorder.h"
#include "paint/Shapes.h"
#include "support/ImageDifference.h"
#include "ui/theme/GlassSurface.h"

#include <QPainter>
#include <QPixmapCache>

#include <gtest/gtest.h>

#include <cmath>

using namespace harborlite;
using test::differenceOf;

namespace {

// Qt's own limit for its pixmap cache, as an application starts with it.
constexpr int kQtDefaultLimit = 10240;

struct ShadowCase {
    const char* name;
    qreal radius;
    qreal opacity;
    qreal cornerRadius;
    QRectF surface;
    qreal ratio;
};

} // namespace

// A shadow laid from its tile set looks as the same shadow drawn whole, to
// the rounding of one colour level: large and small, odd and even, off whole
// pixels, short (tiled along one side only), a capsule, at ratios one, one and
// a quarter, one and a half and two.
TEST(SoftShadow, ItsTilesLookAsTheWholeShadow)
{
    const QColor green(20, 110, 80);
    const ShadowCase cases[] = {
        {"a dial as large as a window", 26, 0.13, 28, QRectF(40, 30, 1500, 880), 2},
        {"odd sizes", 22, 0.25, 20, QRectF(31, 17, 517, 333), 2},
        {"a results card at ratio one", 16, 0.08, 22, QRectF(20, 20, 700, 400), 1},
        {"at one and a half", 20, 0.1, 18, QRectF(24, 12, 601, 250), 1.5},
        {"off whole pixels", 14, 0.2, 16, QRectF(10.25, 8.5, 400.5, 300.75), 2},
        {"a bar: tiled along, whole down", 18, 0.1, 14, QRectF(30, 20, 800, 56), 2},
        {"a capsule", 10, 0.3, 40, QRectF(16, 16, 300, 36), 2},
        {"too small to tile", 8, 0.28, 11, QRectF(10, 10, 60, 30), 1},
        {"odd at ratio one", 22, 0.25, 20, QRectF(31, 17, 517, 333), 1},
        {"at a ratio of one and a quarter", 20, 0.2, 18, QRectF(24, 12, 600, 250), 1.25},
        {"odd at one and a half", 16, 0.3, 22, QRectF(11, 9, 701, 401), 1.5},
    };
    for (const ShadowCase& shadowCase : cases) {
        SCOPED_TRACE(shadowCase.name);
        QPixmapCache::clear();
        const SoftShadow shadow(shadowCase.radius, shadowCase.opacity);
        const QRectF around = shadowCase.surface.marginsAdded(shadow.margins());
        const QSize canvas(int(std::ceil(around.right())) + 4, int(std::ceil(around.bottom())) + 4);
        const QImage background = test::gradientBackground(canvas * shadowCase.ratio);
        QImage tiled = background;
        tiled.setDevicePixelRatio(shadowCase.ratio);
        {
            QPainter painter(&tiled);
            shadow.paint(painter, shadowCase.surface, shadowCase.cornerRadius, green);
        }
        tiled.setDevicePixelRatio(1);
        QImage whole = background;
        {
            const SoftShadow::Placed placed =
                shadow.placed(shadowCase.surface, shadowCase.cornerRadius, green, shadowCase.ratio);
            QPainter painter(&whole);
            painter.drawImage(placed.at, placed.picture);
        }
        EXPECT_GT(differenceOf(whole, background).largest, 6);
        EXPECT_LE(differenceOf(tiled, whole).largest, 1);
    }
}

// A card as large as the window, its shadow and its glass drawn at a ratio of
// two and drawn again: the second time every picture is one kept from the
// first, nothing is blurred, filled as a shape or scaled. Kept whole, the
// shadow alone was more than Qt's cache holds, and the glass pushed out a
// smaller card's.
TEST(SoftShadow, AWindowSizedCardDrawnAgainAtRatioTwoMakesNoNewPicture)
{
    const struct {
        const char* name;
        QRectF card;
    } cards[] = {
        {"as large as the window", QRectF(40, 40, 1520, 900)},
        {"900 by 600", QRectF(60, 50, 900, 600)},
    };
    for (const auto& drawn : cards) {
        SCOPED_TRACE(drawn.name);
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(kQtDefaultLimit);
        PaintRecorder screen(QSize(1600, 1000), 2);
        const auto draw = [&] {
            QPainter painter(&screen);
            painter.setRenderHint(QPainter::Antialiasing);
            SoftShadow(26, 0.13).paint(painter, drawn.card, 28, QColor(20, 110, 80));
            GlassSurface::paint(painter, drawn.card, 28, Appearance::light);
        };
        draw();
        const QList<qint64> first = screen.pictures();
        screen.reset();
        draw();
        EXPECT_GT(screen.counts().copies, 0);
        for (const qint64 picture : screen.pictures()) {
            EXPECT_TRUE(first.contains(picture)) << "a picture made again";
        }
        EXPECT_EQ(screen.counts().shapes, 0);
        EXPECT_EQ(screen.counts().scaled, 0);
    }
}

// A larger card's shadow is laid from the very tile set of a smaller one (of
// lengths that differ by whole pixels of the blur): what a shadow keeps does
// not grow with its card.
TEST(SoftShadow, ALargerCardsShadowIsLaidFromTheSameTiles)
{
    QPixmapCache::clear();
    PaintRecorder screen(QSize(1600, 1000), 2);
    const auto draw = [&](const QRectF& card) {
        QPainter painter(&screen);
        SoftShadow(22, 0.25).paint(painter, card, 20, QColor(20, 110, 80));
    };
    draw(QRectF(40, 40, 600, 400));
    const QList<qint64> small = screen.pictures();
    screen.reset();
    draw(QRectF(40, 40, 1500, 900));
    EXPECT_GT(screen.counts().copies, 0);
    for (const qint64 picture : screen.pictures()) {
        EXPECT_TRUE(small.contains(picture)) << "a picture made for the larger card";
    }
}

// A part of a shadow repainted alone, as a list repaints a band of a tall
// card, has the pixels of that part of the whole shadow, and nothing is laid
// outside it.
TEST(SoftShadow, APartRepaintedAloneLooksAsThatPartOfTheWhole)
{
    QPixmapCache::clear();
    const SoftShadow shadow(16, 0.2);
    const QRectF card(30, 30, 500, 900);
    const QColor green(20, 110, 80);
    const auto drawn = [&](const QRect& clip) {
        QImage image = test::gradientBackground(QSize(600, 1000) * 2);
        image.setDevicePixelRatio(2);
        QPainter painter(&image);
        if (!clip.isNull()) {
            painter.setClipRect(clip);
        }
        shadow.paint(painter, card, 22, green);
        painter.end();
        image.setDevicePixelRatio(1);
        return image;
    };
    const QImage whole = drawn({});
    const QImage background = test::gradientBackground(QSize(600, 1000) * 2);
    for (const QRect& band : {QRect(0, 0, 600, 40), QRect(0, 400, 600, 37), QRect(10, 930, 300, 60)}) {
        SCOPED_TRACE(band.y());
        const QImage part = drawn(band);
        const QRect onDevice(band.topLeft() * 2, band.size() * 2);
        EXPECT_EQ(differenceOf(part.copy(onDevice), whole.copy(onDevice)).largest, 0);
        QImage outside = part;
        QPainter(&outside).drawImage(onDevice.topLeft(), background.copy(onDevice));
        EXPECT_EQ(differenceOf(outside, background).largest, 0);
    }
}

// The middle of a shadow laid from its tiles is filled with its shade (its
// colour at its opacity) as the look gives it, not with a colour read back
// from the tiles' pixels, which would hold it to eight bits.
TEST(SoftShadow, ItsMiddleIsFilledWithItsShadeNotAPixelReadBack)
{
    QPixmapCache::clear();
    const QColor green(20, 110, 80);
    const SoftShadow shadow(26, 0.13);
    PaintRecorder screen(QSize(1600, 1000), 2);
    const auto draw = [&] {
        QPainter painter(&screen);
        shadow.paint(painter, QRectF(40, 40, 900, 600), 28, green);
    };
    draw();
    screen.reset();
    draw();
    EXPECT_EQ(screen.counts().shapes, 0);
    ASSERT_FALSE(screen.fills().isEmpty());
    for (const QColor& fill : screen.fills()) {
        EXPECT_EQ(fill, Shapes::faded(green, 0.13)) << fill.name(QColor::HexArgb).toStdString();
    }
}

// Shadows whose numbers differ only where their pixels do not share one tile
// set: a card placed through another sum, off by far less than a device
// pixel, and a shade made from another colour and opacity.
TEST(SoftShadow, ShadowsThatDifferInNoPixelShareOneTileSet)
{
    const QColor green(20, 110, 80);
    QColor halfGreen = green;
    halfGreen.setAlphaF(0.5);
    const struct {
        const char* name;
        SoftShadow shadow;
        QRectF card;
        QColor color;
        SoftShadow other;
        QRectF otherCard;
        QColor otherColor;
    } pairs[] = {
        {"placed through another sum", SoftShadow(8, 0.28), QRectF(10.1 + 0.2, 20.7 + 0.6, 200, 36), green,
         SoftShadow(8, 0.28), QRectF(10.3, 21.3, 200, 36), green},
        {"one shade", SoftShadow(16, 0.5), QRectF(20, 20, 500, 300), green, SoftShadow(16, 1), QRectF(20, 20, 500, 300),
         halfGreen},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        QPixmapCache::clear();
        PaintRecorder screen(QSize(1000, 600), 2);
        {
            QPainter painter(&screen);
            pair.shadow.paint(painter, pair.card, 12, pair.color);
        }
        const QList<qint64> first = screen.pictures();
        screen.reset();
        {
            QPainter painter(&screen);
            pair.other.paint(painter, pair.otherCard, 12, pair.otherColor);
        }
        EXPECT_FALSE(screen.pictures().isEmpty());
        for (const qint64 picture : screen.pictures()) {
            EXPECT_TRUE(first.contains(picture)) << "a tile set of its own";
        }
    }
}
