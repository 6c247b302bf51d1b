#include "ui/paintcache/PictureCache.h"

#include "ui/paintcache/ProbeAndBand.h"

#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace harborlite::PictureCache {

namespace {

Q_LOGGING_CATEGORY(pictureLog, "harborlite.pictures")

// Qt counts a kept picture's bytes in KiB, at least one.
qint64 kibibytes(const QSize& size)
{
    return std::max<qint64>(1, qint64(size.width()) * size.height() * 4 / 1024);
}

// The widest screen's width in logical pixels (a window may be as wide), or
// the picture's if it is wider (a window spanning screens drew it).
int widestScreen(const PictureKey& key)
{
    int widest = static_cast<int>(std::ceil(key.size.width() / key.ratio));
    for (const QScreen* screen : QGuiApplication::screens()) {
        widest = std::max(widest, screen->geometry().width());
    }
    return widest;
}

// Gives the cache room for what the screens keep at the key's ratio: only
// ever more room, since the pictures of a screen of another ratio may be
// shown again.
void makeRoom(const PictureKey& key)
{
    const int room = roomFor(key.ratio, widestScreen(key));
    if (room > QPixmapCache::cacheLimit()) {
        QPixmapCache::setCacheLimit(room);
    }
}

} // namespace

bool find(const PictureKey& key, QPixmap* found)
{
    return QPixmapCache::find(key.text(), found);
}

void keep(const PictureKey& key, const QPixmap& picture)
{
    makeRoom(key);
    const QString text = key.text();
    if (QPixmapCache::insert(text, picture)) {
        return;
    }
    const int room = int(QPixmapCache::cacheLimit() + kibibytes(picture.size()));
    qCWarning(pictureLog, "A picture of %lld KiB (%s) is more than the picture cache holds: its room grows to %d KiB",
              kibibytes(picture.size()), qPrintable(key.look.section(QLatin1Char('|'), 0, 0)), room);
    QPixmapCache::setCacheLimit(room);
    QPixmapCache::insert(text, picture);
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

std::vector<Holding> holdings(qreal ratio, int screenWidth)
{
    const auto pixels = [ratio](qreal points) { return int(std::ceil(points * ratio)); };
    const int across = pixels(screenWidth);
    // A card's corners are 22 points round; a tall surface's probe holds its
    // top corners, its bottom corners and the rows ProbeAndBand repeats.
    const int probeRows = 2 * (pixels(22) + 1) + ProbeAndBand::kBandRows;
    // A shadow's tile set is its stand-in's corners with strips between:
    // 246 points square for the Smart Scan dial, 60 for a sidebar row.
    const int shadowSide = pixels(180);
    // Every screen shown in turn at 1,600 x 1,000 kept 12 tall surfaces with
    // their bands, 11 short ones, 13 shadow tile sets, 76 symbols, 4 gauge
    // tracks, a ring and 3 raised glasses; the counts leave room for the
    // screens' other states.
    return {
        // Glass cards, inner cards and bars across the screens' content.
        {QStringLiteral("surface (tall)"), 12, {across, probeRows}},
        {QStringLiteral("band"), 12, {across, ProbeAndBand::kBandRows}},
        // Buttons, pills, pickers, discs.
        {QStringLiteral("surface (short)"), 24, {pixels(240), pixels(40)}},
        // The layer stack's flattened rows (a results list's cards).
        {QStringLiteral("stack"), 32, {across, 1}},
        // One tile set a shadow's style and colour, with its two strips.
        {QStringLiteral("shadow"), 16, {shadowSide, shadowSide}},
        {QStringLiteral("shadow-ends"), 16, {32, shadowSide}},
        {QStringLiteral("shadow-sides"), 16, {shadowSide, 32}},
        {QStringLiteral("symbol"), 128, {pixels(28), pixels(28)}},
        {QStringLiteral("ring"), 2, {pixels(220), pixels(220)}},
        {QStringLiteral("gauge-track"), 8, {pixels(62), pixels(62)}},
        // Raised glass: the top bar, the wide processes card and the monitor
        // cards, which share one picture a size.
        {QStringLiteral("raised (bar)"), 1, {across, pixels(80)}},
        {QStringLiteral("raised (wide)"), 1, {across, pixels(240)}},
        {QStringLiteral("raised (card)"), 3, {pixels(400), pixels(180)}},
        // seenBefore()'s marks: one pixel, counted as a KiB.
        {QStringLiteral("seen"), 256, {1, 1}},
    };
}

int roomFor(qreal ratio, int screenWidth)
{
    qint64 total = 0;
    for (const Holding& holding : holdings(ratio, screenWidth)) {
        total += holding.pictures * kibibytes(holding.each);
    }
    return int(total * 3 / 2);
}

} // namespace harborlite::PictureCache
