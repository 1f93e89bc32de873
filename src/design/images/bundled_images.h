#pragma once

#include <QObject>
#include <QQuickImageProvider>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

// Reads a picture shipped in the resources under /assets/ (`id` is the path below it, such as
// "brand/quenorvesk.png") in the format its suffix names, at the requested size. Qt Quick's own
// reading asks every installed image plugin whether it reads the format, which loads them all
// (and the SVG module with them) for one small picture; this one reads with the built-in
// decoder alone.
class BundledImageProvider : public QQuickImageProvider {
public:
    BundledImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// The address of a bundled picture for an Image's source: `BundledImages.url("brand/quenorvesk.png")`.
class BundledImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr QLatin1StringView kProvider{"bundled"};

    explicit BundledImages(QObject *parent); // no default constructor: QML takes `create`
    // Installs the provider on the engine the first time the singleton is used there.
    static BundledImages *create(QQmlEngine *engine, QJSEngine *);

    Q_INVOKABLE QUrl url(const QString &path) const;
};

} // namespace vesk
