/*
 * Two seams that read the environment by default: the configuration folder, which follows a
 * substituted home before looking at XDG_CONFIG_HOME, and this session's desktop names, split from
 * XDG_CURRENT_DESKTOP.
 */
#include "platform/machine/XdgConfigHome.h"

#include "platform/PathText.h"
#include "platform/machine/HomeFolder.h"

#include <cstdlib>

namespace harborlite::platform {

Seam<QString>& xdgConfigHome()
{
    static Seam<QString> seam([] {
        // A substituted home takes its configuration folder along.
        if (homeFolder().isOverridden()) {
            return homeFolder().get() + QStringLiteral("/.config");
        }
        // A relative or empty XDG_CONFIG_HOME is ignored, and .config in the home is used instead.
        if (const char* env = std::getenv("XDG_CONFIG_HOME"); env != nullptr && env[0] == '/') {
            return pathText(std::string_view(env));
        }
        return homeFolder().get() + QStringLiteral("/.config");
    });
    return seam;
}

Seam<QStringList>& currentDesktops()
{
    static Seam<QStringList> seam([] {
        const char* env = std::getenv("XDG_CURRENT_DESKTOP");
        // Empty pieces are dropped: "ubuntu::GNOME" gives two names, and an unset variable gives
        // none.
        return env == nullptr ? QStringList() : QString::fromUtf8(env).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    });
    return seam;
}

} // namespace harborlite::platform
