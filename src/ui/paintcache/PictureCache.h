#pragma once

#include "platform/Seam.h"
#include "ui/paintcache/PictureKey.h"

#include <QList>
#include <QPixmap>
#include <QSize>

#include <functional>

class QPainter;

namespace harborlite::PictureCache {

// Pictures kept in Qt's pixmap cache by their key: by look, not by the
// widget that draws them, so a screen made anew finds its pictures ready.

// The picture kept under `key`, if any.
bool find(const PictureKey& key, QPixmap* found);

// A screen as the room counts it: its size in logical pixels and its ratio.
struct Screen {
    QSize size;
    qreal ratio = 1;
};

// The screens shown on, as the application lists them; tests list their own.
platform::Seam<QList<Screen>>& screens();

// Keeps the picture under `key`. The cache has room for a few of the largest
// screenfuls any one screen shows (roomFor()): each screen at its own ratio,
// or at the key's where a picture is drawn aside at a ratio higher than every
// screen's. The room is set anew whenever a screen is added, removed or
// changes its size or ratio. A picture larger than all the room is not kept,
// so a caller draws it and lets it go; it never makes the room grow.
void keep(const PictureKey& key, const QPixmap& picture);

// How a picture made here is drawn later: one to one onto device pixels (the
// painter turned to them), or as it is onto logical ones, the picture
// carrying the key's ratio.
enum class DrawnOnto { devicePixels, logicalPixels };

// The picture kept under `key`, else `paint` drawing onto a clear image of
// the key's size, scaled by its ratio (so it paints in logical pixels), kept.
QPixmap made(const PictureKey& key, const std::function<void(QPainter& painter)>& paint,
             DrawnOnto drawn = DrawnOnto::devicePixels);

// Whether a picture is worth keeping under `key`: one is kept there already,
// or it was asked for before. The first time, the key is only marked seen
// and the answer is no: a picture drawn once, as a screen first shows, is
// cheaper drawn directly than drawn aside and copied.
bool seenBefore(const PictureKey& key);

// The room, in KiB, for the pictures of screens at most as large as
// `screen` (in logical pixels) shown at `ratio`: three screenfuls of their
// device pixels, and never less than Qt's own default. Every screen shown in
// turn at one size and appearance keeps 1.1 to 1.9 screenfuls of pictures (a
// window filling a 1,920 x 1,080 or 1,600 x 1,000 screen, the smallest window
// on a 1,280 x 720 one, at ratios 1 to 3), both appearances 2.1 to 3.
int roomFor(const QSize& screen, qreal ratio);

} // namespace harborlite::PictureCache
