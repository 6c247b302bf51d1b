/*
 * Draws one category card as a flat button and keeps its layout cheap. The static look() turns a
 * category's result and scan state into a SummaryCardLook. setState swaps that look in only when
 * it differs, then toggles and moves the spinner and asks for a new layout. Text measurement is
 * cached in texts_, keyed by look and card width, and titleLines, trailingWidth, heightForWidth
 * and paintEvent all read that cache. A repaint at an unchanged size and look therefore shapes
 * nothing again. The layout reads heightForWidth, so the card grows when its title wraps.
 */
#include "ui/cleaning/CategorySummaryCard.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "shared/Formatting.h"
#include "ui/components/InnerCard.h"
#include "ui/components/ProgressRing.h"
#include "ui/paintcache/SurfaceCache.h"
#include "ui/results/ReviewText.h"
#include "ui/theme/FocusRing.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harborlite {

namespace {

// The symbol box is this plus 2 pixels, both inside the icon circle and as the checkmark's
// trailing width.
constexpr qreal kSymbolPixels = 15;
// The spinner is a 16-pixel square ring drawn with a 2-pixel line.
constexpr qreal kSpinnerSide = 16;
constexpr qreal kSpinnerLine = 2;

} // namespace

CategorySummaryCard::CategorySummaryCard(ScanCategory category, const std::optional<CategoryResult>& result,
                                         bool isRunning, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , category_(category)
    , look_(look(category, result, isRunning))
    , action_(std::move(action))
    , titleFont_(TypeStyle::font(13, QFont::DemiBold))
    , statusFont_(TypeStyle::font(11, QFont::Normal))
    , sizeFont_(TypeStyle::font(12.5, QFont::Bold))
    , spinner_(new ProgressRing(0, kSpinnerLine, true, this))
    , focusRing_(new FocusRing(this))
{
    // Each card gets an object name built from its category's raw value, so cards can be told
    // apart by category.
    setObjectName(QStringLiteral("summaryCard_") + rawValue(category));
    setAccessibleName(look_.title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spinner_->setObjectName(QStringLiteral("cardSpinner"));
    spinner_->setFixedSize(int(kSpinnerSide), int(kSpinnerSide));
    // The spinner is a child widget rather than painted, so its visibility has to follow the
    // trailing element both here and in setState.
    spinner_->setVisible(look_.trailing == SummaryCardLook::Trailing::spinner);
    // An empty action is skipped rather than called, since calling an empty std::function throws.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) {
            action_();
        }
    });
}

SummaryCardLook CategorySummaryCard::look(ScanCategory category, const std::optional<CategoryResult>& result,
                                          bool isRunning)
{
    SummaryCardLook shown;
    shown.title = title(category);
    shown.symbol = symbol(category);
    // A missing result counts as zero items, which keeps the tint at accent.
    const int itemCount = result ? result->itemCount() : 0;
    // Only malware with at least one item turns the icon danger; every other category stays accent
    // even with findings.
    shown.statusTint = category == ScanCategory::malware && itemCount > 0 ? PaletteRole::danger : PaletteRole::accent;

    // Running wins over any result, so a rescan shows the spinner even when an earlier result
    // exists. Without a result the category's blurb shows with nothing trailing. A result with
    // items shows the count and the total size; an empty result shows a checkmark.
    if (isRunning) {
        shown.statusText = tr("Scanning\u2026");
        shown.trailing = SummaryCardLook::Trailing::spinner;
    } else if (!result) {
        shown.statusText = blurb(category);
    } else if (itemCount > 0) {
        shown.statusText = ReviewText::itemsFound(itemCount);
        shown.trailing = SummaryCardLook::Trailing::size;
        shown.sizeText = Format::byteText(result->totalSize());
    } else {
        shown.statusText = category == ScanCategory::malware ? tr("No threats found") : tr("Nothing to clean");
        shown.trailing = SummaryCardLook::Trailing::checkmark;
    }
    return shown;
}

void CategorySummaryCard::setState(const std::optional<CategoryResult>& result, bool isRunning)
{
    SummaryCardLook next = look(category_, result, isRunning);
    // An identical look returns early, so repeated updates during a scan neither relayout nor
    // repaint the card.
    if (next == look_) {
        return;
    }
    look_ = std::move(next);
    spinner_->setVisible(look_.trailing == SummaryCardLook::Trailing::spinner);
    placeSpinner();
    // The trailing element's width decides whether the title wraps.
    updateGeometry();
    update();
}

QSize CategorySummaryCard::sizeHint() const
{
    // The hint assumes a one-line title: the taller of the 38-pixel icon and the texts, plus 13
    // pixels above and below; texts of 32 give max(38, 32) + 26 = 64.
    const qreal texts = QFontMetricsF(titleFont_).height() + kTextSpacing + QFontMetricsF(statusFont_).height();
    const int height = int(std::ceil(std::max(kIconSide, texts))) + 2 * kPadding;
    return {250, height};
}

int CategorySummaryCard::titleLines(int width) const
{
    // At the card's current width the cached count is reused; any other width a layout probes is
    // measured fresh without touching the cache.
    return width == this->width() ? texts().titleLines : measureTitleLines(width);
}

int CategorySummaryCard::measureTitleLines(int width) const
{
    // Wraps the title in a very tall box as wide as the text area, at least 1 pixel so a squeezed
    // card still measures. It divides the height by the line spacing and rounds, so the result is
    // never below 1.
    const qreal textWidth = textRect(width).width();
    const QRectF wrapped =
        QFontMetricsF(titleFont_)
            .boundingRect(QRectF(0, 0, std::max<qreal>(1, textWidth), 1e6), Qt::TextWordWrap, look_.title);
    return std::max(1, static_cast<int>(std::lround(wrapped.height() / QFontMetricsF(titleFont_).lineSpacing())));
}

int CategorySummaryCard::heightForWidth(int width) const
{
    const QFontMetricsF title(titleFont_);
    // Each extra title line adds one line spacing. With two lines, say height 17 and spacing 18,
    // the title is 35; with a 14-pixel status and the 2-pixel gap the texts are 51, above the
    // icon, so the card is 51 + 26 = 77.
    const qreal titleHeight = title.height() + (titleLines(width) - 1) * title.lineSpacing();
    const qreal texts = titleHeight + kTextSpacing + QFontMetricsF(statusFont_).height();
    return int(std::ceil(std::max(kIconSide, texts))) + 2 * kPadding;
}

QRectF CategorySummaryCard::textRect(qreal width) const
{
    const qreal trailing = trailingWidth();
    // Text starts after padding, icon and spacing, 13 + 38 + 12 = 63, and ends before the trailing
    // element plus its spacing; a too-narrow card yields width 0, never negative.
    const qreal textLeft = kPadding + kIconSide + kSpacing;
    const qreal textRight = width - kPadding - (trailing > 0 ? trailing + kSpacing : 0);
    return {textLeft, 0, std::max<qreal>(0, textRight - textLeft), 0};
}

QSize CategorySummaryCard::minimumSizeHint() const
{
    return {int(kIconSide) + 2 * kPadding, sizeHint().height()};
}

qreal CategorySummaryCard::trailingWidth() const
{
    // The cache's trailing width is trusted only once it has been filled (width starts at -1) for
    // the same look; the card width does not matter, because the trailing width depends on the
    // look alone.
    return texts_.width >= 0 && texts_.look == look_ ? texts_.trailing : measureTrailingWidth();
}

qreal CategorySummaryCard::measureTrailingWidth() const
{
    // The checkmark takes the symbol box and the size takes its text's advance in the bold size
    // font.
    switch (look_.trailing) {
    case SummaryCardLook::Trailing::nothing:
        return 0;
    case SummaryCardLook::Trailing::spinner:
        return kSpinnerSide;
    case SummaryCardLook::Trailing::checkmark:
        return kSymbolPixels + 2;
    case SummaryCardLook::Trailing::size:
        return QFontMetricsF(sizeFont_).horizontalAdvance(look_.sizeText);
    }
    return 0;
}

const CategorySummaryCard::Texts& CategorySummaryCard::texts() const
{
    // The cache is valid only for the same card width and look, so setState and resizes invalidate
    // it by changing one of them.
    if (texts_.width == width() && texts_.look == look_) {
        return texts_;
    }
    // Counts each rebuild, as textsMeasured reports.
    ++textsMeasured_;
    // The trailing width and look must be stored before measureTitleLines runs, because textRect
    // inside it reads trailingWidth, which then finds the fresh cached value.
    texts_.trailing = measureTrailingWidth();
    texts_.look = look_;
    texts_.width = width();
    texts_.titleLines = measureTitleLines(width());
    const qreal textWidth = textRect(width()).width();
    const Qt::LayoutDirection direction = layoutDirection();
    // A single-line title is shaped once here; a wrapped title is left empty and laid out by
    // drawText in paintEvent.
    texts_.title = texts_.titleLines == 1
        ? ShapedText(look_.title, titleFont_, Qt::AlignLeft | Qt::AlignVCenter, direction)
        : ShapedText();
    // The status is elided to the text width, so it is cut with an ellipsis rather than wrapping.
    texts_.status = ShapedText(QFontMetricsF(statusFont_).elidedText(look_.statusText, Qt::ElideRight, textWidth),
                               statusFont_, Qt::AlignLeft | Qt::AlignVCenter, direction);
    texts_.size = ShapedText(look_.sizeText, sizeFont_, Qt::AlignRight | Qt::AlignVCenter, direction);
    return texts_;
}

void CategorySummaryCard::placeSpinner()
{
    // Keeps the spinner at the trailing edge inside the padding, centred vertically.
    spinner_->move(width() - kPadding - int(kSpinnerSide), (height() - int(kSpinnerSide)) / 2);
}

void CategorySummaryCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeSpinner();
}

void CategorySummaryCard::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Hover changes only the fill and the border, so a repaint is enough and no relayout is
    // needed.
    isHovering_ = true;
    update();
}

void CategorySummaryCard::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    isHovering_ = false;
    update();
}

void CategorySummaryCard::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    // Layers from back to front: fill, focus ring, icon, texts and trailing element, with the
    // border last so it lies over everything.
    InnerCard::paintFill(painter, bounds, kCornerRadius, isHovering_, appearance);
    if (focusRing_->isShown()) {
        FocusRing::paintWithin(painter, bounds, kCornerRadius, appearance);
    }

    const QColor tint = Palette::color(look_.statusTint).resolve(appearance);
    const qreal middle = bounds.height() / 2;
    const QRectF circle(kPadding, middle - kIconSide / 2, kIconSide, kIconSide);
    // The icon circle is the tint faded to 0.15 and centred at the left padding; the symbol over
    // it uses the full tint.
    SurfaceCache::disc(painter, circle, Shapes::faded(tint, kIconFillOpacity));
    const qreal symbolSide = kSymbolPixels + 2;
    Symbols::paint(
        painter,
        QRectF(circle.center().x() - symbolSide / 2, circle.center().y() - symbolSide / 2, symbolSide, symbolSide),
        look_.symbol, tint);

    const Texts& shown = texts();
    const qreal trailing = trailingWidth();
    const QRectF textArea = textRect(bounds.width());
    const qreal textLeft = textArea.left();
    const qreal textWidth = textArea.width();
    const QFontMetricsF titleMetrics(titleFont_);
    const QFontMetricsF statusMetrics(statusFont_);
    // The same height heightForWidth computes, so the title and status block is centred on the
    // card's middle.
    const qreal titleHeight = titleMetrics.height() + (shown.titleLines - 1) * titleMetrics.lineSpacing();
    const qreal textsHeight = titleHeight + kTextSpacing + statusMetrics.height();
    const qreal top = middle - textsHeight / 2;

    const QRectF titleRect(textLeft, top, textWidth, titleHeight);
    painter.setPen(Palette::ink().resolve(appearance));
    if (shown.titleLines == 1) {
        shown.title.draw(painter, titleRect);
    } else {
        painter.setFont(titleFont_);
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, look_.title);
    }
    painter.setPen(Palette::inkSecondary().resolve(appearance));
    shown.status.draw(painter, QRectF(textLeft, top + titleHeight + kTextSpacing, textWidth, statusMetrics.height()));

    // The trailing area ends at the right padding and is as wide as the trailing element; the
    // spinner is not painted here because it draws itself as a child widget.
    const QRectF trailingRect(bounds.width() - kPadding - trailing, 0, trailing, bounds.height());
    if (look_.trailing == SummaryCardLook::Trailing::checkmark) {
        Symbols::paint(painter, QRectF(trailingRect.left(), middle - symbolSide / 2, symbolSide, symbolSide),
                       QStringLiteral("checkmark.circle.fill"), Palette::accent().resolve(appearance));
    } else if (look_.trailing == SummaryCardLook::Trailing::size) {
        painter.setPen(Palette::accentDeep().resolve(appearance));
        shown.size.draw(painter, trailingRect);
    }

    InnerCard::paintBorder(painter, bounds, kCornerRadius, isHovering_, appearance);
}

} // namespace harborlite
