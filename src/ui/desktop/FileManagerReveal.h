#pragma once

#include "platform/commands/ToolTable.h"

#include <QObject>
#include <QStringList>

namespace harborlite {

// Shows files selected in the desktop's file manager, else their folder with
// the default application (platform::revealInFileManager), and says when
// neither was there to show them, so the window can tell the user rather than
// do nothing. Lives on the GUI thread.
class FileManagerReveal : public QObject {
    Q_OBJECT

public:
    explicit FileManagerReveal(platform::ToolTable tools, QObject* parent = nullptr);

    // Returns at once; failed() follows when nothing could show `paths`.
    void reveal(const QStringList& paths);

    // The window's banner when nothing could show `paths`: "Could not reveal
    // “<name>”" (or "<n> items") and why.
    static QString failureTitle(const QStringList& paths);
    static QString failureMessage();

signals:
    void failed(const QStringList& paths);

private:
    platform::ToolTable tools_;
};

} // namespace harborlite
