#pragma once

#include <QEvent>
#include <QObject>

namespace harborlite::test {

// Counts the events of one type a watched object receives while this lives.
class EventCount : public QObject {
public:
    EventCount(QObject* watched, QEvent::Type type)
        : type_(type)
    {
        watched->installEventFilter(this);
    }

    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        count_ += event->type() == type_ ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    int count_ = 0;
};

} // namespace harborlite::test
