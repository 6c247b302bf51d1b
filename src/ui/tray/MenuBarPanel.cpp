/*
 * Builds the tray's pop-up panel as four padded sections (header, monitor rows, heaviest
 * processes, actions) divided by hairlines, and keeps it in step with the stores. Store and
 * smart-scan notifications only request a coalesced refresh. refresh() then reads uptime, monitor
 * readings, processes, scan state and task availability afresh in one pass. open() sets the
 * anchor, refreshes, sizes the panel to its content and places it through the pure placement().
 * Showing starts the repeating process sample and hiding stops it and emits closed(). Process rows
 * are added or deleted only when their number changes, and a resize re-places the visible panel.
 */
#include "ui/tray/MenuBarPanel.h"

#include "engine/system/MaintenanceService.h"
#include "model/MonitorFeed.h"
#include "model/ScanSession.h"
#include "model/SystemTools.h"
#include "paint/BrandMark.h"
#include "paint/Shapes.h"
#include "shared/Formatting.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/HairlineDivider.h"
#include "ui/components/PlainSymbolButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/monitor/FeedViewer.h"
#include "ui/monitor/ModelMonitorInputs.h"
#include "ui/monitor/ProcessDot.h"
#include "ui/theme/MenuStyle.h"
#include "ui/theme/TypeStyle.h"
#include "ui/tray/PanelMonitorRow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace harborlite {

namespace {

constexpr qreal kTileSide = 24;
constexpr qreal kTileRadius = 8;
constexpr qreal kMarkSide = 14;
constexpr qreal kMarkThickness = 0.24;
constexpr int kMenuButtonWidth = 30;
constexpr qreal kMenuSymbolSide = 15;

// The product's mark in white on the accent gradient's rounded tile.
class BrandTile : public QWidget {
public:
    // The fixed size keeps the header row from stretching the tile.
    explicit BrandTile(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("brandTile"));
        setFixedSize(static_cast<int>(kTileSide), static_cast<int>(kTileSide));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(rect());
        // The gradient is computed over the tile's own rect and resolved for the widget's
        // appearance, so it follows a light or dark change at the next paint.
        painter.fillPath(Shapes::roundedRect(tile, kTileRadius),
                         Palette::accentGradient(tile, Palette::appearance(this)));
        QRectF mark(0, 0, kMarkSide, kMarkSide);
        // A 14-wide mark centred in the 24-wide tile leaves 5 pixels on each side.
        mark.moveCenter(tile.center());
        BrandMark::paint(painter, mark, kMarkThickness, Qt::white, BrandMark::kSweep);
    }
};

// The build functions return widgets without a parent; reparenting here makes the box own the
// content, so it is deleted with the panel.
QWidget* padded(QWidget* content, int horizontal, int vertical, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    layout->setSpacing(0);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

// An unchanged reading leaves the label untouched, so a refresh where nothing moved changes no
// text.
void setTextIfChanged(RoleLabel* label, const QString& text)
{
    if (label->text() != text) {
        label->setText(text);
    }
}

} // namespace

// Kinds keep their order in allCases. buildRows writes rows_[i] for each one, so this must yield
// no more kinds than the six slots of rows_.
std::vector<MonitorKind> MenuBarPanel::panelKinds()
{
    std::vector<MonitorKind> kinds;
    std::copy_if(MonitorKinds::allCases.begin(), MonitorKinds::allCases.end(), std::back_inserter(kinds),
                 [](MonitorKind kind) { return kind != MonitorKind::processes; });
    return kinds;
}

QString MenuBarPanel::statusLine(double uptime)
{
    // Zero, negative and NaN uptimes all fail this test and show "Monitoring".
    if (uptime > 0) {
        return QCoreApplication::translate("MenuBarPanel", "Up %1").arg(Format::duration(uptime));
    }
    return QCoreApplication::translate("MenuBarPanel", "Monitoring");
}

// A linear search that returns a copy of the first match. An absent id gives nullopt, which
// disables the menu item and makes runTask do nothing.
std::optional<MaintenanceTask> MenuBarPanel::task(const QList<MaintenanceTask>& tasks, const QString& id)
{
    const auto found =
        std::find_if(tasks.begin(), tasks.end(), [&id](const MaintenanceTask& task) { return task.id == id; });
    if (found == tasks.end()) {
        return std::nullopt;
    }
    return *found;
}

QPoint MenuBarPanel::placement(const QRect& tray, const QSize& size, const QRect& screen)
{
    // The gap stays between the panel and every edge of the area; where the
    // panel does not fit with it, the gap shrinks, never the panel.
    const auto fit = [](int position, int start, int room, int length) {
        // Example: a 1920-wide area and a 348-wide panel give margin 6 and x in [6, 1566]. Room
        // 350 gives margin 1, so x is fixed at start+1. Room 300 gives margin 0 and both bounds 0,
        // so the panel starts at the edge and overruns the far side. The std::max keeps the upper
        // bound no lower than the lower one, which std::clamp requires.
        const int margin = std::clamp((room - length) / 2, 0, kGap);
        return std::clamp(position, start + margin, std::max(start + margin, start + room - margin - length));
    };
    const auto fitX = [&](int x) { return fit(x, screen.left(), screen.width(), size.width()); };
    const auto fitY = [&](int y) { return fit(y, screen.top(), screen.height(), size.height()); };
    if (tray.isEmpty()) {
        // QRect::right() is left+width-1, hence the +1. Without a tray rect the panel sits the gap
        // in from the top-right corner.
        return {fitX(screen.right() + 1 - kGap - size.width()), fitY(screen.top() + kGap)};
    }
    const int x = fitX(tray.center().x() - size.width() / 2);
    const int below = tray.bottom() + 1 + kGap;
    // Below the icon only when the gap to the area's bottom also fits. Example: a tray bottom of
    // 23 gives below 30, and a 400-tall panel needs 436 <= bottom+1.
    if (below + size.height() + kGap <= screen.bottom() + 1) {
        return {x, below};
    }
    // Otherwise the panel ends the gap above the icon; fitY clamps it back into the area if even
    // that does not fit.
    return {x, fitY(tray.top() - kGap - size.height())};
}

// Qt::Popup makes the panel close on a click outside it. processRefresh_ asks for a process sample
// every 5000 ms, but only from showEvent to hideEvent.
MenuBarPanel::MenuBarPanel(MonitorStores stores, std::function<void(Route)> showRoute, QList<MaintenanceTask> tasks,
                           QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , stores_(stores)
    , showRoute_(std::move(showRoute))
    , tasks_(std::move(tasks))
    , processRefresh_([this] { stores_.tools.refreshProcesses(); }, [] { return kRefreshMilliseconds; }, this)
{
    setObjectName(QStringLiteral("menuBarPanel"));
    setWindowTitle(QStringLiteral("Harborlite"));
    // A click on the tray icon while the panel is open only closes it.
    setAttribute(Qt::WA_NoMouseReplay);
    // The panel is no main window: closing it never ends the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The width is fixed; the height follows the content through adjustSize().
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The build functions set the member pointers that refresh() uses, so all of them must run
    // before the refresh() at the end.
    column->addWidget(padded(buildHeader(), 14, 11, this));
    column->addWidget(new HairlineDivider(Qt::Horizontal, this));
    column->addWidget(padded(buildRows(), 14, 12, this));
    column->addWidget(new HairlineDivider(Qt::Horizontal, this));
    column->addWidget(padded(buildProcesses(), 14, 11, this));
    column->addWidget(new HairlineDivider(Qt::Horizontal, this));
    column->addWidget(padded(buildActions(), 14, 11, this));

    // Notifications only request; refresher_ coalesces a burst of them into one later refresh().
    const auto request = [this] { refresher_.request(); };
    watchMonitorInputs(stores_, this, request);
    connect(&stores_.scans, &ScanSession::isSmartScanningChanged, this, request);
    // Parented to the panel, so it lives exactly as long as the panel.
    new FeedViewer(stores_.feed, this);
    // Fills the panel at once instead of waiting for the first notification.
    refresh();
}

MenuBarPanel::~MenuBarPanel()
{
    unwatchMonitorInputs(stores_, this);
}

QWidget* MenuBarPanel::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addWidget(new BrandTile(header), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new RoleLabel(QStringLiteral("Harborlite"), Palette::ink(), TypeStyle::font(13, QFont::Bold), header);
    name->setObjectName(QStringLiteral("productName"));
    // Empty until refresh() writes the status line.
    status_ = new RoleLabel(QString(), Palette::inkTertiary(), TypeStyle::font(10, QFont::Normal), header);
    status_->setObjectName(QStringLiteral("status"));
    texts->addWidget(name);
    texts->addWidget(status_);
    row->addLayout(texts);
    row->addStretch(1);
    return header;
}

QWidget* MenuBarPanel::buildRows()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    const std::vector<MonitorKind> kinds = panelKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        rows_[i] = new PanelMonitorRow(kinds[i], box);
        column->addWidget(rows_[i]);
    }
    return box;
}

QWidget* MenuBarPanel::buildProcesses()
{
    auto* box = new QWidget;
    // Kept so that addProcessRow() can append rows under the heading and the sampling label.
    processLayout_ = new QVBoxLayout(box);
    processLayout_->setContentsMargins(0, 0, 0, 0);
    processLayout_->setSpacing(5);
    auto* heading =
        new RoleLabel(tr("HEAVIEST PROCESSES"), Palette::inkTertiary(), TypeStyle::font(9, QFont::Bold), box);
    heading->setObjectName(QStringLiteral("processHeading"));
    // Shown until a sample holds at least one process; showProcesses() hides it then.
    sampling_ = new RoleLabel(tr("Sampling\u2026"), Palette::inkTertiary(), TypeStyle::font(11, QFont::Normal), box);
    sampling_->setObjectName(QStringLiteral("sampling"));
    processLayout_->addWidget(heading);
    processLayout_->addWidget(sampling_);
    return box;
}

QWidget* MenuBarPanel::buildActions()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    open_ = new GlassCompatButton(tr("Open Harborlite"), true, Palette::accent(), box);
    open_->setObjectName(QStringLiteral("openButton"));
    smartScan_ = new GlassCompatButton(tr("Smart Scan"), false, Palette::accent(), box);
    smartScan_->setObjectName(QStringLiteral("smartScanButton"));
    menuButton_ =
        new PlainSymbolButton(QStringLiteral("ellipsis.circle"), kMenuSymbolSide, Palette::inkSecondary(), box);
    menuButton_->setObjectName(QStringLiteral("menuButton"));
    menuButton_->setFixedWidth(kMenuButtonWidth);
    menuButton_->setAccessibleName(tr("More"));
    row->addWidget(open_);
    row->addWidget(smartScan_);
    row->addStretch(1);
    row->addWidget(menuButton_, 0, Qt::AlignVCenter);

    // The menu is parented to the panel, so it is deleted with it.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("panelMenu"));
    // The id is looked up when the item is triggered, so it must match an id in tasks_.
    freeMemory_ = menu_->addAction(tr("Free Up Memory"), this, [this] { runTask(QStringLiteral("freeRAM")); });
    flushDns_ = menu_->addAction(tr("Flush DNS Cache"), this, [this] { runTask(QStringLiteral("flushDNS")); });
    menu_->addSeparator();
    // The panel only signals; quitting is left to whoever listens.
    quit_ = menu_->addAction(tr("Quit Harborlite"), this, &MenuBarPanel::quitRequested);
    menu_->setToolTipsVisible(true);
    MenuStyle::apply(menu_);
    // Availability is checked again each time the menu opens, so a tool installed meanwhile is
    // picked up.
    connect(menu_, &QMenu::aboutToShow, this, &MenuBarPanel::showTaskAvailability);

    connect(open_, &QAbstractButton::clicked, this, [this] {
        emit openWindowRequested();
        // Closing hides the panel, and hideEvent() then emits closed().
        close();
    });
    connect(smartScan_, &QAbstractButton::clicked, this, &MenuBarPanel::startSmartScan);
    connect(menuButton_, &QAbstractButton::clicked, this,
            [this] { menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });
    return box;
}

void MenuBarPanel::open(const Anchor& anchor)
{
    // The order matters: place() reads anchor_, and adjustSize() must see the content after
    // refresh(), so the panel is placed at its real height before it shows.
    anchor_ = anchor;
    refresh();
    adjustSize();
    place();
    show();
    raise();
}

void MenuBarPanel::place()
{
    // Without a tray rect the pointer picks the screen. A point outside every screen falls back to
    // the primary screen, and with no screen at all the panel stays where it is.
    const QPoint probe = anchor_.tray.isEmpty() ? anchor_.cursor : anchor_.tray.center();
    QScreen* screen = QGuiApplication::screenAt(probe);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    move(placement(anchor_.tray, size(), screen->availableGeometry()));
}

void MenuBarPanel::refresh()
{
    // Settles any pending coalesced request, so this direct call serves for it.
    refresher_.settle();
    setTextIfChanged(status_, statusLine(stores_.feed.snapshot().uptime));
    const MonitorInputs inputs = monitorInputs(stores_);
    for (PanelMonitorRow* row : rows_) {
        row->setReading(monitorReading(row->kind(), inputs));
    }
    showProcesses(stores_.tools.processes());
    // Disabled while a smart scan runs; startSmartScan() checks the same state again.
    smartScan_->setEnabled(!stores_.scans.isSmartScanning());
    showTaskAvailability();
}

void MenuBarPanel::showProcesses(const QList<RunningProcess>& processes)
{
    // Capped at four rows. Example: 7 processes give 4 rows, and none gives 0 rows with the
    // sampling label shown.
    const auto count = static_cast<size_t>(std::min<qsizetype>(processes.size(), kProcessRows));
    sampling_->setHidden(count > 0);
    // Rows keep their place while the heaviest processes change order every
    // sample; only a change in their number lays the panel out again.
    // Called from the model's notifications, never from a row's own signal.
    if (processRows_.size() != count) {
        while (processRows_.size() > count) {
            // Deleting the row widget also deletes its dot and labels, which are its children.
            delete processRows_.back().row;
            processRows_.pop_back();
        }
        while (processRows_.size() < count) {
            addProcessRow();
        }
        // The panel is as tall as its content.
        layout()->activate();
        adjustSize();
    }
    for (size_t i = 0; i < count; ++i) {
        const RunningProcess& process = processes[static_cast<qsizetype>(i)];
        processRows_[i].dot->setCpu(process.cpu);
        setTextIfChanged(processRows_[i].name, process.name);
        // One decimal place, e.g. 12.345 becomes "12.3%".
        setTextIfChanged(processRows_[i].cpu, QString::asprintf("%.1f%%", process.cpu));
    }
}

void MenuBarPanel::addProcessRow()
{
    // The parent is the processes box that holds the heading and the sampling label.
    auto* rowWidget = new QWidget(sampling_->parentWidget());
    rowWidget->setObjectName(QStringLiteral("processRow"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    auto* dot = new ProcessDot(rowWidget);
    auto* name = new RoleLabel(QString(), Palette::ink(), TypeStyle::font(11, QFont::Normal), rowWidget);
    name->setObjectName(QStringLiteral("name"));
    name->setElidedOnOneLine(true);
    // An ignored horizontal policy lets a long name elide instead of widening the fixed-width
    // panel.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* cpu = new RoleLabel(QString(), Palette::inkSecondary(), TypeStyle::font(10.5, QFont::Medium), rowWidget);
    cpu->setObjectName(QStringLiteral("cpu"));
    cpu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(name, 1);
    row->addSpacing(6);
    row->addWidget(cpu);
    processLayout_->addWidget(rowWidget);
    processRows_.push_back({rowWidget, dot, name, cpu});
}

void MenuBarPanel::showTaskAvailability()
{
    for (const auto& [action, id] :
         {std::pair{freeMemory_, QStringLiteral("freeRAM")}, std::pair{flushDns_, QStringLiteral("flushDNS")}}) {
        const std::optional<MaintenanceTask> found = task(tasks_, id);
        const bool available = found && MaintenanceService::isAvailable(*found);
        action->setEnabled(available);
        // A tooltip appears only for a known task whose tool is missing; an unknown id leaves the
        // item disabled with no tooltip.
        action->setToolTip(found && !available ? MaintenanceService::missingToolReason(*found) : QString());
    }
}

void MenuBarPanel::runTask(const QString& id)
{
    if (const std::optional<MaintenanceTask> found = task(tasks_, id)) {
        stores_.tools.runMaintenance(*found);
    }
}

void MenuBarPanel::startSmartScan()
{
    // Guards against a second start, e.g. a click that arrives before the button is disabled.
    if (stores_.scans.isSmartScanning()) {
        return;
    }
    // The window is asked for first, then routed to the smart scan, and only then is the scan
    // started and the panel closed.
    emit openWindowRequested();
    showRoute_(Route::smartScan);
    stores_.scans.startSmartScan();
    close();
}

void MenuBarPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The sample runs only while the panel is on screen.
    processRefresh_.start();
}

void MenuBarPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    processRefresh_.stop();
    // TrayItem deletes the panel on this signal, so each opening builds a new one.
    emit closed();
}

void MenuBarPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Without a compositor a translucent window shows black corners, so the
    // corners are cut instead.
    setMask(QRegion(Shapes::roundedRect(QRectF(rect()), kCornerRadius).toFillPolygon().toPolygon()));
    if (isVisible()) {
        // Keeps the anchor relation as the height changes. Above the icon, for example, y is
        // tray.top-gap-height, so a taller panel moves up.
        place();
    }
}

void MenuBarPanel::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    painter.fillRect(area, Palette::canvas().resolve(appearance));
    // The hairline follows the rounded outline inside the rect; the fill beyond it is cut off by
    // the mask.
    Shapes::strokeInside(painter, area, kCornerRadius, Palette::hairline().resolve(appearance), 1);
}

} // namespace harborlite
