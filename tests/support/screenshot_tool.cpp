// Renders a QML file offscreen and writes what a person would see to a PNG:
//   vesk-screenshot <file.qml | qrc:/...> <out.png> [WIDTHxHEIGHT]
// An Item root is shown in a window of the given size (default 1280x800); a Window root keeps
// its own size unless one is given.
#include "design/fonts/application_fonts.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: vesk-screenshot <file.qml|qrc:/...> <out.png> [WIDTHxHEIGHT]\n");
        return 2;
    }
    vesk::registerApplicationFonts();
    const QString source = args.at(1);
    const QUrl url = source.startsWith(QLatin1String("qrc:")) ? QUrl(source) : QUrl::fromLocalFile(source);
    QSize size;
    if (args.size() > 3) {
        const QStringList parts = args.at(3).split(QLatin1Char('x'));
        if (parts.size() == 2)
            size = QSize(parts.at(0).toInt(), parts.at(1).toInt());
    }

    QQmlEngine engine;
    QQmlComponent component(&engine, url);
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow *window = qobject_cast<QQuickWindow *>(root.get());
    std::unique_ptr<QQuickView> view;
    if (!window) {
        auto *item = qobject_cast<QQuickItem *>(root.get());
        if (!item) {
            std::fprintf(stderr, "the root is neither an Item nor a Window\n");
            return 1;
        }
        view = std::make_unique<QQuickView>(&engine, nullptr);
        item->setParentItem(view->contentItem());
        view->resize(size.isValid() ? size : QSize(1280, 800));
        item->setSize(view->size());
        window = view.get();
    } else if (size.isValid()) {
        window->resize(size);
    }
    window->show();
    int status = 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&] {
            // Grab after a second frame so late bindings and text layout have settled.
            QTimer::singleShot(50, &app, [&] {
                status = window->grabWindow().save(args.at(2)) ? 0 : 1;
                app.quit();
            });
        },
        Qt::SingleShotConnection);
    app.exec();
    return status;
}
