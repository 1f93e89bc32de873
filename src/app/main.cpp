#include "app/startup/startup.h"
#include "core/desktop/application_identity.h"
#include "core/platform/memory_arenas.h"

#include <QGuiApplication>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    vesk::limitMemoryArenas();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("QuenorVesk"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.0.1"));
    QGuiApplication::setDesktopFileName(vesk::desktopEntryId());

    // Our controls draw themselves; the Basic style is the lightest base for them.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // The bundled fonts are registered by the start-up while it makes the window.
    vesk::Startup startup(QGuiApplication::arguments());
    startup.run();
    return QGuiApplication::exec();
}
