/*
 * Lays out one Shredder target as a card row: its icon, then a column with the name, the
 * middle-elided folder and, for links only, a wrapping warning note, then its size and a remove
 * button. The row keeps a copy of the item and of the icon lookup, so showIcon can redraw the icon
 * later. The remove button only runs the callback it was given; changing the list is up to the
 * caller.
 */
#include "ui/cleaning/ShredderRow.h"

#include "shared/Formatting.h"
#include "ui/cleaning/ShredderPresentation.h"
#include "ui/components/PlainSymbolButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace harborlite {

ShredderRow::ShredderRow(const ScanItem& item, std::function<void()> remove, const ScreenServices& services,
                         QWidget* parent)
    : InnerCard(kCornerRadius, false, parent)
    , item_(item)
    , iconForFile_(services.iconForFile)
    , icon_(new QLabel)
    , size_(new RoleLabel(Format::byteText(item.size), Palette::inkSecondary(), TypeStyle::font(11, QFont::Medium)))
    , remove_(new PlainSymbolButton(QStringLiteral("xmark.circle.fill"), 12, Palette::inkTertiary()))
{
    setObjectName(QStringLiteral("shredderRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(9);

    showIcon();
    icon_->setFixedSize(kIconSide, kIconSide);
    row->addWidget(icon_);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    auto* name = new RoleLabel(item.displayName, Palette::ink(), TypeStyle::rowTitle());
    name->setElidedOnOneLine(true);
    // A missing origin shows as an empty line with an empty tooltip. Middle elision keeps both
    // ends of a long folder path visible.
    auto* origin = new RoleLabel(item.origin.value_or(QString()), Palette::inkTertiary(), TypeStyle::rowDetail());
    origin->setElidedOnOneLine(true, Qt::ElideMiddle);
    origin->setToolTip(item.origin.value_or(QString()));
    texts->addWidget(name);
    texts->addWidget(origin);
    // linkNote_ stays null unless linkNote returns text, which is how callers tell link rows from
    // the rest.
    if (const std::optional<QString> note = ShredderPresentation::linkNote(item)) {
        linkNote_ = new RoleLabel(*note, Palette::warning(), TypeStyle::rowDetail());
        linkNote_->setObjectName(QStringLiteral("linkNote"));
        linkNote_->setWordWrap(true);
        texts->addWidget(linkNote_);
    }
    // Stretch 1 gives the text column all spare width, so the size and button keep their natural
    // width at the right.
    row->addLayout(texts, 1);
    row->addSpacing(8);
    row->addWidget(size_);
    remove_->setObjectName(QStringLiteral("removeTargetButton"));
    remove_->setAccessibleName(tr("Remove %1 from the list").arg(item.displayName));
    row->addWidget(remove_);
    // The callback is moved into the lambda, so the connection owns it for as long as it lives.
    connect(remove_, &QAbstractButton::clicked, this, [remove = std::move(remove)] { remove(); });
}

void ShredderRow::showIcon()
{
    // Without an icon provider, the empty icon yields an empty pixmap, and the label stays a blank
    // kIconSide square.
    const QIcon fileIcon = iconForFile_ ? iconForFile_(item_.url) : QIcon();
    icon_->setPixmap(fileIcon.pixmap(kIconSide, kIconSide));
}

} // namespace harborlite
