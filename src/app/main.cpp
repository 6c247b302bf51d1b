#include "app/HarborliteApp.h"
#include "app/ProgramEnd.h"
#include "platform/process/CryptoLibrary.h"
#include "platform/process/OpenFileLimit.h"
#include "platform/process/SingleInstance.h"
#include "platform/process/TerminationSignals.h"
#include "shared/JsonFileDefaults.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>

int main(int argc, char* argv[])
{
    harborlite::platform::keepCryptoStateAtExit();
    harborlite::platform::raiseOpenFileLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harborlite"));
    QGuiApplication::setDesktopFileName(QStringLiteral("harborlite"));

    harborlite::platform::SingleInstance instance(harborlite::platform::SingleInstance::defaultSocketPath());
    if (!instance.claim()) {
        // The running copy was asked to come to the front, on whatever display
        // it is; whether its window manager lets it is not known here.
        std::fputs(qPrintable(QCoreApplication::translate(
                       "main",
                       "Harborlite is already running for this user; it was asked to bring its window to the "
                       "front.\n")),
                   stderr);
        return 0;
    }

    // Static, so that a write still under way is finished also when Qt ends
    // the process with exit() because the display went away.
    static harborlite::JsonFileDefaults defaults(harborlite::JsonFileDefaults::standardFilePath());
    // Every ordinary way out writes what the settings still hold: a quit, a
    // termination signal (turned into a quit) and the session's end.
    harborlite::platform::TerminationSignals termination;
    QObject::connect(&termination, &harborlite::platform::TerminationSignals::received, &app, &QCoreApplication::quit);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [](QSessionManager&) { defaults.flush(); });
    harborlite::HarborliteApp harbor(defaults);
    QObject::connect(&instance, &harborlite::platform::SingleInstance::raiseRequested, &harbor,
                     &harborlite::HarborliteApp::showWindow);
    harbor.showWindow();
    harborlite::endProgram(QApplication::exec(), harbor, defaults, instance);
}
