/*
 * A process-wide seam whose default asks for the current UTC time.
 */
#include "platform/machine/Clock.h"

namespace harborlite::platform {

Seam<QDateTime>& clock()
{
    static Seam<QDateTime> seam([] { return QDateTime::currentDateTimeUtc(); });
    return seam;
}

} // namespace harborlite::platform
