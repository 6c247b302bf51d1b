#pragma once

#include "platform/commands/ToolTable.h"
#include "platform/desktop/OpenUrl.h"

#include <QStringList>

#include <functional>

namespace harborlite::platform {

// Shows the items selected in the desktop's file manager through its D-Bus
// interface (org.freedesktop.FileManager1.ShowItems) on the session bus, or on
// the bus at `busAddress` when one is given; when no file manager answers,
// opens the folder holding the first item with the table's xdgOpen instead
// (openUrl). Returns at once; `failed` runs on the calling thread, with why
// the opener did not show the folder, when no file manager answered and the
// opener could not be started or ended in failure.
void revealInFileManager(const QStringList& paths, const ToolTable& tools = {},
                         std::function<void(const OpenFailure&)> failed = {}, const QString& busAddress = {});

} // namespace harborlite::platform
