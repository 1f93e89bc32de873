#include "app/startup/first_frame_probe.h"
#include "design/fonts/application_fonts.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("QuenorVesk"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.0.1"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quenorvesk"));

    // Our controls draw themselves; the Basic style is the lightest base for them.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList failedFonts = vesk::registerApplicationFonts();
    if (!failedFonts.isEmpty())
        qWarning("Fonts that could not be loaded: %s", qPrintable(failedFonts.join(QStringLiteral(", "))));

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    vesk::watchFirstFrame(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()));
    return app.exec();
}
