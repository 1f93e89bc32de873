#pragma once

#include "core/platform/serial_gate.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

namespace vesk {

class PlatformSecureStore;

// One queued revocation: the app token's identifier and the member it belongs to (absent for
// entries queued before owners were kept), since only that member's bearer can revoke it.
struct PendingRevocation {
    QString id;
    std::optional<QString> owner;

    friend bool operator==(const PendingRevocation &, const PendingRevocation &) = default;
};

// App-token revocations that could not reach the service, oldest first, at most 50, as a JSON
// list under the key "vesk_v2.pending_app_token_revocations" of the secure store (the key is
// deleted rather than holding an empty list). An entry is {"id", "owner"}; a plain identifier
// text, as older versions wrote, is read as an entry without owner and written back as it was.
// Storage failures are absorbed; when the list cannot be read it is not written either, so a
// passing failure never wipes the queue. Changes run one at a time, so two additions never
// overwrite each other.
class PendingRevocationStore {
public:
    static constexpr qsizetype kLimit = 50;

    explicit PendingRevocationStore(PlatformSecureStore &store) : m_store(store) { }

    // The identifiers, oldest first.
    QCoro::Task<QStringList> lire();
    QCoro::Task<QList<PendingRevocation>> entrees();
    // An identifier already queued stays as it is.
    QCoro::Task<> ajouter(QString id, std::optional<QString> owner = std::nullopt);
    QCoro::Task<> retirer(QString id);

private:
    QCoro::Task<std::optional<QList<PendingRevocation>>> readList();
    QCoro::Task<> ecrire(QList<PendingRevocation> entries);

    PlatformSecureStore &m_store;
    SerialGate m_changes;
};

} // namespace vesk
