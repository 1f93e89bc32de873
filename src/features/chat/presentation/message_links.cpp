/*
 * Sends web addresses from chat messages to the desktop's browser and fills link cards with a
 * preview and a picture. Text must pass a scheme check before it reaches the installed opener or,
 * without one, the system's. The loader drops its preview whenever the address or repository
 * changes, asks again, and compares each answer with the address current at that moment. The
 * picture item listens to one fetch at a time and paints the result as a scaled brush.
 */
#include "features/chat/presentation/message_links.h"

#include "design/avatar/avatar_image_cache.h"

#include <QDesktopServices>
#include <QPainter>
#include <QQuickWindow>

namespace vesk {

namespace {

// Not owned: whoever installs an opener keeps it alive until it is replaced.
LinkOpener *g_installed = nullptr;

} // namespace

bool SystemLinkOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

LinkOpener &currentLinkOpener()
{
    static SystemLinkOpener system;
    return g_installed ? *g_installed : system;
}

LinkOpener *installLinkOpener(LinkOpener *opener)
{
    LinkOpener *before = g_installed;
    g_installed = opener;
    return before;
}

LinkOpenResult MessageLinkLauncher::open(const QString &text) const
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    // Empty text stops here. An address without a scheme can parse as a valid relative URL, so the
    // scheme test below has to refuse it.
    if (!url.isValid())
        return LinkOpenResult::blocked;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return LinkOpenResult::blocked;
    LinkOpener &opener = m_opener ? *m_opener : currentLinkOpener();
    // An opener may throw; callers see that as an ordinary failure.
    try {
        return opener.openUrl(url) ? LinkOpenResult::opened : LinkOpenResult::failed;
    } catch (...) {
        return LinkOpenResult::failed;
    }
}

LinkPreviewLoader::LinkPreviewLoader(QObject *parent) : QObject(parent) { }

void LinkPreviewLoader::setRepository(RemoteLinkPreviewRepository *repository)
{
    if (m_repository == repository)
        return;
    m_repository = repository;
    emit repositoryChanged();
    reload();
}

void LinkPreviewLoader::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
    reload();
}

QString LinkPreviewLoader::siteLine() const
{
    if (!m_preview)
        return {};
    const QString site = m_preview->siteNameText();
    return site.isEmpty() ? QUrl(m_preview->url).host() : site;
}

QString LinkPreviewLoader::label() const
{
    if (!m_preview)
        return {};
    const QString title = m_preview->titleText();
    return title.isEmpty() ? m_preview->url : title;
}

void LinkPreviewLoader::open() const
{
    // A preview that carries no address of its own opens the one that was asked for.
    if (m_preview)
        MessageLinkLauncher().open(m_preview->url.isEmpty() ? m_url : m_preview->url);
}

void LinkPreviewLoader::reload()
{
    // The old preview goes first, so the card doesn't show it under the new address while the
    // answer is on its way.
    if (m_preview) {
        m_preview.reset();
        emit previewChanged();
    }
    if (repository() && !m_url.isEmpty())
        load(m_url);
}

void LinkPreviewLoader::setLoading(int delta)
{
    const bool before = loading();
    // A count, because requests can overlap: changing the address during a fetch gives 0, 1, 2, 1,
    // 0, and the signal is sent only on leaving and reaching 0.
    m_loading += delta;
    if (before != loading())
        emit loadingChanged();
}

// The address is taken by value: the coroutine outlives the call, and m_url may change while it
// waits.
QCoro::Task<> LinkPreviewLoader::load(QString url)
{
    const QPointer<LinkPreviewLoader> alive(this);
    setLoading(+1);
    const std::optional<LinkPreview> answer = co_await repository()->fetch(url);
    // The loader can be destroyed during the wait; from here on no member may be touched unless it
    // still exists.
    if (!alive)
        co_return;
    // An answer for an address the card no longer shows is dropped; the card asked for its new one.
    if (url == m_url && answer && answer->hasContent()) {
        m_preview = answer;
        emit previewChanged();
    }
    // Runs for dropped and empty answers too, to balance the +1 above.
    setLoading(-1);
}

LinkPreviewPicture::LinkPreviewPicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LinkPreviewPicture::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    load();
}

void LinkPreviewPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void LinkPreviewPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move alone keeps the picture; a new size needs one fetched for that size.
    if (newGeometry.size() != oldGeometry.size())
        load();
}

void LinkPreviewPicture::load()
{
    // A fetch for the former source or size may still finish; cut off, it can't replace the new
    // picture.
    disconnect(m_fetch);
    // In device pixels: 200 by 100 at a ratio of 1.5 asks for 300 by 150.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixelSize = (size() * ratio).toSize();
    if (pixelSize.isEmpty())
        return;
    AvatarImageCache &cache = AvatarImageCache::instance();
    if (const std::optional<QImage> picture = cache.cached(m_source, pixelSize)) {
        show(*picture);
        return;
    }
    show({});
    const QPointer<AvatarFetch> fetch
        = AvatarImageCache::acceptsUrl(m_source) ? cache.fetch(m_source, pixelSize) : nullptr;
    if (fetch)
        m_fetch = connect(fetch, &AvatarFetch::finished, this, [this](const QImage &picture) {
            show(picture);
            if (picture.isNull() && !m_failed) {
                m_failed = true;
                emit statusChanged();
            }
        });
    else if (!m_failed && !m_source.isEmpty()) {
        m_failed = true;
        emit statusChanged();
    }
}

void LinkPreviewPicture::show(const QImage &picture)
{
    const bool wasLoaded = loaded();
    const bool wasFailed = m_failed;
    m_picture = picture;
    if (!picture.isNull())
        m_failed = false;
    // Both properties share one signal, sent once even when a picture arrives after a failure and
    // changes both.
    if (wasLoaded != loaded() || wasFailed != m_failed)
        emit statusChanged();
    update();
}

void LinkPreviewPicture::paint(QPainter *painter)
{
    if (m_picture.isNull())
        return;
    const QRectF box(0, 0, width(), height());
    QBrush brush(m_picture);
    // Each axis is scaled on its own: a 600 by 300 picture in a 300 by 150 box is drawn at 0.5
    // both ways.
    brush.setTransform(QTransform::fromScale(width() / m_picture.width(), height() / m_picture.height()));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(box, m_radius, m_radius);
}

} // namespace vesk
