// Renewing the access token: the identity refresher against the stand-in, the device app token
// fallback, the relay of the call window, and the stores of the refresh token and the relay, and
// the note in the preferences that a refresh token may be stored.
#include "auth_rig.h"
#include "await.h"
#include "core/auth/relay_token_refresher.h"
#include "core/auth/stored_session_note.h"
#include "test_main.h"
#include "tokens.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::AuthRig;
using vesk::test::await;

class TestTokenRefresh : public QObject {
    Q_OBJECT

private slots:
    void redeemsTheRefreshTokenAndPersistsTheNextOne()
    {
        AuthRig rig;
        const auto [access, refresh] = rig.identity->signIn(QStringLiteral("u1"), -60);
        QVERIFY(rig.session.openWith(access, refresh));
        AuthRig::settle();

        QVERIFY(await(rig.refresher->refresh()));
        AuthRig::settle();

        QVERIFY(rig.session.isOpen());
        QCOMPARE(rig.session.userId(), QStringLiteral("u1"));
        QVERIFY(rig.session.refreshToken() != refresh);
        QCOMPARE(rig.secrets.values.value(QStringLiteral("vesk_v2.refresh_token")), *rig.session.refreshToken());
        QCOMPARE(rig.secrets.values.value(QStringLiteral("vesk_v2.access_token_relay")), *rig.session.accessToken());
        const Request sent = rig.service.requestsTo("POST", QStringLiteral("/api/v1/auth/refresh")).first();
        QCOMPARE(sent.json().toObject().value(QStringLiteral("refresh_token")).toString(), refresh);
        QCOMPARE(sent.header("x-quenordrive-client"), QByteArray("vesk/1.0.1 (linux)"));
        QCOMPARE(sent.header("accept"), QByteArray("application/json"));
        // Its own client: no request id, no bearer token.
        QVERIFY(!sent.headers.contains("x-request-id"));
        QVERIFY(!sent.headers.contains("authorization"));

        // An answer without a new refresh token keeps the one held.
        rig.identity->rotateRefreshTokens = false;
        const std::optional<QString> kept = rig.session.refreshToken();
        QVERIFY(await(rig.refresher->refresh()));
        QCOMPARE(rig.session.refreshToken(), kept);
    }

    void concurrentRefusalsShareOneRefresh()
    {
        AuthRig rig;
        const auto [access, refresh] = rig.identity->signIn(QStringLiteral("u1"));
        QVERIFY(rig.session.openWith(access, refresh));
        rig.identity->accessTokens.clear(); // the service no longer takes it
        rig.identity->refreshDelay = std::chrono::milliseconds(150); // all three refusals meet one renewal
        rig.service.route("GET", QStringLiteral("/api/v1/me"), [&rig](const Request &request) {
            const QString bearer = QString::fromLatin1(request.header("authorization")).mid(7);
            if (!rig.identity->accessTokens.contains(bearer))
                return Reply::failure(401, QStringLiteral("token_expired"));
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        });

        auto first = rig.main->getJson(QStringLiteral("/me"));
        auto second = rig.main->getJson(QStringLiteral("/me"));
        auto third = rig.main->getJson(QStringLiteral("/me"));
        await(std::move(first));
        await(std::move(second));
        await(std::move(third));

        QCOMPARE(rig.service.requestsTo("POST", QStringLiteral("/api/v1/auth/refresh")).size(), 1);
        QCOMPARE(rig.service.requestsTo("GET", QStringLiteral("/api/v1/me")).size(), 6);
    }

    // What each answer of the identity service does to the session.
    void refusalsAndTransientFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("closes");

        QTest::newRow("401") << 401 << QJsonObject{{"error", "invalid_grant"}} << true;
        QTest::newRow("400 grant in capitals") << 400 << QJsonObject{{"error", "INVALID_GRANT"}} << true;
        QTest::newRow("400 errorCode about the token")
            << 400 << QJsonObject{{"error", QJsonValue::Null}, {"errorCode", "refresh_token_expired"}} << true;
        QTest::newRow("400 about something else") << 400 << QJsonObject{{"error", "bad_request"}} << false;
        QTest::newRow("403") << 403 << QJsonObject{{"error", "invalid_grant"}} << false;
        QTest::newRow("503") << 503 << QJsonObject{} << false;
        QTest::newRow("200 without access token") << 200 << QJsonObject{{"refresh_token", "r9"}} << false;
    }

    void refusalsAndTransientFailures()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(bool, closes);
        AuthRig rig;
        QVERIFY(rig.session.openWith(vesk::test::memberToken(QStringLiteral("u1"), -5), QStringLiteral("r1")));
        AuthRig::settle();
        rig.service.script("POST", QStringLiteral("/api/v1/auth/refresh"), {Reply::json(body, status)});

        QVERIFY(!await(rig.refresher->refresh()));
        AuthRig::settle();

        QCOMPARE(!rig.session.peutReprendre(), closes);
        QCOMPARE(rig.secrets.values.contains(QStringLiteral("vesk_v2.refresh_token")), !closes);
        QCOMPARE(rig.secrets.values.contains(QStringLiteral("vesk_v2.access_token_relay")), !closes);
    }

    void aNetworkFailureKeepsTheSession()
    {
        AuthRig rig;
        QVERIFY(rig.session.openWith(vesk::test::memberToken(QStringLiteral("u1"), -5), QStringLiteral("r1")));
        rig.service.script("POST", QStringLiteral("/api/v1/auth/refresh"), {Reply::dropped(), Reply::dropped()});
        QVERIFY(!await(rig.refresher->refresh()));
        QVERIFY(rig.session.peutReprendre());
        QCOMPARE(rig.session.refreshToken(), QStringLiteral("r1"));
    }

    void aRefusalDuringAMeetingClosesWhenItEnds()
    {
        AuthRig rig;
        QVERIFY(rig.session.openWith(vesk::test::memberToken(QStringLiteral("u1"), -5), QStringLiteral("gone")));
        rig.deferral.entrer();
        QVERIFY(!await(rig.refresher->refresh()));
        QVERIFY(rig.session.peutReprendre());
        await(rig.deferral.sortir());
        QVERIFY(!rig.session.peutReprendre());
    }

    void withoutRefreshTokenTheDeviceTokenIsExchanged()
    {
        AuthRig rig;
        const auto [id, token] = rig.identity->issueAppToken(QStringLiteral("u7"));
        QVERIFY(await(rig.deviceTokens.ecrire(id, token)));

        QVERIFY(await(rig.refresher->refresh()));
        QVERIFY(rig.session.isOpen());
        QCOMPARE(rig.session.userId(), QStringLiteral("u7"));
        QVERIFY(!rig.session.refreshToken()); // nothing to redeem next time but the device token
        const Request exchange
            = rig.service.requestsTo("POST", QStringLiteral("/api/v1/auth/app-token/exchange")).first();
        QCOMPARE(exchange.json().toObject().value(QStringLiteral("app_token")).toString(), token);
        QVERIFY(!exchange.headers.contains("authorization"));
        QVERIFY(exchange.headers.contains("x-request-id")); // through the anonymous identity client
    }

    void deviceExchangeRefusals()
    {
        AuthRig rig;
        QVERIFY(await(rig.deviceTokens.ecrire(QStringLiteral("at-1"), QStringLiteral("app-token-1"))));
        rig.service.script("POST", QStringLiteral("/api/v1/auth/app-token/exchange"),
            {Reply::failure(403, QStringLiteral("mfa_enrollment_required")), Reply::failure(503),
                Reply::failure(401, QStringLiteral("invalid_app_token"))});

        // A policy refusal is recorded for the banner; the device token stays.
        QVERIFY(!await(rig.refresher->refresh()));
        QCOMPARE(rig.session.refusPolitique(), QStringLiteral("mfa_enrollment_required"));
        QVERIFY(await(rig.deviceTokens.lire()));
        // A passing failure changes nothing.
        QVERIFY(!await(rig.refresher->refresh()));
        QVERIFY(await(rig.deviceTokens.lire()));
        // A rejected token is forgotten.
        QVERIFY(!await(rig.refresher->refresh()));
        QVERIFY(!await(rig.deviceTokens.lire()));
    }

    void nothingToRedeemSendsNothing()
    {
        AuthRig rig;
        QVERIFY(!await(rig.refresher->refresh()));
        QVERIFY(rig.service.requests().isEmpty());
    }

    void theCallWindowRereadsTheRelay()
    {
        AuthRig rig;
        Session callWindow;
        RelayTokenRefresher refresher(callWindow, rig.relay);
        QVERIFY(!await(refresher.refresh())); // nothing relayed yet

        const QString first = vesk::test::memberToken(QStringLiteral("u1"));
        QVERIFY(rig.session.open(first));
        AuthRig::settle();
        QVERIFY(await(refresher.refresh()));
        QCOMPARE(callWindow.accessToken(), first);
        QVERIFY(!await(refresher.refresh())); // the same token again is nothing new

        rig.session.close();
        AuthRig::settle();
        QVERIFY(!await(refresher.refresh()));
        QCOMPARE(callWindow.accessToken(), first);
    }

    void refreshTokenStore()
    {
        InMemorySecureStore secrets;
        SecureRefreshTokenStore store(secrets);
        const QString header = QString::fromLatin1(
            QByteArray(R"({"alg":"HS512"})").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        const QString old = header + QStringLiteral(".e30.sig");

        await(store.ecrire(old));
        QCOMPARE(await(store.lire()), std::nullopt); // an old generation's token is dropped on sight
        QVERIFY(!secrets.values.contains(QStringLiteral("vesk_v2.refresh_token")));

        await(store.ecrire(QStringLiteral("opaque-refresh")));
        QCOMPARE(await(store.lire()), QStringLiteral("opaque-refresh"));
        QVERIFY(!SecureRefreshTokenStore::estJwtHs512(vesk::test::makeToken({{"sub", "u"}})));
        QVERIFY(!SecureRefreshTokenStore::estJwtHs512(QStringLiteral("%%%.x")));

        // Storage failures are reported in the log and never stop the caller.
        secrets.failure = QStringLiteral("keyring locked");
        await(store.ecrire(QStringLiteral("next")));
        QCOMPARE(await(store.lire()), std::nullopt);
        await(store.effacer());
    }

    // The note never says "none" while a token is stored: written before the token, removed once
    // the token is erased, unless a newer token was written meanwhile; a token found without a
    // note (stored before notes were kept) gets one. A new note object reads the file.
    void theStoredSessionNoteFollowsTheToken()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("preferences.ini"));
        const auto noteInFile = [&] { return StoredSessionNote(file).sessionMayBeStored(); };
        InMemorySecureStore secrets;
        secrets.latency = std::chrono::milliseconds(20);
        StoredSessionNote note(file);
        NotedRefreshTokenStore store(std::make_unique<SecureRefreshTokenStore>(secrets), note);
        QVERIFY(!noteInFile());

        QCoro::Task<> writing = store.ecrire(QStringLiteral("first"));
        QVERIFY(note.sessionMayBeStored());
        QVERIFY(noteInFile());
        await(std::move(writing));

        // Sign-out, then a sign-in before the erasure has ended.
        QCoro::Task<> erasing = store.effacer();
        QCoro::Task<> rewriting = store.ecrire(QStringLiteral("second"));
        await(std::move(erasing));
        await(std::move(rewriting));
        QCOMPARE(secrets.values.value(QStringLiteral("vesk_v2.refresh_token")), QStringLiteral("second"));
        QVERIFY(noteInFile());

        await(store.effacer());
        QVERIFY(!note.sessionMayBeStored());
        QVERIFY(!noteInFile());

        secrets.values.insert(QStringLiteral("vesk_v2.refresh_token"), QStringLiteral("from-an-older-version"));
        QCOMPARE(await(store.lire()), QStringLiteral("from-an-older-version"));
        QVERIFY(noteInFile());
    }
};

VESK_TEST_MAIN(TestTokenRefresh)
#include "tst_token_refresh.moc"
