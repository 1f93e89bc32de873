/*
 * Answers sign-in, refresh, logout and app-token requests from in-memory tables that callers can
 * also change directly. The constructor registers the routes; each handler turns a token or an
 * e-mail address into a user, updates the tables and builds the reply. Access tokens are
 * JWT-shaped, but a bearer counts only while it is in accessTokens, and claims are read after that
 * check. Refresh sessions live in two tables, plain tokens from this run and digests loaded by
 * keepSessionsIn, and saveSessions writes both to one file. Call keepSessionsIn before serving
 * clients that hold a token from an earlier run.
 */
#include "identity_endpoints.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cstdio>

namespace vesk::standin {

namespace {

// Builds the three dot-separated parts of a JWT: header, claims and, in place of a signature, a
// fixed word. Clients can decode the claims, and claimOfToken reads them back from the middle
// part.
QString unsignedToken(const QJsonObject &claims)
{
    const auto encode = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(encode(R"({"alg":"HS256","typ":"JWT"})") + '.'
        + encode(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + ".standin");
}

// Refresh tokens are random: sessions outlive the program when it keeps them, and a counter
// would hand a later run's member a token an earlier run gave someone else.
QString newRefreshToken()
{
    // Four 32-bit words are 16 bytes, so the token is "refresh-" followed by 32 hex digits.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QStringLiteral("refresh-")
        + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

// The hex form serves both as the key of m_keptSessions and as the key in the sessions file, so a
// change here makes previously saved sessions unfindable.
QByteArray digestOf(const QString &refreshToken)
{
    return QCryptographicHash::hash(refreshToken.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Decodes only the claims part and verifies nothing, so callers look the token up in accessTokens
// first. Text without a dot, a missing claim or a claim that is not a string gives an empty
// string.
QString claimOfToken(const QString &token, const QString &claim)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return {};
    const QByteArray payload = QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding);
    return QJsonDocument::fromJson(payload).object().value(claim).toString();
}

QString userOfToken(const QString &token)
{
    return claimOfToken(token, QStringLiteral("sub"));
}

} // namespace

IdentityEndpoints::IdentityEndpoints(StandInService &service) : m_service(service)
{
    // The handlers capture this object, so it must stay alive and in place while the service can
    // call them. The delay is read on each request, so a changed loginDelay applies from the next
    // sign-in.
    service.route("POST", QStringLiteral("/api/v1/auth/login"),
        [this](const Request &request) { return login(request).after(loginDelay); });

    service.route("POST", QStringLiteral("/api/v1/auth/refresh"),
        [this](const Request &request) { return refresh(request).after(refreshDelay); });

    service.route("POST", QStringLiteral("/api/v1/auth/logout"), [this](const Request &request) {
        // Recorded before the bearer is checked, so refused logouts are in the list too.
        logouts.append(request);
        const QString bearer = QString::fromLatin1(request.header("authorization")).mid(7);
        if (!accessTokens.contains(bearer))
            return Reply::failure(401, QStringLiteral("invalid_token"));
        // Both die: the refresh token given and the bearer that ended the session.
        forgetSession(request.json().toObject().value(QStringLiteral("refresh_token")).toString());
        // Saving has to follow forgetSession; otherwise the file would still hold the ended
        // session and a restart would bring it back.
        saveSessions();
        accessTokens.remove(bearer);
        return Reply::empty(204);
    });

    service.route("POST", QStringLiteral("/api/v1/users/me/app-tokens"), [this](const Request &request) {
        const QString user = bearerUser(request);
        if (user.isEmpty())
            return Reply::failure(401, QStringLiteral("invalid_token"));
        const auto [id, token] = issueAppToken(user);
        return Reply::json(
            QJsonObject{{QStringLiteral("id"), id},
                {QStringLiteral("deviceName"), request.json().toObject().value(QStringLiteral("deviceName"))},
                {QStringLiteral("token"), token}, {QStringLiteral("scopes"), QStringLiteral("workspace")},
                {QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}},
            201);
    });

    service.route("DELETE", QStringLiteral("/api/v1/users/me/app-tokens/:id"), [this](const Request &request) {
        const QString user = bearerUser(request);
        if (user.isEmpty())
            return Reply::failure(401, QStringLiteral("invalid_token"));
        const QString id = request.params.value(QStringLiteral("id"));
        // Noted before the ownership check, so the list also holds ids that are then answered 404.
        revokedAppTokenIds.append(id);
        // "users/me": only the member the token was made for can revoke it.
        if (!appTokens.contains(id) || appTokenUsers.value(appTokens.value(id)) != user)
            return Reply::failure(404, QStringLiteral("not_found"));
        // take() removes the id and hands back its token, so both tables lose the entry together
        // and a later exchange of that token gets 401.
        appTokenUsers.remove(appTokens.take(id));
        return Reply::empty(204);
    });

    service.route("POST", QStringLiteral("/api/v1/auth/app-token/exchange"), [this](const Request &request) {
        const QString token = request.json().toObject().value(QStringLiteral("app_token")).toString();
        if (!appTokenUsers.contains(token))
            return Reply::failure(401, QStringLiteral("invalid_app_token"));
        // The app token is not used up and can be exchanged again. The 3600 given as expires_in
        // matches the default lifetime of newAccessToken, so the two must change together.
        return Reply::json(QJsonObject{{QStringLiteral("access_token"), newAccessToken(appTokenUsers.value(token))},
            {QStringLiteral("token_type"), QStringLiteral("Bearer")}, {QStringLiteral("expires_in"), 3600}});
    });
}

// Checks run in order: lockout, password, code, refusal. Only a wrong password or a wrong code
// goes through `refused` and counts towards the lockout; a missing code or an account refusal
// leaves the count as it was.
Reply IdentityEndpoints::login(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    const QString email = body.value(QStringLiteral("email")).toString();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (const auto locked = lockedUntil.constFind(email); locked != lockedUntil.cend()) {
        if (now < *locked) {
            // Rounds up to whole seconds so that a client that waits as told does not return too
            // early: 1500 ms left gives (1500 + 999) / 1000 = 2.
            const qint64 wait = std::max<qint64>(1, (now.msecsTo(*locked) + 999) / 1000);
            return Reply::failure(429, QStringLiteral("too_many_attempts"), QStringLiteral("Slow down"))
                .withHeader("Retry-After", QByteArray::number(wait));
        }
        // The count goes with the expired lock; if it stayed, the first new mistake would already
        // reach the limit and lock the address again.
        lockedUntil.remove(email);
        failedLogins.remove(email);
    }
    // A new address starts at 0, and unknown addresses are counted too. With a limit of 5, the
    // fifth refusal sets the lock but still gets its own 401; the sixth attempt is the first to
    // get 429.
    const auto refused = [&](int status, const QString &code, const QString &message = {}) {
        if (++failedLogins[email] >= maxFailedLogins)
            lockedUntil.insert(email, now.addSecs(loginLockout.count()));
        return Reply::failure(status, code, message);
    };

    const auto account = accounts.constFind(email);
    if (account == accounts.cend() || account->password != body.value(QStringLiteral("password")).toString())
        return refused(401, QStringLiteral("invalid_credentials"), QStringLiteral("Wrong e-mail or password"));
    if (!account->mfaCode.isEmpty()) {
        // A sign-in without the code is the normal first step for such an account, which tells the
        // client to ask for one.
        if (!body.contains(QStringLiteral("mfaCode")))
            return Reply::failure(401, QStringLiteral("mfa_required"));
        if (body.value(QStringLiteral("mfaCode")).toString() != account->mfaCode)
            return refused(401, QStringLiteral("mfa_invalid"));
    }
    if (!account->refusal.isEmpty())
        return Reply::failure(403, account->refusal);
    failedLogins.remove(email);
    const auto [access, refresh] = signIn(account->userId);
    return Reply::json(
        QJsonObject{{QStringLiteral("access_token"), access}, {QStringLiteral("refresh_token"), refresh}});
}

Reply IdentityEndpoints::refresh(const Request &request)
{
    const QString presented = request.json().toObject().value(QStringLiteral("refresh_token")).toString();
    const QString user = sessionUser(presented);
    if (user.isEmpty())
        return Reply::failure(401, QStringLiteral("invalid_grant"), QStringLiteral("Refresh token refused"));
    QJsonObject answer{{QStringLiteral("access_token"), newAccessToken(user)}};
    // With rotation the presented token stops working at once, and the client must continue with
    // the one in the answer. Without it the answer has no refresh_token and the old one stays
    // valid.
    if (rotateRefreshTokens) {
        forgetSession(presented);
        const QString next = newRefreshToken();
        refreshTokens.insert(next, user);
        answer.insert(QStringLiteral("refresh_token"), next);
    } else {
        // A token known only by its digest from an earlier run now also enters the plain table;
        // saveSessions still writes it once, as both give the same key.
        refreshTokens.insert(presented, user);
    }
    saveSessions();
    return Reply::json(answer);
}

// Looks among this run's tokens first, then hashes the token to search the kept digests. An
// unknown token gives an empty user, which refresh answers with 401.
QString IdentityEndpoints::sessionUser(const QString &refreshToken)
{
    if (refreshToken.isEmpty())
        return {};
    if (const auto issued = refreshTokens.constFind(refreshToken); issued != refreshTokens.cend())
        return *issued;
    return m_keptSessions.value(digestOf(refreshToken));
}

// Clears both tables because a token can be in both after a refresh without rotation; left in
// either, sessionUser would still accept it.
void IdentityEndpoints::forgetSession(const QString &refreshToken)
{
    refreshTokens.remove(refreshToken);
    m_keptSessions.remove(digestOf(refreshToken));
}

bool IdentityEndpoints::keepSessionsIn(const QString &path, QString *problem)
{
    // Set even when no file exists yet, so that a first run succeeds and its first save creates
    // the file.
    m_sessionsPath = path;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        m_keptSessions.insert(it.key().toLatin1(), it.value().toString());
    return true;
}

// Rewrites the whole file from both tables, so it must run after each change to a session. Without
// a path it does nothing, and sessions last only as long as the object.
void IdentityEndpoints::saveSessions() const
{
    if (m_sessionsPath.isEmpty())
        return;
    QJsonObject kept;
    for (auto it = m_keptSessions.constBegin(); it != m_keptSessions.constEnd(); ++it)
        kept.insert(QString::fromLatin1(it.key()), *it);
    for (auto it = refreshTokens.constBegin(); it != refreshTokens.constEnd(); ++it)
        kept.insert(QString::fromLatin1(digestOf(it.key())), *it);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so an
    // interrupted save leaves the earlier sessions intact.
    QSaveFile file(m_sessionsPath);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "vesk-standin: cannot keep the sessions in %s: %s\n", qPrintable(m_sessionsPath),
            qPrintable(file.errorString()));
        return;
    }
    // Restricted before any content is written, so the sessions are never readable by other users
    // in between.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(kept).toJson(QJsonDocument::Compact));
    file.commit();
}

QString IdentityEndpoints::newAccessToken(const QString &userId, qint64 lifetimeSeconds)
{
    // The counter in "jti" keeps two tokens for the same user in the same second distinct;
    // identical ones would share one entry in accessTokens, and logging out one would end both.
    // The workspace is fixed at this moment, so later changes to `workspaces` show only in new
    // tokens.
    const QString token = unsignedToken(
        QJsonObject{{QStringLiteral("sub"), userId}, {QStringLiteral("jti"), QStringLiteral("a%1").arg(++m_counter)},
            {QStringLiteral("workspace_id"), workspaceOf(userId)},
            {QStringLiteral("exp"), double(QDateTime::currentSecsSinceEpoch() + lifetimeSeconds)}});
    accessTokens.insert(token);
    return token;
}

// Only the refresh token is saved to the file. The access token lives in memory, so after a
// restart a client has to refresh before its bearer is accepted.
std::pair<QString, QString> IdentityEndpoints::signIn(const QString &userId, qint64 lifetimeSeconds)
{
    const QString refresh = newRefreshToken();
    refreshTokens.insert(refresh, userId);
    saveSessions();
    return {newAccessToken(userId, lifetimeSeconds), refresh};
}

std::pair<QString, QString> IdentityEndpoints::issueAppToken(const QString &userId)
{
    // The counter is shared with newAccessToken, so ids can skip numbers: one sign-in followed by
    // one app token gives "at-2".
    const int serial = ++m_counter;
    const QString id = QStringLiteral("at-%1").arg(serial);
    const QString token = QStringLiteral("app-token-%1").arg(serial);
    appTokens.insert(id, token);
    appTokenUsers.insert(token, userId);
    return {id, token};
}

QString IdentityEndpoints::workspaceOf(const QString &userId) const
{
    return workspaces.value(userId, defaultWorkspace);
}

QString IdentityEndpoints::bearerWorkspace(const Request &request) const
{
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer "))
        return {};
    const QString token = QString::fromLatin1(header.mid(7));
    return accessTokens.contains(token) ? claimOfToken(token, QStringLiteral("workspace_id")) : QString();
}

QString IdentityEndpoints::bearerUser(const Request &request) const
{
    return userOfAuthorization(request.header("authorization"));
}

// Expects exactly "Bearer " with its space, seven characters, which mid(7) cuts off. Membership in
// accessTokens is tested before the "sub" claim is read, so a made-up token gives an empty user.
QString IdentityEndpoints::userOfAuthorization(const QByteArray &header) const
{
    if (!header.startsWith("Bearer "))
        return {};
    const QString token = QString::fromLatin1(header.mid(7));
    return accessTokens.contains(token) ? userOfToken(token) : QString();
}

} // namespace vesk::standin
