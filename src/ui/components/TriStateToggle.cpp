/*
 * Draws a small check box from a look table: look maps each state to a fill role, an edge role and
 * a mark, and paintEvent draws them. A click only runs the action; the shown state changes only
 * when the owner calls setState. The box is not checkable, so QAbstractButton keeps no checked
 * state for it.
 */
#include "ui/components/TriStateToggle.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "ui/theme/FocusRing.h"
#include "ui/theme/Symbols.h"

#include <QPainter>

namespace harborlite {

TriStateToggle::TriStateToggle(State state, const QString& accessibleName, std::function<void()> action,
                               QWidget* parent)
    : QAbstractButton(parent)
    , state_(state)
    , action_(std::move(action))
    , focusRing_(new FocusRing(this))
{
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    // clicked also fires on Space while the box has the focus, so the keyboard runs the action
    // too; an empty action is skipped.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) {
            action_();
        }
    });
}

// The empty look is the fallback after the switch, so any unmatched state draws as none.
TriStateToggle::Look TriStateToggle::look(State state)
{
    switch (state) {
    case State::partial:
        return {PaletteRole::accent, PaletteRole::accent, Mark::bar};
    case State::all:
        return {PaletteRole::accent, PaletteRole::accent, Mark::checkmark};
    case State::none:
        break;
    }
    return {PaletteRole::card, PaletteRole::hairline, Mark::none};
}

QColor TriStateToggle::edgeColor(State state, Appearance appearance)
{
    // Takes the dark member of the tertiary ink directly, since only the dark appearance is
    // overridden.
    if (state == State::none && appearance == Appearance::dark) {
        return Palette::inkTertiary().dark;
    }
    return Palette::color(look(state).edge).resolve(appearance);
}

void TriStateToggle::setState(State state)
{
    // Repaints only when the state really changes.
    if (state != state_) {
        state_ = state;
        update();
    }
}

QSize TriStateToggle::sizeHint() const
{
    return {static_cast<int>(kSide), static_cast<int>(kSide)};
}

bool TriStateToggle::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void TriStateToggle::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    const Look chosen = look(state_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, kSide, kSide);
    // Drawn in order: fill, edge inside the box, focus ring within the box, then the mark on top,
    // so the ring never covers the mark.
    painter.fillPath(Shapes::roundedRect(box, kCornerRadius), Palette::color(chosen.fill).resolve(appearance));
    Shapes::strokeInside(painter, box, kCornerRadius, edgeColor(state_, appearance), kEdgeWidth);
    if (focusRing_->isShown()) {
        FocusRing::paintWithin(painter, box, kCornerRadius, appearance);
    }
    switch (chosen.mark) {
    // A white bar 9 × 2.5 with corner radius 1, centred in the box, marks a partial selection.
    case Mark::bar:
        painter.fillPath(
            Shapes::roundedRect(
                QRectF(box.center().x() - kBarWidth / 2, box.center().y() - kBarHeight / 2, kBarWidth, kBarHeight), 1),
            Qt::white);
        break;
    case Mark::checkmark:
        // The white tick is drawn in a 10-point square centred in the box.
        Symbols::paint(painter,
                       QRectF(box.center().x() - kCheckmarkSide / 2, box.center().y() - kCheckmarkSide / 2,
                              kCheckmarkSide, kCheckmarkSide),
                       QStringLiteral("checkmark"), Qt::white);
        break;
    case Mark::none:
        break;
    }
}

} // namespace harborlite
