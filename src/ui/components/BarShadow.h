#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace harborlite {

class PrimaryActionBar;

// The shadow of an action bar that leaves its shadow to be drawn outside it
// (PrimaryActionBar::setShadowDrawnOutside), as a widget of its own beside
// the bar. Being a widget, whatever it covered is repainted when it moves or
// hides, so no shadow outlives its bar or stays where the bar was. It lets the
// pointer through, so what lies under the shadow can still be clicked.
class BarShadow : public QWidget {
    Q_OBJECT

public:
    explicit BarShadow(QWidget* parent = nullptr);

    // Casts `bar`'s shadow under `surface`, in the parent's coordinates; no
    // bar, or an empty surface, hides it.
    void follow(PrimaryActionBar* bar, const QRect& surface);

    PrimaryActionBar* bar() const { return bar_; }
    const QRect& surface() const { return surface_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<PrimaryActionBar> bar_;
    QRect surface_;
};

} // namespace harborlite
