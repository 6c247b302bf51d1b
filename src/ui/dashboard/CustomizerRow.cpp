/*
 * Builds one row of the dashboard customiser for a single monitor kind. The row turns its switch
 * and arrow buttons into toggleRequested and moveRequested signals and never touches settings
 * itself. Its owner computes a State with state() from the dashboard list and passes it to
 * setState(), which highlights the card, sets the switch, and shows or hides the arrows. caption()
 * gives each kind its one-line description, and chevron() builds the two small arrow buttons.
 */
#include "ui/dashboard/CustomizerRow.h"

#include "ui/components/GlassCompatButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/SwitchToggle.h"
#include "ui/components/SymbolView.h"
#include "ui/theme/TypeStyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace harborlite {

namespace {

// Used both as the chevron's symbol side and as its font size, so the glyph and the button stay in
// proportion.
constexpr qreal kChevronSide = 9;

// Builds a text-free accent button showing only a symbol; the accessible name is the only label a
// screen reader gets for it.
GlassCompatButton* chevron(const QString& symbol, const QString& name, QWidget* parent)
{
    auto* button = new GlassCompatButton(QString(), false, Palette::accent(), parent);
    button->setSymbol(symbol);
    button->setSymbolSide(kChevronSide);
    button->setFont(TypeStyle::font(kChevronSide, QFont::Bold));
    button->setAccessibleName(name);
    return button;
}

} // namespace

// Finds the first place of kind in the dashboard list; if the kind is absent, the default State
// means off, with no index and no moves. Example: with dashboard {cpu, memory, storage}, memory
// gives index 1 with both moves allowed, and storage gives index 2 with canMoveDown false.
CustomizerRow::State CustomizerRow::state(MonitorKind kind, const MonitorSettings::Kinds& dashboard)
{
    const auto found = std::find(dashboard.begin(), dashboard.end(), kind);
    if (found == dashboard.end()) {
        return {};
    }
    const int index = static_cast<int>(found - dashboard.begin());
    // The last index is size minus one as an int, so a one-item dashboard gives index 0 with
    // neither up nor down allowed.
    return {true, index, index > 0, index < static_cast<int>(dashboard.size()) - 1};
}

// The junk case breaks to the trailing return, which also answers for any kind the switch does not
// name.
QString CustomizerRow::caption(MonitorKind kind)
{
    switch (kind) {
    case MonitorKind::cpu:
        return QCoreApplication::translate("CustomizerRow", "Load across all cores, split by user and system time.");
    case MonitorKind::memory:
        return QCoreApplication::translate("CustomizerRow", "Application, wired and compressed memory, plus swap.");
    case MonitorKind::storage:
        return QCoreApplication::translate("CustomizerRow", "Free and used space on the startup volume.");
    case MonitorKind::network:
        return QCoreApplication::translate("CustomizerRow", "Throughput in and out across active interfaces.");
    case MonitorKind::battery:
        return QCoreApplication::translate("CustomizerRow",
                                           "Charge, cycle count and health, when a battery is present.");
    case MonitorKind::processes:
        return QCoreApplication::translate("CustomizerRow", "The five heaviest processes running right now.");
    case MonitorKind::junk:
        break;
    }
    return QCoreApplication::translate("CustomizerRow", "What the last scan found that can still be reclaimed.");
}

CustomizerRow::CustomizerRow(MonitorKind kind, QWidget* parent)
    : InnerCard(kCornerRadius, false, parent)
    , kind_(kind)
{
    // rawValue(kind) makes each row's object name distinct among the rows.
    setObjectName(QStringLiteral("customizerRow-") + rawValue(kind));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(10);

    // A fixed 20-wide box with the symbol centred keeps every row's title at the same x, whatever
    // the symbol's width.
    auto* icon = new QWidget(this);
    icon->setFixedWidth(20);
    auto* iconLayout = new QHBoxLayout(icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    auto* symbolView = new SymbolView(symbol(kind), 12, Palette::color(tint(kind)), 1, icon);
    symbolView->setObjectName(QStringLiteral("symbol"));
    iconLayout->addWidget(symbolView, 0, Qt::AlignCenter);
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* titleLabel = new RoleLabel(title(kind), Palette::ink(), TypeStyle::rowTitle(), this);
    titleLabel->setObjectName(QStringLiteral("title"));
    auto* captionLabel = new RoleLabel(caption(kind), Palette::inkTertiary(), TypeStyle::rowDetail(), this);
    captionLabel->setObjectName(QStringLiteral("caption"));
    captionLabel->setElidedOnOneLine(true);
    // The Ignored horizontal policy keeps a long caption from widening the row; it is elided to
    // the space left beside the controls.
    captionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(titleLabel);
    texts->addWidget(captionLabel);
    row->addLayout(texts, 1);
    row->addSpacing(8);

    reorder_ = new QWidget(this);
    auto* pair = new QHBoxLayout(reorder_);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(2);
    up_ = chevron(QStringLiteral("chevron.up"), tr("Move up"), reorder_);
    up_->setObjectName(QStringLiteral("upButton"));
    down_ = chevron(QStringLiteral("chevron.down"), tr("Move down"), reorder_);
    down_->setObjectName(QStringLiteral("downButton"));
    pair->addWidget(up_);
    pair->addWidget(down_);
    // Stays hidden until setState() receives a State that is on and has an index.
    reorder_->hide();
    row->addWidget(reorder_, 0, Qt::AlignVCenter);

    switch_ = new SwitchToggle(false, SwitchToggle::ControlSize::mini, Palette::accent(), this);
    switch_->setObjectName(QStringLiteral("switch"));
    switch_->setAccessibleName(title(kind));
    row->addWidget(switch_, 0, Qt::AlignVCenter);

    // The row only reports the kind; the owner decides the outcome, and the switch's shown state
    // comes back through setState().
    connect(switch_, &SwitchToggle::flipped, this, [this] { emit toggleRequested(kind_); });
    // An offset of -1 moves the kind one place toward the dashboard's start, and +1 moves it
    // toward its end.
    connect(up_, &QAbstractButton::clicked, this, [this] { emit moveRequested(kind_, -1); });
    connect(down_, &QAbstractButton::clicked, this, [this] { emit moveRequested(kind_, 1); });
}

void CustomizerRow::setState(const State& state)
{
    // Because state_ starts as a default State, a first call with an off state returns here,
    // leaving the constructor's off switch and hidden arrows as they are.
    if (state == state_) {
        return;
    }
    state_ = state;
    setHighlighted(state.isOn);
    switch_->setOn(state.isOn);
    // The arrows need both conditions; a State built by state() that is on always carries an
    // index.
    const bool showsReorder = state.isOn && state.index.has_value();
    reorder_->setVisible(showsReorder);
    // The enabled flags are set even while the arrows are hidden, so they are already correct when
    // the row is switched on.
    up_->setEnabled(state.canMoveUp);
    down_->setEnabled(state.canMoveDown);
}

} // namespace harborlite
