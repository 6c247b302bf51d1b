#pragma once

#include <QFileDialog>

#include <functional>

class QLineEdit;

namespace harborlite {

// The file chooser for files and folders together, several at once (Qt's own
// dialog picks one or the other, and no desktop's own dialog on Linux, the
// portal's included, offers both at once). Return on one folder, typed or
// selected, opens it, as a double click does; the chooser's button, "Add",
// takes the selection as it is, folders included, and the window is titled
// after it: "Add Files and Folders".
class FileAndFolderChooser : public QFileDialog {
    Q_OBJECT

public:
    explicit FileAndFolderChooser(QWidget* parent = nullptr);

    // Opens a chooser over `parent`, showing the folder `start`, without
    // blocking; `chosen` gets the chosen paths in the chooser's order and the
    // folder the chooser showed when the user chooses, and the chooser
    // deletes itself when it closes.
    static FileAndFolderChooser* open(QWidget* parent, const QString& start,
                                      std::function<void(const QStringList& paths, const QString& shown)> chosen);

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The button's title: what it does with the selection.
    static QString addTitle();
    // The window's title, after the button's.
    static QString windowTitleText();
    // Shows the one folder typed or selected, a linked one too; false when
    // what is chosen is not one folder.
    bool enterChosenFolder();

    QLineEdit* nameField_;
};

} // namespace harborlite
