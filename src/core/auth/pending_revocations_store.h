#pragma once

#include "core/platform/serial_gate.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace vesk {

class PlatformSecureStore;

// App-token identifiers whose revocation could not reach the service, oldest first, at most 50,
// as a JSON list under the key "vesk_v2.pending_app_token_revocations" of the secure store (the
// key is deleted rather than holding an empty list). Storage failures are absorbed; when the
// list cannot be read it is not written either, so a passing failure never wipes the queue.
// Changes run one at a time, so two additions never overwrite each other.
class PendingRevocationStore {
public:
    static constexpr qsizetype kLimit = 50;

    explicit PendingRevocationStore(PlatformSecureStore &store) : m_store(store) { }

    QCoro::Task<QStringList> lire();
    QCoro::Task<> ajouter(QString id);
    QCoro::Task<> retirer(QString id);

private:
    QCoro::Task<std::optional<QStringList>> readList();
    QCoro::Task<> ecrire(QStringList ids);

    PlatformSecureStore &m_store;
    SerialGate m_changes;
};

} // namespace vesk
