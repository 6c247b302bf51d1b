/*
 * Finds application icon files by probing the file system. iconThemeFolders lists the icons
 * folders under the user's data folder, under each absolute $XDG_DATA_DIRS entry and under the
 * Flatpak exports. applicationIconFile tries theme, folder, size and extension in nested order and
 * returns the first regular file, then tries the loose folders.
 */
#include "platform/desktop/IconFiles.h"

#include "platform/PathText.h"
#include "platform/machine/XdgDataHome.h"

#include <sys/stat.h>

namespace harborlite::platform {

namespace {

bool isRegularFile(const QString& path)
{
    // stat follows symbolic links, so a link to a regular file counts; a directory does not.
    struct stat info { };
    return ::stat(pathBytes(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

const QStringList& themeSizes()
{
    // This is the search order, not size order: 128 down to 64 come before 256 and 512, and the
    // small sizes come last.
    static const QStringList sizes = {
        QStringLiteral("scalable"), QStringLiteral("128x128"), QStringLiteral("96x96"), QStringLiteral("64x64"),
        QStringLiteral("256x256"),  QStringLiteral("512x512"), QStringLiteral("48x48"), QStringLiteral("32x32"),
        QStringLiteral("24x24"),    QStringLiteral("22x22"),   QStringLiteral("16x16"),
    };
    return sizes;
}

} // namespace

QStringList iconThemeFolders()
{
    QStringList folders = {join(xdgDataHome().get(), QStringLiteral("icons"))};
    // Empty pieces from "::" or a trailing colon are dropped.
    QStringList dataFolders =
        QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dataFolders.isEmpty()) {
        dataFolders = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    }
    for (const QString& folder : dataFolders) {
        // Relative entries are skipped, so "share:/usr/share" contributes only /usr/share/icons.
        if (folder.startsWith(QLatin1Char('/'))) {
            folders << join(path(folder), QStringLiteral("icons"));
        }
    }
    folders << join(xdgDataHome().get(), QStringLiteral("flatpak/exports/share/icons"))
            << QStringLiteral("/var/lib/flatpak/exports/share/icons");
    // When an entry repeats, its first occurrence keeps its place.
    folders.removeDuplicates();
    return folders;
}

QStringList pixmapFolders()
{
    return {QStringLiteral("/usr/share/pixmaps")};
}

std::optional<QString> applicationIconFile(const QString& iconName, const QStringList& themeFolders,
                                           const QStringList& looseFolders)
{
    // A NUL inside the name would cut the path short at the C call.
    if (iconName.isEmpty() || iconName.contains(QChar(0))) {
        return std::nullopt;
    }
    if (iconName.startsWith(QLatin1Char('/'))) {
        return isRegularFile(iconName) ? std::optional(iconName) : std::nullopt;
    }
    // Names such as "../x" or ".hidden" could leave the theme folders, so they are refused.
    if (iconName.contains(QLatin1Char('/')) || iconName.startsWith(QLatin1Char('.'))) {
        return std::nullopt;
    }
    // The theme loop is outermost, so hicolor is tried in every folder before Adwaita anywhere.
    // For example, "editor" first probes <user icons>/hicolor/scalable/apps/editor.svg.
    for (const char* theme : {"hicolor", "Adwaita"}) {
        for (const QString& folder : themeFolders) {
            for (const QString& size : themeSizes()) {
                for (const char* extension : {".svg", ".svgz", ".png"}) {
                    const QString candidate =
                        join(folder,
                             QLatin1String(theme) + QLatin1Char('/') + size + QStringLiteral("/apps/") + iconName
                                 + QLatin1String(extension));
                    if (isRegularFile(candidate)) {
                        return candidate;
                    }
                }
            }
        }
    }
    for (const QString& folder : looseFolders) {
        // The empty extension comes first, so a name already ending in ".png" matches itself.
        for (const char* extension : {"", ".svg", ".svgz", ".png", ".xpm"}) {
            const QString candidate = join(folder, iconName + QLatin1String(extension));
            if (isRegularFile(candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

} // namespace harborlite::platform
