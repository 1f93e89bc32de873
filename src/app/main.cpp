#include "app/startup/first_frame_probe.h"
#include "design/fonts/application_fonts.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    // QApplication, not QGuiApplication: the tray icon needs it.
    QApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("QuenorVesk"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.0.1"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quenorvesk"));

    // Our controls draw themselves; the Basic style is the lightest base for them.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList failedFonts = vesk::registerApplicationFonts();
    if (!failedFonts.isEmpty())
        qWarning("Fonts that could not be loaded: %s", qPrintable(failedFonts.join(QStringLiteral(", "))));

    QQmlApplicationEngine engine;
    // Qt 6.4 does not look for modules in the resources by itself.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    vesk::watchFirstFrame(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()));
    return app.exec();
}
