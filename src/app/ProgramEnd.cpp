/*
 * Ends the program as a fixed sequence over the application, the settings store and the
 * single-instance lock, then leaves through _exit so that no destructor runs.
 */
#include "app/ProgramEnd.h"

#include "app/HarborliteApp.h"
#include "platform/ErrorDescription.h"
#include "platform/process/ExitRepair.h"
#include "platform/process/SingleInstance.h"
#include "shared/JsonFileDefaults.h"

#include <QDeadlineTimer>
#include <QDebug>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace harborlite {

void endProgram(int status, HarborliteApp& app, JsonFileDefaults& defaults, platform::SingleInstance& instance,
                std::chrono::milliseconds removalWait)
{
    // The deadline starts here, so hiding the window and writing the settings also count against
    // removalWait.
    const QDeadlineTimer deadline(removalWait);
    app.leaveScreen();
    app.model().stopRuns();
    defaults.flush();
    instance.release();
    app.model().endRuns(deadline);
    for (const FilesInHand::Cut& file : app.model().cutShreds()) {
        // The chunk under way may date and lengthen the file until the
        // process is gone.
        if (file.writing > 0 && !platform::repairAfterExit(file.file.get(), file.length, file.modified)) {
            qWarning().noquote() << QStringLiteral("The length and date of \u201C%1\u201D could not be put back: %2")
                                        .arg(file.path, platform::errorDescription(errno));
        }
    }
    // A second write catches settings changed while the runs were ending.
    defaults.flush();
    // _exit skips stdio's own flush, so buffered output is written here.
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace harborlite
