#pragma once

#include "ui/cleaning/ShredderTargets.h"
#include "ui/desktop/ScreenServices.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <utility>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace harborlite {

class ConfirmDialog;
class DropZone;
class PrimaryActionBar;
class ScreenFrame;
class ScreenHeader;
class ShredderRow;
class SystemTools;

// The Shredder: files and folders dropped on the zone or picked in the
// chooser are measured off the GUI thread and listed in the order they came;
// after a confirmation they are overwritten and deleted (the tools run the
// removal engine in shred mode), and the outcome is the window's banner,
// raised even when the screen is gone by then. A measurement adds its own
// row in its place and nothing else is made again, so thousands of files
// added at once cost in proportion to their number.
class ShredderView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kListMaxHeight = 260;

    ShredderView(SystemTools& tools, const ScreenServices& services, QWidget* parent = nullptr);

    // Adds locations in order (the duplicate rule applied), to be listed once measured.
    void add(const QStringList& paths);
    // Shows the confirmation for the listed targets; refused while one is
    // still measured. Its destructive button shreds the targets it named.
    void confirmShred();
    // Shreds the named targets that are still listed, nothing added since.
    void shred(const QSet<QUuid>& named);

    const ShredderTargets& targets() const { return targets_; }
    // A shred runs; the tools keep it, so a screen made anew sees it too.
    bool isShredding() const;
    DropZone* dropZone() const { return dropZone_; }
    QScrollArea* fileList() const { return list_; }
    PrimaryActionBar* actionBar() const { return bar_; }
    // The confirmation while it is open.
    ConfirmDialog* confirmation() const;
    // The rows, in the list's order.
    QList<ShredderRow*> rows() const;

private:
    void chooseFiles();
    void measured(const QString& path, const std::optional<ShredderTargets::Measurement>& measurement);
    // Adds the rows of the targets listed since it last ran, a few dozen in
    // each turn of the event loop.
    void showArrivals();
    ShredderRow* addRow(const ShredderTargets::Listed& listed);
    // Takes the rows of these targets off the list.
    void removeRows(const QSet<QUuid>& ids);
    void iconsArrived(const QStringList& paths);
    void runEnded(const QSet<QUuid>& ran);
    void refresh();

    SystemTools& tools_;
    ScreenServices services_;
    ShredderTargets targets_;
    ScreenFrame* frame_;
    ScreenHeader* header_ = nullptr;
    DropZone* dropZone_;
    QScrollArea* list_;
    QWidget* listColumn_;
    QVBoxLayout* rowsLayout_;
    PrimaryActionBar* bar_ = nullptr;
    QPointer<ConfirmDialog> confirmation_;
    // The rows by their targets' places, in the list's order.
    std::vector<std::pair<quint64, ShredderRow*>> rows_;
    // Listed, their rows not made yet: measurements that end together are
    // shown together, the list laid out once for all of them.
    std::deque<ShredderTargets::Listed> arrivals_;
    QHash<QString, ShredderRow*> rowOfPath_;
};

} // namespace harborlite
