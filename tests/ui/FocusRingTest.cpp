#include "ui/theme/FocusRing.h"
#include "model/ScanSession.h"

#include "WholeWindow.h"
#include "ui/components/ConfirmDialog.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/SheetOverlay.h"
#include "ui/theme/Contrast.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTest>

#include <functional>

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

namespace {

// Motion reduced while it lives, so a press shows no easing in a picture.
struct ReducedMotion {
    ReducedMotion() { Motion::setReduceMotion(true); }
    ~ReducedMotion() { Motion::setReduceMotion(std::nullopt); }
    ReducedMotion(const ReducedMotion&) = delete;
    ReducedMotion& operator=(const ReducedMotion&) = delete;
};

struct SheetClosing {
    const char* name;
    // Closes the open confirmation.
    std::function<void(ConfirmDialog&)> close;
    bool ringAfter;
};

} // namespace

// The control that raised a sheet gets the focus back when it closes: with its
// ring when the keyboard closed the sheet (Escape, Space on one of its
// buttons), whether a key or a click opened it; without when a click did.
TEST(FocusRing, ASheetTheKeyboardClosedGivesTheFocusBackWithItsRing)
{
    const ReducedMotion reduced;
    const QList<SheetClosing> cases = {
        {"Escape", [](ConfirmDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, true},
        {"Space on Cancel",
         [](ConfirmDialog& sheet) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), sheet.cancelButton());
             QTest::keyClick(sheet.cancelButton(), Qt::Key_Space);
         },
         true},
        {"Space on the destructive button",
         [](ConfirmDialog& sheet) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), sheet.destructiveButton());
             QTest::keyClick(sheet.destructiveButton(), Qt::Key_Space);
         },
         true},
        {"a click on Cancel", [](ConfirmDialog& sheet) { QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton); },
         false},
        {"Tab, then a click on Cancel",
         [](ConfirmDialog& sheet) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
         },
         false},
    };
    for (const bool openedByKeyboard : {true, false}) {
        for (const SheetClosing& closing : cases) {
            SCOPED_TRACE(std::string(closing.name) + (openedByKeyboard ? ", opened by Space" : ", opened by a click"));
            QWidget window;
            window.resize(600, 400);
            auto* before = new GlassCompatButton(QStringLiteral("Before"), false, Palette::accent(), &window);
            auto* raiser = new GlassCompatButton(QStringLiteral("Clean"), true, Palette::accent(), &window);
            raiser->move(0, 40);
            QPointer<ConfirmDialog> sheet;
            QObject::connect(raiser, &QAbstractButton::clicked, &window, [&] {
                sheet = new ConfirmDialog(QStringLiteral("Remove?"), QStringLiteral("It cannot be undone."),
                                          QStringLiteral("Remove"), QStringLiteral("Cancel"), &window);
                sheet->setAttribute(Qt::WA_DeleteOnClose);
                SheetOverlay::present(sheet, &window);
            });
            window.show();
            QApplication::setActiveWindow(&window);
            test::waitFor([&] { return window.isActiveWindow(); });
            const FocusRing* ring = raiser->findChild<FocusRing*>();
            ASSERT_NE(ring, nullptr);

            if (openedByKeyboard) {
                before->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(before, Qt::Key_Tab);
                ASSERT_TRUE(ring->isShown());
                QTest::keyClick(raiser, Qt::Key_Space);
            } else {
                QTest::mouseClick(raiser, Qt::LeftButton);
            }
            ASSERT_FALSE(sheet.isNull());
            closing.close(*sheet);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(sheet.isNull());

            EXPECT_EQ(QApplication::focusWidget(), raiser);
            EXPECT_EQ(ring->isShown(), closing.ringAfter);
            const QImage after = raiser->grab().toImage();
            raiser->clearFocus();
            EXPECT_EQ(after != raiser->grab().toImage(), closing.ringAfter);
        }
    }
}

// The ring around a prominent button, as drawn at ratio 1 and 2, resting and
// under the pointer, in both appearances: its outer line reads at least 3:1
// against the window's canvas, its inner line at least 3:1 against the
// button's fill, whatever the tint.
TEST(FocusRing, AroundAProminentButtonItReadsAgainstTheButtonAndTheWindow)
{
    const ReducedMotion reduced;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const auto& [tintName, tint] :
             {std::pair{"accent", &Palette::accent()}, std::pair{"danger", &Palette::danger()},
              std::pair{"warning", &Palette::warning()}, std::pair{"info", &Palette::info()}}) {
            for (const bool hovered : {false, true}) {
                QWidget window;
                Palette::setOwnAppearance(&window, appearance);
                auto* before = new GlassCompatButton(QStringLiteral("Before"), false, Palette::accent(), &window);
                auto* button = new GlassCompatButton(QStringLiteral("Find Reclaimable Space"), true, *tint, &window);
                button->move(0, 40);
                window.show();
                QApplication::setActiveWindow(&window);
                test::waitFor([&] { return window.isActiveWindow(); });
                before->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(before, Qt::Key_Tab);
                ASSERT_TRUE(button->findChild<FocusRing*>()->isShown());
                if (hovered) {
                    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                    QCoreApplication::sendEvent(button, &enter);
                    ASSERT_TRUE(button->isHovering());
                }
                const QColor canvas = Palette::canvas().resolve(appearance);
                for (const int ratio : {1, 2}) {
                    SCOPED_TRACE(QStringLiteral("%1, %2%3, ratio %4")
                                     .arg(appearance == Appearance::dark ? u"dark" : u"light", QLatin1String(tintName),
                                          hovered ? u", hovered" : u"")
                                     .arg(ratio)
                                     .toStdString());
                    QImage image(button->size() * ratio, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(canvas);
                    button->render(&image);
                    // Down the middle of the capsule's top edge: the ring's
                    // outer line, its inner line, then the fill below the
                    // capsule's own edge.
                    const int x = image.width() / 2;
                    const QColor outer = image.pixelColor(x, 0);
                    const QColor inner = image.pixelColor(x, ratio * int(FocusRing::kWidth));
                    const QColor fill = image.pixelColor(x, ratio * int(FocusRing::kMargin + 3));
                    EXPECT_GE(Contrast::ratio(outer, canvas), 3.0) << outer.name().toStdString();
                    EXPECT_GE(Contrast::ratio(inner, fill), 3.0)
                        << inner.name().toStdString() << " on " << fill.name().toStdString();
                }
            }
        }
    }
}
