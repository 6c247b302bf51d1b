#pragma once

#include "paint/Palette.h"

#include <QColor>
#include <QObject>
#include <QRectF>

class QPainter;
class QWidget;

namespace harborlite {

// The ring a control shows while the keyboard has brought the focus to it
// (Tab, Backtab, a shortcut), the one way every control of the window draws
// it: a focus a click gave shows none, nor one Qt passes on after a click
// (when the clicked control hides or is disabled), and a window that loses
// and regains the activation keeps it as it was. A control makes one over itself, asks
// it whether to show the ring and draws the ring with one of the two looks
// below; the ring repaints the control as it comes and goes.
class FocusRing : public QObject {
    Q_OBJECT

public:
    // Around a control that keeps room for it (a margin of kMargin around
    // its shape): two lines kWidth wide that fill the margin. The outer one,
    // the ink, reads against the window; the inner one, against the control,
    // is the light appearance's ink, which reads against every tint a
    // control is filled with (green, red, amber) in either appearance. In
    // the light appearance the two make one dark line; in the dark one a
    // light line stands off the control by a dark one, since no one colour
    // reads at 3:1 against both the dark window and a green button.
    static constexpr qreal kWidth = 1;
    static constexpr qreal kMargin = 2 * kWidth;
    // Along the inside edge of a control with no room around it (a
    // selection box, a row, a card): the deep accent, kWithinWidth wide,
    // which shows on an accent fill too.
    static constexpr qreal kWithinWidth = 2;

    static QColor outerColor(Appearance appearance);
    static QColor innerColor();

    explicit FocusRing(QWidget* control);

    // Whether the control has the focus and the keyboard brought it.
    bool isShown() const;

    // Strokes the ring's two lines inside `area` (the shape and its margin),
    // corners rounded by `radius` (half the height for a capsule).
    static void paint(QPainter& painter, const QRectF& area, qreal radius, Appearance appearance);
    // Strokes the ring along the inside edge of `area`.
    static void paintWithin(QPainter& painter, const QRectF& area, qreal radius, Appearance appearance);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control_;
    bool byKeyboard_ = false;
};

} // namespace harborlite
