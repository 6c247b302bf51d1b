#pragma once

#include "paint/Palette.h"
#include "ui/theme/ShapedText.h"

#include <QFont>
#include <QList>
#include <QWidget>

#include <optional>

namespace harborlite {

// A text in a palette colour that wraps onto at most `maximumLines` lines;
// what does not fit ends the last line with an ellipsis. Its height follows
// its width. The lines are broken and shaped once for a text and width, as
// a live caption is measured and drawn again on every sample, and a new text
// repaints only the lines that changed, where their old and new texts lie.
class ClampedLabel : public QWidget {
    Q_OBJECT

public:
    ClampedLabel(const QString& text, const AdaptiveColor& color, const QFont& font, int maximumLines,
                 QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(const AdaptiveColor& color);
    const AdaptiveColor& color() const { return color_; }
    int maximumLines() const { return maximumLines_; }

    // The lines as drawn at `width`: at most maximumLines(), the last one cut
    // with an ellipsis when the text goes on.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const QStringList& linesAt(int width) const;
    // The lines at `width`, broken afresh.
    QStringList brokenLines(int width) const;
    int heightOf(qsizetype lines) const;
    // The lines at the present width, shaped.
    const QList<ShapedText>& shapedLines() const;
    // Where each shown line's glyphs lie, with room for their edges.
    QList<QRect> lineAreas() const;
    void forgetLines();

    QString text_;
    AdaptiveColor color_;
    int maximumLines_;
    // The lines at one width, and their shapes once drawn.
    mutable int linesWidth_ = -1;
    mutable QStringList lines_;
    mutable QList<ShapedText> shaped_;
    // The natural size, measured once for a text.
    mutable std::optional<QSize> hint_;
};

} // namespace harborlite
