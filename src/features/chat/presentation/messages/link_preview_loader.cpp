/*
 * Fetches the preview of the current address and derives the card's texts from it. Changing the
 * address or the repository clears the old preview at once and starts a new fetch, without
 * cancelling one under way. Several fetches can therefore overlap, which is why loading is a
 * count.
 */
#include "features/chat/presentation/messages/link_preview_loader.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/presentation/messages/message_links.h"

namespace vesk {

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
    if (m_preview)
        MessageLinkLauncher().open(m_preview->url.isEmpty() ? m_url : m_preview->url);
}

void LinkPreviewLoader::reload()
{
    if (m_preview) {
        m_preview.reset();
        emit previewChanged();
    }
    if (repository() && !m_url.isEmpty())
        load(m_url);
}

void LinkPreviewLoader::setLoading(int delta)
{
    // The signal is sent only when the count leaves or reaches zero: going from 1 to 2 leaves
    // loading() true and stays silent.
    const bool before = loading();
    m_loading += delta;
    if (before != loading())
        emit loadingChanged();
}

// The address is taken by value because m_url can change while the coroutine waits.
QCoro::Task<> LinkPreviewLoader::load(QString url)
{
    const LifetimeGuard guard(this);
    setLoading(+1);
    const std::optional<LinkPreview> answer = co_await repository()->fetch(url);
    if (!guard.alive())
        co_return;
    // An answer for an address the card no longer shows is dropped; the card asked for its new one.
    if (url == m_url && answer && answer->hasContent()) {
        m_preview = answer;
        emit previewChanged();
    }
    // Stale and empty answers pass here too, so each +1 is matched while the loader lives.
    setLoading(-1);
}

} // namespace vesk
