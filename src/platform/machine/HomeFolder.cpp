/*
 * Finds the user's home folder and serves it through a seam that tests can replace.
 */
#include "platform/machine/HomeFolder.h"

#include "platform/PathText.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace harborlite::platform {

namespace {

QString readHomeFolder()
{
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
        return pathText(std::string_view(env));
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return pathText(std::string_view(entry->pw_dir));
    }
    // Neither source gave a folder, so the root stands in as the home.
    return QStringLiteral("/");
}

} // namespace

Seam<QString>& homeFolder()
{
    static Seam<QString> seam([] {
        // The function-local static runs the lookup on the first call only; later calls return the
        // same text even if HOME changes.
        static const QString home = readHomeFolder();
        return home;
    });
    return seam;
}

} // namespace harborlite::platform
