#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <memory>

namespace vesk {

class HttpClient;
class RemoteChatRepository;

namespace chat_images {
struct Delivery;
}

// Fetches and decodes the chat's pictures on the UI thread for the image provider: custom
// emoji images by address and attachment bytes through the chat repository, decoded to fit the
// size they are shown at and kept in a cache bounded by bytes. One per process.
class ChatImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultBudgetBytes = 16 * 1024 * 1024;

    explicit ChatImageLoader(QObject *parent = nullptr);
    ~ChatImageLoader() override;
    static ChatImageLoader &instance();

    // Where attachments, the service's origin and the access token come from; without it
    // pictures go without a token and attachments cannot be had.
    void use(RemoteChatRepository *repository);

    // Whether a picture at `url` may be asked for with the member's access token: only on the
    // service's own origin (scheme, host and port of `apiBase`), and there only over https or to
    // a loopback address.
    static bool mayCarryToken(const QUrl &url, const QString &apiBase);
    // Image provider ids.
    static QString emojiId(const QString &url);
    static QString attachmentId(const QString &messageId, const QString &fileRef);
    // Whether `bytes` hold a picture of a standard format that can be read.
    static bool decodable(const QByteArray &bytes);

    // Produces the picture of `id` at `size` and hands it to `delivery` (a transparent pixel when
    // it cannot be had; `failed` then names the id).
    void load(const QString &id, QSize size, std::shared_ptr<chat_images::Delivery> delivery);
    bool failed(const QString &id) const { return m_failed.contains(id); }
    qint64 cachedBytes() const { return m_images.totalCost(); }
    void setBudget(qint64 bytes) { m_images.setMaxCost(bytes); }
    void clear();

signals:
    void failuresChanged();

private:
    void finish(const QString &key, const QString &id, const QByteArray &bytes, QSize size,
        const std::shared_ptr<chat_images::Delivery> &delivery);

    std::unique_ptr<HttpClient> m_http;
    QPointer<RemoteChatRepository> m_repository;
    QMetaObject::Connection m_signOut;
    QCache<QString, QImage> m_images; // cost: bytes of pixels
    QSet<QString> m_failed;
};

} // namespace vesk
