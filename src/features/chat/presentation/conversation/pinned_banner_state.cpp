/*
 * Derives the banner's count and unfolded flag from the pinned model of one cubit. Inserts,
 * removals and resets all lead to recount, which signals only what really changed. Unpinning and
 * hiding are handed to the cubit, and the count here moves only when the model reports a change.
 */
#include "features/chat/presentation/conversation/pinned_banner_state.h"

#include "features/chat/application/chat_cubit.h"

namespace vesk {

void PinnedBannerState::setCubit(ChatCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    m_cubit = cubit;
    // Without a cubit there is no model, so the final recount brings the count to 0 and folds the
    // banner.
    QAbstractItemModel *model = cubit ? cubit->pinnedModel() : nullptr;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        m_connections = {connect(model, &QAbstractItemModel::rowsInserted, this, &PinnedBannerState::recount),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &PinnedBannerState::recount),
            connect(model, &QAbstractItemModel::modelReset, this, &PinnedBannerState::recount)};
    }
    emit modelChanged();
    recount();
}

bool PinnedBannerState::canHideForMe() const
{
    return m_cubit && m_cubit->remoteRepository();
}

void PinnedBannerState::unpin(const QString &messageId)
{
    if (m_cubit)
        m_cubit->togglePinnedMessage(messageId);
}

void PinnedBannerState::hideForMe(const QString &messageId)
{
    if (canHideForMe())
        m_cubit->hidePinForSelf(messageId);
}

void PinnedBannerState::toggle()
{
    // Keeps the rule that an empty banner is never unfolded.
    if (m_count == 0)
        return;
    m_expanded = !m_expanded;
    emit expandedChanged();
}

void PinnedBannerState::recount()
{
    const int count = m_model ? m_model->rowCount() : 0;
    if (count != m_count) {
        m_count = count;
        emit countChanged();
    }
    if (count == 0 && m_expanded) {
        m_expanded = false;
        emit expandedChanged();
    }
}

} // namespace vesk
