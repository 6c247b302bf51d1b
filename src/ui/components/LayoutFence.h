#pragma once

#include <QSize>
#include <QWidget>

namespace harborlite {

// Holds a layout's changes to itself: what it shows lies on `content()`,
// which fills it, and its parent is asked to lay out again only when what
// places it changed: the content's minimum width and its height at the
// present width (its minimum and preferred heights when its height does not
// follow its width). A card whose texts change with every sample then lays
// out itself alone, not the whole page around it. Its size hints are the
// content's.
class LayoutFence : public QWidget {
    Q_OBJECT

public:
    explicit LayoutFence(QWidget* parent = nullptr);

    // Give this the layout.
    QWidget* content() const { return content_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the parent's layout placed this by.
    struct Needs {
        int minimumWidth = -1;
        int minimumHeight = -1;
        int height = -1;

        bool operator==(const Needs&) const = default;
    };

    Needs needs() const;
    // Tells the parent when the needs changed since it was last told.
    void settle();

    QWidget* content_;
    Needs told_;
};

} // namespace harborlite
