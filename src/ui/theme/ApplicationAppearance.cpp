/*
 * Turns an AppTheme into the application's palette, style and font. apply records the forced
 * appearance with Palette, installs HoverTextStyle and the 13 px type, then sets a QPalette built
 * by qtPalette from either the forced appearance or, for system, desktopAppearance, and asks every
 * top-level window to repaint. A single DesktopFollower, a child of the application, remembers the
 * last theme passed to apply. While that theme is system, it runs apply again after the desktop's
 * theme changes.
 */
#include "ui/theme/ApplicationAppearance.h"

#include "ui/theme/HoverTextStyle.h"
#include "ui/theme/TypeStyle.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace harborlite::ApplicationAppearance {

namespace {

// Keeps the system theme in step with the desktop: when the desktop's theme
// changes, the palette is made again for its new appearance. Lives as a child
// of the application, found by its name.
class DesktopFollower : public QObject {
public:
    // Parented to the application so it lives as long as the application does; follower() finds it
    // by the object name instead of making a second one.
    explicit DesktopFollower(QObject* application)
        : QObject(application)
    {
        setObjectName(QStringLiteral("harborliteDesktopFollower"));
        // A filter on the application object sees events bound for every object, so each window's
        // ThemeChange passes through eventFilter.
        application->installEventFilter(this);
    }

    void follow(AppTheme theme) { theme_ = theme; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every window hears of a theme change; one new palette serves them all.
        if (event->type() == QEvent::ThemeChange && theme_ == AppTheme::system && !pending_) {
            // pending_ folds the burst of ThemeChange events, one per window, into a single queued
            // apply; the lambda clears it first so a later change schedules again.
            pending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    pending_ = false;
                    // Checked again because apply may have been called with a forced theme between
                    // queueing and this run.
                    if (theme_ == AppTheme::system) {
                        apply(AppTheme::system);
                    }
                },
                Qt::QueuedConnection);
        }
        // The filter only watches: every event still goes on to its object.
        return QObject::eventFilter(watched, event);
    }

private:
    AppTheme theme_ = AppTheme::system;
    bool pending_ = false;
};

DesktopFollower& follower()
{
    QCoreApplication* application = QCoreApplication::instance();
    auto* found = application->findChild<DesktopFollower*>(QStringLiteral("harborliteDesktopFollower"),
                                                           Qt::FindDirectChildrenOnly);
    // Made on first use; later calls return the same object, so apply never installs a second
    // filter.
    return found != nullptr ? *found : *new DesktopFollower(application);
}

} // namespace

std::optional<Appearance> forcedBy(AppTheme theme)
{
    switch (theme) {
    case AppTheme::light:
        return Appearance::light;
    case AppTheme::dark:
        return Appearance::dark;
    case AppTheme::system:
        break;
    }
    return std::nullopt;
}

QPalette qtPalette(Appearance appearance)
{
    // Each adaptive colour is resolved for the one appearance, so the palette is fixed to light or
    // dark and must be rebuilt when the appearance changes.
    const auto role = [appearance](const AdaptiveColor& color) { return color.resolve(appearance); };
    QPalette made;
    made.setColor(QPalette::Window, role(Palette::canvas()));
    made.setColor(QPalette::WindowText, role(Palette::ink()));
    made.setColor(QPalette::Base, role(Palette::card()));
    made.setColor(QPalette::AlternateBase, role(Palette::canvas()));
    made.setColor(QPalette::Text, role(Palette::ink()));
    made.setColor(QPalette::Button, role(Palette::card()));
    made.setColor(QPalette::ButtonText, role(Palette::ink()));
    made.setColor(QPalette::BrightText, Qt::white);
    made.setColor(QPalette::ToolTipBase, role(Palette::card()));
    made.setColor(QPalette::ToolTipText, role(Palette::ink()));
    made.setColor(QPalette::PlaceholderText, role(Palette::inkTertiary()));
    made.setColor(QPalette::Highlight, role(Palette::accent()));
    made.setColor(QPalette::HighlightedText, Qt::white);
    made.setColor(QPalette::Link, role(Palette::accentDeep()));
    made.setColor(QPalette::LinkVisited, role(Palette::accentDeep()));
    made.setColor(QPalette::Light, role(Palette::card()));
    made.setColor(QPalette::Midlight, role(Palette::hairline()));
    made.setColor(QPalette::Mid, role(Palette::hairline()));
    made.setColor(QPalette::Dark, role(Palette::inkTertiary()));
    made.setColor(QPalette::Shadow, Qt::black);
    // Only the three text roles get a disabled colour here; the other disabled roles keep whatever
    // QPalette gives them.
    for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        made.setColor(QPalette::Disabled, text, role(Palette::inkTertiary()));
    }
    return made;
}

QPalette paletteFor(AppTheme theme, Appearance desktop)
{
    // For example, a dark theme on a light desktop gives the dark palette, while system takes the
    // desktop's appearance.
    return qtPalette(forcedBy(theme).value_or(desktop));
}

Appearance desktopAppearance()
{
    // The application's palette is swapped out so Palette::systemAppearance does not read the
    // colours an earlier apply set; the kept copy goes back straight after.
    const QPalette kept = QGuiApplication::palette();
    // An empty palette leaves every role to the desktop's theme.
    QGuiApplication::setPalette(QPalette());
    const Appearance desktop = Palette::systemAppearance();
    QGuiApplication::setPalette(kept);
    return desktop;
}

void apply(AppTheme theme)
{
    const std::optional<Appearance> forced = forcedBy(theme);
    // Recorded before the QApplication check, so an application without widgets still gets the
    // appearance.
    Palette::setApplicationAppearance(forced);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    // The style and font are replaced only when they differ, so repeated calls keep one style
    // instance and cause no needless font change.
    if (qobject_cast<HoverTextStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new HoverTextStyle);
    }
    const QFont type = TypeStyle::font(13, QFont::Normal);
    if (QApplication::font() != type) {
        QApplication::setFont(type);
    }
    // A forced theme passed to follow stops the follower from reapplying system on later desktop
    // changes.
    follower().follow(theme);
    QApplication::setPalette(paletteFor(theme, forced ? *forced : desktopAppearance()));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->update();
    }
}

} // namespace harborlite::ApplicationAppearance
