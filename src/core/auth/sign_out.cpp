#include "core/auth/sign_out.h"

#include "core/api/client_identity.h"
#include "core/auth/app_token_client.h"
#include "core/auth/auth_log.h"
#include "core/auth/device_app_token_store.h"
#include "core/auth/pending_revocations_store.h"
#include "core/auth/session.h"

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
    }
    co_return answered;
}

QCoro::Task<> SignOut::forgetDeviceToken()
{
    if (!m_parts.deviceTokens || !m_parts.appTokens)
        co_return;
    const std::optional<DeviceAppToken> device = co_await m_parts.deviceTokens->lire();
    if (device && device->id && !device->id->isEmpty()) {
        bool revoked = false;
        try {
            co_await m_parts.appTokens->revoke(*device->id);
            revoked = true;
        } catch (...) {
        }
        if (!revoked && m_parts.pendingRevocations)
            co_await m_parts.pendingRevocations->ajouter(*device->id);
    }
    if (!co_await m_parts.deviceTokens->effacer())
        authLog(QStringLiteral("deconnexion : credential d appareil non efface"));
}

QCoro::Task<bool> SignOut::signOut()
{
    Session &session = m_parts.session;
    const std::optional<QString> accessToken = session.accessToken();
    const std::optional<QString> refreshToken = session.refreshToken();

    const bool answered = co_await logout(accessToken, refreshToken);
    co_await m_parts.participants.run(SignOutParticipants::Stage::liveEvents);
    co_await m_parts.participants.run(SignOutParticipants::Stage::memberState);
    try {
        co_await forgetDeviceToken();
    } catch (...) {
    }
    session.close();
    co_return answered;
}

} // namespace vesk
