/*
 * Paints a rounded card: the widget fills its own background, and a transparent child kept above
 * every other child draws the border over the content. Both colours come from look(), a palette
 * role and an opacity for each highlight state, and are drawn through SurfaceCache. A change of
 * highlight repaints both the card and the border child, and each resize stretches the border over
 * the whole card.
 */
#include "ui/components/InnerCard.h"

#include "paint/Shapes.h"
#include "ui/paintcache/PictureKey.h"
#include "ui/paintcache/SurfaceCache.h"

#include <QChildEvent>
#include <QPainter>

namespace harborlite {

namespace {

// The border lies over the children: a transparent sibling kept on top.
class CardBorder : public QWidget {
public:
    explicit CardBorder(InnerCard* card)
        : QWidget(card)
        , card_(card)
    {
        // Clicks pass through the border to the widgets beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The radius and highlight are read from the card at each paint, so the card only has to
        // ask for an update.
        InnerCard::paintBorder(painter, rect(), card_->cornerRadius(), card_->isHighlighted(),
                               Palette::appearance(this));
    }

private:
    InnerCard* card_;
};

// The fill and border colours of a card's look in `appearance`.
QColor fillColor(bool isHighlighted, Appearance appearance)
{
    const InnerCardLook chosen = InnerCard::look(isHighlighted);
    return Shapes::faded(Palette::color(chosen.fill).resolve(appearance), chosen.fillOpacity);
}

QColor borderColor(bool isHighlighted, Appearance appearance)
{
    const InnerCardLook chosen = InnerCard::look(isHighlighted);
    return Shapes::faded(Palette::color(chosen.border).resolve(appearance), chosen.borderOpacity);
}

} // namespace

InnerCard::InnerCard(qreal cornerRadius, bool isHighlighted, QWidget* parent)
    : QWidget(parent)
    , cornerRadius_(cornerRadius)
    , isHighlighted_(isHighlighted)
{
    border_ = new CardBorder(this);
}

InnerCardLook InnerCard::look(bool isHighlighted)
{
    if (isHighlighted) {
        // Highlighted: mint fill at 0.55 and accent border at 0.35; otherwise the inner fill and
        // hairline at full opacity.
        return {PaletteRole::mint, 0.55, PaletteRole::accent, 0.35};
    }
    return {PaletteRole::innerFill, 1, PaletteRole::hairline, 1};
}

QString InnerCard::surfaceLook(bool isHighlighted, Appearance appearance)
{
    // The key combines both resolved colours, so each look in each appearance gets its own key.
    return QStringLiteral("inner-%1-%2")
        .arg(fillColor(isHighlighted, appearance).rgba())
        .arg(borderColor(isHighlighted, appearance).rgba());
}

void InnerCard::paintFill(QPainter& painter, const QRectF& rect, qreal cornerRadius, bool isHighlighted,
                          Appearance appearance)
{
    SurfaceCache::fill(painter, rect, cornerRadius, fillColor(isHighlighted, appearance));
}

void InnerCard::paintBorder(QPainter& painter, const QRectF& rect, qreal cornerRadius, bool isHighlighted,
                            Appearance appearance)
{
    const QColor border = borderColor(isHighlighted, appearance);
    // The key names only the border colour; the rect and radius are passed separately.
    SurfaceCache::draw(painter, rect, cornerRadius, QStringLiteral("inner-border-%1").arg(border.rgba()),
                       [&border](QPainter& onto, const QRectF& surface, qreal radius) {
                           onto.save();
                           onto.setRenderHint(QPainter::Antialiasing);
                           Shapes::strokeInside(onto, surface, radius, border, kBorderWidth);
                           onto.restore();
                       });
}

void InnerCard::setHighlighted(bool highlighted)
{
    if (highlighted != isHighlighted_) {
        isHighlighted_ = highlighted;
        update();
        // The border is a separate widget and needs its own repaint.
        border_->update();
    }
}

void InnerCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFill(painter, rect(), cornerRadius_, isHighlighted_, Palette::appearance(this));
}

void InnerCard::resizeEvent(QResizeEvent* event)
{
    // Keeps the border covering the whole card.
    border_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void InnerCard::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // Raising the border on every new child keeps it on top. The null test covers the ChildAdded
    // that arrives while border_ is still unassigned, and the border's own addition is skipped.
    if (event->type() == QEvent::ChildAdded && border_ != nullptr && event->child() != border_) {
        border_->raise();
    }
}

} // namespace harborlite
