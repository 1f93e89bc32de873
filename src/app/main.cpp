#include "app/startup/startup.h"
#include "core/desktop/application_identity.h"
#include "core/platform/memory_arenas.h"
#include "design/fonts/application_fonts.h"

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
    const QStringList failedFonts = vesk::registerApplicationFonts();
    if (!failedFonts.isEmpty())
        qWarning("Fonts that could not be loaded: %s", qPrintable(failedFonts.join(QStringLiteral(", "))));

    vesk::Startup startup(QGuiApplication::arguments());
    startup.run();
    return QGuiApplication::exec();
}
