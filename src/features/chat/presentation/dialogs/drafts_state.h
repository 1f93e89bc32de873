#pragma once

#include "features/chat/presentation/dialogs/draft_entry.h"
#include "features/chat/presentation/media/service_bound_state.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// The member's unsent drafts across conversations, each with the conversation the chat store
// knows for it.
class DraftsState : public vesk::ServiceBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QList<vesk::DraftEntry> drafts READ drafts NOTIFY changed)
public:
    using ServiceBoundState::ServiceBoundState;

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QList<DraftEntry> drafts() const { return m_drafts; }

    Q_INVOKABLE void load();

private:
    bool m_loading = false;
    bool m_failed = false;
    QList<DraftEntry> m_drafts;
    int m_serial = 0;
};

} // namespace vesk
