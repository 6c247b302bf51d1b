#include "platform/machine/HomeFolder.h"
#include "shared/FileSystem.h"
#include "support/EventWait.h"
#include "support/FixtureTree.h"
#include "support/TestRerun.h"
#include "ui/desktop/FileAndFolderChooser.h"
#include "ui/desktop/ScreenServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <sys/wait.h>

using namespace harborlite;

namespace {

// The one chooser open over `parent`, none when there is not exactly one.
FileAndFolderChooser* openChooser(QWidget& parent)
{
    const QList<FileAndFolderChooser*> open = parent.findChildren<FileAndFolderChooser*>();
    return open.size() == 1 ? open.first() : nullptr;
}

} // namespace

namespace {

// Set in the child that chooses in a home of its own: that home.
constexpr const char* kChooserHome = "HARBORLITE_CHOOSER_HOME";

// Chooses a file and cancels a folder choice, as a user would, with HOME and
// the configuration folder in `home`; run in a process of its own, where
// Qt's settings have not yet been looked for anywhere else.
void chooseInAHomeOfItsOwn(const QString& home)
{
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    const platform::Seam<QString>::Override homeFolder(platform::homeFolder(), home);
    const QString file = home + QStringLiteral("/Documents/report.pdf");
    const ScreenServices services = ScreenServices::real();
    QWidget parent;
    parent.show();
    QStringList chosen;
    services.chooseFiles(&parent, [&](const QStringList& paths) { chosen = paths; });
    FileAndFolderChooser* chooser = openChooser(parent);
    ASSERT_NE(chooser, nullptr);
    // Titled after what its button does, not Qt's "Open".
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Add Files and Folders"));
    chooser->setDirectory(QFileInfo(file).absolutePath());
    chooser->selectFile(file);
    chooser->accept();
    EXPECT_EQ(chosen, QStringList{file});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openChooser(parent), nullptr);

    // The folder chooser, closed without a choice as soon as it shows.
    QTimer::singleShot(0, &parent, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    EXPECT_EQ(services.chooseFolder(&parent, home), std::nullopt);
}

} // namespace

// The choosers write nothing in the user's configuration folder: Qt's own
// file dialog would keep its history, last folder and sidebar in
// ~/.config/QtProject.conf, a file no user asked for. A child process
// chooses in a home of its own, which is then looked through.
TEST(FileChooser, TheChoosersKeepNothingInTheUsersConfiguration)
{
    if (const QByteArray home = qgetenv(kChooserHome); !home.isEmpty()) {
        chooseInAHomeOfItsOwn(QFile::decodeName(home));
        return;
    }
    test::FixtureTree tree;
    tree.file("home/Documents/report.pdf", 100);
    tree.folder("home/.config");
    const test::TestRerun rerun({});
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChooserHome), tree.path("home"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QString::fromLocal8Bit(rerun.program()),
                {QStringLiteral("--gtest_filter=") + QString::fromStdString(rerun.name())});
    ASSERT_TRUE(child.waitForFinished(test::kWaitLimitMilliseconds));
    const int status =
        child.exitStatus() == QProcess::NormalExit ? W_EXITCODE(child.exitCode(), 0) : W_EXITCODE(0, SIGKILL);
    rerun.judge(status, child.readAll().toStdString(), "choosing in a home of its own");

    QStringList written;
    QDirIterator entries(tree.root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        written << entries.next().mid(tree.root().size() + 1);
    }
    written.sort();
    EXPECT_TRUE(written.filter(QStringLiteral("QtProject")).isEmpty()) << written.join(' ').toStdString();
    EXPECT_EQ(FS::children(tree.path("home/.config"), {.includingHidden = true}), QStringList{});
}

// The files-and-folders chooser opens in the home, never the working folder,
// and next time where the user last chose.
TEST(FileChooser, OpensInTheHomeThenWhereTheUserLastChose)
{
    test::FixtureTree tree;
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    const QString file = tree.file("home/Documents/old/report.pdf", 100);
    const QString folder = tree.path("home/Documents/old");
    ASSERT_NE(QDir::currentPath(), tree.path("home"));
    const ScreenServices services = ScreenServices::real();
    QWidget parent;
    QStringList chosen;

    services.chooseFiles(&parent, [&](const QStringList& paths) { chosen = paths; });
    FileAndFolderChooser* chooser = openChooser(parent);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->directory().absolutePath(), tree.path("home"));
    chooser->setDirectory(folder);
    chooser->selectFile(file);
    chooser->accept();
    EXPECT_EQ(chosen, QStringList{file});
    delete chooser;

    services.chooseFiles(&parent, [&](const QStringList& paths) { chosen = paths; });
    chooser = openChooser(parent);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->directory().absolutePath(), folder);
    chooser->reject();
    delete chooser;
}

namespace {

struct ChooserCase {
    const char* name;
    // What the user types in the name field, relative to the shown folder or
    // absolute; none to click "Documents" in the list instead.
    std::optional<QString> typed;
    // The control that has the focus when Return is pressed; none to press
    // the chooser's button instead.
    const char* returnIn;
    // Where the chooser then shows, relative to the tree, when it stays open.
    std::optional<QString> entered;
    // What it hands over, relative to the tree, when it closes.
    QStringList chosen;
};

} // namespace

// Return on a folder, typed or selected, opens it, a linked one too, wherever
// the focus is; the chooser's button, which reads "Add" whatever is selected
// (Qt names it "Open" while a folder is), adds it. Return on a file chooses it.
TEST(FileChooser, ReturnOpensAFolderAndTheButtonReadsAddAndAddsIt)
{
    test::FixtureTree tree;
    const platform::Seam<QString>::Override home(platform::homeFolder(), tree.path("home"));
    tree.file("home/Documents/report.pdf", 100);
    tree.file("home/notes.txt", 10);
    tree.file("disk/Documents/plan.txt", 10);
    tree.symlink("home/Linked", tree.path("disk/Documents"));
    const QString documents = QStringLiteral("home/Documents");
    const QList<ChooserCase> cases = {
        {"a typed folder name", QStringLiteral("Documents"), "fileNameEdit", documents, {}},
        {"a typed path of a linked folder",
         tree.path("home/Linked"),
         "fileNameEdit",
         QStringLiteral("home/Linked"),
         {}},
        {"a clicked folder", std::nullopt, "listView", documents, {}},
        {"a clicked folder, the focus on the folder menu", std::nullopt, "lookInCombo", documents, {}},
        {"a typed file", QStringLiteral("notes.txt"), "fileNameEdit", std::nullopt, {QStringLiteral("home/notes.txt")}},
        {"a typed folder and the button", QStringLiteral("Documents"), nullptr, std::nullopt, {documents}},
        {"a clicked folder and the button", std::nullopt, nullptr, std::nullopt, {documents}},
        {"a typed linked folder and the button",
         QStringLiteral("Linked"),
         nullptr,
         std::nullopt,
         {QStringLiteral("home/Linked")}},
    };
    for (const ChooserCase& row : cases) {
        SCOPED_TRACE(row.name);
        QWidget parent;
        parent.show();
        std::optional<QStringList> chosen;
        FileAndFolderChooser* chooser = FileAndFolderChooser::open(
            &parent, tree.path("home"), [&](const QStringList& paths, const QString&) { chosen = paths; });
        const QPointer<FileAndFolderChooser> open = chooser;
        auto* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = chooser->findChild<QListView*>(QStringLiteral("listView"));
        auto* buttons = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(field, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(buttons, nullptr);
        QPushButton* add = buttons->button(QDialogButtonBox::Open);
        ASSERT_NE(add, nullptr);
        const auto reads = [&] { return add->text().remove(QLatin1Char('&')).toStdString(); };
        QAbstractItemModel* entries = list->model();
        test::waitFor([&] { return entries->rowCount(list->rootIndex()) == 3; });
        EXPECT_EQ(reads(), "Add");
        if (row.typed) {
            field->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(field, *row.typed);
        } else {
            const QModelIndexList found = entries->match(entries->index(0, 0, list->rootIndex()), Qt::DisplayRole,
                                                         QStringLiteral("Documents"), 1, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
        }
        EXPECT_EQ(reads(), "Add");
        if (row.returnIn != nullptr) {
            auto* focused = chooser->findChild<QWidget*>(QString::fromLatin1(row.returnIn));
            ASSERT_NE(focused, nullptr);
            focused->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(focused, Qt::Key_Return);
        } else {
            ASSERT_TRUE(add->isEnabled());
            QTest::mouseClick(add, Qt::LeftButton);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (row.entered) {
            EXPECT_EQ(chosen, std::nullopt);
            EXPECT_FALSE(open.isNull());
            if (open) {
                EXPECT_TRUE(chooser->isVisible());
                EXPECT_EQ(chooser->directory().absolutePath(), tree.path(*row.entered));
                EXPECT_EQ(field->text(), QString());
                EXPECT_EQ(reads(), "Add");
                // No completions of the folder left behind stay open over it.
                QCoreApplication::processEvents();
                ASSERT_NE(field->completer(), nullptr);
                EXPECT_FALSE(field->completer()->popup()->isVisible());
                delete chooser;
            }
        } else {
            EXPECT_TRUE(open.isNull());
            QStringList expected;
            for (const QString& relative : row.chosen) {
                expected << tree.path(relative);
            }
            EXPECT_EQ(chosen, expected);
        }
    }
}
