#pragma once

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vesk {

// One photo being fetched at one size; deletes itself after it has reported.
class AvatarFetch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A null image when the photo could not be loaded.
    void finished(const QImage &image);
};

// Avatar photos, fetched over http(s) only and kept at the size they are shown, most recently
// used first within a memory budget. Downloads of one address are shared by every size and
// every avatar that asks for it while it runs.
class AvatarImageCache : public QObject {
    Q_OBJECT
public:
    explicit AvatarImageCache(QObject *parent = nullptr);
    ~AvatarImageCache() override;

    static AvatarImageCache &instance();

    // Photos come from the network only: "file:", "qrc:" and other schemes are refused.
    static bool acceptsUrl(const QUrl &url);

    // The photo scaled to cover `pixelSize` (centred crop), when it is in memory.
    std::optional<QImage> cached(const QUrl &url, const QSize &pixelSize) const;

    // Starts or joins the fetch of `url` at `pixelSize`. Null when the address is refused.
    QPointer<AvatarFetch> fetch(const QUrl &url, const QSize &pixelSize);

    // Limits, for tests.
    void setMaxDownloadBytes(qint64 bytes) { m_maxDownloadBytes = bytes; }
    int downloadsStarted() const { return m_downloadsStarted; }
    int downloadsRunning() const { return int(m_downloads.size()); }
    void clear();

private:
    struct Key {
        QUrl url;
        QSize size;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.url, key.size.width(), key.size.height());
        }
    };
    struct Download {
        QNetworkReply *reply = nullptr;
        QList<std::pair<QSize, QPointer<AvatarFetch>>> waiting; // one entry per size
    };

    void startDownload(const QUrl &url);
    void onDownloadFinished(const QUrl &url);
    void deliver(const QUrl &url, const QByteArray &encoded);

    QNetworkAccessManager *m_network;
    QCache<Key, QImage> m_images; // cost: bytes of pixels
    QCache<QUrl, QByteArray> m_encoded; // cost: bytes, so a new size needs no new download
    QHash<QUrl, Download> m_downloads;
    QHash<QUrl, QDeadlineTimer> m_recentFailures; // not asked again for a while
    qint64 m_maxDownloadBytes = 8 * 1024 * 1024;
    int m_downloadsStarted = 0;
};

// The photo of `encoded` scaled to cover `pixelSize` and cropped to it around its centre.
QImage decodeAvatarPhoto(const QByteArray &encoded, const QSize &pixelSize);

} // namespace vesk
