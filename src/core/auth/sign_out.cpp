#include "core/auth/sign_out.h"

#include "core/api/client_identity.h"
#include "core/api/http_client.h"
#include "core/async/unexpected_failure.h"
#include "core/auth/app_token_client.h"
#include "core/auth/auth_log.h"
#include "core/auth/device_app_token_store.h"
#include "core/auth/device_provisioning.h"
#include "core/auth/pending_revocations_store.h"
#include "core/auth/session.h"
#include "core/platform/storage_failure.h"

#include <QJsonObject>

namespace vesk {

IdentitySignOut::IdentitySignOut(const QString &identityBaseUrl)
    : m_http(identityBaseUrl, ClientIdentity::bareClientOptions(std::chrono::seconds(2), std::chrono::seconds(5)))
{
}

QCoro::Task<bool> IdentitySignOut::revoke(QString accessToken, std::optional<QString> refreshToken)
{
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/logout");
    QJsonObject body;
    if (refreshToken && !refreshToken->isEmpty())
        body.insert(QStringLiteral("refresh_token"), *refreshToken);
    request.setJsonBody(body);
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    try {
        co_await m_http.send(std::move(request));
    } catch (const HttpError &failure) {
        // Any answer counts, a refusal included; only silence does not.
        co_return failure.response.has_value();
    }
    co_return true;
}

void SignOutParticipants::add(Stage stage, QString name, Reset reset)
{
    m_participants.append(Participant{stage, std::move(name), std::move(reset)});
}

QCoro::Task<> SignOutParticipants::run(Stage stage)
{
    // A copy: a participant may register others while it runs; they wait for the next sign-out.
    const QList<Participant> participants = m_participants;
    for (const Participant &participant : participants) {
        if (participant.stage != stage)
            continue;
        std::exception_ptr failure;
        try {
            co_await participant.reset();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            authLog(QStringLiteral("deconnexion : %1 non reinitialise (%2)")
                        .arg(participant.name, describeFailure(failure)));
    }
}

QCoro::Task<bool> SignOut::logout(std::optional<QString> accessToken, std::optional<QString> refreshToken)
{
    if (!m_parts.identityBaseUrl || !accessToken || accessToken->isEmpty())
        co_return false;
    bool answered = false;
    try {
        IdentitySignOut service(*m_parts.identityBaseUrl);
        answered = co_await service.revoke(*accessToken, refreshToken);
    } catch (...) {
        // The revocation reports an unreachable service by its answer: nothing is expected here.
        logUnexpectedFailure("the sign-out's logout");
    }
    co_return answered;
}

QCoro::Task<> SignOut::forgetDeviceToken()
{
    if (!m_parts.deviceTokens || !m_parts.appTokens)
        co_return;
    const QString member = m_parts.session.userId();
    std::optional<DeviceRevocations> revocations;
    if (m_parts.pendingRevocations)
        revocations.emplace(*m_parts.appTokens, *m_parts.deviceTokens, *m_parts.pendingRevocations);
    const DeviceAppTokenStore::Lecture device = co_await m_parts.deviceTokens->consulter();
    if (device.illisible) {
        // Its secret is locked away: erasing it would leave a live credential that nobody can
        // revoke. It is set aside, where no restoration uses it, until it can be read.
        if (!co_await m_parts.deviceTokens->mettreDeCote())
            authLog(QStringLiteral("deconnexion : credential d appareil illisible, conserve"));
        else
            authLog(QStringLiteral("deconnexion : credential d appareil illisible, mis de cote"));
        co_return;
    }
    if (revocations) {
        // A record written before owners were kept is the member's who signs out.
        const std::optional<QString> presumed = member.isEmpty() ? std::nullopt : std::optional<QString>(member);
        if (device.record)
            co_await revocations->retirerLeCredential(*device.record, member, presumed);
        co_await revocations->reprendreLeCredentialMisDeCote(member);
    } else if (device.record && device.record->id && !device.record->id->isEmpty()) {
        try {
            co_await m_parts.appTokens->revoke(*device.record->id);
        } catch (const HttpError &) {
            // Unreachable or refused: the token lapses on its own at the service.
        } catch (...) {
            logUnexpectedFailure("the sign-out's app token revocation");
        }
    }
    if (!co_await m_parts.deviceTokens->effacer())
        authLog(QStringLiteral("deconnexion : credential d appareil non efface"));
}

QCoro::Task<bool> SignOut::signOut()
{
    Session &session = m_parts.session;
    // The app token goes first, while the member's bearer is still valid: after the logout
    // nothing could revoke it but a later sign-in of the same member.
    try {
        co_await forgetDeviceToken();
    } catch (const StorageFailure &) {
        // The record stays where it is; the next sign-in of the member deals with it.
    } catch (...) {
        logUnexpectedFailure("the sign-out's device token");
    }
    // Read now: a renewal during the revocation may have replaced them.
    const std::optional<QString> accessToken = session.accessToken();
    const std::optional<QString> refreshToken = session.refreshToken();

    const bool answered = co_await logout(accessToken, refreshToken);
    co_await m_parts.participants.run(SignOutParticipants::Stage::liveEvents);
    co_await m_parts.participants.run(SignOutParticipants::Stage::memberState);
    session.close();
    co_return answered;
}

} // namespace vesk
