/*
 * Keeps the cubit and its remote repository for the states derived from it, and tells them when
 * the repository changes.
 */
#include "features/chat/presentation/media/service_bound_state.h"

#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/remote_chat_repository.h"

namespace vesk {

ChatCubit *ServiceBoundState::cubit() const
{
    return m_cubit;
}

RemoteChatRepository *ServiceBoundState::repository() const
{
    return m_repository;
}

bool ServiceBoundState::available() const
{
    return m_repository != nullptr;
}

void ServiceBoundState::setCubit(ChatCubit *cubit)
{
    m_cubit = cubit;
    RemoteChatRepository *repository = cubit ? cubit->remoteRepository() : nullptr;
    if (repository == m_repository)
        return;
    m_repository = repository;
    // The hook runs before the signal, so listeners find the derived state prepared. Losing the
    // repository skips the hook but is still signalled.
    if (m_repository)
        repositoryAttached();
    emit repositoryChanged();
}

} // namespace vesk
