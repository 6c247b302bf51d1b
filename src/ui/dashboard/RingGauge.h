#pragma once

#include "paint/Palette.h"
#include "ui/theme/ShapedText.h"

#include <QPixmap>
#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QPainter;

namespace harborlite {

// A circular gauge: a faint full-circle track and a gradient arc from twelve
// o'clock growing clockwise to the fraction, easing over 0.4 s when it
// changes (at once with reduce motion on, while hidden, or when the caller
// says so), with a line of text in the middle, in ink and the gauge's font.
// The circle fits the shorter side less half the line width, so the stroke is
// never cut.
//
// A live display sets a new fraction and text every sample: the track is a
// picture kept by its look (size, ratio, width, colour), so a repaint strokes
// the arc alone. A fraction that draws the same arc repaints nothing, and
// another repaints only the part of the ring between the two ends, where it
// strokes only the part of the arc that reaches it; a new text repaints only
// where the old and the new one lie, inside the ring, and strokes no arc.
class RingGauge : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnimationMilliseconds = 400;
    static constexpr qreal kTrackOpacity = 0.16;
    static constexpr qreal kArcTopOpacity = 0.7;

    RingGauge(double fraction, const AdaptiveColor& tint, qreal lineWidth, QWidget* parent = nullptr);

    // The arc's sweep in degrees, clockwise from twelve o'clock: none at or
    // below 0 (and for a fraction that is not a number), the whole circle from 1.
    static qreal spanDegrees(double fraction);

    // The arc as drawn: its sweep in sixteenths of a degree, kNoArc or
    // kWholeCircle. Two fractions with the same one draw the same pixels.
    static constexpr int kNoArc = -1;
    static constexpr int kWholeCircle = 360 * 16 + 1;
    static int drawnSweep(double fraction);

    double fraction() const { return fraction_; }
    // The fraction as drawn now, while the arc eases towards fraction().
    double shownFraction() const { return shownFraction_; }
    const AdaptiveColor& tint() const { return tint_; }
    qreal lineWidth() const { return lineWidth_; }
    const QString& centerText() const { return centerString_; }

    // With `eases` false the arc is drawn at the new fraction at once, as for
    // a reading that changes with every sample.
    void setFraction(double fraction, bool eases = true);
    void setTint(const AdaptiveColor& tint);
    // The text in the middle, centred; also the gauge's accessible
    // description, as it is painted.
    void setCenterText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A part of the ring, from and to an angle in sixteenths of a degree
    // clockwise from twelve o'clock.
    struct Arc {
        int from;
        int to;
    };
    static constexpr Arc kAllAround{-2 * kWholeCircle, 2 * kWholeCircle};

    // The circle the stroke runs along; empty when the gauge is too small.
    QRectF circle() const;
    // How far past its end, as an angle seen from the middle, the stroke's
    // round end and its antialiasing reach.
    int endReach(const QRectF& line) const;
    // The rectangle that holds the ring between two angles, the stroke's
    // ends beyond them included.
    QRect ringPart(int from, int to) const;
    // The part of the ring `region` reaches: none when all of it lies inside
    // the ring, all around when it reaches across twelve o'clock or the middle.
    std::optional<Arc> reachedArc(const QRegion& region) const;
    // Where the centre text's glyphs lie, with room for their edges.
    QRect centerTextArea() const;
    void setShownFraction(double shown);
    // The track and the arc along `line`, as far as they reach `reached`.
    void paintRing(QPainter& painter, const QRectF& line, const QColor& tint, Arc reached) const;
    // The track drawn at `ratio` device pixels per logical pixel.
    QPixmap track(const QColor& tint, const QRectF& circle, qreal ratio) const;

    double fraction_;
    double shownFraction_;
    AdaptiveColor tint_;
    qreal lineWidth_;
    QString centerString_;
    // The centre text shaped; behind centerString_ while the gauge is out of sight.
    ShapedText centerText_;
    QVariantAnimation animation_;
};

} // namespace harborlite
