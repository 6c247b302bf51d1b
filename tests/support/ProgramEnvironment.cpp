/*
 * Starts from the current environment so PATH and the rest carry over, then points the home and
 * XDG folders into `home` and removes the desktop's variables.
 */
#include "support/ProgramEnvironment.h"

namespace harborlite::test {

QProcessEnvironment programEnvironment(const QString& home, const QString& runtime)
{
    QProcessEnvironment made = QProcessEnvironment::systemEnvironment();
    made.insert(QStringLiteral("HOME"), home);
    made.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    made.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    made.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    made.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    // Set whether or not the caller had other ASan options, replacing them.
    made.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"}) {
        made.remove(QString::fromLatin1(name));
    }
    return made;
}

} // namespace harborlite::test
