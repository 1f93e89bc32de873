#include "design/images/bundled_images.h"

#include <QFileInfo>
#include <QImageReader>
#include <QQmlEngine>
#include <QUrl>
#include <climits>

namespace vesk {

BundledImageProvider::BundledImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

QImage BundledImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // Only paths below the assets folder, never out of it.
    if (id.isEmpty() || id.contains(QLatin1String("..")))
        return {};
    QImageReader reader(QStringLiteral(":/assets/") + id, QFileInfo(id).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QSize full = reader.size();
    if (size)
        *size = full;
    // A side not asked for follows the picture's proportions. A picture stored at the size asked
    // for is read as it is: the reader would otherwise scale it, to the same pixels.
    if (full.isValid() && (requestedSize.width() > 0 || requestedSize.height() > 0)) {
        const QSize bound(requestedSize.width() > 0 ? requestedSize.width() : INT_MAX,
            requestedSize.height() > 0 ? requestedSize.height() : INT_MAX);
        const QSize scaled = full.scaled(bound, Qt::KeepAspectRatio);
        if (scaled != full)
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

BundledImages::BundledImages(QObject *parent) : QObject(parent) { }

BundledImages *BundledImages::create(QQmlEngine *engine, QJSEngine *)
{
    if (!engine->imageProvider(kProvider))
        engine->addImageProvider(kProvider, new BundledImageProvider);
    return new BundledImages(nullptr);
}

QUrl BundledImages::url(const QString &path) const
{
    return QUrl(QStringLiteral("image://") + kProvider + QLatin1Char('/') + path);
}

} // namespace vesk
