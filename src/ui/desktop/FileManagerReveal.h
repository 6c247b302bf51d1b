#pragma once

#include "platform/commands/ToolTable.h"
#include "platform/desktop/OpenUrl.h"

#include <QObject>
#include <QStringList>

namespace harborlite {

// Shows files selected in the desktop's file manager, else their folder with
// the default application (platform::revealInFileManager), and says when
// neither showed them and why, so the window can tell the user rather than do
// nothing. Lives on the GUI thread.
class FileManagerReveal : public QObject {
    Q_OBJECT

public:
    explicit FileManagerReveal(platform::ToolTable tools, QObject* parent = nullptr);

    // Returns at once; failed() follows when nothing showed `paths`.
    void reveal(const QStringList& paths);

    // The window's banner when nothing showed `paths`: "Could not reveal
    // “<name>”" (or "<n> items") and why: that nothing is there to show
    // them when the opener is missing or has nothing to open folders with,
    // else the opener's failure.
    static QString failureTitle(const QStringList& paths);
    static QString failureMessage(const platform::OpenFailure& failure);

signals:
    void failed(const QStringList& paths, const QString& message);

private:
    platform::ToolTable tools_;
};

} // namespace harborlite
