#pragma once

#include "platform/commands/ToolTable.h"

#include <QStringList>

#include <functional>

namespace harborlite::platform {

// Shows the items selected in the desktop's file manager through its D-Bus
// interface (org.freedesktop.FileManager1.ShowItems) on the session bus, or on
// the bus at `busAddress` when one is given; when no file manager answers,
// opens the folder holding the first item with the table's xdgOpen instead.
// Returns at once; `failed` runs on the calling thread, at once or once the
// bus has answered, when neither could be asked to show them.
void revealInFileManager(const QStringList& paths, const ToolTable& tools = {}, std::function<void()> failed = {},
                         const QString& busAddress = {});

} // namespace harborlite::platform
