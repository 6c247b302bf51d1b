#pragma once

#include "paint/Palette.h"
#include "ui/theme/ShapedText.h"

#include <QFont>
#include <QWidget>

namespace harborlite {

// One line of text that shrinks its font down to `minimumScale` of its size
// when the width runs short, and only then is cut with an ellipsis. Its
// height is the font's whatever the text, so a new text asks for a new
// layout only where its width follows the text: not when its width is fixed
// or its layout ignores the text's width. The text is fitted and shaped once
// for a text and width, and then only drawn; a new text repaints only where
// the old and the new one lie.
class FittingLabel : public QWidget {
    Q_OBJECT

public:
    FittingLabel(const QFont& font, const AdaptiveColor& color, qreal minimumScale, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);

    // Leading unless set; the vertical part is always centred.
    void setAlignment(Qt::Alignment horizontal);
    Qt::Alignment alignment() const { return alignment_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool widthFollowsText() const;
    // Fits and shapes the text to the present width.
    void shape();
    // Where the shaped text's glyphs lie, with room for their edges; the whole
    // label while the text is not shaped for its width.
    QRect shownArea() const;

    QString text_;
    AdaptiveColor color_;
    qreal minimumScale_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    // The text as last drawn, and the width it was fitted to (-1: none yet).
    ShapedText shaped_;
    int shapedWidth_ = -1;
};

} // namespace harborlite
