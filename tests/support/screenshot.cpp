/*
 * Grabs a window or a single item as an image and saves it as a PNG in the screenshots folder of
 * the test output.
 */
#include "screenshot.h"

#include "test_main.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>

namespace vesk::test {

namespace {

QString pathFor(const QString &name)
{
    return outputDir(QStringLiteral("screenshots")) + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace

QString saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QImage image = window->grabWindow();
    const QString path = pathFor(name);
    return !image.isNull() && image.save(path) ? path : QString();
}

QString saveScreenshot(QQuickItem *item, const QString &name)
{
    const QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage();
    if (!grab)
        return {};
    // An item's grab finishes later, on a rendered frame, so the image is read only once the ready
    // signal has come, within 5000 ms.
    QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
    if (!ready.wait(5000))
        return {};
    const QString path = pathFor(name);
    return grab->image().save(path) ? path : QString();
}

} // namespace vesk::test
