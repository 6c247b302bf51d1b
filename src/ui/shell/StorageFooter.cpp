/*
 * Paints the storage card: a header with a label and the used percentage, a bar for the used
 * fraction, and a caption with free and total sizes. setDisk turns raw byte counts into Figures
 * and repaints only the parts whose text or bar changed, using places() for the same rectangles
 * paintEvent draws into. Shaped texts are kept in caches reused until their text changes, and
 * dropped on font or language changes. The bar's drawn fraction, barFraction_, can trail the
 * figures while the move would be too small to see.
 */
#include "ui/shell/StorageFooter.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "shared/Formatting.h"
#include "ui/theme/GlassSurface.h"
#include "ui/theme/TypeStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harborlite {

namespace {

constexpr int kSpacing = 7;

QFont labelFont()
{
    return TypeStyle::font(11, QFont::DemiBold);
}
QFont percentFont()
{
    return TypeStyle::font(11, QFont::Bold);
}
QFont captionFont()
{
    return TypeStyle::font(10, QFont::Normal);
}

} // namespace

QString StorageFooter::Figures::caption() const
{
    return StorageFooter::tr("%1 free of %2").arg(freeText, totalText);
}

StorageFooter::Figures StorageFooter::figures(qint64 free, qint64 total)
{
    Figures made;
    // Used share: total minus free, clamped at 0, over total; 0 when total is 0 or below. E.g.
    // free 250, total 1000 gives 0.75.
    made.fraction = total > 0 ? static_cast<double>(std::max<qint64>(0, total - free)) / static_cast<double>(total) : 0;
    made.percentText = Format::percent(made.fraction);
    made.freeText = Format::byteText(free);
    made.totalText = Format::byteText(total);
    return made;
}

qreal StorageFooter::fillWidth(qreal trackWidth, double fraction)
{
    // The fill never drops below kShortestFill, so an empty disk still shows a sliver; paintEvent
    // caps it at the track's width.
    return std::max(kShortestFill, trackWidth * fraction);
}

StorageFooter::StorageFooter(QWidget* parent)
    : QWidget(parent)
    , figures_(figures(0, 0))
{
    setObjectName(QStringLiteral("storageFooter"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StorageFooter::setDisk(qint64 free, qint64 total)
{
    Figures next = figures(free, total);
    // Equal figures change nothing and repaint nothing.
    if (next == figures_) {
        return;
    }
    const Places at = places();
    // A part's rect is taken only when its text changed; an empty QRectF adds nothing to the union
    // below.
    const QRectF header = next.percentText != figures_.percentText ? at.header : QRectF();
    // The pixel change of the fill between the fraction last drawn and the new one.
    const qreal shift = fillWidth(at.track.width(), next.fraction) - fillWidth(at.track.width(), barFraction_);
    // The bar repaints when the shift in device pixels reaches Shapes::kUnseenShift, or when the
    // track has no width yet. E.g. a 200-pixel track at ratio 2 going from 0.500 to 0.501 moves
    // 0.2 pixels, 0.4 device pixels.
    const bool barMoves = at.track.width() <= 0 || std::abs(shift) * devicePixelRatioF() >= Shapes::kUnseenShift;
    const QRectF track = barMoves ? at.track : QRectF();
    const QRectF caption = next.caption() != figures_.caption() ? at.caption : QRectF();
    if (barMoves) {
        // barFraction_ advances only with a visible move; because the shift is measured from it,
        // small steps add up until they show.
        barFraction_ = next.fraction;
    }
    figures_ = std::move(next);
    // Repaints only the union of the parts that changed.
    update(header.united(track).united(caption).toAlignedRect());
}

void StorageFooter::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) {
        // Dropping the shaped texts and the caption width makes the next paint reshape all three
        // and elide the caption again in the new font or language.
        label_.reset();
        percent_.reset();
        caption_.reset();
        captionWidth_ = -1;
    }
    QWidget::changeEvent(event);
}

StorageFooter::Places StorageFooter::places() const
{
    // Header, track and caption stack down the padded content with 7 pixels between them, matching
    // sizeHint's height.
    const QRectF content = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int header = std::max(QFontMetrics(labelFont()).height(), QFontMetrics(percentFont()).height());
    const QRectF headerRect(content.left(), content.top(), content.width(), header);
    const QRectF track(content.left(), headerRect.bottom() + kSpacing, content.width(), kBarHeight);
    const QRectF caption(content.left(), track.bottom() + kSpacing, content.width(),
                         QFontMetrics(captionFont()).height());
    return {headerRect, track, caption};
}

const ShapedText& StorageFooter::shaped(std::optional<ShapedText>& kept, const QString& text, const QFont& font,
                                        int flags)
{
    // Reshapes only when nothing is kept or the text differs; textShapings_ counts each reshaping.
    if (!kept || kept->text() != text) {
        kept = ShapedText(text, font, flags);
        ++textShapings_;
    }
    return *kept;
}

QSize StorageFooter::sizeHint() const
{
    const int header = std::max(QFontMetrics(labelFont()).height(), QFontMetrics(percentFont()).height());
    const int caption = QFontMetrics(captionFont()).height();
    // The stacked parts plus padding top and bottom; 180 is a nominal width.
    const int height = kPadding + header + kSpacing + static_cast<int>(kBarHeight) + kSpacing + caption + kPadding;
    return {180, height};
}

QSize StorageFooter::minimumSizeHint() const
{
    return {2 * kPadding + 60, sizeHint().height()};
}

void StorageFooter::paintEvent(QPaintEvent* event)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect();
    // The glass card is painted on every paint; only the parts meeting the dirty rect are drawn
    // over it.
    GlassSurface::paint(painter, card, kCornerRadius, appearance);

    const Places at = places();
    const QRect dirty = event->rect();

    if (dirty.intersects(at.header.toAlignedRect())) {
        painter.setPen(Palette::inkSecondary().resolve(appearance));
        // Label and percentage share the header rect, one aligned left, the other right.
        shaped(label_, tr("Storage"), labelFont(), Qt::AlignLeft | Qt::AlignVCenter).draw(painter, at.header);
        painter.setPen(Palette::accentDeep().resolve(appearance));
        shaped(percent_, figures_.percentText, percentFont(), Qt::AlignRight | Qt::AlignVCenter)
            .draw(painter, at.header);
    }

    if (dirty.intersects(at.track.toAlignedRect())) {
        painter.fillPath(Shapes::capsule(at.track), Palette::hairline().resolve(appearance));
        const QRectF fill(at.track.left(), at.track.top(),
                          std::min(at.track.width(), fillWidth(at.track.width(), barFraction_)), kBarHeight);
        painter.fillPath(Shapes::capsule(fill), Palette::accentGradient(fill, appearance));
    }

    if (dirty.intersects(at.caption.toAlignedRect())) {
        // Cut only when the caption or the room for it changed, and only
        // when the whole caption does not fit.
        const QString caption = figures_.caption();
        const int width = static_cast<int>(at.caption.width());
        const int flags = Qt::AlignLeft | Qt::AlignVCenter;
        if (caption != captionSource_ || width != captionWidth_) {
            captionSource_ = caption;
            captionWidth_ = width;
            // captionSource_ is compared rather than caption_'s text, since caption_ may hold the
            // elided form; an overlong caption is replaced by its elided text.
            if (shaped(caption_, caption, captionFont(), flags).naturalWidth() > width) {
                shaped(caption_, QFontMetrics(captionFont()).elidedText(caption, Qt::ElideRight, width), captionFont(),
                       flags);
            }
        }
        painter.setPen(Palette::inkTertiary().resolve(appearance));
        // caption_ is filled by this paint or an earlier one; after a font reset the width of -1
        // forces the branch above to fill it again.
        caption_->draw(painter, at.caption);
    }
}

} // namespace harborlite
