#pragma once

#include "features/chat/presentation/media/reaction_group.h"
#include "features/chat/presentation/media/service_bound_state.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// Who reacted to a message with which emoji: the service's reactions with their people
// resolved through the directory.
class ReactionDetailsState : public vesk::ServiceBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QList<vesk::ReactionGroup> reactions READ reactions NOTIFY changed)
public:
    using ServiceBoundState::ServiceBoundState;

    bool loading() const { return m_loading; }
    QList<ReactionGroup> reactions() const { return m_reactions; }

    Q_INVOKABLE void load(const QString &messageId);

private:
    bool m_loading = false;
    QList<ReactionGroup> m_reactions;
    int m_serial = 0;
};

} // namespace vesk
