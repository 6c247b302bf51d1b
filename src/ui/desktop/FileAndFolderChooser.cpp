#include "ui/desktop/FileAndFolderChooser.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace harborlite {

FileAndFolderChooser::FileAndFolderChooser(QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    // Qt's own title, "Open", is what Return does to a folder here.
    setWindowTitle(windowTitleText());
    setWindowModality(Qt::WindowModal);
    // Return in the name field would choose what it names; a folder opens.
    nameField_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    disconnect(nameField_, &QLineEdit::returnPressed, this, nullptr);
    connect(nameField_, &QLineEdit::returnPressed, this, [this] {
        if (!enterChosenFolder()) {
            accept();
        }
    });
    // "Open" goes into a folder here; the button adds what is chosen. Qt
    // names it "Open" again, whatever its label, each time it finds a folder
    // chosen, after the name or the selection changed: named again after it.
    setLabelText(QFileDialog::Accept, addTitle());
    const auto nameTheButton = [this] {
        if (auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
            if (QPushButton* add = buttons->button(QDialogButtonBox::Open)) {
                add->setText(addTitle());
            }
        }
    };
    connect(nameField_, &QLineEdit::textChanged, this, nameTheButton);
    if (auto* list = findChild<QListView*>(QStringLiteral("listView"))) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, nameTheButton);
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, nameTheButton);
    }
}

QString FileAndFolderChooser::addTitle()
{
    return tr("&Add");
}

QString FileAndFolderChooser::windowTitleText()
{
    return tr("Add Files and Folders");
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
