/*
 * Draws the storage legend entries as adjacent segments across the widget's width, clipped to a
 * capsule, and turns clicks and tooltip requests into an entry index. Segment rectangles are
 * computed afresh from the current width each time they are needed, so a resize needs no
 * bookkeeping. A click on a browsable entry calls the callback given at construction with its
 * index; the tooltip shows the entry's detail.
 */
#include "ui/diskmap/StorageBar.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace harborlite {

namespace P = RuvozEzazPresentation;

StorageBar::StorageBar(std::function<void(int index)> chosen, QWidget* parent)
    : QWidget(parent)
    , chosen_(std::move(chosen))
{
    setObjectName(QStringLiteral("storageBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Storage use"));
}

void StorageBar::setEntries(QList<RuvozEzazPresentation::LegendEntry> entries, qint64 capacity, int selected)
{
    entries_ = std::move(entries);
    capacity_ = capacity;
    // A selected index of -1 marks no segment as selected.
    selected_ = selected;
    update();
}

QList<QRectF> StorageBar::segments() const
{
    QList<QRectF> rects;
    qreal x = 0;
    // Segments run left to right in entry order, each starting where the last ended: widths 120
    // and 80 give [0, 120) and [120, 200).
    for (const double width : P::segmentWidths(entries_, capacity_, double(this->width()))) {
        rects.append(QRectF(x, 0, width, height()));
        x += width;
    }
    return rects;
}

int StorageBar::entryAt(qreal x) const
{
    const QList<QRectF> rects = segments();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // Zero-width segments are never hit; the right edge is excluded, so a boundary x belongs
        // to the segment on its right.
        if (rects[i].width() > 0 && x >= rects[i].left() && x < rects[i].right()) {
            return int(i);
        }
    }
    return -1;
}

QSize StorageBar::sizeHint() const
{
    return {200, kHeight};
}

void StorageBar::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(Shapes::capsule(QRectF(rect())));
    const QList<QRectF> rects = segments();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        painter.setOpacity(P::segmentOpacity(i == selected_));
        painter.fillRect(rects[i], Palette::color(entries_[i].tint).resolve(appearance));
    }
}

void StorageBar::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the bar, such as after dragging away from it, chooses nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        return;
    }
    const int index = entryAt(event->position().x());
    // Entries that are not browsable show in the bar but cannot be chosen.
    if (index >= 0 && entries_[index].isBrowsable() && chosen_) {
        chosen_(index);
    }
}

bool StorageBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = entryAt(help->pos().x());
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), entries_[index].detail, this);
        } else {
            QToolTip::hideText();
        }
        // The event is taken as handled in both cases; outside every segment any tooltip shown is
        // hidden.
        return true;
    }
    return QWidget::event(event);
}

} // namespace harborlite
