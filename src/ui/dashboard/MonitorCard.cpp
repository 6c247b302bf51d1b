/*
 * Builds and updates a dashboard card for one monitor kind, painted as a raised glass surface with
 * its children in content(). The constructor adds the header, then either the process list for the
 * processes kind or the ring, headline, caption and sparkline block. It then calls setValues with
 * empty inputs so the card starts in its empty state. Each setValues computes the reading with
 * monitorReading and tints the symbol. It then either refreshes the value block or passes the
 * processes to showProcesses, which reuses row widgets and adds or deletes rows only as their
 * number changes. The widgets of the layout that was not built stay null.
 */
#include "ui/dashboard/MonitorCard.h"

#include "shared/Formatting.h"
#include "ui/components/ClampedLabel.h"
#include "ui/components/RoleLabel.h"
#include "ui/dashboard/RingGauge.h"
#include "ui/monitor/FittingLabel.h"
#include "ui/monitor/MonitorSymbol.h"
#include "ui/monitor/ProcessDot.h"
#include "ui/monitor/Sparkline.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace harborlite {

namespace {

// Skips setText when the text is the same, so an unchanged value in a new sample leaves the label
// untouched.
void setTextIfChanged(RoleLabel* label, const QString& text)
{
    if (label->text() != text) {
        label->setText(text);
    }
}

} // namespace

MonitorCard::MonitorCard(MonitorKind kind, QWidget* parent)
    : LayoutFence(parent)
    , kind_(kind)
    , surface_(kCornerRadius, kShadowRadius, kShadowOpacity)
{
    setObjectName(QStringLiteral("monitorCard"));
    auto* column = new QVBoxLayout(content());
    // surface_.margins() keeps the shadow's room, and the extra 15 on each side pads the content
    // inside the painted surface.
    column->setContentsMargins(surface_.margins() + QMargins(15, 15, 15, 15));
    column->setSpacing(11);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    symbol_ = new MonitorSymbol(symbol(kind), 12, 26, 0.13, this);
    symbol_->setObjectName(QStringLiteral("symbol"));
    auto* titleLabel = new RoleLabel(title(kind), Palette::ink(), TypeStyle::font(13, QFont::DemiBold), this);
    titleLabel->setObjectName(QStringLiteral("title"));
    unavailable_ =
        new RoleLabel(tr("Unavailable"), Palette::inkTertiary(), TypeStyle::font(9.5, QFont::DemiBold), this);
    unavailable_->setObjectName(QStringLiteral("unavailable"));
    header->addWidget(symbol_);
    header->addWidget(titleLabel);
    header->addStretch(1);
    header->addWidget(unavailable_);
    column->addLayout(header);

    if (kind == MonitorKind::processes) {
        buildProcessList(column);
    } else {
        buildValueBlock(column);
    }
    column->addStretch(1);
    // Default inputs and no processes give the initial reading: for the processes kind only the
    // sampling label shows; otherwise the sparkline starts hidden.
    setValues({}, {});
}

// Builds a throwaway RaisedGlass with the same three constants as surface_, so the shadow room is
// known without creating a card.
QMargins MonitorCard::shadowMargins()
{
    return RaisedGlass(kCornerRadius, kShadowRadius, kShadowOpacity).margins();
}

void MonitorCard::buildValueBlock(QVBoxLayout* column)
{
    auto* block = new QHBoxLayout;
    block->setSpacing(14);
    ring_ = new RingGauge(0, Palette::color(tint(kind_)), 8, this);
    ring_->setObjectName(QStringLiteral("ring"));
    ring_->setAccessibleName(title(kind_));
    // A fixed 62 by 62 square keeps the ring's size independent of its centre text.
    ring_->setFixedSize(62, 62);
    ring_->setFont(TypeStyle::font(12, QFont::Bold));
    block->addWidget(ring_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    headline_ = new FittingLabel(TypeStyle::font(20, QFont::Bold), Palette::ink(), 0.7, this);
    headline_->setObjectName(QStringLiteral("headline"));
    // It takes the width of the text column, whatever its text.
    headline_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Clamped to two lines, with height-for-width so its height follows how the text wraps at the
    // column's width.
    caption_ = new ClampedLabel(QString(), Palette::inkSecondary(), TypeStyle::font(10.5, QFont::Normal), 2, this);
    caption_->setObjectName(QStringLiteral("caption"));
    QSizePolicy captionPolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    captionPolicy.setHeightForWidth(true);
    caption_->setSizePolicy(captionPolicy);
    sparklineSpace_ = new QWidget(this);
    // A 2-pixel gap above the sparkline, hidden and shown together with it so the gap never shows
    // alone.
    sparklineSpace_->setFixedHeight(2);
    sparkline_ = new Sparkline(Palette::color(tint(kind_)), true, 1.8, this);
    sparkline_->setObjectName(QStringLiteral("sparkline"));
    sparkline_->setFixedHeight(26);
    // Hidden until the history holds two values, its room kept: the card is
    // as tall from the start, so the dashboard never moves as histories fill.
    for (QWidget* reserved : {sparklineSpace_, static_cast<QWidget*>(sparkline_)}) {
        QSizePolicy policy = reserved->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        reserved->setSizePolicy(policy);
    }
    texts->addWidget(headline_);
    texts->addWidget(caption_);
    texts->addWidget(sparklineSpace_);
    texts->addWidget(sparkline_);
    block->addLayout(texts, 1);
    column->addLayout(block);
}

void MonitorCard::buildProcessList(QVBoxLayout* column)
{
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(4);
    sampling_ =
        new RoleLabel(tr("Sampling processes\u2026"), Palette::inkTertiary(), TypeStyle::font(11, QFont::Normal), this);
    sampling_->setObjectName(QStringLiteral("sampling"));
    rowsLayout_->addWidget(sampling_);
    column->addLayout(rowsLayout_);
}

// Storage uses the used share of the disk: total 500 and free 125 give 375 / 500 = 0.75 passed to
// Format::percent. Free space above the total clamps the used amount to 0, and a total of 0 gives
// 0.
QString MonitorCard::ringLabel(MonitorKind kind, const MonitorInputs& inputs, const MonitorReading& reading)
{
    const SystemSnapshot& s = inputs.snapshot;
    switch (kind) {
    case MonitorKind::storage:
        return Format::percent(
            s.diskTotal > 0 ? static_cast<double>(std::max<qint64>(0, s.diskTotal - s.diskFree)) / s.diskTotal : 0);
    case MonitorKind::network:
        return Format::compactBytes(s.networkIn);
    case MonitorKind::junk:
        // An unavailable junk reading shows an em dash rather than an amount.
        return reading.isAvailable ? Format::compactBytes(inputs.reclaimable) : QStringLiteral(u"\u2014");
    case MonitorKind::cpu:
    case MonitorKind::memory:
    case MonitorKind::battery:
    case MonitorKind::processes:
        break;
    }
    // The other kinds show the reading's own fraction as a percent.
    return Format::percent(reading.fraction);
}

void MonitorCard::setValues(const MonitorInputs& inputs, const std::vector<RunningProcess>& processes)
{
    // Stored so reading() returns the values the card currently shows.
    reading_ = monitorReading(kind_, inputs);
    const AdaptiveColor& tint = Palette::color(reading_.tint);
    symbol_->setTint(tint);
    // The "Unavailable" label is visible only while the reading is not available.
    unavailable_->setHidden(reading_.isAvailable);
    // The processes kind returns before the value block, whose widgets are null for that kind.
    if (kind_ == MonitorKind::processes) {
        showProcesses(processes);
        return;
    }
    ring_->setTint(tint);
    // A live reading moves with every sample: easing each change would keep
    // the ring redrawing most of every second.
    ring_->setFraction(reading_.fraction, false);
    ring_->setCenterText(ringLabel(kind_, inputs, reading_));
    headline_->setText(reading_.headline);
    caption_->setText(reading_.caption);
    // A line needs at least two points; with fewer, the sparkline keeps its old values but is
    // hidden, and its retained size keeps the card's height.
    const bool showsLine = reading_.series.size() >= 2;
    if (showsLine) {
        sparkline_->setTint(tint);
        sparkline_->setValues(reading_.series, reading_.scale);
    }
    sparkline_->setHidden(!showsLine);
    sparklineSpace_->setHidden(!showsLine);
}

void MonitorCard::showProcesses(const std::vector<RunningProcess>& processes)
{
    // Capped at kProcessRows: eight processes give five rows, and none gives zero rows with the
    // sampling label shown.
    const size_t count = std::min<size_t>(processes.size(), kProcessRows);
    sampling_->setHidden(count > 0);
    // Rows keep their place while the heaviest processes change order every
    // sample: new widgets would lay out the whole screen again.
    // Called from the model's notifications, never from a row's own signal.
    while (rows_.size() > count) {
        // Deleting the row widget also deletes its children, so the ProcessRow popped next holds
        // only dangling pointers; rowWidgets_ and rows_ always shrink and grow together.
        delete rowWidgets_.back();
        rowWidgets_.pop_back();
        rows_.pop_back();
    }
    while (rows_.size() < count) {
        addProcessRow();
    }
    // Rows show the processes in the order the caller passed them, so row i is always
    // processes[i].
    for (size_t i = 0; i < count; ++i) {
        const RunningProcess& process = processes[i];
        rows_[i].dot->setCpu(process.cpu);
        setTextIfChanged(rows_[i].name, process.name);
        // One decimal place, so a cpu of 12.34 reads "12.3%".
        setTextIfChanged(rows_[i].cpu, QString::asprintf("%.1f%%", process.cpu));
        setTextIfChanged(rows_[i].memory, Format::compactBytes(process.memory));
    }
}

void MonitorCard::addProcessRow()
{
    auto* rowWidget = new QWidget(this);
    rowWidget->setObjectName(QStringLiteral("processRow"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* dot = new ProcessDot(rowWidget);
    auto* name = new RoleLabel(QString(), Palette::ink(), TypeStyle::font(11.5, QFont::Normal), rowWidget);
    name->setObjectName(QStringLiteral("name"));
    name->setElidedOnOneLine(true);
    auto* cpu = new RoleLabel(QString(), Palette::inkSecondary(), TypeStyle::font(11, QFont::Medium), rowWidget);
    cpu->setObjectName(QStringLiteral("cpu"));
    // At least as wide as a full core's share whatever it reads, its figure
    // at the right: a new sample never changes the card's least width, so
    // never the page's layout, and the figures line up.
    cpu->setMinimumWidth(cpu->fontMetrics().horizontalAdvance(QStringLiteral("100.0%")));
    cpu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* memory = new RoleLabel(QString(), Palette::inkTertiary(), TypeStyle::font(11, QFont::Medium), rowWidget);
    memory->setObjectName(QStringLiteral("memory"));
    // A fixed width keeps the memory column aligned across rows, whatever amount each shows.
    memory->setFixedWidth(52);
    memory->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(name, 1);
    row->addWidget(cpu);
    row->addWidget(memory);
    // Appended after the sampling label and the existing rows, so rows stay in index order.
    rowsLayout_->addWidget(rowWidget);
    rowWidgets_.push_back(rowWidget);
    rows_.push_back({dot, name, cpu, memory});
}

// Paints the glass surface and its shadow behind the children, which paint on top.
void MonitorCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    surface_.paint(painter, *this);
}

} // namespace harborlite
