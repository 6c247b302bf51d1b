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
    platform::revealInFileManager(paths, tools_, [self = QPointer<FileManagerReveal>(this), paths] {
        if (self) {
            emit self->failed(paths);
        }
    });
}

QString FileManagerReveal::failureTitle(const QStringList& paths)
{
    if (paths.size() == 1) {
        return tr("Could not reveal \u201C%1\u201D").arg(FS::lastPathComponent(paths.first()));
    }
    return tr("Could not reveal %1 items").arg(QString::number(paths.size()));
}

QString FileManagerReveal::failureMessage()
{
    return tr("No file manager or default application is available to show it.");
}

} // namespace harborlite
