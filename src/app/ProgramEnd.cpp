#include "app/ProgramEnd.h"

#include "app/HarborliteApp.h"
#include "platform/process/SingleInstance.h"
#include "shared/JsonFileDefaults.h"

#include <QDeadlineTimer>

#include <cstdio>

#include <unistd.h>

namespace harborlite {

void endProgram(int status, HarborliteApp& app, JsonFileDefaults& defaults, platform::SingleInstance& instance)
{
    const QDeadlineTimer deadline(kRemovalStopWait);
    app.leaveScreen();
    defaults.flush();
    instance.release();
    app.model().endRuns(deadline);
    defaults.flush();
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace harborlite
