#include "ui/theme/FocusRing.h"
#include "model/ScanSession.h"

#include "WholeWindow.h"
#include "ui/components/GlassCompatButton.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;

namespace {

QString nameOf(const QWidget* widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
}

// The controls Tab reaches in `root`, in its order, that look the same with
// and without the keyboard's focus.
QStringList controlsWithoutARing(QWidget* root)
{
    QStringList missing;
    QList<QWidget*> reached;
    root->setFocus(Qt::OtherFocusReason);
    for (int step = 0; step < 1000; ++step) {
        QWidget* from = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : root;
        QTest::keyClick(from, Qt::Key_Tab);
        test::WindowFixture::settle();
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr || reached.contains(focused) || !root->isAncestorOf(focused)) {
            break;
        }
        reached.append(focused);
        const QImage shown = focused->grab().toImage();
        focused->clearFocus();
        test::WindowFixture::settle();
        const QImage plain = focused->grab().toImage();
        if (shown == plain) {
            missing << nameOf(focused);
        }
        focused->setFocus(Qt::TabFocusReason);
        test::WindowFixture::settle();
    }
    EXPECT_FALSE(reached.isEmpty());
    return missing;
}

} // namespace

// Every screen, with the update banner and the access card showing, before
// and after a scan, and the update sheet: each control Tab reaches shows
// that it has the focus.
TEST(FocusRing, EveryControlTabReachesShowsIt)
{
    test::WholeWindow window;
    QWidget* root = window.root.get();
    const auto walk = [&] {
        window.eachScreen([&] { EXPECT_EQ(controlsWithoutARing(root).join(QStringLiteral(", ")).toStdString(), ""); });
    };
    walk();
    // With findings: the summary cards, the result rows and their buttons.
    window.fixture.model->scanSession().startSmartScan();
    test::waitFor([&] { return !window.fixture.model->scanSession().isSmartScanning(); });
    walk();
    window.fixture.model->setShowUpdateSheet(true);
    test::WindowFixture::settle();
    SCOPED_TRACE("update sheet");
    EXPECT_EQ(controlsWithoutARing(root).join(QStringLiteral(", ")).toStdString(), "");
}

// Only a focus the keyboard brought shows the ring: a click's shows none,
// nor the one Qt passes on when the clicked control is disabled (as a busy
// bar's button is), and the window losing and regaining the activation
// leaves the ring as it was.
TEST(FocusRing, OnlyTheKeyboardsFocusShowsItAndTheWindowKeepsIt)
{
    QWidget window;
    auto* first = new GlassCompatButton(QStringLiteral("First"), false, Palette::accent(), &window);
    auto* second = new GlassCompatButton(QStringLiteral("Second"), false, Palette::accent(), &window);
    second->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    test::waitFor([&] { return window.isActiveWindow(); });
    const auto ring = [](const QWidget* control) { return control->findChild<FocusRing*>(); };
    ASSERT_NE(ring(first), nullptr);

    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_FALSE(ring(first)->isShown());
    const QImage clicked = first->grab().toImage();

    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(ring(second)->isShown());
    QTest::keyClick(second, Qt::Key_Backtab);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_TRUE(ring(first)->isShown());
    EXPECT_FALSE(ring(second)->isShown());
    EXPECT_NE(first->grab().toImage(), clicked);

    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(first, &away);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(first, &back);
    EXPECT_TRUE(ring(first)->isShown());

    // Focus a program moves shows none either.
    second->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(ring(second)->isShown());

    // After a click, the focus Qt passes on by itself shows none.
    QTest::keyClick(second, Qt::Key_Backtab);
    ASSERT_TRUE(ring(first)->isShown());
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_TRUE(second->hasFocus());
    second->setEnabled(false);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_FALSE(ring(first)->isShown());
}
