#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

namespace harborlite {

// One line of text shaped once and drawn as often as asked, with the pixels
// QPainter::drawText(rect, flags, text) gives it in the same font: finding
// a text's glyphs costs more than drawing them, and a list draws the same
// texts again on every scroll step and click.
//
// A text that would not stay one plain line (line breaks, tabs, flags other
// than an alignment and Qt::TextSingleLine), one laid out right to left, or a
// painter whose device resolution or direction differs
// from the ones the text was shaped for, gets Qt's own drawText.
class ShapedText {
public:
    ShapedText() = default;
    ShapedText(const QString& text, const QFont& font, int flags, Qt::LayoutDirection direction = Qt::LeftToRight);

    // Draws the text within `rect` with the painter's pen.
    void draw(QPainter& painter, const QRectF& rect) const;

    // The width the text takes when drawn.
    qreal naturalWidth() const;
    // Where draw(painter, rect) lays the text's glyphs, their bounds as
    // shaped; all of `rect` for a text drawn by Qt's own drawText. Empty for
    // no text.
    QRectF inkBounds(const QRectF& rect) const;
    // The pixels draw(painter, rect) may touch: the ink bounds in whole
    // pixels, with room for antialiased edges and the placing of glyphs on
    // pixels. Empty for no text.
    QRect touchedPixels(const QRectF& rect) const;

    const QString& text() const { return text_; }
    const QFont& font() const { return font_; }
    int flags() const { return flags_; }

private:
    // Where draw(painter, rect) puts the line's origin.
    QPointF origin(const QRectF& rect) const;

    QString text_;
    QFont font_;
    int flags_ = 0;
    Qt::LayoutDirection direction_ = Qt::LeftToRight;
    int dpi_ = 0;
    // Shared: a prepared row is copied, its glyphs need not be.
    std::shared_ptr<const QTextLayout> layout_;
};

} // namespace harborlite
