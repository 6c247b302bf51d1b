#include "ui/components/SheetOverlay.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>

#include <optional>

namespace harborlite {

namespace {

constexpr char kOverlayProperty[] = "harborliteSheetOverlay";

// The events by which a control takes the user's input.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The presses that tell the keyboard from the pointer.
std::optional<bool> pressedByKeyboard(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        return false;
    default:
        return std::nullopt;
    }
}

} // namespace

SheetOverlay* SheetOverlay::present(QDialog* dialog, QWidget* host)
{
    if (SheetOverlay* shown = of(dialog)) {
        shown->place();
        return shown;
    }
    auto* overlay = new SheetOverlay(dialog, host->window());
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && focused->window() == overlay->window_) {
        overlay->focusBefore_ = focused;
    }
    overlay->place();
    overlay->show();
    overlay->raise();
    dialog->show();
    dialog->setFocus(Qt::OtherFocusReason);
    return overlay;
}

SheetOverlay* SheetOverlay::of(const QDialog* dialog)
{
    return dialog ? qobject_cast<SheetOverlay*>(dialog->property(kOverlayProperty).value<QObject*>()) : nullptr;
}

SheetOverlay::SheetOverlay(QDialog* dialog, QWidget* window)
    : QWidget(window)
    , dialog_(dialog)
    , owner_(dialog->parentWidget())
    , window_(window)
{
    setObjectName(QStringLiteral("sheetOverlay"));
    // Clicks on the dimmed window stop here.
    setAttribute(Qt::WA_NoMousePropagation);
    // Inside the window, not a window of its own.
    dialog->setParent(this, Qt::Widget);
    dialog->setProperty(kOverlayProperty, QVariant::fromValue<QObject*>(this));
    // The window's events as well as the sheet's: what lies behind is kept
    // from the user's input here, before it reaches any control.
    QCoreApplication::instance()->installEventFilter(this);
    // A sheet goes with the screen that raised it.
    if (owner_ && owner_ != window_) {
        connect(owner_, &QObject::destroyed, this, [this] {
            hide();
            deleteLater();
        });
    }
}

SheetOverlay::~SheetOverlay()
{
    QCoreApplication::instance()->removeEventFilter(this);
    if (dialog_ && owner_) {
        dialog_->setProperty(kOverlayProperty, QVariant());
        dialog_->hide();
        dialog_->setParent(owner_, Qt::Dialog);
    }
}

void SheetOverlay::place()
{
    setGeometry(window_->rect());
    if (!dialog_) {
        return;
    }
    dialog_->adjustSize();
    const QSize size = dialog_->size().boundedTo(this->size());
    dialog_->setGeometry((width() - size.width()) / 2, 0, size.width(), size.height());
    update();
}

bool SheetOverlay::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (const std::optional<bool> byKeyboard = pressedByKeyboard(type); byKeyboard && isInSheet(watched)) {
        lastPressByKeyboard_ = *byKeyboard;
    }
    if (watched == window_ && type == QEvent::Resize) {
        place();
    } else if (dialog_ && watched == dialog_) {
        // Hidden with the window (closed to the tray, minimised) it stays open.
        if (type == QEvent::Hide && dialog_->isHidden()) {
            closed();
        } else if (type == QEvent::LayoutRequest) {
            place();
        }
    } else if ((isInput(type) || type == QEvent::FocusIn) && isBehind(watched) && isFrontSheet()) {
        if (type == QEvent::FocusIn) {
            takeBackFocus();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool SheetOverlay::focusNextPrevChild(bool next)
{
    if (!dialog_ || !isVisible()) {
        return QWidget::focusNextPrevChild(next);
    }
    // Tab goes round the sheet; the window behind is out of its reach.
    const QList<QWidget*> chain = tabChain();
    if (chain.isEmpty()) {
        return true;
    }
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0) {
        to = next ? 0 : chain.size() - 1;
    } else {
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    }
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QList<QWidget*> SheetOverlay::tabChain() const
{
    QList<QWidget*> chain;
    for (QWidget* widget = dialog_->nextInFocusChain(); widget != nullptr && widget != dialog_;
         widget = widget->nextInFocusChain()) {
        if (dialog_->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
            && widget->focusProxy() == nullptr && widget->isVisible() && widget->isEnabled()) {
            chain.append(widget);
        }
    }
    return chain;
}

bool SheetOverlay::isFrontSheet() const
{
    if (!dialog_ || !isVisible()) {
        return false;
    }
    const QObjectList& siblings = window_->children();
    for (auto sibling = siblings.crbegin(); sibling != siblings.crend(); ++sibling) {
        const auto* sheet = qobject_cast<const SheetOverlay*>(*sibling);
        if (sheet != nullptr && sheet->isVisible()) {
            return sheet == this;
        }
    }
    return false;
}

bool SheetOverlay::isInSheet(const QObject* object) const
{
    if (!dialog_ || !object->isWidgetType()) {
        return false;
    }
    const auto* widget = static_cast<const QWidget*>(object);
    return widget == dialog_ || dialog_->isAncestorOf(widget);
}

bool SheetOverlay::isBehind(const QObject* object) const
{
    if (!object->isWidgetType()) {
        return false;
    }
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->window() == window_ && widget != this && !isAncestorOf(widget);
}

void SheetOverlay::takeBackFocus()
{
    QWidget* last = dialog_->focusWidget();
    QWidget* inside = last != nullptr && dialog_->isAncestorOf(last) ? last : dialog_.data();
    inside->setFocus(Qt::OtherFocusReason);
}

void SheetOverlay::closed()
{
    QCoreApplication::instance()->removeEventFilter(this);
    dialog_->setProperty(kOverlayProperty, QVariant());
    // Given back before the veil goes, so Qt passes the sheet's focus on to
    // nothing else. A sheet the keyboard closed (Escape, Return, Space on one
    // of its buttons) gives it back as a key would, so the control shows
    // that it has it again.
    if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled()) {
        focusBefore_->setFocus(lastPressByKeyboard_ ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
    }
    hide();
    deleteLater();
}

void SheetOverlay::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.fillRect(rect(), Shapes::faded(QColor(Qt::black), appearance == Appearance::dark ? kDarkDim : kLightDim));
    if (dialog_ && dialog_->isVisible()) {
        shadow_.paint(painter, QRectF(dialog_->geometry()), 0, QColor(Qt::black));
    }
}

} // namespace harborlite
