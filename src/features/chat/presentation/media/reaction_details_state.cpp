/*
 * Loads a message's reactions in two waits: the reactions from the repository, then the people
 * from its directory. The ids are gathered first so the directory is asked once for everyone, and
 * the rows are built after both answers. Until then the list is empty and m_loading is set.
 */
#include "features/chat/presentation/media/reaction_details_state.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/common/data/directory_cache.h"

#include <QCoro/QCoroTask>
#include <QSet>

namespace vesk {

void ReactionDetailsState::load(const QString &messageId)
{
    const int serial = ++m_serial;
    m_loading = true;
    m_reactions.clear();
    emit changed();
    [](ReactionDetailsState *self, QPointer<RemoteChatRepository> repository, QString messageId,
        int serial) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        QList<ReactionDetail> details;
        if (repository)
            details = co_await repository->reactionDetails(messageId);
        QStringList everyone;
        for (const ReactionDetail &detail : std::as_const(details)) {
            for (const QString &id : detail.userIds) {
                // Someone who reacted with two emojis is asked for once: a, b and b, c give a, b,
                // c.
                if (!everyone.contains(id))
                    everyone.append(id);
            }
        }
        QHash<QString, Person> people;
        if (repository && repository->directory() && !everyone.isEmpty())
            people = co_await repository->directory()->ensure(everyone);
        // One check after both waits is enough, since self is not touched between them.
        if (!guard.alive() || serial != self->m_serial)
            co_return;
        QList<ReactionGroup> rows;
        for (const ReactionDetail &detail : std::as_const(details)) {
            QStringList names;
            // An unknown id adds an empty name, so names stays as long as the count in the
            // heading.
            for (const QString &id : detail.userIds)
                names.append(people.value(id).name);
            rows.append(ReactionGroup{
                detail.emoji, detail.emoji + QStringLiteral("  ") + QString::number(detail.userIds.size()), names});
        }
        self->m_loading = false;
        self->m_reactions = rows;
        emit self->changed();
    }(this, repository(), messageId, serial);
}

} // namespace vesk
