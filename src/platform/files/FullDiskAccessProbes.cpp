/*
 * Keeps the probe list in one function-local static Seam shared by every caller, built from the
 * XDG data folder and the home folder.
 */
#include "platform/files/FullDiskAccessProbes.h"

#include "platform/machine/HomeFolder.h"
#include "platform/machine/XdgDataHome.h"

namespace harborlite::platform {

Seam<QStringList>& fullDiskAccessProbes()
{
    static Seam<QStringList> seam([] {
        const QString data = xdgDataHome().get();
        return QStringList{data + QStringLiteral("/Trash"), homeFolder().get() + QStringLiteral("/.config"), data};
    });
    return seam;
}

} // namespace harborlite::platform
