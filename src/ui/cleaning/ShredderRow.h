#pragma once

#include "engine/models/ScanItem.h"
#include "ui/components/InnerCard.h"
#include "ui/desktop/ScreenServices.h"

#include <functional>

class QLabel;

namespace harborlite {

class PlainSymbolButton;
class RoleLabel;

// One target of the Shredder: its icon, name and folder (and, for a link, that
// only the link goes), its size and a button that takes it off the list.
class ShredderRow : public InnerCard {
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 11;
    static constexpr int kIconSide = 18;

    ShredderRow(const ScanItem& item, std::function<void()> remove, const ScreenServices& services,
                QWidget* parent = nullptr);

    const ScanItem& item() const { return item_; }
    // Draws the file's icon as the desktop gives it now: the first may be a
    // placeholder until the file's kind is known, and whoever hears that it
    // is calls this again.
    void showIcon();
    RoleLabel* sizeLabel() const { return size_; }
    // The link's note; none for anything but a link.
    RoleLabel* linkNote() const { return linkNote_; }
    PlainSymbolButton* removeButton() const { return remove_; }

private:
    ScanItem item_;
    std::function<QIcon(const QString& path)> iconForFile_;
    QLabel* icon_;
    RoleLabel* size_;
    RoleLabel* linkNote_ = nullptr;
    PlainSymbolButton* remove_;
};

} // namespace harborlite
