#pragma once

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

// Every region painted on a widget, as its paint events say, and how many
// paint events it had.
class PaintedRegions : public QObject {
public:
    explicit PaintedRegions(QWidget& widget) { widget.installEventFilter(this); }

    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

// The widget painted whole at `ratio` on a transparent picture.
inline QImage renderAt(QWidget& widget, qreal ratio)
{
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// `picture` with `exposed` cleared and painted again alone, as a repaint of
// that region lays it over what was there before.
inline QImage repaintedOver(QImage picture, QWidget& widget, const QRegion& exposed)
{
    {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& part : exposed) {
            painter.fillRect(part, Qt::transparent);
        }
    }
    // render() lays the region's bounding rectangle at the offset given.
    widget.render(&picture, exposed.boundingRect().topLeft(), exposed, QWidget::DrawChildren);
    return picture;
}
