// How long a card's repaint takes at device-pixel ratios one and two: its soft
// shadow, its glass and both, as the Smart Scan dial draws them (shadow radius
// 26, corners 28), for a 900 x 600 card in a 1000 x 680 window and for a card
// filling a 1600 x 1000 window. Every repaint goes through the pictures the
// paint cache keeps, as on screen; the first of each is left out. Rounds
// interleave the ratios (their order turning each round), so a burst of load
// falls on both. Prints each case's time per repaint (min/median/max over the
// rounds) and the ratio of the medians, ratio two against ratio one: four
// times the pixels should cost about four times the time, not more.
//
//   card_paint [rounds=15] [repaints=20]
#include "RoundStats.h"
#include "paint/Palette.h"
#include "ui/theme/GlassSurface.h"
#include "ui/theme/SoftShadow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace harborlite;
using harborlite::bench::stats;

namespace {

constexpr qreal kCornerRadius = 28;

struct Window {
    const char* name;
    QSize size;
    QRectF card;
};

struct Drawing {
    const char* name;
    bool shadow;
    bool glass;
};

// Milliseconds one repaint of the card takes, the mean of `repaints`.
double repaintMs(QImage& canvas, const QRectF& card, const Drawing& drawing, int repaints)
{
    const SoftShadow shadow(26, 0.13);
    const QColor color = Palette::accentDeep().resolve(Appearance::light);
    const auto paint = [&] {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        if (drawing.shadow) {
            shadow.paint(painter, card, kCornerRadius, color);
        }
        if (drawing.glass) {
            GlassSurface::paint(painter, card, kCornerRadius, Appearance::light);
        }
    };
    paint();
    QElapsedTimer clock;
    clock.start();
    for (int repaint = 0; repaint < repaints; ++repaint) {
        paint();
    }
    return double(clock.nsecsElapsed()) / 1e6 / repaints;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int rounds = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 15;
    const int repaints = arguments.size() > 2 ? std::max(1, arguments[2].toInt()) : 20;

    const Window windows[] = {
        {"900 x 600 card, 1000 x 680 window", QSize(1000, 680), QRectF(50, 40, 900, 600)},
        {"1560 x 940 card, 1600 x 1000 window", QSize(1600, 1000), QRectF(20, 20, 1560, 940)},
    };
    const Drawing drawings[] = {{"shadow and glass", true, true}, {"shadow", true, false}, {"glass", false, true}};
    constexpr qreal kRatios[] = {1, 2};
    // [window][drawing][ratio] -> one time per round
    std::vector<double> times[std::size(windows)][std::size(drawings)][std::size(kRatios)];

    for (int round = 0; round < rounds; ++round) {
        for (std::size_t w = 0; w < std::size(windows); ++w) {
            for (std::size_t d = 0; d < std::size(drawings); ++d) {
                for (std::size_t turn = 0; turn < std::size(kRatios); ++turn) {
                    const std::size_t r = (turn + std::size_t(round)) % std::size(kRatios);
                    QImage canvas(windows[w].size * kRatios[r], QImage::Format_ARGB32_Premultiplied);
                    canvas.setDevicePixelRatio(kRatios[r]);
                    canvas.fill(QColor(236, 246, 241));
                    times[w][d][r].push_back(repaintMs(canvas, windows[w].card, drawings[d], repaints));
                }
            }
        }
    }

    std::printf("card repaint, %d rounds of %d repaints each (ms per repaint: min / median / max)\n", rounds, repaints);
    std::printf("pixmap cache limit at the end: %d KiB\n", QPixmapCache::cacheLimit());
    for (std::size_t w = 0; w < std::size(windows); ++w) {
        std::printf("%s\n", windows[w].name);
        for (std::size_t d = 0; d < std::size(drawings); ++d) {
            const auto one = stats(times[w][d][0]);
            const auto two = stats(times[w][d][1]);
            std::printf("  %-17s ratio 1: %7.3f %7.3f %7.3f | ratio 2: %7.3f %7.3f %7.3f | 2 / 1: %5.1fx\n",
                        drawings[d].name, one.min, one.median, one.max, two.min, two.median, two.max,
                        one.median > 0 ? two.median / one.median : 0.0);
        }
    }
    return 0;
}
