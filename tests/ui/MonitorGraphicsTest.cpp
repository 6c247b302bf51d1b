#include "PaintRecorder.h"
#include "PaintedRegions.h"
#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "ui/components/AuroraBackground.h"
#include "ui/dashboard/MonitorCard.h"
#include "ui/dashboard/RingGauge.h"
#include "ui/monitor/RaisedGlass.h"
#include "ui/monitor/Sparkline.h"
#include "ui/theme/GlassSurface.h"
#include "ui/theme/Motion.h"
#include "ui/theme/SoftShadow.h"
#include "ui/theme/TypeStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QTest>
#include <QWidget>

#include "TransparentRender.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace harborlite;

// A live display repaints parts of its cards every second, and such a region
// is seldom one rectangle. The raster engine copies a picture under a clip of
// several rectangles as spans, row by row, and hands a copy of a hundred rows
// or more to its thread pool and waits for it: the card's raised glass, the
// ring's track and the backdrop copy their pictures under one rectangle at a
// time, with the pixels a whole repaint gives, at ratio 1 and 2.
TEST(RaisedGlass, LivePicturesAreCopiedOneExposedRectangleAtATime)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        QSize size;
    } cases[] = {
        {"card", [] { return std::make_unique<MonitorCard>(MonitorKind::cpu); }, {300, 190}},
        {"ring", [] { return std::make_unique<RingGauge>(0.4, Palette::accent(), 8); }, {62, 62}},
        {"backdrop", [] { return std::make_unique<AuroraBackground>(); }, {300, 190}},
    };
    const QRegion exposed = QRegion(6, 8, 30, 40) + QRegion(20, 50, 36, 10);
    for (const qreal ratio : {1.0, 2.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << ratio);
            QPixmapCache::clear();
            const std::unique_ptr<QWidget> widget = c.make();
            Palette::setOwnAppearance(widget.get(), Appearance::light);
            widget->resize(c.size);
            PaintRecorder screen(c.size, ratio);
            // The first repaint keeps the pictures the second copies.
            widget->render(&screen, QPoint(), exposed);
            screen.reset();
            widget->render(&screen, QPoint(), exposed);
            ASSERT_FALSE(screen.pictureClips().isEmpty());
            for (const int rectangles : screen.pictureClips()) {
                EXPECT_EQ(rectangles, 1);
            }
            const QImage whole = renderAt(*widget, ratio);
            EXPECT_EQ(repaintedOver(whole, *widget, exposed), whole);
        }
    }
}

TEST(RingGauge, SpanClampsTheFraction)
{
    const struct {
        double fraction;
        qreal degrees;
    } rows[] = {
        {-0.3, 0},
        {0, 0},
        {0.25, 90},
        {0.5, 180},
        {1, 360},
        {1.7, 360},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 360},
    };
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(RingGauge::spanDegrees(row.fraction), row.degrees) << row.fraction;
    }
}

TEST(RingGauge, QuarterArcRunsFromTwelveToThree)
{
    RingGauge ring(0.25, Palette::accent(), 8);
    Palette::setOwnAppearance(&ring, Appearance::light);
    ring.resize(62, 62);
    const QImage image = transparentRender(ring);
    // On the circle line (radius 27): the arc at two o'clock is opaque, the
    // track at eight o'clock only faint.
    const int arcAlpha = qAlpha(image.pixel(31 + 19, 31 - 19));
    const int trackAlpha = qAlpha(image.pixel(31 - 19, 31 + 19));
    EXPECT_GT(arcAlpha, 150);
    EXPECT_GT(trackAlpha, 10);
    EXPECT_LT(trackAlpha, 80);

    ring.setFraction(-0.3);
    EXPECT_EQ(ring.shownFraction(), 0);
    EXPECT_LT(qAlpha(transparentRender(ring).pixel(31 + 19, 31 - 19)), 80);
}

// The track is a picture kept by its look: a second gauge of one look (as a
// screen made anew shows) copies it and strokes only its arc, on a screen of
// ratio 1 or 2.
TEST(RingGauge, KeepsItsTrackAndStrokesOnlyTheArc)
{
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QPixmapCache::clear();
        PaintRecorder::Counts counts;
        for (int visit = 0; visit < 2; ++visit) {
            RingGauge ring(0.25, Palette::accent(), 8);
            Palette::setOwnAppearance(&ring, Appearance::light);
            ring.resize(62, 62);
            PaintRecorder screen(ring.size(), ratio);
            ring.render(&screen);
            counts = screen.counts();
        }
        EXPECT_EQ(counts.shapes, 1);
        EXPECT_EQ(counts.copies, 1);
        EXPECT_EQ(counts.scaled, 0);
    }
}

// The raised glass is one picture in the picture cache, kept by its look and
// size, not a copy each surface keeps beside the cache: a surface made anew,
// as a screen shown again makes its cards, lays the very picture kept. The
// picture is the shadow and the glass drawn directly.
TEST(RaisedGlass, SurfacesOfOneLookLayTheOnePictureTheCacheKeeps)
{
    QPixmapCache::clear();
    QWidget card;
    Palette::setOwnAppearance(&card, Appearance::light);
    card.resize(240, 120);
    const auto laid = [&card] {
        PaintRecorder screen(card.size(), 1);
        QPainter painter(&screen);
        RaisedGlass(20, 14, 0.08).paint(painter, card);
        painter.end();
        EXPECT_EQ(screen.counts().copies, 1);
        EXPECT_EQ(screen.counts().shapes, 0);
        return screen.pictures();
    };
    const QList<qint64> first = laid();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(laid(), first);
    QPixmapCache::clear();
    EXPECT_NE(laid(), first);

    QImage drawn(card.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        RaisedGlass(20, 14, 0.08).paint(painter, card);
    }
    QImage direct(card.size(), QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::transparent);
    {
        QPainter painter(&direct);
        painter.setRenderHint(QPainter::Antialiasing);
        const SoftShadow shadow(14, 0.08);
        const QRectF surface = QRectF(card.rect()).marginsRemoved(shadow.margins());
        shadow.paint(painter, surface, 20, Palette::accentDeep().resolve(Appearance::light));
        GlassSurface::paint(painter, surface, 20, Appearance::light);
    }
    EXPECT_EQ(drawn, direct);
}

TEST(Sparkline, NormalisedPoints)
{
    using Values = std::vector<double>;
    const struct {
        Values values;
        std::optional<double> scale;
        Values points;
    } rows[] = {
        {{0.2, 0.5, 1.4}, std::nullopt, {0.2, 0.5, 1}},
        {{-0.5, 0}, std::nullopt, {0, 0}},
        {{1'000'000, 2'000'000}, 4'000'000, {0.25, 0.5}},
        {{1'000'000, 2.5}, 0, {1'000'000, 2.5}},
        {{3, -1}, -2, {3, -1}},
        {{}, std::nullopt, {}},
        {{}, 5, {}},
        {{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}, 10, {0, 1}},
        {{std::numeric_limits<double>::max()}, 1e-300, {1}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Sparkline::points(row.values, row.scale), row.points) << row.values.size();
    }
}

TEST(Sparkline, PathsSpanTheRectangle)
{
    const QSizeF size(100, 20);
    EXPECT_TRUE(Sparkline::path({}, size, false).isEmpty());
    EXPECT_TRUE(Sparkline::path({0.5}, size, true).isEmpty());

    const QPainterPath line = Sparkline::path({0.25, 1}, size, false);
    ASSERT_EQ(line.elementCount(), 2);
    EXPECT_EQ(QPointF(line.elementAt(0)), QPointF(0, 15));
    EXPECT_EQ(QPointF(line.elementAt(1)), QPointF(100, 0));

    const QPainterPath area = Sparkline::path({0.5, 1, 0.5}, size, true);
    const QList<QPointF> expected = {{0, 20}, {0, 10}, {50, 0}, {100, 10}, {100, 20}, {0, 20}};
    ASSERT_EQ(area.elementCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(QPointF(area.elementAt(i)), expected[i]) << i;
    }
}

TEST(Sparkline, FewerThanTwoValuesDrawTheBaseline)
{
    Sparkline sparkline(Palette::accent(), true, 1.8);
    Palette::setOwnAppearance(&sparkline, Appearance::light);
    sparkline.resize(44, 20);
    for (const std::vector<double>& values : {std::vector<double>{}, std::vector<double>{0.9}}) {
        sparkline.setValues(values, std::nullopt);
        const QImage image = transparentRender(sparkline);
        EXPECT_GT(qAlpha(image.pixel(22, 19)), 0);
        EXPECT_LT(qAlpha(image.pixel(22, 19)), 80);
        EXPECT_EQ(qAlpha(image.pixel(22, 18)), 0);
    }
    sparkline.setValues({1, 1}, std::nullopt);
    const QImage full = transparentRender(sparkline);
    EXPECT_GT(qAlpha(full.pixel(22, 0)), 150);
    EXPECT_GT(qAlpha(full.pixel(22, 10)), 0);
}

// A near-flat series moves its line by far less than a device pixel at most
// samples: such values keep the line as drawn and repaint nothing, while
// small moves that add up are drawn once they show; a point that moves
// repaints only the segments beside it, with the pixels of a whole repaint.
TEST(Sparkline, RepaintsOnlyTheSegmentsBesideThePointsThatMoved)
{
    Sparkline line(Palette::accent(), true, 1.8);
    Palette::setOwnAppearance(&line, Appearance::light);
    line.resize(178, 26);
    std::vector<double> values(90, 0.5);
    line.setValues(values, 1.0);
    line.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
    QApplication::processEvents();
    const qreal ratio = line.devicePixelRatioF();
    const QImage before = renderAt(line, ratio);
    PaintedRegions paints(line);

    const double unseen = Shapes::kUnseenShift / (26 * ratio);
    values[40] += 0.6 * unseen;
    line.setValues(values, 1.0);
    QApplication::processEvents();
    EXPECT_EQ(paints.paints, 0);
    EXPECT_EQ(line.drawnHeights()[40], 0.5);

    values[40] += 0.6 * unseen;
    values[41] = 0.9;
    line.setValues(values, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.paints > 0; }));
    EXPECT_EQ(line.drawnHeights()[40], values[40]);
    // Two points 2 pixels apart: the segments from 39 to 42, with their ends.
    EXPECT_TRUE((paints.painted - QRect(78 - 3, 0, 6 + 6, 26)).isEmpty());
    // Only the segments that reach those columns are stroked, not all 89.
    const QRegion repainted = paints.painted;
    PaintRecorder screen(line.size(), ratio);
    line.render(&screen, QPoint(), repainted);
    EXPECT_GT(screen.counts().lines, 0);
    EXPECT_LE(screen.counts().lines, 9);
    EXPECT_EQ(repaintedOver(before, line, repainted), renderAt(line, ratio));
}

// A reading a sample a second: a fraction that draws the same arc repaints
// nothing; another repaints only the part of the ring between the two ends;
// a new text in the middle repaints only where the texts lie, inside the
// ring, and strokes no arc. Each gives the pixels of a whole repaint.
TEST(RingGauge, RepaintsOnlyWhatANewReadingChanges)
{
    RingGauge ring(0.3, Palette::accent(), 8);
    Palette::setOwnAppearance(&ring, Appearance::light);
    ring.setFont(TypeStyle::font(12, QFont::Bold));
    ring.setCenterText(QStringLiteral("30%"));
    ring.resize(62, 62);
    ring.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ring));
    QApplication::processEvents();
    const qreal ratio = ring.devicePixelRatioF();

    QImage before = renderAt(ring, ratio);
    auto paints = std::make_unique<PaintedRegions>(ring);
    ring.setFraction(0.3 + 1e-6, false);
    QApplication::processEvents();
    EXPECT_EQ(paints->paints, 0);
    EXPECT_EQ(ring.shownFraction(), 0.3 + 1e-6);

    // From 108 to 126 degrees: the ring's lower right, and no more.
    ring.setFraction(0.35, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints->paints > 0; }));
    EXPECT_FALSE(paints->painted.isEmpty());
    EXPECT_TRUE((paints->painted - QRect(31, 31, 31, 31)).isEmpty());
    EXPECT_EQ(repaintedOver(before, ring, paints->painted), renderAt(ring, ratio));

    before = renderAt(ring, ratio);
    paints = std::make_unique<PaintedRegions>(ring);
    ring.setCenterText(QStringLiteral("31%"));
    EXPECT_EQ(ring.centerText(), QStringLiteral("31%"));
    EXPECT_EQ(ring.accessibleDescription(), QStringLiteral("31%"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints->paints > 0; }));
    EXPECT_TRUE((paints->painted - QRect(14, 20, 34, 22)).isEmpty());
    PaintRecorder screen(ring.size(), ratio);
    ring.render(&screen, QPoint(), paints->painted);
    // The text alone, which this device takes as a shape: no track, no arc.
    EXPECT_EQ(screen.counts().copies, 0);
    EXPECT_EQ(screen.counts().shapes, 1);
    EXPECT_EQ(repaintedOver(before, ring, paints->painted), renderAt(ring, ratio));
}

TEST(RingGauge, EasesToANewFractionUnlessMotionIsReduced)
{
    Motion::setReduceMotion(false);
    RingGauge ring(0.2, Palette::accent(), 8);
    ring.resize(62, 62);
    ring.show();
    ring.setFraction(0.8);
    EXPECT_EQ(ring.fraction(), 0.8);
    EXPECT_LT(ring.shownFraction(), 0.8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ring.shownFraction() == 0.8; }));

    Motion::setReduceMotion(true);
    ring.setFraction(1.7);
    EXPECT_EQ(ring.shownFraction(), 1);
    Motion::setReduceMotion(false);
}
