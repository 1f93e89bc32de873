#pragma once

#include <QImage>
#include <QMutex>
#include <QQuickImageResponse>
#include <memory>

namespace vesk {

// How a picture the loader made on the UI thread reaches the provider's response on the image
// reader's thread; shared by the loader and the provider only.
namespace chat_images {

// Where the UI thread puts the picture for a response living on the reader's thread; the
// response may be gone by then.
struct Delivery {
    QMutex mutex;
    QQuickImageResponse *response = nullptr;
    QImage image;
    bool done = false;
};

inline void deliver(const std::shared_ptr<Delivery> &delivery, const QImage &image)
{
    QQuickImageResponse *response = nullptr;
    {
        const QMutexLocker lock(&delivery->mutex);
        if (delivery->done)
            return;
        delivery->done = true;
        delivery->image = image;
        response = delivery->response;
        // Emitted under the lock, so the response cannot be destroyed meanwhile.
        if (response)
            emit response->finished();
    }
}

} // namespace chat_images

} // namespace vesk
