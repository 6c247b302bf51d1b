#pragma once

#include "ui/paintcache/PictureKey.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace harborlite::PictureCache {

// Pictures kept in Qt's pixmap cache by their key: by look, not by the
// widget that draws them, so a screen made anew finds its pictures ready.

// The picture kept under `key`, if any.
bool find(const PictureKey& key, QPixmap* found);

// Keeps the picture under `key`. The cache is first given room for all the
// screens keep at the key's ratio on the widest screen (holdings()), so a
// window moved to a screen of a higher ratio raises it. A picture larger than all that room is kept
// too, the room grown to hold it and the growth logged: a picture the cache
// refused would be drawn anew on every paint.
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

// One kind of picture the screens keep: its name (the kind its looks begin
// with, told apart where one kind keeps pictures of two sizes), how many of
// it every screen together keeps, and the size in device pixels each is
// counted at.
struct Holding {
    QString kind;
    int pictures = 0;
    QSize each;
};

// What the cache holds, kind by kind, when every screen has been shown at
// `ratio` on screens at most `screenWidth` logical pixels wide: a screen
// shown again finds its pictures only if the others' left room for them.
std::vector<Holding> holdings(qreal ratio, int screenWidth);

// The room, in KiB, that holdings() take, with half as much again for Qt's
// own style pictures and the screens' passing states (a sheet, a scan).
int roomFor(qreal ratio, int screenWidth);

} // namespace harborlite::PictureCache
