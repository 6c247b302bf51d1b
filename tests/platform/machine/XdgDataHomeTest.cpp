/*
 * Checks that xdgDataHome takes an absolute XDG_DATA_HOME, gives way to an overridden home folder
 * and to its own override, and falls back to the home's ".local/share" for a relative value.
 */
#include "platform/machine/XdgDataHome.h"
#include "platform/machine/HomeFolder.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace harborlite;

TEST(XdgDataHome, FollowsASubstitutedHomeWhateverTheEnvironmentSays)
{
    // Kept to be put back at the end; a null value means the variable was unset.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/elsewhere/share");
    EXPECT_EQ(platform::xdgDataHome().get(), QStringLiteral("/elsewhere/share"));
    {
        platform::Seam<QString>::Override home(platform::homeFolder(), QStringLiteral("/fixture/home"));
        EXPECT_EQ(platform::xdgDataHome().get(), QStringLiteral("/fixture/home/.local/share"));
        platform::Seam<QString>::Override data(platform::xdgDataHome(), QStringLiteral("/fixture/data"));
        EXPECT_EQ(platform::xdgDataHome().get(), QStringLiteral("/fixture/data"));
    }
    // A relative value is ignored and the home's own folder is used.
    qputenv("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(platform::xdgDataHome().get(), platform::homeFolder().get() + QStringLiteral("/.local/share"));
    if (saved.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", saved);
    }
}
