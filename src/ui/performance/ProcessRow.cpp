/*
 * Draws one process row and turns presses on its Quit button and its menu into quit requests. The
 * constructor lays out the dot, the name, the pid, the two figure columns and a fixed action slot,
 * and adds the Quit button only for an application. present fills the labels; setProcess and
 * setEnded both go back through it. pressed_ records the process at the press, and the menu
 * captures it when it is made, so a sample arriving while held does not change which process is
 * quit. Each press, release, menu show and menu hide emits heldChanged.
 */
#include "ui/performance/ProcessRow.h"

#include "paint/Palette.h"
#include "shared/Formatting.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/theme/MenuStyle.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace harborlite {

namespace {

// The load dot, painted in the role's colour.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        // Fixed at kDotSide so every row's name starts at the same x.
        setFixedSize(ProcessRow::kDotSide, ProcessRow::kDotSide);
    }
    void setRole(PaletteRole role)
    {
        role_ = role;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::resolve(role_, this));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    PaletteRole role_ = PaletteRole::accent;
};

} // namespace

ProcessRow::ProcessRow(RunningProcess process, QuitRequest quit, QWidget* parent)
    : QWidget(parent)
    , process_(std::move(process))
    , quitRequest_(std::move(quit))
    , pressed_(process_)
    , dot_(new Dot)
    , name_(new RoleLabel(QString(), Palette::ink(), TypeStyle::rowTitle()))
    , pid_(new RoleLabel(QString(), Palette::inkTertiary(), TypeStyle::font(9.5, QFont::Normal)))
    , cpu_(new RoleLabel(QString(), Palette::inkSecondary(), TypeStyle::font(11, QFont::Medium)))
    , memory_(new RoleLabel(QString(), Palette::inkSecondary(), TypeStyle::font(11, QFont::Medium)))
    , actionSlot_(new QWidget)
{
    setObjectName(QStringLiteral("processRow"));
    setAttribute(Qt::WA_Hover);
    // A fixed height keeps rows with and without a Quit the same height.
    setFixedHeight(rowHeight());
    // The height holds the vertical padding; the button's focus ring may use it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingX, 0, kPaddingX, 0);
    row->setSpacing(kSpacing);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(kIdentitySpacing);
    dot_->setObjectName(QStringLiteral("dot"));
    name_->setObjectName(QStringLiteral("name"));
    name_->setElidedOnOneLine(true);
    pid_->setObjectName(QStringLiteral("pid"));
    // The pid follows the name as wide as it reads; a long name is cut first.
    name_->setSizePolicy(QSizePolicy::Preferred, name_->sizePolicy().verticalPolicy());
    pid_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    identity->addWidget(dot_, 0, Qt::AlignVCenter);
    identity->addWidget(name_, 0);
    identity->addWidget(pid_, 0, Qt::AlignVCenter);
    identity->addStretch(1);
    row->addLayout(identity, 1);

    for (RoleLabel* column : {cpu_, memory_}) {
        column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(column, 0, Qt::AlignVCenter);
    }
    cpu_->setObjectName(QStringLiteral("cpu"));
    cpu_->setFixedWidth(kCpuWidth);
    memory_->setObjectName(QStringLiteral("memory"));
    memory_->setFixedWidth(kMemoryWidth);

    actionSlot_->setObjectName(QStringLiteral("actionSlot"));
    actionSlot_->setFixedWidth(kActionWidth);
    auto* slotLayout = new QHBoxLayout(actionSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    if (process_.isApplication) {
        quit_ = new GlassCompatButton(tr("Quit"), false, Palette::accent());
        quit_->setObjectName(QStringLiteral("quit"));
        quit_->setFont(TypeStyle::font(11, QFont::DemiBold));
        // The capsule as tall as the text line; the focus ring lies in the padding.
        const int focus = static_cast<int>(GlassCompatButton::kFocusMargin);
        // Worked example: with a 16-pixel text line, rowHeight is 16 + 2·5 = 26, and the button is
        // 26 − 10 + 2·focus, so the line's height plus the focus margin above and below.
        quit_->setFixedSize(kActionWidth, rowHeight() - 2 * kPaddingY + 2 * focus);
        quit_->setContextMenuPolicy(Qt::CustomContextMenu);
        // The press records the process shown now; the click that follows uses it.
        connect(quit_, &QAbstractButton::pressed, this, [this] {
            pressed_ = process_;
            emit heldChanged();
        });
        // Visibility is recomputed at release, so a row that ended while held hides its Quit now.
        connect(quit_, &QAbstractButton::released, this, [this] {
            showQuit();
            emit heldChanged();
        });
        // Quits pressed_, not process_, with force false; without a callback nothing is sent.
        connect(quit_, &QAbstractButton::clicked, this, [this] {
            if (quitRequest_) {
                quitRequest_(pressed_, false);
            }
        });
        // A new menu is made for each request and shown at the pointer's position.
        connect(quit_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            QMenu* menu = makeQuitMenu();
            menu->popup(quit_->mapToGlobal(at));
        });
        slotLayout->addWidget(quit_);
    }
    row->addWidget(actionSlot_, 0, Qt::AlignVCenter);
    present(process_);
}

int ProcessRow::rowHeight()
{
    return QFontMetrics(TypeStyle::rowTitle()).height() + 2 * kPaddingY;
}

PaletteRole ProcessRow::dotRole(double cpu)
{
    // The comparisons are strict: exactly 50 is warning and exactly 15 is accent.
    if (cpu > 50) {
        return PaletteRole::danger;
    }
    if (cpu > 15) {
        return PaletteRole::warning;
    }
    return PaletteRole::accent;
}

QString ProcessRow::cpuText(double cpu)
{
    return QString::asprintf("%.1f%%", cpu);
}

QString ProcessRow::memoryText(qint64 bytes)
{
    return Format::byteText(bytes);
}

void ProcessRow::setProcess(RunningProcess process)
{
    process_ = std::move(process);
    present(process_);
}

void ProcessRow::setEnded()
{
    // Ending is one-way; a second call does nothing.
    if (hasEnded_) {
        return;
    }
    hasEnded_ = true;
    showQuit();
    present(process_);
}

void ProcessRow::showQuit()
{
    if (quit_ != nullptr) {
        // Example: a process that ends while its Quit is down keeps the button until release, when
        // showQuit runs again and hides it.
        quit_->setVisible(!hasEnded_ || isHeld());
    }
}

ProcessRow::~ProcessRow()
{
    // The open menu goes with the row; it has nothing more to tell it.
    if (menu_) {
        // menu_ is a QPointer, so it is already null once a closed menu has deleted itself.
        menu_->disconnect(this);
    }
}

bool ProcessRow::isHeld() const
{
    return (quit_ != nullptr && quit_->isDown()) || isMenuOpen_;
}

QMenu* ProcessRow::makeQuitMenu()
{
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed, so each opening builds a new one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    MenuStyle::apply(menu);
    QAction* force = menu->addAction(tr("Force Quit"));
    force->setObjectName(QStringLiteral("forceQuit"));
    // Force Quit uses the process captured when the menu was made, not a later sample.
    connect(force, &QAction::triggered, this, [this, opened = process_] {
        if (quitRequest_) {
            quitRequest_(opened, true);
        }
    });
    // Kept so the destructor can cut the menu's connections to this row.
    menu_ = menu;
    connect(menu, &QMenu::aboutToShow, this, [this] {
        isMenuOpen_ = true;
        emit heldChanged();
    });
    // Closing clears the hold and, as a release does, hides the Quit if the process ended
    // meanwhile.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        isMenuOpen_ = false;
        showQuit();
        emit heldChanged();
    });
    return menu;
}

void ProcessRow::present(const RunningProcess& process)
{
    // An ended row draws its dot in inkTertiary whatever its last load.
    static_cast<Dot*>(dot_)->setRole(hasEnded_ ? PaletteRole::inkTertiary : dotRole(process.cpu));
    name_->setColor(hasEnded_ ? Palette::inkTertiary() : Palette::ink());
    name_->setText(process.name);
    pid_->setText(QString::number(process.pid));
    // An ended process uses nothing: its last figures would say otherwise.
    cpu_->setText(hasEnded_ ? QString() : cpuText(process.cpu));
    memory_->setText(hasEnded_ ? QString() : memoryText(process.memory));
    setAccessibleName(process.name);
}

void ProcessRow::paintEvent(QPaintEvent*)
{
    // Only the hover background is painted here; the child widgets draw themselves.
    if (!isHovering_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Palette::mint().resolve(Palette::appearance(this));
    // The mint's own alpha is scaled, e.g. an opaque mint becomes 40 % opaque with kHoverOpacity
    // 0.4.
    fill.setAlphaF(fill.alphaF() * kHoverOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

void ProcessRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // paintEvent reads this flag; update repaints for the change.
    isHovering_ = true;
    update();
}

void ProcessRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Clearing the flag makes the next paint draw no background.
    isHovering_ = false;
    update();
}

} // namespace harborlite
