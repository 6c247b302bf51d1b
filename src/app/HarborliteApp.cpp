#include "app/HarborliteApp.h"

#include "model/MonitorSettings.h"
#include "ui/shell/BrandIcon.h"
#include "ui/theme/ApplicationAppearance.h"
#include "ui/theme/MenuStyle.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

namespace harborlite {

HarborliteApp::HarborliteApp(DefaultsStore& defaults, QObject* parent)
    : HarborliteApp(defaults, Setup{}, parent)
{
}

HarborliteApp::HarborliteApp(DefaultsStore& defaults, Setup setup, QObject* parent)
    : QObject(parent)
    , model_(std::make_unique<AppModel>(defaults, std::move(setup.model)))
    , window_(std::make_unique<QMainWindow>())
{
    window_->setObjectName(QStringLiteral("mainWindow"));
    window_->setWindowTitle(QStringLiteral("Harborlite"));
    window_->setWindowIcon(brandIcon());
    tray_ = std::make_unique<TrayItem>(
        model_->monitorStores(), model_->settings(), [model = model_.get()](Route route) { model->setRoute(route); },
        std::move(setup.tray), std::move(setup.maintenanceTasks));
    // The screens hear of the tray from the item that follows it; it goes
    // before the window on the way out.
    const QPointer<TrayItem> tray = tray_.get();
    setup.root.services.trayPresence = [tray] { return tray ? tray->trayPresence() : platform::TrayPresence::unknown; };
    setup.root.services.whenTrayChanges = [tray](QObject* context, std::function<void()> changed) {
        if (tray) {
            QObject::connect(tray, &TrayItem::trayChanged, context, std::move(changed));
        }
    };
    root_ = new RootView(*model_, std::move(setup.root), window_.get());
    root_->setMinimumSize(kMinimumWidth, kMinimumHeight);
    window_->setCentralWidget(root_);
    buildMenu();
    window_->resize(kDefaultWidth, kDefaultHeight + window_->menuBar()->sizeHint().height());

    connect(tray_.get(), &TrayItem::openWindowRequested, this, &HarborliteApp::showWindow);
    connect(tray_.get(), &TrayItem::quitRequested, qApp, &QCoreApplication::quit);
    connect(tray_.get(), &TrayItem::insertedChanged, this, &HarborliteApp::followTray);
    connect(tray_.get(), &TrayItem::panelClosed, this, &HarborliteApp::followTray);
    connect(&model_->settings(), &MonitorSettings::themeChanged, this, &HarborliteApp::followTheme);
    followTray();
}

HarborliteApp::~HarborliteApp()
{
    tray_.reset();
    window_.reset();
}

void HarborliteApp::buildMenu()
{
    applicationMenu_ = window_->menuBar()->addMenu(tr("Harborlite"));
    applicationMenu_->setObjectName(QStringLiteral("applicationMenu"));
    about_ = applicationMenu_->addAction(tr("About Harborlite"), this, &HarborliteApp::showAbout);
    about_->setMenuRole(QAction::AboutRole);
    checkForUpdates_ =
        applicationMenu_->addAction(tr("Check for Updates\u2026"), this, &HarborliteApp::checkForUpdates);
    checkForUpdates_->setMenuRole(QAction::ApplicationSpecificRole);
    applicationMenu_->addSeparator();
    quit_ = applicationMenu_->addAction(tr("Quit"), qApp, &QCoreApplication::quit);
    quit_->setShortcut(QKeySequence::Quit);
    quit_->setMenuRole(QAction::QuitRole);
    MenuStyle::apply(window_->menuBar());
}

void HarborliteApp::showWindow()
{
    started_ = true;
    if (window_->isVisible()) {
        // A minimised window comes back as it was before (maximised or not);
        // raising and activating alone leave it an icon.
        window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window_->raise();
        window_->activateWindow();
        return;
    }
    // Not activated: a window manager gives a new window the keyboard itself,
    // and an activation asked for now would wait until the window is mapped,
    // reach the manager after a minimise made meanwhile and undo it.
    window_->show();
    window_->raise();
    // The start-up tasks; both are safe to run again.
    appliedTheme_.reset();
    followTheme();
    model_->updates().checkIfDue();
}

void HarborliteApp::leaveScreen()
{
    tray_.reset();
    window_->hide();
}

void HarborliteApp::checkForUpdates()
{
    model_->updates().clearManualResult();
    model_->setShowUpdateSheet(true);
    model_->updates().checkNow();
}

void HarborliteApp::followTheme()
{
    const AppTheme theme = model_->settings().theme();
    if (appliedTheme_ == theme) {
        return;
    }
    appliedTheme_ = theme;
    ApplicationAppearance::apply(theme);
}

void HarborliteApp::followTray()
{
    // With the tray item present, closing the window leaves the application
    // running; without it the window is the only way in.
    QApplication::setQuitOnLastWindowClosed(!tray_->isInserted());
    // A tray that went away while the window was closed would leave the
    // application running out of reach: the window comes back instead, once
    // the panel (if one is open) has been dismissed.
    if (!tray_->isInserted() && !tray_->isPanelOpen() && started_ && !window_->isVisible()) {
        showWindow();
    }
}

void HarborliteApp::showAbout()
{
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, tr("About Harborlite"),
                        tr("Harborlite %1 (%2)")
                            .arg(model_->updates().currentVersion(), QString::number(model_->updates().currentBuild())),
                        QMessageBox::Ok, window_.get());
    box->setIconPixmap(QPixmap::fromImage(brandIconImage(64)));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace harborlite
