// The baseline: the least a Qt Quick window can do before its first frame. Reports its start the
// way the client does and then stays open, idle.
#include "app/startup/first_frame_probe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    // Made hidden so the probe is in place before the window can be mapped.
    engine.loadData("import QtQuick\nWindow { width: 1280; height: 800; color: \"white\" }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    vesk::watchWindowStart(window);
    window->show();
    return app.exec();
}
