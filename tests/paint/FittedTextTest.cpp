/*
 * Tests FittedText. scale returns width divided by textWidth, clamped between minimumScale and 1,
 * and it returns 1 when the text fits or has no width. For example, 100 in 80 gives 0.8, while 200
 * in 80 gives 0.4, which rises to the 0.7 minimum. fit applies that scale to the font's point
 * size. Once the minimum is reached, it cuts the text and ends it in an ellipsis.
 */
#include "paint/FittedText.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace harborlite;

TEST(FittedText, ShrinksToTheMinimumScaleThenCuts)
{
    const struct {
        qreal textWidth;
        qreal width;
        qreal minimumScale;
        qreal scale;
    } rows[] = {
        // A text that fits, or has no width, keeps its size.
        {80, 100, 0.7, 1},
        {40, 42, 0.6, 1},
        {42, 42, 0.6, 1},
        {0, 0, 0.7, 1},
        {0, 0, 0.6, 1},
        // One too wide shrinks just enough, down to the minimum.
        {100, 80, 0.7, 0.8},
        {60, 42, 0.6, 0.7},
        {200, 80, 0.7, 0.7},
        {84, 42, 0.6, 0.6},
        {200, 42, 0.6, 0.6},
    };
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(FittedText::scale(row.textWidth, row.width, row.minimumScale), row.scale)
            << row.textWidth << " in " << row.width << " down to " << row.minimumScale;
    }
}

TEST(FittedText, AFittingTextKeepsItsFontAndLettersAndAnotherShrinksThenEndsInAnEllipsis)
{
    QFont font;
    font.setPointSizeF(20);
    const QString text = QStringLiteral("1234567890 and more");
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);

    // Ten points of slack leave both the text and the font untouched.
    const FittedText::Fit roomy = FittedText::fit(natural + 10, text, font, 0.7);
    EXPECT_EQ(roomy.text, text);
    EXPECT_EQ(roomy.font, font);

    const FittedText::Fit shrunk = FittedText::fit(natural * 0.9, text, font, 0.7);
    EXPECT_LT(shrunk.font.pointSizeF(), font.pointSizeF());
    EXPECT_GE(shrunk.font.pointSizeF(), font.pointSizeF() * 0.7);

    // Scale 0.4 is below the 0.7 minimum, so the font stops at 70% and the letters must be cut to
    // fit the width.
    const FittedText::Fit cut = FittedText::fit(natural * 0.4, text, font, 0.7);
    EXPECT_DOUBLE_EQ(cut.font.pointSizeF(), font.pointSizeF() * 0.7);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(cut.font).horizontalAdvance(cut.text), natural * 0.4);
}
