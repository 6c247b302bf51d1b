#include "ui/components/SheetOverlay.h"

#include "support/EventWait.h"
#include "ui/components/ConfirmDialog.h"
#include "ui/components/GlassCompatButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;

namespace {

// A window with a button and a text field, and a confirmation to show as
// its sheet.
struct Window {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Behind"), &window);
    QLineEdit* field = new QLineEdit(&window);
    QSignalSpy pressed{button, &QAbstractButton::clicked};

    Window()
    {
        window.resize(700, 500);
        button->move(20, 300);
        field->move(20, 360);
        window.show();
        QApplication::setActiveWindow(&window);
        test::waitFor([&] { return window.isActiveWindow(); });
    }

    // Opens a confirmation as the window's sheet; `owner` makes it.
    ConfirmDialog* openSheet(QWidget* owner)
    {
        auto* sheet = new ConfirmDialog(QStringLiteral("Remove?"), QStringLiteral("It cannot be undone."),
                                        QStringLiteral("Remove"), QStringLiteral("Cancel"), owner);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        SheetOverlay::present(sheet, owner);
        return sheet;
    }

    // Whether the button or the field took any of a key, a click or the focus.
    void expectNothingBehindTakesInput(const QWidget* sheet)
    {
        QTest::keyClick(button, Qt::Key_Space);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("typed"));
        QTest::mouseClick(field, Qt::LeftButton);
        button->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(pressed.size(), 0);
        EXPECT_EQ(field->text(), QString());
        EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));
    }
};

} // namespace

// With a sheet open, Tab goes round the sheet's controls, from its last to its
// first and back, and nothing behind the veil takes a key, a click or the
// focus. When the sheet goes, the focus is where it was before and the window
// takes input again.
TEST(SheetOverlay, TheSheetHoldsTheKeyboardAndNothingBehindTakesInput)
{
    Window w;
    w.button->setFocus(Qt::TabFocusReason);
    ConfirmDialog* sheet = w.openSheet(&w.window);
    const QPointer<ConfirmDialog> watched = sheet;
    ASSERT_TRUE(sheet->isVisible());

    QList<QWidget*> reached;
    for (int step = 0; step < 6; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    const QList<QWidget*> round = {sheet->destructiveButton(), sheet->cancelButton()};
    EXPECT_EQ(reached, round + round + round);
    // Backtab goes round the other way, from the first to the last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), sheet->destructiveButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), sheet->cancelButton());

    w.expectNothingBehindTakesInput(sheet);
    // The keys still work the sheet.
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());

    EXPECT_EQ(QApplication::focusWidget(), w.button);
    EXPECT_TRUE(w.window.findChildren<SheetOverlay*>().isEmpty());
    QTest::keyClick(w.button, Qt::Key_Space);
    QTest::keyClicks(w.field, QStringLiteral("typed"));
    EXPECT_EQ(w.pressed.size(), 1);
    EXPECT_EQ(w.field->text(), QStringLiteral("typed"));
}

// A sheet raised from a sheet holds the keyboard alone; the first one is
// behind it until it goes, then holds it again.
TEST(SheetOverlay, TheFrontSheetHoldsTheKeyboard)
{
    Window w;
    ConfirmDialog* first = w.openSheet(&w.window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ConfirmDialog* second = w.openSheet(first);
    const QPointer<ConfirmDialog> front = second;
    QSignalSpy firstConfirmed(first, &ConfirmDialog::confirmed);

    QTest::mouseClick(first->destructiveButton(), Qt::LeftButton);
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(second->isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_EQ(firstConfirmed.size(), 0);
    w.expectNothingBehindTakesInput(second);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(front.isNull());
    EXPECT_EQ(QApplication::focusWidget(), first->destructiveButton());
    w.expectNothingBehindTakesInput(first);
    QTest::keyClick(first->destructiveButton(), Qt::Key_Space);
    EXPECT_EQ(firstConfirmed.size(), 1);
}

// The window hidden (closed to the tray) and shown again still shows its
// sheet, which still holds the keyboard.
TEST(SheetOverlay, AWindowHiddenAndShownAgainKeepsItsSheet)
{
    Window w;
    ConfirmDialog* sheet = w.openSheet(&w.window);
    const QPointer<ConfirmDialog> watched = sheet;
    w.window.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.window.show();
    QApplication::setActiveWindow(&w.window);
    test::waitFor([&] { return w.window.isActiveWindow(); });
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_NE(SheetOverlay::of(sheet), nullptr);
    EXPECT_TRUE(SheetOverlay::of(sheet)->isVisible());
    w.expectNothingBehindTakesInput(sheet);
}
