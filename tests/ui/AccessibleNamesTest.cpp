#include "ui/shell/RootView.h"

#include "WholeWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;

namespace {

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Name).trimmed() : QString();
}

// What a screen reader would announce as an unnamed control: a visible button
// with neither text nor name, or one of the painted readouts without a name.
QStringList unnamedControls(QWidget* root)
{
    static const QStringList paintedReadouts = {
        QStringLiteral("harborlite::RingGauge"),   QStringLiteral("harborlite::ProgressRing"),
        QStringLiteral("harborlite::Sparkline"),   QStringLiteral("harborlite::StatTile"),
        QStringLiteral("harborlite::SummaryStat"), QStringLiteral("harborlite::StatusPill"),
    };
    QStringList unnamed;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root)) {
            continue;
        }
        const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr
            || paintedReadouts.contains(QLatin1String(widget->metaObject()->className()));
        if (control && accessibleName(widget).isEmpty()) {
            unnamed << QStringLiteral("%1 \"%2\"")
                           .arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
        }
    }
    return unnamed;
}

} // namespace

// Every screen, with the update banner and the access card showing: each
// control a user can reach says what it is.
TEST(AccessibleNames, EveryScreensButtonsAndReadoutsAreNamed)
{
    test::WholeWindow window;
    window.eachScreen(
        [&] { EXPECT_EQ(unnamedControls(window.root.get()).join(QStringLiteral(", ")).toStdString(), ""); });
}
