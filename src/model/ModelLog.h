#pragma once

#include "engine/removal/FilesInHand.h"

#include <QLoggingCategory>
#include <QString>

namespace harborlite {

struct CleanupReport;

// Warnings of the model layer ("harborlite.model"): what it skipped or failed to write.
Q_DECLARE_LOGGING_CATEGORY(modelLog)

// Says in the log what a removal stopped by the application's end did: the
// report is shown to no one then, and the log is all that outlives the
// process. `run` names it ("The cleanup").
void logEndedRemoval(const QString& run, const CleanupReport& report);

// Says in the log what a file that a shred held when the application's end
// cut it holds now.
void logCutShred(const FilesInHand::Cut& file);

} // namespace harborlite
