/*
 * Loads what the media dialogs show: an attachment's picture, the people behind reactions, and
 * unsent drafts. The three loads share one shape: raise the serial, reset the fields, emit
 * changed, then run a coroutine that asks the repository and emits changed again with the result.
 * An answer is dropped when its object is gone or a later call has raised the serial. The
 * repository comes from setCubit; without one, the viewer and the drafts end as failed, the
 * reactions as an empty list.
 */
#include "features/chat/presentation/chat_media.h"

#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/chat_images.h"
#include "features/common/data/directory_cache.h"

#include <QCoro/QCoroTask>
#include <QSet>

namespace vesk {

void ServiceBoundState::setCubit(ChatCubit *cubit)
{
    m_cubit = cubit;
    RemoteChatRepository *repository = cubit ? cubit->remoteRepository() : nullptr;
    if (repository == m_repository)
        return;
    m_repository = repository;
    // Attach before the signal, so that whoever reacts to repositoryChanged finds the image loader
    // already set to the new repository.
    if (m_repository)
        repositoryAttached();
    emit repositoryChanged();
}

void AttachmentViewerState::repositoryAttached()
{
    ChatImageLoader::instance().use(repository());
}

void AttachmentViewerState::open(const QString &messageId, const QString &fileRef, const QString &name)
{
    const int serial = ++m_serial;
    m_loading = true;
    m_failed = false;
    m_source.clear();
    m_name = name;
    emit changed();
    // The lambda must capture nothing: parameters are copied into the coroutine's frame, while
    // captures would die with the temporary lambda at the end of this statement, before the answer
    // comes.
    [](QPointer<AttachmentViewerState> self, QPointer<RemoteChatRepository> repository, QString messageId,
        QString fileRef, int serial) -> QCoro::Task<> {
        std::optional<QByteArray> bytes;
        if (repository)
            bytes = co_await repository->attachmentContent(messageId, fileRef);
        // Opening A (serial 1) and then B (serial 2) leaves two requests out; A's late answer
        // finds 1 != 2 and must not replace B's picture.
        if (!self || serial != self->m_serial)
            co_return;
        self->m_loading = false;
        if (bytes && ChatImageLoader::decodable(*bytes))
            self->m_source = ChatImages::sourceOf(ChatImageLoader::attachmentId(messageId, fileRef));
        else
            self->m_failed = true;
        emit self->changed();
    }(this, repository(), messageId, fileRef, serial);
}

void ReactionDetailsState::load(const QString &messageId)
{
    const int serial = ++m_serial;
    m_loading = true;
    m_reactions.clear();
    emit changed();
    [](QPointer<ReactionDetailsState> self, QPointer<RemoteChatRepository> repository, QString messageId,
        int serial) -> QCoro::Task<> {
        QList<ReactionDetail> details;
        if (repository)
            details = co_await repository->reactionDetails(messageId);
        QStringList everyone;
        // Someone who reacted with two emoji is looked up once: lists [a, b] and [b, c] ask the
        // directory for a, b, c.
        for (const ReactionDetail &detail : std::as_const(details)) {
            for (const QString &id : detail.userIds) {
                if (!everyone.contains(id))
                    everyone.append(id);
            }
        }
        QHash<QString, Person> people;
        // Tested again because the repository may have been destroyed during the first wait.
        if (repository && repository->directory() && !everyone.isEmpty())
            people = co_await repository->directory()->ensure(everyone);
        if (!self || serial != self->m_serial)
            co_return;
        QVariantList rows;
        for (const ReactionDetail &detail : std::as_const(details)) {
            QStringList names;
            // An id missing from `people` still adds an entry, so the names keep the order and the
            // count of userIds, which the heading shows.
            for (const QString &id : detail.userIds)
                names.append(people.value(id).name);
            rows.append(QVariantMap{{QStringLiteral("emoji"), detail.emoji},
                {QStringLiteral("heading"),
                    detail.emoji + QStringLiteral("  ") + QString::number(detail.userIds.size())},
                {QStringLiteral("names"), names}});
        }
        self->m_loading = false;
        self->m_reactions = rows;
        emit self->changed();
    }(this, repository(), messageId, serial);
}

void DraftsState::load()
{
    const int serial = ++m_serial;
    m_loading = true;
    m_failed = false;
    m_drafts.clear();
    emit changed();
    [](QPointer<DraftsState> self, QPointer<RemoteChatRepository> repository, int serial) -> QCoro::Task<> {
        std::optional<QList<ChatDraft>> drafts;
        if (repository)
            drafts = co_await repository->myDrafts();
        if (!self || serial != self->m_serial)
            co_return;
        QVariantList rows;
        const std::shared_ptr<ChatStore> store = ChatStore::instance();
        for (const ChatDraft &draft : drafts.value_or(QList<ChatDraft>())) {
            const std::optional<Conversation> conversation = store ? store->find(draft.channelId) : std::nullopt;
            rows.append(QVariantMap{{QStringLiteral("channelId"), draft.channelId},
                {QStringLiteral("body"), draft.body}, {QStringLiteral("known"), conversation.has_value()},
                {QStringLiteral("conversation"), QVariant::fromValue(conversation.value_or(Conversation()))}});
        }
        self->m_loading = false;
        // Tells a failed request from a member without drafts; both leave the rows empty.
        self->m_failed = !drafts.has_value();
        self->m_drafts = rows;
        emit self->changed();
    }(this, repository(), serial);
}

} // namespace vesk
