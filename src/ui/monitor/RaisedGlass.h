#pragma once

#include "paint/Palette.h"
#include "ui/paintcache/PictureKey.h"
#include "ui/theme/SoftShadow.h"

#include <QMargins>

class QPainter;
class QWidget;

namespace harborlite {

// A glass surface with its soft shadow in accentDeep, filling a widget less
// the shadow's margins. Both are drawn once per look and size, kept in the
// picture cache and then copied, since a live display repaints on every sample.
class RaisedGlass {
public:
    RaisedGlass(qreal cornerRadius, qreal shadowRadius, qreal shadowOpacity);

    // Room around the surface for the shadow, in whole pixels.
    QMargins margins() const;

    void paint(QPainter& painter, const QWidget& widget) const;

private:
    // What the picture for `widget` is kept under.
    PictureKey pictureKey(const QWidget& widget) const;

    qreal cornerRadius_;
    SoftShadow shadow_;
};

} // namespace harborlite
