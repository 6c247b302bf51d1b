#include "ui/desktop/FileAndFolderChooser.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

namespace harborlite {

FileAndFolderChooser::FileAndFolderChooser(QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setWindowModality(Qt::WindowModal);
    // Return in the name field would choose what it names; a folder opens.
    nameField_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    disconnect(nameField_, &QLineEdit::returnPressed, this, nullptr);
    connect(nameField_, &QLineEdit::returnPressed, this, [this] {
        if (!enterChosenFolder()) {
            accept();
        }
    });
}

FileAndFolderChooser* FileAndFolderChooser::open(QWidget* parent, const QString& start,
                                                 std::function<void(const QStringList&, const QString&)> chosen)
{
    auto* chooser = new FileAndFolderChooser(parent);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // Without a folder of its own the dialog would show the working folder.
    chooser->setDirectory(start);
    connect(chooser, &QFileDialog::filesSelected, chooser,
            [chooser, chosen = std::move(chosen)](const QStringList& paths) {
                chosen(paths, chooser->directory().absolutePath());
            });
    chooser->QDialog::open();
    return chooser;
}

void FileAndFolderChooser::accept()
{
    const QStringList paths = selectedFiles();
    const bool allExist = !paths.isEmpty() && std::all_of(paths.begin(), paths.end(), [](const QString& path) {
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    });
    if (!allExist) {
        QFileDialog::accept();
        return;
    }
    // QFileDialog would go into a chosen folder rather than return it.
    emit filesSelected(paths);
    QDialog::accept();
}

void FileAndFolderChooser::keyPressEvent(QKeyEvent* event)
{
    // A Return no control took (the focus on the folder menu, say) would
    // press the chooser's button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && enterChosenFolder()) {
        event->accept();
        return;
    }
    QFileDialog::keyPressEvent(event);
}

bool FileAndFolderChooser::enterChosenFolder()
{
    const QStringList paths = selectedFiles();
    if (paths.size() != 1 || !QFileInfo(paths.first()).isDir()) {
        return false;
    }
    setDirectory(paths.first());
    nameField_->clear();
    // The name's completions belong to the folder just left.
    if (QCompleter* completer = nameField_->completer()) {
        completer->popup()->hide();
    }
    return true;
}

} // namespace harborlite
