#pragma once

#include "paint/Palette.h"
#include "ui/theme/ShapedText.h"

#include <QLabel>

namespace harborlite {

// A text label coloured by a palette colour resolved each time it paints, so
// it follows the appearance without being told. Optionally one line, cut with
// an ellipsis when too long.
class RoleLabel : public QLabel {
    Q_OBJECT

public:
    RoleLabel(const QString& text, const AdaptiveColor& color, const QFont& font, QWidget* parent = nullptr);

    void setColor(const AdaptiveColor& color);
    const AdaptiveColor& color() const { return color_; }
    // One line cut to the width with an ellipsis, at the end or where `mode` says.
    void setElidedOnOneLine(bool elided, Qt::TextElideMode mode = Qt::ElideRight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // How many times the text was measured for the size hints.
    int measurements() const { return measurements_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the hints are QLabel's for a text without wrapping: then the
    // natural size, the least one and the one-line height are one measure.
    bool measuresOnce() const;
    QSize measuredSize() const;

    AdaptiveColor color_;
    bool elided_ = false;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
    // The text as last drawn, shaped, and the text and width it was cut from:
    // a label under a moving picture repaints with it, its text unchanged.
    ShapedText shaped_;
    QString shapedFrom_;
    int shapedWidth_ = -1;
    // The text, font and alignment last measured, and their size: QLabel
    // measures a new text three times, and a live value has a new text at
    // every sample.
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable int measuredFlags_ = -1;
    mutable QRect measuredBounds_;
    mutable int measurements_ = 0;
};

} // namespace harborlite
