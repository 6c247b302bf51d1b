#pragma once

#include "ui/theme/SoftShadow.h"

#include <QPointer>
#include <QWidget>

class QDialog;

namespace harborlite {

// Shows a dialog as a sheet of the window that holds `host`: inside that
// window, not as a window of its own (no title bar repeating its title),
// against the window's top edge and centred, over a veil that dims the whole
// window. Being a part of the window, the sheet is modal by its own means:
// while it is open nothing behind it takes a key, a click or the focus, and
// Tab goes round the sheet's own controls, from its last to its first. The
// dialog keeps its own keys (Escape cancels, Return is its default). The
// overlay follows the window's size and goes when the dialog closes, giving
// the focus back to where it was, with its ring when the keyboard closed the
// sheet; the dialog stays its creator's to delete.
class SheetOverlay : public QWidget {
    Q_OBJECT

public:
    // The veil's opacity over the window, light and dark.
    static constexpr qreal kLightDim = 0.22;
    static constexpr qreal kDarkDim = 0.45;

    // Presents `dialog` as a sheet of `host`'s window and gives it the focus;
    // returns the overlay, which deletes itself when the dialog closes.
    static SheetOverlay* present(QDialog* dialog, QWidget* host);

    // The overlay showing `dialog`, if any.
    static SheetOverlay* of(const QDialog* dialog);

    QDialog* dialog() const { return dialog_; }

    ~SheetOverlay() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SheetOverlay(QDialog* dialog, QWidget* window);
    void place();
    // Whether this is the open sheet the window shows in front of any other.
    bool isFrontSheet() const;
    // Whether `object` is the sheet's dialog or one of its controls.
    bool isInSheet(const QObject* object) const;
    // Whether `object` is a part of the window that lies behind this sheet.
    bool isBehind(const QObject* object) const;
    // The sheet's controls Tab reaches, in the window's focus order.
    QList<QWidget*> tabChain() const;
    // Puts the focus back inside the sheet, where it last was.
    void takeBackFocus();
    // The dialog closed: the window comes back, its focus where it was.
    void closed();

    QPointer<QDialog> dialog_;
    // Who made the dialog: it gets it back, hidden, when the sheet goes.
    QPointer<QWidget> owner_;
    QWidget* window_;
    // What had the focus before the sheet came; it gets it back.
    QPointer<QWidget> focusBefore_;
    // Whether the sheet's last press was a key's rather than the pointer's.
    bool lastPressByKeyboard_ = false;
    // The sheet's own shadow on the veil, so it stands off the dimmed window.
    SoftShadow shadow_{22, 0.25};
};

} // namespace harborlite
