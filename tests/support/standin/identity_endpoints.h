#pragma once

#include "standin_service.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

namespace vesk::standin {

// The identity service's session and app-token endpoints under "/api/v1", with the state they
// imply: issued access tokens, refresh tokens that rotate on use, app tokens that can be
// exchanged until they are revoked, and the logouts received. Tests read and change the state
// directly, and script failures on the routes as usual (scripted answers come first).
class IdentityEndpoints {
public:
    explicit IdentityEndpoints(StandInService &service);

    // A member signed in: a new access token (valid `lifetimeSeconds`) and refresh token.
    std::pair<QString, QString> signIn(const QString &userId, qint64 lifetimeSeconds = 3600);
    // A new app token for `userId`, as if created earlier; answers {id, token}.
    std::pair<QString, QString> issueAppToken(const QString &userId);

    // A member's access token, carrying the workspace claim ("workspace_id") of the member.
    QString newAccessToken(const QString &userId, qint64 lifetimeSeconds = 3600);
    // The workspace a member belongs to: `workspaces`, else `defaultWorkspace`.
    QString workspaceOf(const QString &userId) const;
    // The workspace claim of a request's bearer token; empty without an issued token.
    QString bearerWorkspace(const Request &request) const;

    // Keeps the sessions in the file at `path` across restarts of the program, as a real service
    // keeps them, so a client that stored its refresh token starts signed in. Only the tokens'
    // SHA-256 digests are written. False, with the reason, when the file cannot be read.
    bool keepSessionsIn(const QString &path, QString *problem);

    // The member a request's bearer token (or a STOMP CONNECT's "Authorization") stands for;
    // empty when the token is missing or was never issued.
    QString bearerUser(const Request &request) const;
    QString userOfAuthorization(const QByteArray &header) const;

    // Accounts that may sign in with e-mail and password (and a code when `mfaCode` is set).
    // An account with a `refusal` code ("email_not_verified", "access_policy_denied", ...) is
    // refused with 403 and that code once its password (and code) are right.
    struct Account {
        QString userId;
        QString name;
        QString password;
        QString mfaCode;
        QString refusal;
    };
    QHash<QString, Account> accounts; // by e-mail address

    // Sign-in throttling per address: after `maxFailedLogins` refused attempts in a row, every
    // attempt is answered 429 with "Retry-After" until `loginLockout` has passed.
    int maxFailedLogins = 5;
    std::chrono::seconds loginLockout{30};
    QHash<QString, int> failedLogins; // by e-mail address
    QHash<QString, QDateTime> lockedUntil; // by e-mail address
    std::chrono::milliseconds loginDelay{0}; // how long a sign-in takes to answer

    QSet<QString> accessTokens; // accepted as bearer tokens
    QString defaultWorkspace = QStringLiteral("ws-quenor");
    QHash<QString, QString> workspaces; // user -> workspace, where not the default one
    QHash<QString, QString> refreshTokens; // refresh token -> user
    QHash<QString, QString> appTokens; // id -> token, live ones only
    QHash<QString, QString> appTokenUsers; // token -> user
    QStringList revokedAppTokenIds; // in the order the revocations came
    QList<Request> logouts;
    bool rotateRefreshTokens = true;
    std::chrono::milliseconds refreshDelay{0}; // how long a refresh takes to answer

private:
    Reply login(const Request &request);
    Reply refresh(const Request &request);
    // The member of a refresh token this program issued, or one a previous run kept.
    QString sessionUser(const QString &refreshToken);
    // Ends a session in memory; the caller saves.
    void forgetSession(const QString &refreshToken);
    void saveSessions() const;

    StandInService &m_service;
    int m_counter = 0;
    QString m_sessionsPath;
    QHash<QByteArray, QString> m_keptSessions; // digest of a previous run's token -> user
};

} // namespace vesk::standin
