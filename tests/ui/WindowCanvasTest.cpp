/*
 * Tests that a WindowCanvas styles the window it sits in only once queued events have run, and
 * that ApplicationAppearance installs a Fusion-based HoverTextStyle with the app's own palette and
 * font for every theme. The system theme draws the desktop's appearance in those colours, and
 * widgets then follow the application palette unless a theme forces an appearance.
 */
#include "ui/theme/WindowCanvas.h"
#include "ui/theme/ApplicationAppearance.h"
#include "ui/theme/HoverTextStyle.h"
#include "ui/theme/TypeStyle.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

using namespace harborlite;

TEST(WindowCanvas, StylesItsWindowAfterEachUpdate)
{
    QWidget window;
    auto* canvas = new WindowCanvas(AppTheme::dark, &window);
    EXPECT_FALSE(Palette::ownAppearance(&window).has_value()); // not yet: the step is queued
    // Runs the queued step, which forces the dark appearance and the dark canvas colour on the
    // parent window.
    QCoreApplication::processEvents();
    EXPECT_EQ(Palette::ownAppearance(&window), Appearance::dark);
    EXPECT_EQ(window.palette().color(QPalette::Window), Palette::canvasNSColor().dark);

    canvas->setTheme(AppTheme::system);
    QCoreApplication::processEvents();
    // The system theme clears the window's own appearance rather than forcing light, so the window
    // inherits from the application.
    EXPECT_FALSE(Palette::ownAppearance(&window).has_value());

    canvas->setTheme(AppTheme::light);
    QCoreApplication::processEvents();
    EXPECT_EQ(Palette::ownAppearance(&window), Appearance::light);
    EXPECT_EQ(window.palette().color(QPalette::Window), Palette::canvasNSColor().light);
}

TEST(WindowCanvas, OutsideAWindowItDoesNothing)
{
    // With no parent there is no window, so the queued step finds nothing to style.
    WindowCanvas lone(AppTheme::dark);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Palette::ownAppearance(&lone).has_value());
    // Styling a null window must return without effect or crash.
    WindowCanvas::style(nullptr, AppTheme::dark);
}

TEST(ApplicationAppearance, EveryThemeSetsTheSystemsPaletteAndTypeUnderFusion)
{
    ApplicationAppearance::apply(AppTheme::dark);
    const auto* style = qobject_cast<HoverTextStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    // Compared in lower case so the check does not depend on how the style capitalises its name.
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Palette::canvas().dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Text), Palette::ink().dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), Palette::accent().dark);

    ApplicationAppearance::apply(AppTheme::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Palette::canvas().light);

    // System takes the desktop's appearance (light here) in the system's own
    // colours and type, never the stock palette's.
    ApplicationAppearance::apply(AppTheme::system);
    EXPECT_FALSE(Palette::applicationAppearance().has_value());
    // The test environment's desktop reports a light appearance, so the system theme resolves to
    // light here.
    EXPECT_EQ(ApplicationAppearance::desktopAppearance(), Appearance::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Palette::canvas().light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), Palette::accent().light);
    EXPECT_EQ(QApplication::font().family(), TypeStyle::family());
    EXPECT_EQ(QApplication::font(), TypeStyle::font(13, QFont::Normal));
}

TEST(ApplicationAppearance, SystemDrawsTheDesktopsAppearanceInTheSystemsColours)
{
    // Each row gives the chosen theme, the desktop's appearance and the appearance expected to be
    // drawn; forced themes ignore the desktop, as in the last two rows.
    const struct {
        AppTheme theme;
        Appearance desktop;
        Appearance drawn;
    } rows[] = {
        {AppTheme::system, Appearance::light, Appearance::light},
        {AppTheme::system, Appearance::dark, Appearance::dark},
        {AppTheme::light, Appearance::dark, Appearance::light},
        {AppTheme::dark, Appearance::light, Appearance::dark},
    };
    for (const auto& row : rows) {
        const QPalette made = ApplicationAppearance::paletteFor(row.theme, row.desktop);
        // The theme's raw value is streamed so a failing row names its theme.
        EXPECT_EQ(made, ApplicationAppearance::qtPalette(row.drawn)) << rawValue(row.theme).toStdString();
        EXPECT_EQ(made.color(QPalette::Highlight), Palette::accent().resolve(row.drawn));
    }
}

TEST(ApplicationAppearance, SystemFollowsTheDesktopsPalette)
{
    QWidget widget;
    ApplicationAppearance::apply(AppTheme::system);
    // The desktop turns dark: with no forced appearance, the widgets follow.
    QApplication::setPalette(ApplicationAppearance::qtPalette(Appearance::dark));
    // Under the system theme nothing is forced, so the widget's appearance is read from the
    // current application palette.
    EXPECT_EQ(Palette::appearance(&widget), Appearance::dark);
    QApplication::setPalette(ApplicationAppearance::qtPalette(Appearance::light));
    EXPECT_EQ(Palette::appearance(&widget), Appearance::light);
    ApplicationAppearance::apply(AppTheme::dark);
    QApplication::setPalette(ApplicationAppearance::qtPalette(Appearance::light));
    // Once dark is forced, a light application palette no longer changes what the widget reports.
    EXPECT_EQ(Palette::appearance(&widget), Appearance::dark);
    // Restores the system theme for the tests that run after this one.
    ApplicationAppearance::apply(AppTheme::system);
}
