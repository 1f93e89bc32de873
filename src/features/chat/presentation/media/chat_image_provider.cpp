#include "features/chat/presentation/media/chat_image_provider.h"

#include "features/chat/presentation/media/chat_image_delivery.h"
#include "features/chat/presentation/media/chat_image_loader.h"

#include <QQuickTextureFactory>

namespace vesk {

namespace chat_images {

// The provider's answer to one request, finished when the loader delivers.
class Response : public QQuickImageResponse {
public:
    Response() : m_delivery(std::make_shared<Delivery>()) { m_delivery->response = this; }
    ~Response() override
    {
        const QMutexLocker lock(&m_delivery->mutex);
        m_delivery->response = nullptr;
    }
    const std::shared_ptr<Delivery> &delivery() const { return m_delivery; }

    QQuickTextureFactory *textureFactory() const override
    {
        const QMutexLocker lock(&m_delivery->mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_delivery->image);
    }

private:
    std::shared_ptr<Delivery> m_delivery;
};

} // namespace chat_images

QQuickImageResponse *ChatImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new chat_images::Response;
    ChatImageLoader *loader = &ChatImageLoader::instance();
    // On the loader's thread the response marks itself finished as it emits, so the reader sees
    // a picture that was ready before it started listening.
    response->moveToThread(loader->thread());
    QMetaObject::invokeMethod(
        loader,
        [loader, id, requestedSize, delivery = response->delivery()] { loader->load(id, requestedSize, delivery); },
        Qt::QueuedConnection);
    return response;
}

} // namespace vesk
