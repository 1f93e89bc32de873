/*
 * Keeps the custom emojis read from a repository and turns them into picture addresses and rows
 * for the views. The repository comes directly or through a cubit, and the first one set starts
 * the read that fills m_emojis. Lookups by code, the set of codes and the rows all read that list
 * and build addresses on the repository's origin as they are asked for. Reads and writes are
 * coroutines that answer by signal, and they do nothing without a repository.
 */
#include "features/chat/presentation/messages/custom_emoji_lookup.h"

#include "core/config/app_config.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/media/chat_image_loader.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QUrl>

namespace vesk {

CustomEmojiLookup::CustomEmojiLookup(QObject *parent) : QObject(parent) { }

void CustomEmojiLookup::setRepository(RemoteChatRepository *repository)
{
    if (repository == m_repository)
        return;
    m_repository = repository;
    ChatImageLoader::instance().use(m_repository);
    emit repositoryChanged();
    // A repository set later starts no read of its own, since m_loadStarted stays true; reload()
    // reads from it.
    if (m_repository && !m_loadStarted) {
        m_loadStarted = true;
        reload();
    }
}

void CustomEmojiLookup::setCubit(ChatCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    m_cubit = cubit;
    setRepository(cubit ? cubit->remoteRepository() : nullptr);
    // setRepository() returns without a signal when both cubits share a repository or neither has
    // one, so the change of cubit is announced here too.
    emit repositoryChanged();
}

QString CustomEmojiLookup::originOf(const QString &apiBase)
{
    return AppConfig(apiBase).origin().value_or(QString());
}

QString CustomEmojiLookup::origin() const
{
    return m_repository ? originOf(m_repository->apiBaseUrl()) : QString();
}

std::optional<QString> CustomEmojiLookup::urlOf(const CustomEmoji &emoji, const QString &origin)
{
    if (!emoji.imageUrl || emoji.imageUrl->isEmpty())
        return std::nullopt;
    const QString address = *emoji.imageUrl;
    // An address with a scheme is complete. Otherwise it needs the origin, and "/e/1.png" and
    // "e/1.png" both end up as the origin followed by "/e/1.png".
    if (!QUrl(address).scheme().isEmpty())
        return address;
    if (origin.isEmpty())
        return std::nullopt;
    return address.startsWith(QLatin1Char('/')) ? origin + address : origin + QLatin1Char('/') + address;
}

QList<EmojiEntry> CustomEmojiLookup::rowsOf(const QList<CustomEmoji> &emojis) const
{
    const QString here = origin();
    QList<EmojiEntry> rows;
    // An emoji without a usable address keeps its row, with an empty url, whereas codes() leaves
    // it out.
    for (const CustomEmoji &emoji : emojis)
        rows.append(EmojiEntry{emoji.id, emoji.shortcode, urlOf(emoji, here).value_or(QString())});
    return rows;
}

QList<EmojiEntry> CustomEmojiLookup::emojiRows() const
{
    return rowsOf(m_emojis);
}

QString CustomEmojiLookup::urlOfCode(const QString &shortcode) const
{
    for (const CustomEmoji &emoji : m_emojis) {
        if (emoji.shortcode == shortcode)
            return urlOf(emoji, origin()).value_or(QString());
    }
    return {};
}

QSet<QString> CustomEmojiLookup::codes() const
{
    QSet<QString> codes;
    const QString base = origin();
    for (const CustomEmoji &emoji : m_emojis)
        if (urlOf(emoji, base))
            codes.insert(emoji.shortcode);
    return codes;
}

void CustomEmojiLookup::reload()
{
    if (!m_repository)
        return;
    // The lambda captures nothing because the lambda object is gone once this statement ends,
    // while the coroutine may still be waiting. Parameters are copied into the coroutine's frame
    // and stay valid.
    [](CustomEmojiLookup *self, QPointer<RemoteChatRepository> repository) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const QList<CustomEmoji> answer = co_await repository->customEmojis();
        // The lookup may be destroyed during the wait, so self is not touched before this check.
        if (!guard.alive())
            co_return;
        // A later emoji of the same code replaces an earlier one; the picker lists them by code.
        QMap<QString, CustomEmoji> byCode;
        for (const CustomEmoji &emoji : answer)
            byCode.insert(emoji.shortcode, emoji);
        // QMap gives its values in key order, which is what sorts m_emojis by code.
        self->m_emojis = byCode.values();
        emit self->emojisChanged();
    }(this, m_repository);
}

void CustomEmojiLookup::readForManager()
{
    if (!m_repository)
        return;
    [](CustomEmojiLookup *self, QPointer<RemoteChatRepository> repository) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const QList<CustomEmoji> answer = co_await repository->customEmojis();
        // The answer goes straight to the manager in the order received, repeated codes included;
        // m_emojis and the views bound to it stay as they were.
        if (guard.alive())
            emit self->managerLoaded(self->rowsOf(answer));
    }(this, m_repository);
}

void CustomEmojiLookup::create(const QString &code, const QString &fileRef)
{
    if (!m_repository)
        return;
    [](CustomEmojiLookup *self, QPointer<RemoteChatRepository> repository, QString code,
        QString fileRef) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const std::optional<CustomEmoji> made = co_await repository->createCustomEmoji(code, fileRef);
        // No emoji in the answer is reported as created(false). m_emojis is not changed by
        // create() or remove(); reload() brings it up to date.
        if (guard.alive())
            emit self->created(made.has_value());
    }(this, m_repository, code.trimmed(), fileRef);
}

void CustomEmojiLookup::remove(const QString &emojiId)
{
    if (!m_repository)
        return;
    [](CustomEmojiLookup *self, QPointer<RemoteChatRepository> repository, QString id) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const bool ok = co_await repository->deleteCustomEmoji(id);
        if (guard.alive())
            emit self->removed(ok);
    }(this, m_repository, emojiId);
}

} // namespace vesk
