#include "ui/components/LayoutFence.h"

#include <QEvent>

namespace harborlite {

LayoutFence::LayoutFence(QWidget* parent)
    : QWidget(parent)
    , content_(new QWidget(this))
{
    content_->setObjectName(QStringLiteral("fencedContent"));
}

QSize LayoutFence::sizeHint() const
{
    return content_->sizeHint();
}

QSize LayoutFence::minimumSizeHint() const
{
    return content_->minimumSizeHint();
}

bool LayoutFence::hasHeightForWidth() const
{
    return content_->hasHeightForWidth();
}

int LayoutFence::heightForWidth(int width) const
{
    return content_->heightForWidth(width);
}

LayoutFence::Needs LayoutFence::needs() const
{
    const QSize minimum = content_->minimumSizeHint();
    // A height that follows the width is placed by it, whatever the
    // content's minimum height at its narrowest.
    if (content_->hasHeightForWidth()) {
        return {minimum.width(), -1, content_->heightForWidth(width())};
    }
    return {minimum.width(), minimum.height(), content_->sizeHint().height()};
}

void LayoutFence::settle()
{
    const Needs now = needs();
    if (now != told_) {
        told_ = now;
        updateGeometry();
    }
}

bool LayoutFence::event(QEvent* event)
{
    switch (event->type()) {
    // The content laid itself out again (it has no layout to tell here, so
    // its request is posted), or it may have while this was hidden.
    case QEvent::LayoutRequest:
    case QEvent::Show:
        settle();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void LayoutFence::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    content_->setGeometry(rect());
    // The parent chose this size: its needs at the new width are known to it.
    told_ = needs();
}

} // namespace harborlite
