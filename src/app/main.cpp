#include "app/startup/startup.h"
#include "core/desktop/application_identity.h"
#include "core/platform/memory_arenas.h"
#include "design/fonts/application_fonts.h"

#include <QApplication>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    vesk::limitMemoryArenas();
    // QApplication, not QGuiApplication: the tray icon needs it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuenorVesk"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.1"));
    QApplication::setDesktopFileName(vesk::desktopEntryId());

    // Our controls draw themselves; the Basic style is the lightest base for them.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList failedFonts = vesk::registerApplicationFonts();
    if (!failedFonts.isEmpty())
        qWarning("Fonts that could not be loaded: %s", qPrintable(failedFonts.join(QStringLiteral(", "))));

    vesk::Startup startup(QApplication::arguments());
    startup.run();
    return QApplication::exec();
}
