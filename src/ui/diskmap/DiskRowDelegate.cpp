/*
 * Paints each row of a disk column's list: a right-aligned size, a folder or document symbol, the
 * name elided in the middle, and a chevron for folders, over an optional rounded mint background.
 * DiskColumnsPresentation::rowLook picks the colours, the size text and its weight from the row's
 * size, the model's total, selection and hover. The model must be a DiskEntryModel, or nothing is
 * drawn. Symbol pixmaps are cached by name, colour, pixel size and device ratio, and tooltips are
 * rewritten through toolTipMarkup.
 */
#include "ui/diskmap/DiskRowDelegate.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "ui/diskmap/DiskColumnsPresentation.h"
#include "ui/diskmap/DiskEntryModel.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace harborlite {

namespace {

QFont sizeFont(QFont::Weight weight)
{
    return TypeStyle::font(DiskRowDelegate::kSizeTextPixels, weight);
}

QFont nameFont()
{
    return TypeStyle::font(DiskRowDelegate::kNameTextPixels, QFont::Normal);
}

} // namespace

// The fonts are built once per delegate rather than on each paint.
DiskRowDelegate::DiskRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , regularSize_(sizeFont(QFont::Normal))
    , semiboldSize_(sizeFont(QFont::DemiBold))
    , name_(nameFont())
{
}

int DiskRowDelegate::rowHeight()
{
    // Computed once per process from the tallest of the semibold size font, the name font and the
    // icon, padded above and below and followed by kRowGap; a later font change does not alter it.
    static const int height = [] {
        const int text = std::max({QFontMetrics(sizeFont(QFont::DemiBold)).height(), QFontMetrics(nameFont()).height(),
                                   static_cast<int>(std::ceil(kIconSide))});
        return 2 * kVerticalPadding + text + kRowGap;
    }();
    return height;
}

QSize DiskRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row has the same height and takes the width the view gives it.
    return {option.rect.width(), rowHeight()};
}

void DiskRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* entries = qobject_cast<const DiskEntryModel*>(index.model());
    // A model of another type, or a row without a node, paints nothing.
    const DiskNode* node = entries != nullptr ? entries->node(index.row()) : nullptr;
    if (node == nullptr) {
        return;
    }
    const Appearance appearance = Palette::appearance(option.widget);
    const DiskColumnsPresentation::RowLook look = DiskColumnsPresentation::rowLook(
        node->size, entries->total(), entries->isSelected(index.row()), option.state.testFlag(QStyle::State_MouseOver));
    // Without a paint device, symbols render at ratio 1.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
    // The bottom kRowGap pixels stay unpainted and separate the rows.
    const QRect row = option.rect.adjusted(0, 0, 0, -kRowGap);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A background is drawn only when rowLook returns an opacity.
    if (look.backgroundOpacity) {
        painter->fillPath(Shapes::roundedRect(QRectF(row), kCornerRadius),
                          Shapes::faded(Palette::mint().resolve(appearance), *look.backgroundOpacity));
    }

    const QRect inner = row.adjusted(kSidePadding, kVerticalPadding, -kSidePadding, -kVerticalPadding);
    const QRect sizeBox(inner.left(), inner.top(), kSizeWidth, inner.height());
    painter->setFont(look.sizeSemibold ? semiboldSize_ : regularSize_);
    painter->setPen(Palette::color(look.sizeRole).resolve(appearance));
    painter->drawText(sizeBox, Qt::AlignRight | Qt::AlignVCenter, look.sizeText);

    const qreal middle = inner.top() + inner.height() / 2.0;
    // QRect::right() is left + width − 1, hence the +1 to reach the size box's outer edge before
    // the spacing.
    const qreal iconLeft = sizeBox.right() + 1 + kSpacing;
    painter->drawPixmap(QPointF(iconLeft, middle - kIconSide / 2),
                        symbol(node->isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc"), kIconSide,
                               Palette::color(look.iconRole).resolve(appearance), ratio));

    int nameRight = inner.right() + 1;
    if (node->isDirectory) {
        const QColor chevron = Shapes::faded(Palette::color(look.chevronRole).resolve(appearance), look.chevronOpacity);
        const qreal chevronLeft = inner.right() + 1 - kChevronSide;
        painter->drawPixmap(QPointF(chevronLeft, middle - kChevronSide / 2),
                            symbol(QStringLiteral("chevron.right"), kChevronSide, chevron, ratio));
        // The name stops kMinimumGap short of the chevron, or short of the inner edge for files.
        nameRight = static_cast<int>(std::floor(chevronLeft)) - kMinimumGap;
    } else {
        nameRight -= kMinimumGap;
    }
    const int nameLeft = static_cast<int>(std::ceil(iconLeft + kIconSide)) + kSpacing;
    // Clamped to zero so that a narrow column yields an empty box rather than a negative width.
    const QRect nameBox(nameLeft, inner.top(), std::max(0, nameRight - nameLeft), inner.height());
    painter->setFont(name_);
    painter->setPen(Palette::ink().resolve(appearance));
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(name_).elidedText(name, Qt::ElideMiddle, nameBox.width()));
    painter->restore();
}

bool DiskRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    // Only tooltips on valid indexes are handled here; other help events go to the base class.
    if (event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QToolTip::showText(event->globalPos(),
                       DiskColumnsPresentation::toolTipMarkup(index.data(Qt::ToolTipRole).toString()), view,
                       option.rect);
    return true;
}

const QPixmap& DiskRowDelegate::symbol(const QString& name, qreal side, const QColor& color,
                                       qreal devicePixelRatio) const
{
    // The key holds device pixels, so one symbol drawn at different ratios gets separate entries;
    // for example, side 12.5 at ratio 2 gives ceil(25) = 25 pixels.
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * devicePixelRatio)));
    const PictureKey key{PictureLook::of(u"symbol", name, color), QSize(pixels, pixels), devicePixelRatio};
    auto found = symbols_.find(key);
    if (found == symbols_.end()) {
        found = symbols_.insert(key, Symbols::pixmap(name, side, color, devicePixelRatio));
    }
    return *found;
}

} // namespace harborlite
