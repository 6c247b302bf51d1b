/*
 * Two seams whose defaults are fixed root paths, so code reading kernel files can be pointed
 * elsewhere.
 */
#include "platform/machine/KernelRoots.h"

namespace harborlite::platform {

Seam<QString>& procRoot()
{
    static Seam<QString> seam([] { return QStringLiteral("/proc"); });
    return seam;
}

Seam<QString>& sysRoot()
{
    static Seam<QString> seam([] { return QStringLiteral("/sys"); });
    return seam;
}

} // namespace harborlite::platform
