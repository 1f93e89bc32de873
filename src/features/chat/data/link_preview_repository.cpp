/*
 * Finds links in message text and reads their previews through the API client, keeping one answer
 * per address. A fetch tries the cache, then a read already in flight, and only then the service;
 * a finished read fills the cache, leaves the in-flight table and wakes the callers that joined
 * it. These coroutines can resume after the repository is gone, so a LifetimeGuard taken before
 * the wait decides whether members may still be touched.
 */
#include "features/chat/data/link_preview_repository.h"

#include "core/async/completion.h"
#include "core/state/lifetime_guard.h"

#include "core/api/api_client.h"
#include "core/api/json_read.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <coroutine>

namespace vesk {

namespace {

// Missing, null and blank values all come back as absent, so a field that is set holds visible
// text.
std::optional<QString> trimmedText(const QJsonObject &json, const char *name)
{
    const QJsonValue value = json.value(QLatin1StringView(name));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    QString text = json::textForm(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A relative path has no scheme and a "data:" address has the wrong one, so both are refused.
bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool present(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

LinkPreview LinkPreview::fromJson(const QJsonObject &json)
{
    LinkPreview preview;
    preview.url = json::id(json, QLatin1StringView("url"));
    preview.resolved = json::flag(json, QLatin1StringView("resolved"));
    preview.title = trimmedText(json, "title");
    preview.description = trimmedText(json, "description");
    preview.imageUrl = trimmedText(json, "imageUrl");
    // Only the picture is dropped; the rest of the preview stays usable.
    if (preview.imageUrl && !isWebAddress(*preview.imageUrl))
        preview.imageUrl.reset();
    preview.siteName = trimmedText(json, "siteName");
    return preview;
}

// The fields are public and can be set without fromJson, hence the second check for blank text.
bool LinkPreview::hasContent() const
{
    return resolved && (present(title) || present(description) || present(imageUrl));
}

const QRegularExpression &messageLinkPattern()
{
    // The greedy middle part runs up to white space, then gives characters back until the last one
    // is allowed: a link followed by ")." loses both.
    static const QRegularExpression link(QStringLiteral("(?:https?://|www\\.)[^\\s<>\"]*[^\\s<>\".,;:!?)\\]]"),
        QRegularExpression::CaseInsensitiveOption);
    return link;
}

std::optional<QString> firstLinkIn(const QString &text)
{
    const QRegularExpressionMatch match = messageLinkPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString found = match.captured(0);
    if (found.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QStringLiteral("https://") + found;
    return found;
}

// One read in flight; the callers that join it wait for its outcome on a later turn of the event
// loop, never from inside the read that ends it.
struct RemoteLinkPreviewRepository::Pending {
    Completion<std::optional<LinkPreview>> outcome;
};

namespace {

// A QPointer turns null when its object is destroyed, so current() does not return a dangling
// pointer.
QPointer<RemoteLinkPreviewRepository> g_current;

} // namespace

RemoteLinkPreviewRepository::RemoteLinkPreviewRepository(ApiClient &client, QObject *parent)
    : QObject(parent), m_client(client)
{
    g_current = this;
}

RemoteLinkPreviewRepository::~RemoteLinkPreviewRepository() = default;

RemoteLinkPreviewRepository *RemoteLinkPreviewRepository::current()
{
    return g_current;
}

QCoro::Task<std::optional<LinkPreview>> RemoteLinkPreviewRepository::fetch(QString url)
{
    if (const auto it = m_cache.constFind(url); it != m_cache.cend())
        co_return *it;
    if (const auto it = m_inFlight.constFind(url); it != m_inFlight.cend()) {
        // This copy keeps the shared state alive after the reader has removed it from the table.
        const std::shared_ptr<Pending> pending = *it;
        // The outer optional belongs to the wait, the inner one to the preview; an empty wait
        // counts as no preview.
        const std::optional<std::optional<LinkPreview>> joined = co_await pending->outcome.wait();
        co_return joined.value_or(std::nullopt);
    }
    const LifetimeGuard guard(this);
    const auto pending = std::make_shared<Pending>();
    // Entered before the first suspension, so that a second ask for the same address joins instead
    // of sending another request.
    m_inFlight.insert(url, pending);
    const std::optional<LinkPreview> result = co_await charger(url);
    if (guard.alive() && m_inFlight.value(url) == pending)
        m_inFlight.remove(url);
    // The local pointer needs no member, so joined callers get their answer even if the repository
    // died meanwhile.
    pending->outcome.complete(result);
    co_return result;
}

QCoro::Task<std::optional<LinkPreview>> RemoteLinkPreviewRepository::charger(QString url)
{
    const LifetimeGuard guard(this);
    try {
        const QueryParams query{{QStringLiteral("url"), url}};
        const QJsonObject answer = co_await m_client.getJson(QStringLiteral("/vesk/unfurl"), query);
        const LinkPreview preview = LinkPreview::fromJson(answer);
        // An answer with resolved = false is cached too, and is not asked for again; only failures
        // are.
        if (guard.alive())
            m_cache.insert(url, preview);
        co_return preview;
    } catch (...) {
        // Any failure: no preview, and the next ask tries again.
    }
    co_return std::nullopt;
}

QVariant RemoteLinkPreviewRepository::cached(const QString &url) const
{
    const auto it = m_cache.constFind(url);
    return it == m_cache.cend() ? QVariant() : QVariant::fromValue(*it);
}

void RemoteLinkPreviewRepository::request(const QString &url)
{
    if (url.isEmpty())
        return;
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
    requestAndTell(url);
}

QCoro::Task<> RemoteLinkPreviewRepository::requestAndTell(QString url)
{
    const LifetimeGuard guard(this);
    // A cached preview needs no suspension, so previewReady can fire before request returns.
    const std::optional<LinkPreview> preview = co_await fetch(url);
    if (guard.alive() && preview)
        emit previewReady(url);
}

} // namespace vesk
