/*
 * Wraps a text onto at most maximumLines_ lines at the widget's width and keeps the broken lines
 * for one width, plus their shaped forms, so layout queries and repeated paints reuse them.
 * linesAt is the only gate to that cache: a new width breaks the text again through brokenLines
 * and drops the shapes, and shapedLines rebuilds the shapes when their count no longer matches the
 * lines. A new text, a font change and forgetLines clear the lines, the shapes and the size hint
 * together. setText compares each line's area before and after the change, so only the lines whose
 * text changed are repainted.
 */
#include "ui/components/ClampedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace harborlite {

ClampedLabel::ClampedLabel(const QString& text, const AdaptiveColor& color, const QFont& font, int maximumLines,
                           QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , color_(color)
    , maximumLines_(std::max(1, maximumLines))
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_);
}

void ClampedLabel::setText(const QString& text)
{
    if (text == text_) {
        return;
    }
    // Out of sight (hidden, or scrolled away), it is broken and shaped when painted.
    const bool shown = isVisible() && linesWidth_ == width() && !visibleRegion().isEmpty();
    // The old lines and areas are captured here, because forgetLines below clears the caches they
    // are read from.
    const QStringList linesBefore = shown ? lines_ : QStringList();
    const QList<QRect> areasBefore = shown ? lineAreas() : QList<QRect>();
    text_ = text;
    forgetLines();
    setAccessibleName(text_);
    updateGeometry();
    if (!shown) {
        update();
        return;
    }
    // Breaks the new text at the current width; lineAreas then shapes those lines.
    const QStringList& linesAfter = linesAt(width());
    const QList<QRect> areasAfter = lineAreas();
    QRegion changed;
    for (qsizetype i = 0; i < std::max(linesBefore.size(), linesAfter.size()); ++i) {
        const bool before = i < linesBefore.size();
        const bool after = i < linesAfter.size();
        if (before && after && linesBefore[i] == linesAfter[i]) {
            continue;
        }
        changed += before ? areasBefore[i] : QRect();
        changed += after ? areasAfter[i] : QRect();
    }
    update(changed);
}

const QList<ShapedText>& ClampedLabel::shapedLines() const
{
    const QStringList& shown = linesAt(width());
    // A count mismatch serves as the staleness test, since linesAt and forgetLines empty shaped_
    // whenever the lines change. An empty text gives zero lines and zero shapes, so nothing is
    // rebuilt.
    if (shaped_.size() != shown.size()) {
        shaped_.clear();
        for (const QString& line : shown) {
            shaped_.append(ShapedText(line, font(), Qt::AlignLeft | Qt::AlignVCenter));
        }
    }
    return shaped_;
}

QList<QRect> ClampedLabel::lineAreas() const
{
    // Each line gets a band one lineSpacing tall, from the top, exactly as paintEvent lays them
    // out; a spacing of 16 gives bands at 0, 16 and 32.
    const int spacing = QFontMetrics(font()).lineSpacing();
    QList<QRect> areas;
    int top = 0;
    for (const ShapedText& line : shapedLines()) {
        areas.append(line.touchedPixels(QRectF(0, top, width(), spacing)));
        top += spacing;
    }
    return areas;
}

void ClampedLabel::setColor(const AdaptiveColor& color)
{
    color_ = color;
    // The colour only affects painting, so the line caches and the geometry stay as they are.
    update();
}

void ClampedLabel::forgetLines()
{
    // A width of -1 is never the width asked for, so the next linesAt breaks the text again.
    linesWidth_ = -1;
    lines_.clear();
    shaped_.clear();
    hint_.reset();
}

void ClampedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // The font decides both the line breaks and the line height, so the caches are dropped
        // before the base class handles the change.
        forgetLines();
    }
    QWidget::changeEvent(event);
}

QStringList ClampedLabel::lines(int width) const
{
    // Returns a copy, so callers never hold a reference into the cache that the next width
    // overwrites.
    return linesAt(width);
}

const QStringList& ClampedLabel::linesAt(int width) const
{
    // Only one width is remembered, so alternating between two widths breaks the text again each
    // time.
    if (width == linesWidth_) {
        return lines_;
    }
    linesWidth_ = width;
    // The shapes belong to the previous lines.
    shaped_.clear();
    lines_ = brokenLines(width);
    return lines_;
}

QStringList ClampedLabel::brokenLines(int width) const
{
    QStringList made;
    // No lines for an empty text or a width that is not positive; heightOf still reserves one
    // line.
    if (text_.isEmpty() || width <= 0) {
        return made;
    }
    // Line feeds in the text start new lines, as the layout's own separator does.
    QString text = text_;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    // A word longer than the width is split mid-word instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // This is checked after setLineWidth so that textStart is known. With maximumLines_ 2, the
        // first line is added normally and the second takes all the remaining text, collapsed by
        // simplified() into single spaces (line separators included) and elided at the right; if
        // that rest already fits, elidedText returns it whole.
        if (made.size() + 1 == maximumLines_) {
            // The last line takes the rest of the text, cut to fit.
            const QString rest = text.mid(line.textStart()).simplified();
            made.append(QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // trimmed drops the whitespace the wrap leaves at each break.
        made.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return made;
}

int ClampedLabel::heightForWidth(int width) const
{
    // The layout's width probes go through the same cache, so a paint at that width reuses the
    // lines.
    return heightOf(linesAt(width).size());
}

int ClampedLabel::heightOf(qsizetype lines) const
{
    // At least one line tall, so an empty label keeps its row; 3 lines at a spacing of 17 give 51.
    return static_cast<int>(std::max<qsizetype>(1, lines)) * QFontMetrics(font()).lineSpacing();
}

QSize ClampedLabel::sizeHint() const
{
    // Measured once for a text, apart from the lines at the present width,
    // which the layout and the paint ask for next.
    if (!hint_) {
        const int width = QFontMetrics(font()).horizontalAdvance(text_);
        // The natural width sets the whole text on one line, and breaking at that width yields the
        // hint's line count, more than one only where line feeds force it. max(1, …) covers an
        // empty text of width 0. brokenLines is used here instead of linesAt so the cache for the
        // current width is left intact.
        hint_ = QSize(width, heightOf(brokenLines(std::max(1, width)).size()));
    }
    return *hint_;
}

QSize ClampedLabel::minimumSizeHint() const
{
    // The label may shrink to zero width but keeps one line of height.
    return {0, QFontMetrics(font()).lineSpacing()};
}

void ClampedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    // The colour is resolved on every paint, so a change of appearance needs only a repaint and no
    // cache reset.
    painter.setPen(color_.resolve(Palette::appearance(this)));
    const QFontMetrics metrics(font());
    int top = 0;
    for (const ShapedText& line : shapedLines()) {
        line.draw(painter, QRect(0, top, width(), metrics.lineSpacing()));
        top += metrics.lineSpacing();
    }
}

} // namespace harborlite
