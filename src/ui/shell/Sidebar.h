#pragma once

#include "model/Route.h"
#include "model/ScanSession.h"
#include "ui/scheduling/CoalescedRefresh.h"

#include <QWidget>

#include <map>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace harborlite {

class AppModel;
class MonitorFeed;
class SidebarRow;
class StorageFooter;

// The window's left column: the brand block, the destinations in their four
// sections with badges summing up the latest results, and the storage footer.
// The selected row is the model's route, and a click sets it; the badges read
// the scan session's results, the footer the monitor feed's snapshot.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 216;
    static constexpr int kIdealWidth = 232;
    static constexpr int kMaximumWidth = 280;

    Sidebar(AppModel& model, const ScanSession& scans, const MonitorFeed& feed, QWidget* parent = nullptr);

    // The badge of a route's row for these results, if it has one.
    static std::optional<QString> badge(Route route, const ScanSession::Results& results);

    // The width the column opens at: what the widest title needs beside a
    // badge as wide as any is likely to be, between kIdealWidth and
    // kMaximumWidth.
    static int openingWidth();

    // The gap between sections in a list `available` tall whose titles and
    // rows take `content` with no gaps: 18, less (never below 8) when that
    // would leave the last row cut under the storage footer.
    static int sectionGap(int available, int content, int sections);
    static constexpr int kSectionGap = 18;
    static constexpr int kSmallestSectionGap = 8;
    static constexpr int kListBottomInset = 16;

    SidebarRow* row(Route route) const { return rows_.at(route); }
    StorageFooter* footer() const { return footer_; }
    QScrollArea* list() const { return scroll_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitSections();

    void scheduleRefresh();
    void refresh();

    AppModel& model_;
    const ScanSession& scans_;
    const MonitorFeed& feed_;
    std::map<Route, SidebarRow*> rows_;
    QWidget* listContent_;
    QVBoxLayout* sections_ = nullptr;
    QScrollArea* scroll_;
    StorageFooter* footer_;
    CoalescedRefresh refresher_{this, [this] { refresh(); }};
};

} // namespace harborlite
