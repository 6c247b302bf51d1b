#include "ui/components/ScreenFrame.h"

#include "ui/components/BarShadow.h"
#include "ui/components/PrimaryActionBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace harborlite {

namespace {

// Centres the column and keeps it within its maximum width; wider windows
// leave equal margins on both sides.
QWidget* centring(QWidget* column, int maxWidth)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->setMaximumWidth(maxWidth);
    // The column takes all the width up to its maximum; the two spacers share
    // only what is left beyond it.
    constexpr int columnWeight = 1 << 20;
    row->addStretch(1);
    row->addWidget(column, columnWeight);
    row->addStretch(1);
    return holder;
}

// A bar's height at `width`: what its layout asks for (more when its texts
// wrap), or what it was given.
int heightOf(const QWidget& bar, int width)
{
    const int wanted = bar.hasHeightForWidth() ? bar.heightForWidth(width) : bar.sizeHint().height();
    return std::max(wanted, bar.minimumHeight());
}

// Whether the keyboard brought the focus, as the focus ring tells it: Tab,
// Backtab or a shortcut while the window is marked as led by the keyboard
// (Qt passes the focus on "by Tab" after a click too, when the clicked
// control hides or is disabled).
bool byKeyboard(const QWidget& focused, Qt::FocusReason reason)
{
    return (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        && focused.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// `area` of `widget` in `page`'s coordinates, cut to what the widgets between
// them show of it: a control scrolled away inside a list of its own shows
// nothing until that list brings it in.
QRect shownPart(const QWidget& widget, QRect area, const QWidget& page)
{
    for (const QWidget* step = &widget; step != &page; step = step->parentWidget()) {
        area = area.intersected(step->rect()).translated(step->pos());
    }
    return area;
}

// What of the control the keyboard brought the focus to is revealed: its
// input method's cursor rectangle where it has one of its own (a list's
// current row), else the whole control.
QRect focusArea(const QWidget& focused)
{
    const QRect cursor = focused.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect plain = focused.QWidget::inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return cursor.isValid() && cursor != plain ? cursor : focused.rect();
}

// Hears every focus the keyboard brings, in the application's event stream
// (focus events go to the control alone), and has the scrolling frame whose
// page holds the control reveal it. One for the application, a child of it,
// made with the first scrolling frame.
class KeyboardFocusFollower : public QObject {
public:
    static void followInApplication()
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (application->findChild<QObject*>(objectNameText(), Qt::FindDirectChildrenOnly) == nullptr) {
            application->installEventFilter(new KeyboardFocusFollower(application));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            const auto* focused = static_cast<QWidget*>(watched);
            if (byKeyboard(*focused, static_cast<QFocusEvent*>(event)->reason())) {
                if (ScreenFrame* frame = ScreenFrame::holding(focused)) {
                    frame->reveal(focused, focusArea(*focused));
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit KeyboardFocusFollower(QObject* application)
        : QObject(application)
    {
        setObjectName(objectNameText());
    }

    static QString objectNameText() { return QStringLiteral("keyboardFocusFollower"); }
};

} // namespace

ScreenFrame::ScreenFrame(Metrics metrics, Scrolling scrolling, QWidget* parent)
    : QWidget(parent)
    , metrics_(metrics)
    , columnWidget_(new QWidget)
    , column_(new QVBoxLayout(columnWidget_))
{
    columnWidget_->setObjectName(QStringLiteral("screenColumn"));
    column_->setContentsMargins(metrics.padding, metrics.padding, metrics.padding, metrics.padding);
    column_->setSpacing(metrics.spacing);
    // Extra height goes below the last element unless one asks for it with a stretch.
    column_->addStretch(0);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QWidget* centred = centring(columnWidget_, metrics.maxWidth);
    centredRow_ = centred->layout();
    if (scrolling == Scrolling::scrolls) {
        scrollArea_ = new QScrollArea;
        scrollArea_->setObjectName(QStringLiteral("screenScrollArea"));
        scrollArea_->setFrameShape(QFrame::NoFrame);
        // A holder of controls, not one: Tab goes to what it holds.
        scrollArea_->setFocusPolicy(Qt::NoFocus);
        scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea_->setWidgetResizable(true);
        scrollArea_->viewport()->setAutoFillBackground(false);
        scrollArea_->setWidget(centred);
        // The window's canvas shows through; setWidget() turns the fill on.
        centred->setAutoFillBackground(false);
        outer->addWidget(scrollArea_, 1);
        KeyboardFocusFollower::followInApplication();
    } else {
        outer->addWidget(centred, 1);
    }
    barShadow_ = new BarShadow(this);
    // Cast on the content below the bar.
    barShadow_->setObjectName(QStringLiteral("bottomBarShadow"));
}

void ScreenFrame::addWidget(QWidget* widget, int stretch)
{
    column_->insertWidget(column_->count() - 1, widget, stretch);
}

void ScreenFrame::addStretch(int stretch)
{
    column_->insertStretch(column_->count() - 1, stretch);
}

QRect ScreenFrame::barRect(const QSize& size, const Metrics& metrics, int barHeight)
{
    const int column = std::min(size.width(), metrics.maxWidth);
    const int left = (size.width() - column) / 2 + metrics.padding;
    const int width = std::max(0, column - 2 * metrics.padding);
    return {left, size.height() - kBarBottomPadding - barHeight, width, barHeight};
}

int ScreenFrame::bottomInset() const
{
    return bar_ ? heightOf(*bar_, barRect(size(), metrics_, 0).width()) + kBarBottomPadding : 0;
}

void ScreenFrame::reveal(const QWidget* widget, const QRect& area, int margin)
{
    const QWidget* page = scrollArea_ ? scrollArea_->widget() : nullptr;
    if (!page || !page->isAncestorOf(widget)) {
        return;
    }
    QRect target = shownPart(*widget, area, *page);
    if (target.isEmpty()) {
        target = shownPart(*widget, widget->rect(), *page);
        if (target.isEmpty()) {
            return;
        }
    }
    QScrollBar* scroll = scrollArea_->verticalScrollBar();
    const int top = scroll->value();
    // The page is seen down to the bar's top edge.
    const int seen = std::max(0, scrollArea_->viewport()->height() - bottomInset());
    if (target.top() >= top && target.bottom() < top + seen) {
        return;
    }
    const QRect wanted = target.adjusted(0, -margin, 0, margin);
    // An area taller than what is seen shows from its top.
    if (wanted.height() > seen || wanted.top() < top) {
        scroll->setValue(wanted.top());
    } else {
        scroll->setValue(wanted.bottom() + 1 - seen);
    }
}

ScreenFrame* ScreenFrame::holding(const QWidget* widget)
{
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        auto* frame = qobject_cast<ScreenFrame*>(ancestor);
        if (frame && frame->scrollArea_ && frame->scrollArea_->widget()->isAncestorOf(widget)) {
            return frame;
        }
    }
    return nullptr;
}

void ScreenFrame::setBottomBar(QWidget* bar)
{
    if (bar == bar_) {
        return;
    }
    if (bar_) {
        bar_->removeEventFilter(this);
        bar_->deleteLater();
        bar_->hide();
    }
    bar_ = bar;
    auto* primary = qobject_cast<PrimaryActionBar*>(bar_);
    if (primary) {
        primary->setShadowDrawnOutside(true);
    }
    if (bar_) {
        bar_->setParent(this);
        bar_->installEventFilter(this);
        bar_->show();
        bar_->raise();
    }
    placeBar();
}

void ScreenFrame::placeBar()
{
    centredRow_->setContentsMargins(0, 0, 0, bottomInset());
    if (!bar_) {
        barShadow_->follow(nullptr, {});
        return;
    }
    const QRect surface = barRect(size(), metrics_, heightOf(*bar_, barRect(size(), metrics_, 0).width()));
    bar_->setGeometry(surface);
    barShadow_->follow(qobject_cast<PrimaryActionBar*>(bar_), surface);
    barShadow_->raise();
    bar_->raise();
}

void ScreenFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

bool ScreenFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar_ && event->type() == QEvent::LayoutRequest) {
        placeBar();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace harborlite
