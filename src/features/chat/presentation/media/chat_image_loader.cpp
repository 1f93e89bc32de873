/*
 * Turns an image id into a decoded picture: load looks in the cache, otherwise fetches the bytes
 * over HTTP or from the repository, and finish decodes, records the outcome and delivers. Cached
 * pictures are keyed by id and size, while failures are kept by id alone. The ids are built here
 * too, so emojiId and attachmentId must stay in step with the parsing in load. Attaching another
 * repository empties both the cache and the failures.
 */
#include "features/chat/presentation/media/chat_image_loader.h"

#include "core/api/http_client.h"
#include "core/auth/token_store.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/media/chat_image_delivery.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QImageReader>
#include <QSet>

namespace vesk {

namespace {
const QString kEmoji = QStringLiteral("emoji/");
const QString kAttachment = QStringLiteral("attachment/");
constexpr int kLargestSide = 2048;
constexpr int kMaxFailures = 512;

// Pictures come from the service and from other members: only the formats Qt itself decodes
// reach a decoder, never whatever other image plugin the system happens to have.
QByteArray standardFormatOf(QBuffer &buffer)
{
    static const QSet<QByteArray> standard{"png", "jpeg", "jpg", "gif", "bmp"};
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    return standard.contains(format) ? format : QByteArray();
}

QImage decodeToFit(const QByteArray &bytes, QSize size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = standardFormatOf(buffer);
    if (format.isEmpty())
        return {};
    QImageReader reader(&buffer, format);
    // The format was already taken from the content and checked, so the reader is held to that one
    // instead of choosing a decoder again.
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // A size with a zero or negative side counts as no request, and the natural size is taken.
    QSize target = size.isValid() && !size.isEmpty() ? size : natural;
    if (natural.isValid() && !natural.isEmpty() && target.isValid()) {
        // The picture is fitted inside the target with its proportions kept: 4000x3000 asked at
        // 400x400 becomes 400x300, and with no size asked it is bounded to 2048x1536. A smaller
        // picture is enlarged, so 100x50 at 400x400 becomes 400x200.
        target = natural.scaled(target.boundedTo(QSize(kLargestSide, kLargestSide)), Qt::KeepAspectRatio);
        if (!target.isEmpty())
            reader.setScaledSize(target);
    }
    const QImage image = reader.read();
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Ids carry addresses and references in base64url, so no character of theirs means anything
// in the image address.
QString encodePart(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString decodePart(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding));
}

// Lets an address without a port equal one that names the usual port, as https with none and https
// with 443.
int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
}

} // namespace

ChatImageLoader::ChatImageLoader(QObject *parent)
    : QObject(parent), m_http(std::make_unique<HttpClient>(QString())), m_images(kDefaultBudgetBytes)
{
}

ChatImageLoader::~ChatImageLoader() = default;

ChatImageLoader &ChatImageLoader::instance()
{
    static ChatImageLoader *loader = new ChatImageLoader; // lives as long as the process
    return *loader;
}

void ChatImageLoader::use(RemoteChatRepository *repository)
{
    // Several states may attach the same repository; returning here keeps the pictures already
    // decoded for it.
    if (repository == m_repository)
        return;
    clear();
    disconnect(m_signOut);
    m_repository = repository;
    // The pictures decoded for a member go with the member's downloads.
    if (m_repository)
        m_signOut
            = connect(m_repository.data(), &RemoteChatRepository::memberCachesCleared, this, &ChatImageLoader::clear);
}

// Looks at the format and the size without decoding the pixels, so damaged picture data can pass
// here and still fail in decodeToFit.
bool ChatImageLoader::decodable(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = standardFormatOf(buffer);
    if (format.isEmpty())
        return false;
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    return reader.canRead() && size.isValid() && !size.isEmpty();
}

bool ChatImageLoader::mayCarryToken(const QUrl &url, const QString &apiBase)
{
    const QUrl base(apiBase);
    if (!url.isValid() || !base.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // Scheme, host and port must agree together: with an https base that names no port, the same
    // host on 8443 gets no token.
    if (scheme != base.scheme().toLower() || url.host().compare(base.host(), Qt::CaseInsensitive) != 0
        || url.port(defaultPort(scheme)) != base.port(defaultPort(scheme)))
        return false;
    if (scheme == QLatin1String("https"))
        return true;
    const QHostAddress address(url.host());
    return scheme == QLatin1String("http")
        && (address.isLoopback() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0);
}

QString ChatImageLoader::emojiId(const QString &url)
{
    return kEmoji + encodePart(url);
}

QString ChatImageLoader::attachmentId(const QString &messageId, const QString &fileRef)
{
    return kAttachment + encodePart(messageId) + QLatin1Char('/') + encodePart(fileRef);
}

void ChatImageLoader::load(const QString &id, QSize size, std::shared_ptr<chat_images::Delivery> delivery)
{
    // One picture shown at 32x32 and at 64x64 makes two entries, ending in "@32x32" and "@64x64".
    const QString key
        = id + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
    if (const QImage *image = m_images.object(key)) {
        chat_images::deliver(delivery, *image);
        return;
    }
    // The lambda captures nothing because it is destroyed at the end of this statement, while its
    // coroutine may still be waiting; parameters are copied into the coroutine and live as long as
    // it does.
    [](ChatImageLoader *self, QString key, QString id, QSize size,
        std::shared_ptr<chat_images::Delivery> delivery) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        QByteArray bytes;
        try {
            if (id.startsWith(kEmoji)) {
                const QString address = decodePart(id.mid(kEmoji.size()));
                const QUrl url(address);
                const QString scheme = url.scheme().toLower();
                // Another scheme leaves bytes empty, which finish treats as a failure.
                if (url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
                    HttpRequest request;
                    request.path = url.toString(QUrl::FullyEncoded);
                    request.setHeader("Accept", "image/*");
                    request.maxBodyBytes = AttachmentCache::kDefaultLimit;
                    const TokenStore *tokens = self->m_repository ? self->m_repository->tokens() : nullptr;
                    const std::optional<QString> token = tokens ? tokens->accessToken() : std::nullopt;
                    if (token && !token->isEmpty() && self->m_repository
                        && mayCarryToken(url, self->m_repository->apiBaseUrl()))
                        request.setHeader("Authorization", "Bearer " + token->toUtf8());
                    const HttpResponse response = co_await self->m_http->send(request);
                    bytes = response.rawBody;
                }
            } else if (id.startsWith(kAttachment)) {
                // The base64url alphabet has no slash, so splitting gives back the two parts
                // attachmentId joined. Any other count leaves bytes empty.
                const QStringList parts = id.mid(kAttachment.size()).split(QLatin1Char('/'));
                if (parts.size() == 2 && self->m_repository) {
                    const std::optional<QByteArray> content = co_await self->m_repository->attachmentContent(
                        decodePart(parts.at(0)), decodePart(parts.at(1)));
                    bytes = content.value_or(QByteArray());
                }
            }
        } catch (...) {
            // An exception ends like an empty answer, so the delivery below still happens and the
            // waiting response is finished.
            bytes.clear();
        }
        // The delivery is shared and outlives the loader, so the response gets an answer, a null
        // image, even when the loader went away during the wait.
        if (guard.alive())
            self->finish(key, id, bytes, size, delivery);
        else
            chat_images::deliver(delivery, QImage());
    }(this, key, id, size, delivery);
}

void ChatImageLoader::finish(const QString &key, const QString &id, const QByteArray &bytes, QSize size,
    const std::shared_ptr<chat_images::Delivery> &delivery)
{
    QImage image = bytes.isEmpty() ? QImage() : decodeToFit(bytes, size);
    // A failed picture is not put in the cache, so the next request for it fetches again.
    if (image.isNull()) {
        // At 512 ids the whole set is dropped, which bounds it; the dropped ids read as not failed
        // until they fail again.
        if (m_failed.size() >= kMaxFailures)
            m_failed.clear();
        m_failed.insert(id);
        emit failuresChanged();
        // A transparent pixel: the item shows its text instead, and no warning is printed.
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    } else {
        // A later success takes the id off the failures, and the signal goes out only if it was
        // there.
        if (m_failed.remove(id))
            emit failuresChanged();
        // The cache owns this copy and may delete it at once if it costs more than the budget, so
        // the local image is what gets delivered. A 400x300 picture costs 480000 bytes; one of
        // 2048x2048 costs 16777216, exactly the default budget, and pushes out the others.
        m_images.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    }
    chat_images::deliver(delivery, image);
}

void ChatImageLoader::clear()
{
    m_images.clear();
    if (!m_failed.isEmpty()) {
        m_failed.clear();
        emit failuresChanged();
    }
}

} // namespace vesk
