/*
 * Gives startup items their administrator rule and each scope its display title.
 */
#include "engine/models/StartupItem.h"

namespace harborlite {

bool StartupItem::needsAdministrator() const
{
    // Autostart entries never need it; launchd and systemd ones need it outside the user's own
    // scope.
    return source != Source::autostart && scope != Scope::userAgent;
}

QString rawValue(StartupItem::Scope scope)
{
    switch (scope) {
    case StartupItem::Scope::userAgent:
        return QStringLiteral("Login item");
    case StartupItem::Scope::globalAgent:
        return QStringLiteral("Launch agent");
    case StartupItem::Scope::daemon:
        return QStringLiteral("Launch daemon");
    }
    return {};
}

} // namespace harborlite
