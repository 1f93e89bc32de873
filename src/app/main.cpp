#include "app/startup/startup.h"
#include "core/desktop/application_identity.h"
#include "core/desktop/desktop_shell_integration.h"
#include "core/platform/memory_arenas.h"
#include "core/platform/termination_signal.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    vesk::limitMemoryArenas();
    // Our controls draw themselves; the Basic style is the lightest base for them. Chosen through
    // the environment, which the controls read when they first load, so that their library is not
    // loaded and linked with the program at start: nothing shown before a conversation opens uses it.
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("QuenorVesk"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.0.1"));
    QGuiApplication::setDesktopFileName(vesk::desktopEntryId());

    // The bundled fonts are registered by the start-up while it makes the window.
    vesk::Startup startup(QGuiApplication::arguments());
    // SIGTERM (the session ending, a service manager) ends the process as Quit in the tray does,
    // so that everything below is taken down in order.
    vesk::TerminationSignal termination;
    QObject::connect(
        &termination, &vesk::TerminationSignal::received, &app, &vesk::DesktopShellIntegration::quitProcess);
    startup.run();
    return QGuiApplication::exec();
}
