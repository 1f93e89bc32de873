/*
 * Downloads, decodes and remembers avatar photos in two memory caches, one of scaled images and
 * one of the encoded bytes. A caller tries `cached` first, then `fetch`, which joins or creates
 * the entry for the address in m_downloads. Bytes from the network or from m_encoded both reach
 * `deliver`, which decodes once per waiting size, fills m_images and reports to each AvatarFetch.
 * An entry lives from the first request until that delivery.
 */
#include "design/avatar/avatar_image_cache.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace vesk {

namespace {

// At four bytes a pixel, a 60 by 60 photo costs 14400 bytes of this budget.
constexpr int kImageBudgetBytes = 24 * 1024 * 1024;
constexpr int kEncodedBudgetBytes = 8 * 1024 * 1024;
constexpr int kTransferTimeoutMs = 20000;
constexpr int kFailureMemoryMs = 60000;

} // namespace

QImage decodeAvatarPhoto(const QByteArray &encoded, const QSize &pixelSize)
{
    if (pixelSize.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // For 4000 by 3000 shown at 40 by 40, the reader decodes at 53 by 40 and the crop below starts
    // at x = 6. If the size is not known up front, the photo is decoded whole and scaled
    // afterwards.
    const QSize original = reader.size();
    // Decoding straight at the covering size keeps large photos cheap.
    if (original.isValid() && !original.isEmpty())
        reader.setScaledSize(original.scaled(pixelSize, Qt::KeepAspectRatioByExpanding).expandedTo(pixelSize));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() != pixelSize) {
        image = image.scaled(pixelSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        image = image.copy(QRect(
            QPoint((image.width() - pixelSize.width()) / 2, (image.height() - pixelSize.height()) / 2), pixelSize));
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

AvatarImageCache::AvatarImageCache(QObject *parent)
    : QObject(parent),
      m_network(new QNetworkAccessManager(this)),
      m_images(kImageBudgetBytes),
      m_encoded(kEncodedBudgetBytes)
{
}

AvatarImageCache::~AvatarImageCache() = default;

AvatarImageCache &AvatarImageCache::instance()
{
    static AvatarImageCache *cache = new AvatarImageCache; // lives as long as the process
    return *cache;
}

bool AvatarImageCache::acceptsUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

std::optional<QImage> AvatarImageCache::cached(const QUrl &url, const QSize &pixelSize) const
{
    if (const QImage *image = m_images.object(Key{url, pixelSize}))
        return *image;
    return std::nullopt;
}

QPointer<AvatarFetch> AvatarImageCache::fetch(const QUrl &url, const QSize &pixelSize)
{
    if (!acceptsUrl(url) || pixelSize.isEmpty())
        return nullptr;
    const auto failure = m_recentFailures.constFind(url);
    // An expired entry no longer blocks; it stays until the next result for the address replaces
    // or removes it.
    if (failure != m_recentFailures.cend() && !failure->hasExpired())
        return nullptr;
    Download &download = m_downloads[url];
    // Requests for the same address and size share one AvatarFetch, so the photo is decoded once
    // for them.
    auto waiting = std::find_if(download.waiting.begin(), download.waiting.end(),
        [&](const auto &entry) { return entry.first == pixelSize && entry.second; });
    if (waiting == download.waiting.end()) {
        download.waiting.append({pixelSize, new AvatarFetch(this)});
        waiting = download.waiting.end() - 1;
    }
    const QPointer<AvatarFetch> result = waiting->second;
    if (const QByteArray *encoded = m_encoded.object(url)) {
        // Decoded after the caller has connected.
        const QByteArray bytes = *encoded;
        // If several of these calls are queued for one address, the first serves all the waiting
        // sizes and the rest find no entry.
        QMetaObject::invokeMethod(
            this, [this, url, bytes] { deliver(url, bytes); }, Qt::QueuedConnection);
    } else if (!download.reply) {
        startDownload(url);
    }
    return result;
}

void AvatarImageCache::startDownload(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    ++m_downloadsStarted;
    m_downloads[url].reply = reply;
    // The announced total is checked as well as the bytes received, so an oversized photo can stop
    // early. The abort ends in onDownloadFinished as an error.
    connect(reply, &QNetworkReply::downloadProgress, reply, [this, reply](qint64 received, qint64 total) {
        if (received > m_maxDownloadBytes || total > m_maxDownloadBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, url] { onDownloadFinished(url); });
}

void AvatarImageCache::onDownloadFinished(const QUrl &url)
{
    auto it = m_downloads.find(url);
    if (it == m_downloads.end())
        return;
    QNetworkReply *reply = it->reply;
    // Cleared before `deliver`, which returns without doing anything while a reply is set.
    it->reply = nullptr;
    reply->deleteLater();
    const bool ok = reply->error() == QNetworkReply::NoError;
    const QByteArray encoded = ok ? reply->readAll() : QByteArray();
    if (ok && encoded.size() <= m_maxDownloadBytes) {
        m_encoded.insert(url, new QByteArray(encoded), int(encoded.size()));
        m_recentFailures.remove(url);
    } else {
        // Errors, timeouts and oversized photos are remembered, so for a minute `fetch` answers
        // null instead of asking again.
        m_recentFailures.insert(url, QDeadlineTimer(kFailureMemoryMs));
    }
    deliver(url, encoded);
}

void AvatarImageCache::deliver(const QUrl &url, const QByteArray &encoded)
{
    auto it = m_downloads.find(url);
    // A queued delivery can find a download running if the caches were cleared in between; that
    // download will then serve the waiting sizes.
    if (it == m_downloads.end() || it->reply)
        return;
    const QList<std::pair<QSize, QPointer<AvatarFetch>>> waiting = it->waiting;
    // The list is copied and the entry erased before any signal, since a listener may call `fetch`
    // for the same address and change m_downloads.
    m_downloads.erase(it);
    for (const auto &[size, fetch] : waiting) {
        const QImage image = encoded.isEmpty() ? QImage() : decodeAvatarPhoto(encoded, size);
        // The cache owns its own QImage and may drop it at once if it exceeds the budget; `image`
        // still reaches the listeners.
        if (!image.isNull())
            m_images.insert(Key{url, size}, new QImage(image), int(image.sizeInBytes()));
        if (fetch) {
            emit fetch->finished(image);
            fetch->deleteLater();
        }
    }
}

void AvatarImageCache::clear()
{
    // Running downloads are left alone and fill the caches again when they finish.
    m_images.clear();
    m_encoded.clear();
    m_recentFailures.clear();
}

} // namespace vesk
