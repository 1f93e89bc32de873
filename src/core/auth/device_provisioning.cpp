/*
 * Opens a session from the stored device token and, after a sign-in, replaces that token with a
 * new one. provisionnerAppareil works in a fixed order: retire the old record, deal with the one
 * set aside, replay the queue, then create and store the new token. DeviceRevocations carries out
 * the first three steps, calling the service or falling back on the pending queue. On the opening
 * side, the session generation sampled before the first await tells whether an answer still
 * concerns the session it was asked for.
 */
#include "core/auth/device_provisioning.h"

#include "core/api/http_client.h"
#include "core/async/unexpected_failure.h"
#include "core/auth/app_token_client.h"
#include "core/auth/auth_log.h"
#include "core/auth/device_app_token_store.h"
#include "core/auth/pending_revocations_store.h"
#include "core/auth/session.h"

namespace vesk {

QCoro::Task<bool> openSessionFromDevice(
    Session &session, DeviceAppTokenStore &deviceTokens, AppTokenClient *appTokens, bool logFailures)
{
    if (!appTokens)
        co_return false;
    // A sign-out while the exchange runs wins: its answer opens nothing. So does a sign-in, when
    // the exchange began with no session open.
    const quint64 generation = session.generation();
    const bool wasOpen = session.isOpen();
    const std::optional<DeviceAppToken> device = co_await deviceTokens.lire();
    if (!device)
        co_return false;
    std::optional<WorkspaceAccessToken> exchanged;
    // A flag, because erasing the record needs co_await, which C++ does not allow in a handler.
    bool rejected = false;
    try {
        exchanged = co_await appTokens->exchange(device->token);
    } catch (const AppTokenRejectedException &) {
        rejected = true;
    } catch (const AppTokenPolicyDeniedException &denied) {
        // A refusal that arrives after the generation has moved is not recorded, since it concerns
        // an earlier session.
        if (session.generation() == generation)
            session.signalerRefusPolitique(denied.error());
        co_return false;
    } catch (const std::exception &failure) {
        if (logFailures)
            authLog(QStringLiteral("restauration par appareil impossible (%1)").arg(describeFailure(failure)));
        co_return false;
    }
    if (rejected) {
        co_await deviceTokens.effacer();
        co_return false;
    }
    // The second test covers a session that was closed at the start and is open now: it was opened
    // during the exchange and must not be replaced. When wasOpen is true, an open session is
    // expected and only the generation decides.
    if (session.generation() != generation || (!wasOpen && session.isOpen()))
        co_return false;
    // exchanged holds a value here, because each handler above either returns or sets rejected.
    co_return session.open(exchanged->accessToken);
}

QCoro::Task<> DeviceRevocations::revoquerOuEnfiler(QString id, std::optional<QString> owner)
{
    bool revoked = false;
    try {
        co_await m_appTokens.revoke(id);
        revoked = true;
    } catch (const HttpError &) {
        // Kept among the pending revocations below.
    } catch (...) {
        logUnexpectedFailure("an app token revocation");
    }
    // Removing the id on success is what lets a replay drain the queue. After a failed replay the
    // id is still queued, and ajouter then leaves it in its place.
    if (revoked)
        co_await m_pending.retirer(id);
    else
        co_await m_pending.ajouter(id, owner);
}

QCoro::Task<> DeviceRevocations::retirerLeCredential(
    DeviceAppToken record, QString member, std::optional<QString> presumedOwner)
{
    // A revocation is addressed by id, so a record without one can be neither sent nor queued.
    if (!record.id || record.id->isEmpty())
        co_return;
    // The record's own owner comes first, then the presumed one, and an empty text counts as
    // unknown. For member "b", a record owned by "a" is queued for "a", while one without any
    // owner is tried with b's bearer.
    std::optional<QString> owner = record.owner && !record.owner->isEmpty() ? record.owner : presumedOwner;
    if (owner && owner->isEmpty())
        owner.reset();
    if (owner && *owner != member)
        co_await m_pending.ajouter(*record.id, owner); // this member's bearer would be refused
    else
        co_await revoquerOuEnfiler(*record.id, owner);
}

QCoro::Task<> DeviceRevocations::reprendreLeCredentialMisDeCote(QString member)
{
    const DeviceAppTokenStore::Lecture aside = co_await m_deviceTokens.consulter(DeviceAppTokenStore::kSetAsideKey);
    if (aside.illisible)
        co_return;
    const std::optional<QString> unknownOwner;
    if (aside.record)
        co_await retirerLeCredential(*aside.record, member, unknownOwner);
    // Erased after the id has been revoked or handed to the queue, so an exception before this
    // point leaves the record to be taken up again. This is also reached when nothing was set
    // aside.
    co_await m_deviceTokens.effacer(DeviceAppTokenStore::kSetAsideKey);
}

QCoro::Task<> DeviceRevocations::rejouer(QString member)
{
    // The loop walks its own copy of the list, so revoquerOuEnfiler can change the stored queue
    // meanwhile without disturbing the iteration.
    const QList<PendingRevocation> queued = co_await m_pending.entrees();
    for (const PendingRevocation &entry : queued) {
        if (!entry.owner || *entry.owner == member)
            co_await revoquerOuEnfiler(entry.id, entry.owner);
    }
}

QCoro::Task<> DeviceProvisioning::revoquerOuEnfiler(QString id)
{
    const QString owner = member();
    // An empty member becomes an unknown owner, which rejouer accepts for whichever member signs
    // in next.
    const std::optional<QString> known = owner.isEmpty() ? std::nullopt : std::optional<QString>(owner);
    co_await m_revocations.revoquerOuEnfiler(id, known);
}

QCoro::Task<> DeviceProvisioning::provisionnerAppareil()
{
    // A second sign-in waits for the first provisioning, then revokes what it created.
    const auto turn = co_await m_running.enter();
    std::exception_ptr failure;
    try {
        // Read once, so that retiring, replaying and storing below all refer to the same member
        // even if the answer of m_member changes during the awaits.
        const QString owner = member();
        const std::optional<DeviceAppToken> previous = co_await m_deviceTokens.lire();
        const std::optional<QString> unknownOwner; // the last member who signed in here, or not
        // This must come before ecrire, which overwrites the record under the same key and with it
        // the id needed to revoke the old token.
        if (previous)
            co_await m_revocations.retirerLeCredential(*previous, owner, unknownOwner);
        co_await m_revocations.reprendreLeCredentialMisDeCote(owner);
        co_await m_revocations.rejouer(owner);
        const CreatedAppToken created = co_await m_appTokens.create();
        const std::optional<QString> storedOwner = owner.isEmpty() ? std::nullopt : std::optional<QString>(owner);
        if (!co_await m_deviceTokens.ecrire(created.id, created.token, storedOwner)) {
            // Nobody would hold this live credential: take it back now or later.
            authLog(
                QStringLiteral("creation du credential d appareil echouee (credential non enregistre, jeton revoque)"));
            co_await m_revocations.revoquerOuEnfiler(created.id, storedOwner);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        authLog(QStringLiteral("creation du credential d appareil echouee (%1)").arg(describeFailure(failure)));
}

} // namespace vesk
