/*
 * Shows a glass bar holding one reading chip for each chosen monitor kind in a scrolling strip,
 * with a settings button that emits settingsRequested. setChosenKinds drops the processes kind and
 * calls rebuildChips only when the filtered list differs from kinds_. rebuildChips replaces every
 * divider and chip, always inserting before the strip's trailing stretch, then fixes the scroll
 * area to the strip's height. setInputs stores the latest inputs, so rebuilt chips start from
 * current readings and existing chips update in place.
 */
#include "ui/monitor/TopStatsBar.h"

#include "ui/components/GlassCompatButton.h"
#include "ui/components/HairlineDivider.h"
#include "ui/components/RoleLabel.h"
#include "ui/monitor/MonitorChip.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace harborlite {

namespace {

// The glass button with a symbol for its label.
class SymbolButton : public GlassCompatButton {
public:
    SymbolButton(const QString& symbol, qreal symbolSide, QWidget* parent)
        : GlassCompatButton(QString(), false, Palette::accent(), parent)
        , symbol_(symbol)
        , symbolSide_(symbolSide)
    {
        setMinimumLabelWidth(symbolSide);
        setProperty("symbol", symbol);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base button paints its glass with an empty label first, so the symbol drawn below
        // sits on top of it.
        GlassCompatButton::paintEvent(event);
        const QColor color = GlassCompatButtonStyle::labelColor(false, Palette::appearance(this));
        const qreal ratio = devicePixelRatioF();
        // The pixmap is remade only when the label colour or the device pixel ratio differs from
        // the cached one, as when the appearance switches or the window moves to a screen of
        // another ratio.
        if (cached_.isNull() || cachedColor_ != color || cached_.devicePixelRatio() != ratio) {
            cached_ = Symbols::pixmap(symbol_, symbolSide_, color, ratio);
            cachedColor_ = color;
        }
        // Centres a square of symbolSide_ logical pixels in the button: a side of 11 in a 28-wide
        // button starts at x 8.5.
        QRectF square(0, 0, symbolSide_, symbolSide_);
        square.moveCenter(QRectF(rect()).center());
        QPainter painter(this);
        painter.drawPixmap(square.topLeft(), cached_);
    }

private:
    QString symbol_;
    qreal symbolSide_;
    // The symbol as last drawn, kept while its colour stays.
    QPixmap cached_;
    QColor cachedColor_;
};

} // namespace

TopStatsBar::TopStatsBar(QWidget* parent)
    : QWidget(parent)
    , surface_(kCornerRadius, 10, 0.07)
{
    setObjectName(QStringLiteral("topStatsBar"));
    auto* bar = new QHBoxLayout(this);
    // The extra margins keep the chips and the button inside the surface's own margins.
    bar->setContentsMargins(surface_.margins() + QMargins(5, 3, 5, 3));
    bar->setSpacing(4);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("chips"));
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // Readouts only: nothing here takes the focus.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->viewport()->setAutoFillBackground(false);
    strip_ = new QWidget;
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(0, 0, 0, 0);
    stripLayout_->setSpacing(4);
    emptyText_ =
        new RoleLabel(tr("No monitors selected"), Palette::inkTertiary(), TypeStyle::font(11, QFont::Normal), strip_);
    emptyText_->setObjectName(QStringLiteral("emptyText"));
    emptyText_->setContentsMargins(11, 9, 11, 9);
    stripLayout_->addWidget(emptyText_);
    // The stretch keeps the chips packed to the left, so every later insert goes at count() - 1,
    // just before it.
    stripLayout_->addStretch(1);
    scrollArea_->setWidget(strip_);
    // The glass shows through: setWidget() makes the strip fill its background.
    strip_->setAutoFillBackground(false);
    bar->addWidget(scrollArea_, 1);

    settingsButton_ = new SymbolButton(QStringLiteral("slider.horizontal.3"), 11, this);
    settingsButton_->setObjectName(QStringLiteral("settingsButton"));
    settingsButton_->setToolTip(tr("Choose which monitors appear here"));
    settingsButton_->setAccessibleName(settingsButton_->toolTip());
    bar->addWidget(settingsButton_, 0, Qt::AlignVCenter);
    bar->addSpacing(6);
    connect(settingsButton_, &QAbstractButton::clicked, this, &TopStatsBar::settingsRequested);

    // Builds the first chips from the default list, through the same filter and rebuild as any
    // later choice.
    setChosenKinds(std::vector<MonitorKind>(MonitorKinds::defaultTopBar.begin(), MonitorKinds::defaultTopBar.end()));
}

std::vector<MonitorKind> TopStatsBar::shownKinds(const std::vector<MonitorKind>& chosen)
{
    std::vector<MonitorKind> shown;
    // Keeps the chosen order and any duplicates and removes only processes, which never gets a
    // chip here.
    std::copy_if(chosen.begin(), chosen.end(), std::back_inserter(shown),
                 [](MonitorKind kind) { return kind != MonitorKind::processes; });
    return shown;
}

void TopStatsBar::setChosenKinds(const std::vector<MonitorKind>& chosen)
{
    std::vector<MonitorKind> shown = shownKinds(chosen);
    // An unchanged list leaves the chips in place instead of deleting and recreating them.
    if (shown == kinds_) {
        return;
    }
    kinds_ = std::move(shown);
    rebuildChips();
}

void TopStatsBar::rebuildChips()
{
    // stripItems_ holds only dividers and chips, so emptyText_ and the trailing stretch survive
    // the rebuild.
    for (QWidget* item : stripItems_) {
        delete item;
    }
    stripItems_.clear();
    // The chips were deleted just above through stripItems_, so these pointers must not outlive
    // that loop.
    chips_.clear();
    emptyText_->setHidden(!kinds_.empty());
    int index = 0;
    for (const MonitorKind kind : kinds_) {
        // Dividers go only between chips: three kinds give chip, divider, chip, divider, chip.
        if (index > 0) {
            auto* divider = new HairlineDivider(Qt::Vertical, strip_);
            divider->setFixedHeight(kDividerHeight);
            stripLayout_->insertWidget(stripLayout_->count() - 1, divider, 0, Qt::AlignVCenter);
            stripItems_.push_back(divider);
        }
        auto* chip = new MonitorChip(kind, true, strip_);
        // A new chip starts from the last stored inputs rather than waiting for the next setInputs
        // call.
        chip->setReading(monitorReading(kind, inputs_));
        stripLayout_->insertWidget(stripLayout_->count() - 1, chip, 0, Qt::AlignVCenter);
        stripItems_.push_back(chip);
        chips_.push_back(chip);
        ++index;
    }
    // A child added to a strip already on screen stays hidden until the next
    // turn of the event loop, and a hidden child adds nothing to the height.
    for (QWidget* item : stripItems_) {
        item->show();
    }
    // Measured after the show() loop, so every new chip counts towards the height the scroll area
    // is fixed to.
    scrollArea_->setFixedHeight(strip_->sizeHint().height());
}

void TopStatsBar::setInputs(const MonitorInputs& inputs)
{
    // Stored so that chips created by a later rebuild start from these readings.
    inputs_ = inputs;
    for (MonitorChip* chip : chips_) {
        chip->setReading(monitorReading(chip->kind(), inputs_));
    }
}

void TopStatsBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    surface_.paint(painter, *this);
}

} // namespace harborlite
