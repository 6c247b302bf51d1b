/*
 * Turns what the Applications screen hands it (an application, an optional plan and the protected,
 * planning and removing flags) into the pane's widgets, and turns the user's clicks back into
 * signals. The constructor builds every widget once: the header card, the planning row, both cards
 * and the empty slot for the action bar. present() is the only entry: it stores the application,
 * refreshes the header, picks the middle through UninstallPresentation, calls showPlan() only when
 * cards are shown, and adds, updates or drops the bar. Item rows are rebuilt only when the list of
 * item ids changes, so a toggle that changes only selection updates the existing rows.
 */
#include "ui/applications/UninstallPane.h"

#include "ui/applications/AppIconCache.h"
#include "ui/applications/UninstallPresentation.h"
#include "ui/components/GlassPanel.h"
#include "ui/components/InnerCard.h"
#include "ui/components/PrimaryActionBar.h"
#include "ui/components/ProgressRing.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/StatusPill.h"
#include "ui/components/SymbolView.h"
#include "ui/results/ItemRow.h"
#include "ui/results/ReviewText.h"
#include "ui/theme/TypeStyle.h"

#include "shared/Formatting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace harborlite {

namespace {

// Builds a card's title row: the title on the left, a stretch, then the given total label pushed
// to the right edge.
QHBoxLayout* cardHeader(const QString& title, RoleLabel* total)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new RoleLabel(title, Palette::ink(), TypeStyle::sectionTitle()), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(total, 0, Qt::AlignVCenter);
    return row;
}

// Both cards' totals share this look; their text is set later by showPlan().
RoleLabel* totalLabel()
{
    return new RoleLabel(QString(), Palette::accentDeep(), TypeStyle::font(12, QFont::Bold));
}

// The card becomes the layout's parent widget, so the column is installed on the card with the
// pane's card padding on all four sides.
QVBoxLayout* cardColumn(GlassPanel* card)
{
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(UninstallPane::kCardPadding, UninstallPane::kCardPadding, UninstallPane::kCardPadding,
                               UninstallPane::kCardPadding);
    column->setSpacing(9);
    return column;
}

// Takes every item out of the layout and schedules its widget for deletion. The hide is needed
// because deleteLater() waits for the event loop, and an unhidden row would stay visible until
// then.
void clear(QVBoxLayout* rows)
{
    while (rows->count() > 0) {
        QLayoutItem* item = rows->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// Collects the layout's widgets of type T in layout order. Items that hold no widget, such as
// stretches, and widgets of any other type are skipped.
template <typename T>
QList<T*> widgetsOf(QVBoxLayout* layout)
{
    QList<T*> found;
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* widget = qobject_cast<T*>(layout->itemAt(i)->widget())) {
            found << widget;
        }
    }
    return found;
}

// Keeps the items' order, so comparing two id lists detects both changed items and reordered
// items.
QList<QUuid> idsOf(const QList<ScanItem>& items)
{
    QList<QUuid> ids;
    for (const ScanItem& item : items) {
        ids << item.id;
    }
    return ids;
}

} // namespace

// All child widgets are created here and placed into layouts in the body. The Qt parent of each
// one is the widget whose layout takes it.
UninstallPane::UninstallPane(const ScreenServices& services, AppIconCache& icons, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , icons_(icons)
    , icon_(new QLabel)
    , name_(new RoleLabel(QString(), Palette::ink(), TypeStyle::font(19, QFont::Bold)))
    , detail_(new RoleLabel(QString(), Palette::inkSecondary(), TypeStyle::font(11, QFont::Normal)))
    , pills_(new QWidget)
    , planning_(new QWidget)
    , leftoversCard_(new GlassPanel(kCardRadius))
    , leftoversTotal_(totalLabel())
    , leftoversEmpty_(new RoleLabel(QString(), Palette::inkTertiary(), TypeStyle::font(12, QFont::Normal)))
    , leftoversScroll_(new QScrollArea)
    , leftoversRows_(new QVBoxLayout)
    , residueCard_(new GlassPanel(kCardRadius))
    , residueTotal_(totalLabel())
    , residueRows_(new QVBoxLayout)
    , receiptLine_(new RoleLabel(QString(), Palette::inkTertiary(), TypeStyle::font(10.5, QFont::Normal)))
    , barSlot_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("uninstallPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    auto* header = new GlassPanel(kCardRadius);
    header->setObjectName(QStringLiteral("appHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    headerRow->setSpacing(13);
    icon_->setFixedSize(kHeaderIconSide, kHeaderIconSide);
    headerRow->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // The detail line can be long, such as an AppImage's path, so it is cut in the middle, and
    // showHeader() puts the full text in its tooltip.
    detail_->setElidedOnOneLine(true, Qt::ElideMiddle);
    name_->setElidedOnOneLine(true);
    texts->addWidget(name_);
    texts->addWidget(detail_);
    auto* pillRow = new QHBoxLayout(pills_);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(7);
    texts->addWidget(pills_);
    headerRow->addLayout(texts, 1);
    column->addWidget(header);

    planning_->setObjectName(QStringLiteral("planningRow"));
    auto* planningRow = new QHBoxLayout(planning_);
    planningRow->setContentsMargins(0, 0, 0, 0);
    planningRow->setSpacing(8);
    // Spins while a plan is being worked out. present() shows this row only in the planning state.
    auto* spinner = new ProgressRing(0, 2, true);
    spinner->setFixedSize(14, 14);
    planningRow->addWidget(spinner);
    planningRow->addWidget(new RoleLabel(tr("Looking for leftover files") + ReviewText::kEllipsis,
                                         Palette::inkSecondary(), TypeStyle::font(11.5, QFont::Normal)));
    planningRow->addStretch(1);
    column->addWidget(planning_);

    leftoversCard_->setObjectName(QStringLiteral("leftoversCard"));
    QVBoxLayout* leftovers = cardColumn(leftoversCard_);
    leftovers->addLayout(cardHeader(tr("Leftover files"), leftoversTotal_));
    leftovers->addWidget(leftoversEmpty_);
    leftoversScroll_->setFrameShape(QFrame::NoFrame);
    // A holder of rows, not a control: Tab goes to the rows' boxes.
    leftoversScroll_->setFocusPolicy(Qt::NoFocus);
    // Both scroll bars are turned off; the list's height is set by showPlan() and capped at
    // kLeftoversMaxHeight.
    leftoversScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftoversScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftoversScroll_->setWidgetResizable(true);
    leftoversScroll_->setMaximumHeight(kLeftoversMaxHeight);
    leftoversScroll_->viewport()->setAutoFillBackground(false);
    auto* leftoversHolder = new QWidget;
    auto* holderColumn = new QVBoxLayout(leftoversHolder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->setSpacing(0);
    leftoversRows_->setSpacing(3);
    holderColumn->addLayout(leftoversRows_);
    // The stretch under the rows keeps them at the top when the holder is taller than the rows
    // need.
    holderColumn->addStretch(1);
    leftoversScroll_->setWidget(leftoversHolder);
    leftoversHolder->setAutoFillBackground(false);
    leftovers->addWidget(leftoversScroll_);
    column->addWidget(leftoversCard_);

    residueCard_->setObjectName(QStringLiteral("residueCard"));
    QVBoxLayout* residue = cardColumn(residueCard_);
    residue->addLayout(cardHeader(tr("Installed system-wide"), residueTotal_));
    auto* note = new InnerCard(12);
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(10, 10, 10, 10);
    noteRow->setSpacing(9);
    noteRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12, Palette::warning()), 0,
                       Qt::AlignVCenter);
    auto* noteText = new RoleLabel(tr("Read from the installer's receipt. Dragging the app to the Trash leaves these "
                                      "behind, but some may be shared \u2014 nothing is selected for you."),
                                   Palette::inkSecondary(), TypeStyle::font(11, QFont::Normal));
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    residue->addWidget(note);
    residueRows_->setSpacing(3);
    residue->addLayout(residueRows_);
    residue->addWidget(receiptLine_);
    column->addWidget(residueCard_);

    column->addStretch(1);
    // The action bar is added to this slot by present() only once there is a plan; until then the
    // slot stays empty.
    barSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(barSlot_);

    // Every icon load re-requests the current application's icon. Before the first present() there
    // is no application, so refreshIcon() does nothing.
    connect(&icons_, &AppIconCache::iconLoaded, this, &UninstallPane::refreshIcon);
}

QList<ItemRow*> UninstallPane::leftoverRows() const
{
    return widgetsOf<ItemRow>(leftoversRows_);
}

QList<ItemRow*> UninstallPane::residueRows() const
{
    return widgetsOf<ItemRow>(residueRows_);
}

// Asks the cache at the header's side and this screen's pixel ratio, so a high-density display
// gets a sharp pixmap.
void UninstallPane::refreshIcon()
{
    if (app_) {
        icon_->setPixmap(icons_.icon(*app_, kHeaderIconSide, devicePixelRatioF()));
    }
}

// Fills the header from UninstallPresentation::header(). The pills are removed and rebuilt on
// every call, because their number depends on the application's flags.
void UninstallPane::showHeader(const InstalledApp& app, bool isProtected)
{
    const UninstallPresentation::Header header = UninstallPresentation::header(app, isProtected);
    name_->setText(header.name);
    detail_->setText(header.detail);
    detail_->setToolTip(header.detail);
    auto* pillRow = static_cast<QHBoxLayout*>(pills_->layout());
    while (pillRow->count() > 0) {
        QLayoutItem* item = pillRow->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    for (const UninstallPresentation::Pill& pill : header.pills) {
        pillRow->addWidget(new StatusPill(pill.text, Palette::color(pill.tint), pill.symbol));
    }
    pillRow->addStretch(1);
    refreshIcon();
}

// Fills both cards from the plan. It is called only when present() shows cards, so a plan is
// always present here.
void UninstallPane::showPlan(const UninstallPlan& plan)
{
    leftoversTotal_->setText(Format::byteText(UninstallPresentation::total(plan.leftovers)));
    leftoversEmpty_->setText(UninstallPresentation::noLeftoversText(plan.app));
    // An empty plan shows the explanatory line in place of the scroll area, never both.
    leftoversEmpty_->setVisible(plan.leftovers.isEmpty());
    leftoversScroll_->setVisible(!plan.leftovers.isEmpty());
    // Updates one card's rows. If the items' ids match the ids last shown, in the same order, each
    // existing row takes its new item in place; this is the case after a toggle, which changes
    // only isSelected. Otherwise every row is rebuilt and each row's callback captures its item's
    // id. The residue flag decides which signal the row emits.
    const auto sync = [this](QVBoxLayout* layout, QList<QUuid>& shown, const QList<ScanItem>& items, bool residue) {
        const QList<QUuid> ids = idsOf(items);
        if (ids == shown) {
            const QList<ItemRow*> rows = widgetsOf<ItemRow>(layout);
            // The rows were built from exactly the ids in shown, so there is one row per item, in
            // the same order.
            for (qsizetype i = 0; i < rows.size(); ++i) {
                rows.at(i)->setItem(items.at(i));
            }
            return;
        }
        shown = ids;
        clear(layout);
        for (const ScanItem& item : items) {
            auto* row = new ItemRow(
                item,
                [this, id = item.id, residue] {
                    if (residue) {
                        emit residueToggled(id);
                    } else {
                        emit leftoverToggled(id);
                    }
                },
                services_);
            layout->addWidget(row);
        }
    };
    sync(leftoversRows_, leftoverIds_, plan.leftovers, false);
    // A tall list scrolls; a short one takes only its rows' height.
    int rowsHeight = 0;
    // Each row adds its height plus the spacing that follows it; the last spacing is taken off
    // below. For example, three rows of height 30 with spacing 3 give 99 - 3 = 96, and an empty
    // list gives -3, which is raised to 0.
    for (ItemRow* row : leftoverRows()) {
        rowsHeight += row->sizeHint().height() + leftoversRows_->spacing();
    }
    leftoversScroll_->setFixedHeight(
        std::min(kLeftoversMaxHeight, std::max(0, rowsHeight - leftoversRows_->spacing())));

    // The residue card appears only for a plan with system-wide items; present() hides it in every
    // other state.
    residueCard_->setVisible(!plan.installedResidue.isEmpty());
    residueTotal_->setText(Format::byteText(UninstallPresentation::total(plan.installedResidue)));
    sync(residueRows_, residueIds_, plan.installedResidue, true);
    // The receipt line is shown only when there is at least one receipt, with singular or plural
    // wording.
    const std::optional<QString> receipts = UninstallPresentation::receiptLine(plan.receipts.size());
    receiptLine_->setVisible(receipts.has_value());
    receiptLine_->setText(receipts.value_or(QString()));
}

void UninstallPane::present(const InstalledApp& app, const std::optional<UninstallPlan>& plan, bool isProtected,
                            bool isPlanning, bool isRemoving)
{
    // Stored before showHeader(), because refreshIcon() inside it reads app_.
    app_ = app;
    showHeader(app, isProtected);
    const UninstallPresentation::Middle middle = UninstallPresentation::middle(isPlanning, plan.has_value());
    planning_->setVisible(middle == UninstallPresentation::Middle::planning);
    const bool cards = middle == UninstallPresentation::Middle::cards;
    leftoversCard_->setVisible(cards);
    if (cards) {
        showPlan(*plan);
    } else {
        residueCard_->setVisible(false);
    }
    // Without a plan there is nothing to act on, so an existing bar is taken out of the slot,
    // hidden and scheduled for deletion. It is rebuilt the next time a plan arrives.
    if (!plan) {
        if (bar_) {
            barSlot_->removeWidget(bar_);
            bar_->hide();
            bar_->deleteLater();
            bar_ = nullptr;
        }
        return;
    }
    const UninstallPresentation::Bar look = UninstallPresentation::bar(*plan, isProtected, isRemoving);
    // The bar is created only once and reused after that, so later calls change just its texts and
    // button state.
    if (!bar_) {
        bar_ = new PrimaryActionBar(look.title, look.detail, tr("Uninstall"), look.isEnabled, look.isBusy,
                                    Palette::danger(), [this] { emit uninstallRequested(); });
        bar_->setObjectName(QStringLiteral("actionBar"));
        // Its surface lines up with the cards; the Applications screen draws
        // its shadow outside the pane.
        bar_->setShadowDrawnOutside(true);
        barSlot_->addWidget(bar_);
    }
    // These setters run on every call, so the bar follows changes in protection, plan totals and
    // the removing flag.
    bar_->setTitle(look.title);
    bar_->setDetail(look.detail);
    bar_->setButtonState(look.isEnabled, look.isBusy);
}

} // namespace harborlite
