/*
 * Keeps a list of titles and an index into it, shown as a capsule button that opens a menu of the
 * titles. setItems and setCurrentIndex keep the index in range, refresh the button text and emit
 * currentIndexChanged; choose, reached from menu actions and arrow keys, also emits activated. A
 * left press or an opening key builds a fresh QMenu through makeMenu and places it so the checked
 * row lies over the capsule; the pressed state is cleared when the menu hides. Painting, the size
 * hint, the chevron position and the text rectangle all derive from capsuleRect and the kind's
 * paddings, so they agree with one another.
 */
#include "ui/components/PopUpPicker.h"

#include "paint/Shapes.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/paintcache/SurfaceCache.h"
#include "ui/theme/MenuStyle.h"
#include "ui/theme/TypeStyle.h"

#include <QActionGroup>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harborlite {

namespace {

// Two small chevrons, one pointing up over one pointing down, centred on
// `center`.
void paintChevrons(QPainter& painter, const QPointF& center, const QColor& color)
{
    constexpr qreal half = PopUpPicker::kChevronWidth / 2;
    constexpr qreal rise = 3;
    constexpr qreal gap = 2;
    QPainterPath path;
    path.moveTo(center.x() - half, center.y() - gap);
    path.lineTo(center.x(), center.y() - gap - rise);
    path.lineTo(center.x() + half, center.y() - gap);
    path.moveTo(center.x() - half, center.y() + gap);
    path.lineTo(center.x(), center.y() + gap + rise);
    path.lineTo(center.x() + half, center.y() + gap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.restore();
}

} // namespace

PopUpPicker::Look PopUpPicker::look(Kind kind, bool hovered, bool open)
{
    // Borderless shows a capsule only while hovered or open, at 0.85 opacity when open and 0.6
    // otherwise. The glass kind always shows one, with the opacity the glass button's fill gives
    // for these states.
    if (kind == Kind::borderless) {
        return {hovered || open, open ? 0.85 : 0.6};
    }
    return {true, GlassCompatButtonStyle::fill(false, open, hovered).opacity};
}

PopUpPicker::PopUpPicker(const QStringList& items, Kind kind, QWidget* parent)
    : QAbstractButton(parent)
    , kind_(kind)
{
    setFont(TypeStyle::font(13, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    focusRing_ = new FocusRing(this);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setItems(items);
}

void PopUpPicker::addItem(const QString& title)
{
    // Goes through setItems, so the first title added to an empty picker becomes current and is
    // signalled.
    QStringList titles = items_;
    titles.append(title);
    setItems(titles);
}

void PopUpPicker::setItems(const QStringList& titles)
{
    items_ = titles;
    // The list is assigned first, so count() is the new size. For example, index 3 with a new list
    // of two titles falls back to 0 and emits; index -1 with a non-empty list becomes 0; an empty
    // list gives -1.
    const int chosen = current_ >= 0 && current_ < count() ? current_ : (items_.isEmpty() ? -1 : 0);
    const bool changed = chosen != current_;
    current_ = chosen;
    setText(currentText());
    updateGeometry();
    update();
    if (changed) {
        emit currentIndexChanged(current_);
    }
}

QString PopUpPicker::itemText(int index) const
{
    return index >= 0 && index < count() ? items_.at(index) : QString();
}

void PopUpPicker::setCurrentIndex(int index)
{
    // Out-of-range or unchanged indexes return without a signal.
    if (index < 0 || index >= count() || index == current_) {
        return;
    }
    current_ = index;
    setText(currentText());
    update();
    emit currentIndexChanged(current_);
}

void PopUpPicker::choose(int index)
{
    setCurrentIndex(index);
    // activated fires even when the index was already current, which setCurrentIndex ignores;
    // out-of-range indexes emit nothing.
    if (index >= 0 && index < count()) {
        emit activated(index);
    }
}

bool PopUpPicker::isPopupVisible() const
{
    return menu_ && menu_->isVisible();
}

void PopUpPicker::showPopup()
{
    // Nothing opens for an empty list, and a press while the menu is open does not rebuild it.
    if (items_.isEmpty() || isPopupVisible()) {
        return;
    }
    // A menu left from an earlier opening is released; each opening builds a new one from the
    // present titles and choice.
    if (menu_) {
        menu_->deleteLater();
    }
    QMenu* menu = makeMenu();
    // QList::value gives nullptr past the end, so the menu then opens with no row placed at the
    // point.
    QAction* chosen = current_ >= 0 ? menu->actions().value(current_) : nullptr;
    const QRectF capsule = capsuleRect();
    // Whether an entry was chosen or the menu dismissed, the button stops looking pressed when it
    // hides.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        setDown(false);
        update();
    });
    menu_ = menu;
    setDown(true);
    update();
    // The chosen entry opens over the button, its title where the button's is.
    const qreal textShift = MenuStyle::kPanelMargin + MenuStyle::kCheckColumn + MenuStyle::kRowPadding / 2.0
        - (kind_ == Kind::glass ? kLeadingPadding : kBorderlessPadding);
    // QMenu::popup puts the chosen row at `at`. Its top is half a row above the capsule's centre,
    // so the row is centred on the button; the left edge is shifted by the menu's margin, check
    // column and padding, less the button's own leading padding.
    const QPoint at =
        mapToGlobal(QPointF(capsule.left() - textShift, capsule.center().y() - MenuStyle::kRowHeight / 2.0).toPoint());
    menu->popup(at, chosen);
    // The keyboard starts at the chosen entry, so Down goes to the next one.
    if (chosen != nullptr) {
        menu->setActiveAction(chosen);
    }
}

QMenu* PopUpPicker::makeMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popUpPickerMenu"));
    auto* group = new QActionGroup(menu);
    // Exclusive, so checking one entry unchecks the rest.
    group->setExclusive(true);
    for (int index = 0; index < count(); ++index) {
        QAction* action = menu->addAction(items_.at(index));
        action->setCheckable(true);
        action->setChecked(index == current_);
        group->addAction(action);
        // `index` is captured by value, so each action chooses its own entry.
        connect(action, &QAction::triggered, this, [this, index] { choose(index); });
    }
    MenuStyle::apply(menu);
    // The menu is at least the capsule's width plus its panel margins on both sides, so its rows
    // cover the button.
    menu->setMinimumWidth(static_cast<int>(std::ceil(capsuleRect().width())) + 2 * MenuStyle::kPanelMargin);
    return menu;
}

QRectF PopUpPicker::capsuleRect() const
{
    // The inset leaves room for the focus ring, which paintEvent draws over the whole rectangle.
    return QRectF(rect()).adjusted(kFocusMargin, kFocusMargin, -kFocusMargin, -kFocusMargin);
}

QSize PopUpPicker::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& item : items_) {
        // Sized for the widest title, so choosing another entry does not change the picker's size.
        widest = std::max(widest, metrics.horizontalAdvance(item));
    }
    const qreal leading = kind_ == Kind::glass ? kLeadingPadding : kBorderlessPadding;
    const qreal trailing = kind_ == Kind::glass ? kTrailingPadding : kBorderlessPadding;
    // Glass example: a widest title of 60 gives 14 + 60 + 8 + 7 + 11 = 100, plus twice the focus
    // margin.
    const qreal width = leading + widest + kChevronGap + kChevronWidth + trailing + 2 * kFocusMargin;
    const qreal height = metrics.height() + 2 * kVerticalPadding + 2 * kFocusMargin;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

QSize PopUpPicker::minimumSizeHint() const
{
    // The minimum is the full hint, so a layout keeps the title uncut unless the picker is forced
    // narrower.
    return sizeHint();
}

void PopUpPicker::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        // The opacity covers everything drawn after it, so a disabled picker fades as a whole.
        painter.setOpacity(GlassCompatButtonStyle::kDisabledOpacity);
    }
    if (focusRing_->isShown()) {
        FocusRing::paint(painter, QRectF(rect()), height() / 2.0, appearance);
    }
    const QRectF capsule = capsuleRect();
    // Hover counts only while enabled; "open" also covers the instant between the press and the
    // menu showing.
    const Look shown = look(kind_, isHovering_ && isEnabled(), isPopupVisible() || isDown());
    // The capsule comes from cached pixels: its antialiased outline would go
    // to the raster engine's thread pool on every repaint of the header.
    if (shown.drawsCapsule && kind_ == Kind::glass) {
        GlassCompatButtonStyle::paintCapsule(painter, capsule,
                                             Shapes::faded(Palette::card().resolve(appearance), shown.fillOpacity),
                                             Palette::surfaceStroke().resolve(appearance), appearance);
    } else if (shown.drawsCapsule) {
        SurfaceCache::fill(painter, capsule, capsule.height() / 2,
                           Shapes::faded(Palette::hoverFill().resolve(appearance), shown.fillOpacity));
    }
    paintChevrons(painter, QPointF(chevronX(), capsule.center().y()), Palette::inkSecondary().resolve(appearance));
    painter.setFont(font());
    painter.setPen(Palette::ink().resolve(appearance));
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

qreal PopUpPicker::chevronX() const
{
    const qreal trailing = kind_ == Kind::glass ? kTrailingPadding : kBorderlessPadding;
    return capsuleRect().right() - trailing - kChevronWidth / 2;
}

QRectF PopUpPicker::textRect() const
{
    const QRectF capsule = capsuleRect();
    const qreal leading = kind_ == Kind::glass ? kLeadingPadding : kBorderlessPadding;
    // The text runs from the leading padding to the chevron's left edge less the gap. Its width is
    // floored at 0.
    return {capsule.left() + leading, capsule.top(),
            std::max<qreal>(0, chevronX() - kChevronWidth / 2 - kChevronGap - capsule.left() - leading),
            capsule.height()};
}

QString PopUpPicker::shownText() const
{
    // Cut with an ellipsis to the text rectangle, which can be narrower than the title.
    return QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, textRect().width());
}

void PopUpPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // The press is taken here and never reaches QAbstractButton, so the picker emits no click.
    event->accept();
    showPopup();
}

void PopUpPicker::mouseReleaseEvent(QMouseEvent* event)
{
    // The menu took the press; nothing is clicked on release.
    event->accept();
}

void PopUpPicker::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Alt+Down opens the menu; plain Down only steps.
    const bool opens = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4
        || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (opens) {
        showPopup();
        event->accept();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int step = key == Qt::Key_Up ? -1 : 1;
        // The clamp stops at both ends. With current 2 of 3 titles, Down gives 2 again, so nothing
        // is emitted. With no titles it gives 0, which choose then ignores.
        const int next = std::clamp(current_ + step, 0, std::max(0, count() - 1));
        if (next != current_) {
            choose(next);
        }
        event->accept();
        return;
    }
    // All other keys go to QAbstractButton.
    QAbstractButton::keyPressEvent(event);
}

void PopUpPicker::keyReleaseEvent(QKeyEvent* event)
{
    // Space opened the menu on its press; its release clicks nothing.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void PopUpPicker::enterEvent(QEnterEvent* event)
{
    // Kept here for look(); the hover counts in paintEvent only while enabled.
    isHovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PopUpPicker::leaveEvent(QEvent* event)
{
    isHovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace harborlite
