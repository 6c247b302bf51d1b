/*
 * Passes reveals to platform::revealInFileManager with the tool table given at construction, and
 * turns a reported failure into failed() with text for the window's banner.
 */
#include "ui/desktop/FileManagerReveal.h"

#include "platform/desktop/FileManager.h"
#include "shared/FileSystem.h"

#include <QPointer>

namespace harborlite {

FileManagerReveal::FileManagerReveal(platform::ToolTable tools, QObject* parent)
    : QObject(parent)
    , tools_(std::move(tools))
{
}

void FileManagerReveal::reveal(const QStringList& paths)
{
    // The callback holds a QPointer, so a failure reported after this object is gone emits
    // nothing.
    platform::revealInFileManager(
        paths, tools_, [self = QPointer<FileManagerReveal>(this), paths](const platform::OpenFailure& failure) {
            if (self) {
                emit self->failed(paths, failureMessage(failure));
            }
        });
}

QString FileManagerReveal::failureTitle(const QStringList& paths)
{
    // Only one path is named; any other count reads as items, so three paths give "Could not
    // reveal 3 items".
    if (paths.size() == 1) {
        return tr("Could not reveal \u201C%1\u201D").arg(FS::lastPathComponent(paths.first()));
    }
    return tr("Could not reveal %1 items").arg(QString::number(paths.size()));
}

QString FileManagerReveal::failureMessage(const platform::OpenFailure& failure)
{
    // xdg-open's status when nothing is there to open the folder with.
    constexpr int nothingToOpenWith = 3;
    // A tool that never started and xdg-open's status 3 share one message; other failures keep
    // their own description.
    if (failure.kind == platform::OpenFailure::Kind::notStarted
        || (failure.kind == platform::OpenFailure::Kind::failed && failure.number == nothingToOpenWith)) {
        return tr("No file manager or default application is available to show it.");
    }
    return failure.description();
}

} // namespace harborlite
