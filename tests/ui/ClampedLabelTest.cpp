/*
 * Checks that ClampedLabel wraps its text onto no more than its line limit, cuts the last line
 * with an ellipsis, and starts a new line at each line feed. It also checks that heightForWidth
 * gives one line spacing per shown line, and one line even for empty text. The last test paints
 * the label and changes one word of its second line. PaintedRegions then confirms that only the
 * changed part was repainted, and that patching it onto the old image matches a fresh render.
 */
#include "ui/components/ClampedLabel.h"
#include "PaintedRegions.h"
#include "paint/Palette.h"
#include "ui/theme/TypeStyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;

TEST(ClampedLabel, WrapsOntoAtMostItsLinesAndCutsTheLast)
{
    const QString text = QStringLiteral("sync: error syncing '/media/backup': Input/output error, and more words that "
                                        "go on well past what two lines of a narrow card can hold");
    ClampedLabel label(text, Palette::danger(), TypeStyle::font(10.5, QFont::Normal), 2);
    const QFontMetrics metrics(label.font());

    // At 160 pixels the text needs more than two lines, so the label stops at its limit of two.
    // The cut must show as a trailing U+2026, and every kept line must still fit the width.
    const QStringList narrow = label.lines(160);
    ASSERT_EQ(narrow.size(), 2);
    EXPECT_TRUE(narrow.back().endsWith(QChar(0x2026))) << narrow.back().toStdString();
    for (const QString& line : narrow) {
        EXPECT_LE(metrics.horizontalAdvance(line), 160) << line.toStdString();
    }
    // The height is the number of shown lines times the font's line spacing, here 2 * lineSpacing.
    EXPECT_EQ(label.heightForWidth(160), 2 * metrics.lineSpacing());

    // Wide enough for all of it: one line, nothing cut.
    const QStringList wide = label.lines(metrics.horizontalAdvance(text) + 10);
    EXPECT_EQ(wide, QStringList{text});
    EXPECT_EQ(label.heightForWidth(metrics.horizontalAdvance(text) + 10), metrics.lineSpacing());
}

TEST(ClampedLabel, LineFeedsStartLines)
{
    ClampedLabel label(QStringLiteral("first\nsecond\nthird"), Palette::ink(), TypeStyle::font(10.5, QFont::Normal), 2);
    const QStringList lines = label.lines(400);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.front(), QStringLiteral("first"));
    // With a limit of two, the third line's text is joined onto the last line, the line feed
    // becoming a space, rather than dropped.
    EXPECT_EQ(lines.back(), QStringLiteral("second third"));

    ClampedLabel empty(QString(), Palette::ink(), TypeStyle::font(10.5, QFont::Normal), 2);
    EXPECT_TRUE(empty.lines(400).isEmpty());
    // Empty text yields no lines but still reserves one line of height.
    EXPECT_EQ(empty.heightForWidth(400), QFontMetrics(empty.font()).lineSpacing());
}

// A live caption changes a word or two at a sample: a new text repaints the
// lines that changed, where their old and new texts lie.
TEST(ClampedLabel, ANewTextRepaintsOnlyTheLinesThatChanged)
{
    ClampedLabel label(QStringLiteral("first\nsecond line"), Palette::ink(), TypeStyle::font(10.5, QFont::Normal), 2);
    Palette::setOwnAppearance(&label, Appearance::light);
    const int spacing = QFontMetrics(label.font()).lineSpacing();
    label.resize(240, 2 * spacing);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QApplication::processEvents();
    const qreal ratio = label.devicePixelRatioF();
    const QImage before = renderAt(label, ratio);
    PaintedRegions paints(label);

    label.setText(QStringLiteral("first\nsecond lane"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.paints > 0; }));
    // The first line's text is unchanged, so nothing may be painted over its band, which is
    // checked up to 3 pixels short of a full line spacing.
    EXPECT_FALSE(paints.painted.intersects(QRect(0, 0, label.width(), spacing - 3)));
    // The changed letter lies in the left half at 240 pixels wide, so the right half must stay
    // unpainted.
    EXPECT_FALSE(paints.painted.intersects(QRect(label.width() / 2, 0, label.width() / 2, label.height())));
    // Patching only the repainted region onto the earlier image must give exactly what a full
    // render shows now.
    EXPECT_EQ(repaintedOver(before, label, paints.painted), renderAt(label, ratio));
}
