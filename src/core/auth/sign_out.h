#pragma once

#include "core/api/http_client.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vesk {

class AppTokenClient;
class DeviceAppTokenStore;
class PendingRevocationStore;
class Session;

// The identity service's logout call, on its own client (2 s to connect, 5 s to receive) that
// sends only the client identity and the bearer token given here.
class IdentitySignOut {
public:
    explicit IdentitySignOut(const QString &identityBaseUrl);

    // True when the service answered, whatever the status; false when it could not be reached.
    QCoro::Task<bool> revoke(QString accessToken, std::optional<QString> refreshToken);

private:
    HttpClient m_http;
};

// What the rest of the process registers so that sign-out leaves nothing of the member behind
// for the next one. Stages run in this order, each participant in the order it was added; a
// participant's failure is logged and never stops the others.
//   liveEvents   the realtime stream stops (and is ready to connect again at the next sign-in)
//   memberState  stores, caches, registries, counters and queues of the member are emptied
class SignOutParticipants {
public:
    enum class Stage { liveEvents, memberState };
    using Reset = std::function<QCoro::Task<>()>;

    void add(Stage stage, QString name, Reset reset);
    QCoro::Task<> run(Stage stage);

private:
    struct Participant {
        Stage stage;
        QString name;
        Reset reset;
    };
    QList<Participant> m_participants;
};

// Ends the member's session on this device, in this order: revoke the device app token while
// the member's bearer is still valid (queuing the revocation, with its owner, when the service
// cannot be reached) and erase it, or set it aside when it cannot be read; read both tokens;
// tell the identity service (logout); stop live events; empty what the member left in memory;
// close the session, which erases the stored refresh token and the relayed access token. Every
// step runs even when the ones before it failed. Answers whether the service took the logout.
class SignOut {
public:
    struct Parts {
        Session &session;
        SignOutParticipants &participants;
        std::optional<QString> identityBaseUrl; // absent: no logout call
        DeviceAppTokenStore *deviceTokens = nullptr;
        AppTokenClient *appTokens = nullptr; // the client that carries the session's token
        PendingRevocationStore *pendingRevocations = nullptr;
    };

    explicit SignOut(Parts parts) : m_parts(std::move(parts)) { }

    QCoro::Task<bool> signOut();

private:
    QCoro::Task<bool> logout(std::optional<QString> accessToken, std::optional<QString> refreshToken);
    QCoro::Task<> forgetDeviceToken();

    Parts m_parts;
};

} // namespace vesk
