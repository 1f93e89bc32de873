// Sign-out: every step, in order, whatever the service does, and nothing of the member left.
#include "auth_rig.h"
#include "await.h"
#include "core/auth/device_provisioning.h"
#include "core/auth/sign_out.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "log_capture.h"
#include "realtime_endpoint.h"
#include "test_main.h"
#include "tokens.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::AuthRig;
using vesk::test::await;

namespace {

// A signed-in member with a device app token, and a journal of what sign-out does, in order.
struct SignOutRig : AuthRig {
    SignOutParticipants participants;
    QStringList journal;
    QString deviceId;
    QString deviceToken;

    SignOutRig()
    {
        QObject::connect(&service, &StandInService::requestReceived, [this](const Request &request) {
            if (request.path.endsWith(QStringLiteral("/auth/logout")))
                journal << QStringLiteral("logout");
            else if (request.method == "DELETE")
                journal << QStringLiteral("revoke ")
                        + request.params.value(QStringLiteral("id"), request.segments.last());
        });
        QObject::connect(&session, &Session::changed, [this] {
            if (!session.peutReprendre())
                journal << QStringLiteral("session closed");
        });
        participants.add(
            SignOutParticipants::Stage::memberState, QStringLiteral("chat store"), [this]() -> QCoro::Task<> {
                journal << QStringLiteral("chat store");
                co_return;
            });
        participants.add(SignOutParticipants::Stage::liveEvents, QStringLiteral("realtime"), [this]() -> QCoro::Task<> {
            QTimer wait;
            wait.start(10);
            co_await wait; // a disposal that takes a moment is waited for
            journal << QStringLiteral("realtime");
        });
        participants.add(
            SignOutParticipants::Stage::memberState, QStringLiteral("directory"), [this]() -> QCoro::Task<> {
                journal << QStringLiteral("directory");
                throw std::runtime_error("directory busy");
                co_return;
            });
        participants.add(SignOutParticipants::Stage::memberState, QStringLiteral("badges"), [this]() -> QCoro::Task<> {
            journal << QStringLiteral("badges");
            co_return;
        });
    }

    void signIn(qint64 lifetime = 3600)
    {
        const auto [access, refresh] = identity->signIn(QStringLiteral("u1"), lifetime);
        QVERIFY(session.openWith(access, refresh));
        std::tie(deviceId, deviceToken) = identity->issueAppToken(QStringLiteral("u1"));
        QVERIFY(await(deviceTokens.ecrire(deviceId, deviceToken, QStringLiteral("u1"))));
        settle();
    }

    SignOut signOut()
    {
        return SignOut({session, participants, config->identityBaseUrl(), &deviceTokens, appTokens.get(), &pending});
    }

    void verifyNothingLeft()
    {
        settle();
        QVERIFY(!session.accessToken());
        QVERIFY(!session.refreshToken());
        QVERIFY(secrets.values.keys() == QStringList()
            || secrets.values.keys() == QStringList{QStringLiteral("vesk_v2.pending_app_token_revocations")});
        QVERIFY(!credentials.values.contains(DeviceAppTokenStore::kKey));
    }
};

} // namespace

class TestSignOut : public QObject {
    Q_OBJECT

private slots:
    void runsEveryStepInOrder()
    {
        SignOutRig rig;
        rig.signIn();
        const QString access = *rig.session.accessToken();
        const QString refresh = *rig.session.refreshToken();
        vesk::test::LogCapture log;

        SignOut signOut = rig.signOut();
        QVERIFY(await(signOut.signOut()));

        // The app token goes while the bearer still works: the logout ends it.
        QCOMPARE(rig.journal,
            (QStringList{"revoke " + rig.deviceId, "logout", "realtime", "chat store", "directory", "badges",
                "session closed"}));
        QCOMPARE(rig.service.requestsTo("DELETE", QStringLiteral("/api/v1/users/me/app-tokens/:id"))
                     .first()
                     .header("authorization"),
            "Bearer " + access.toUtf8());
        QVERIFY(rig.service.requestsTo("POST", QStringLiteral("/api/v1/auth/refresh")).isEmpty());
        const Request logout = rig.identity->logouts.first();
        QCOMPARE(logout.header("authorization"), "Bearer " + access.toUtf8());
        QCOMPARE(logout.json().toObject(), (QJsonObject{{"refresh_token", refresh}}));
        QVERIFY(rig.identity->appTokens.isEmpty());
        rig.verifyNothingLeft();
        QVERIFY(rig.secrets.values.isEmpty());

        // The failing participant is named in the log; no secret is ever printed.
        QVERIFY(log.mentions(QStringLiteral(">>>>> [AUTH] deconnexion : directory non reinitialise")));
        for (const QString &secret : {access, refresh, rig.deviceToken})
            QVERIFY(!log.mentions(secret));
    }

    void offlineStillForgetsEverythingAndQueuesTheRevocation()
    {
        SignOutRig rig;
        rig.signIn();
        rig.service.script("POST", QStringLiteral("/api/v1/auth/logout"), {Reply::dropped(), Reply::dropped()});
        // Qt and the HTTP layer send a DELETE again by themselves: every try is dropped.
        rig.service.script(
            "DELETE", QStringLiteral("/api/v1/users/me/app-tokens/:id"), QList<Reply>(8, Reply::dropped()));

        SignOut signOut = rig.signOut();
        QVERIFY(!await(signOut.signOut()));

        QCOMPARE(rig.journal.last(), QStringLiteral("session closed"));
        QVERIFY(rig.journal.contains(QStringLiteral("badges")));
        QCOMPARE(await(rig.pending.lire()), QStringList{rig.deviceId});
        rig.verifyNothingLeft();
    }

    void anExpiredTokenStillSignsOut()
    {
        SignOutRig rig;
        rig.signIn(-30);
        rig.identity->accessTokens.clear(); // the service refuses it: an answer all the same
        SignOut signOut = rig.signOut();
        QVERIFY(await(signOut.signOut()));
        QCOMPARE(rig.identity->logouts.size(), 1);
        rig.verifyNothingLeft();
    }

    void withoutAccessTokenNoLogoutIsSent()
    {
        SignOutRig rig;
        rig.session.adopterRenouvellement(QStringLiteral("stored-refresh"));
        SignOut signOut = rig.signOut();
        QVERIFY(!await(signOut.signOut()));
        QVERIFY(rig.identity->logouts.isEmpty());
        QVERIFY(!rig.session.peutReprendre());
        rig.verifyNothingLeft();

        // A second sign-out finds nothing to do and says so.
        rig.journal.clear();
        QVERIFY(!await(signOut.signOut()));
        QVERIFY(rig.service.requests().isEmpty());
        QCOMPARE(rig.journal, (QStringList{"realtime", "chat store", "directory", "badges"}));
    }

    // The next member on the same process starts from nothing of the previous one.
    void theNextMemberStartsClean()
    {
        SignOutRig rig;
        rig.signIn();
        const QString firstDevice = rig.deviceId;
        rig.service.script(
            "DELETE", QStringLiteral("/api/v1/users/me/app-tokens/:id"), QList<Reply>(8, Reply::dropped()));
        SignOut signOut = rig.signOut();
        await(signOut.signOut());
        rig.service.clearScripts(); // the drops no try needed
        QVERIFY(rig.identity->appTokens.contains(firstDevice)); // still alive, its revocation queued

        const auto [access, refresh] = rig.identity->signIn(QStringLiteral("u2"));
        QVERIFY(rig.session.openWith(access, refresh));
        QCOMPARE(rig.session.userId(), QStringLiteral("u2"));
        DeviceProvisioning provisioning(
            *rig.appTokens, rig.deviceTokens, rig.pending, [&rig] { return rig.session.userId(); });
        await(provisioning.provisionnerAppareil());

        // u1's token is not u2's to revoke: it waits, with its owner, for u1's next sign-in.
        QVERIFY(rig.identity->appTokens.contains(firstDevice));
        QVERIFY(!rig.identity->revokedAppTokenIds.contains(firstDevice));
        QCOMPARE(await(rig.pending.entrees()), (QList<PendingRevocation>{{firstDevice, QStringLiteral("u1")}}));
        const std::optional<DeviceAppToken> device = await(rig.deviceTokens.lire());
        QVERIFY(device && device->id);
        QCOMPARE(rig.identity->appTokenUsers.value(device->token), QStringLiteral("u2"));
        AuthRig::settle();
        QCOMPARE(rig.secrets.values.value(QStringLiteral("vesk_v2.refresh_token")), refresh);

        // Sign-out stops and empties the same participants again.
        rig.journal.clear();
        await(signOut.signOut());
        QVERIFY(rig.journal.contains(QStringLiteral("realtime")) && rig.journal.contains(QStringLiteral("chat store")));
        rig.verifyNothingLeft();

        // u1 comes back: their queued revocation goes out with their own bearer.
        const auto again = rig.identity->signIn(QStringLiteral("u1"));
        QVERIFY(rig.session.openWith(again.first, again.second));
        await(provisioning.provisionnerAppareil());
        QVERIFY(!rig.identity->appTokens.contains(firstDevice));
        QCOMPARE(await(rig.pending.lire()), QStringList());
    }

    // A device record whose secret is locked away cannot be read: it is neither erased (the token
    // would live on with nobody able to revoke it) nor left where a restoration would sign the
    // member back in. It is set aside and revoked by its owner once it can be read.
    void anUnreadableDeviceRecordIsKeptAndRevokedOnceReadable()
    {
        SignOutRig rig;
        rig.signIn();
        const QString stored = rig.credentials.values.value(DeviceAppTokenStore::kKey);
        rig.credentials.locked = true;

        SignOut signOut = rig.signOut();
        QVERIFY(await(signOut.signOut()));
        QVERIFY(!rig.session.peutReprendre());
        QVERIFY(!rig.credentials.values.contains(DeviceAppTokenStore::kKey));
        QCOMPARE(rig.credentials.values.value(DeviceAppTokenStore::kSetAsideKey), stored);
        QVERIFY(rig.identity->appTokens.contains(rig.deviceId));
        QVERIFY(rig.identity->revokedAppTokenIds.isEmpty());

        // The next start finds no device record to sign anyone in with.
        rig.credentials.locked = false;
        QVERIFY(!await(openSessionFromDevice(rig.session, rig.deviceTokens, rig.exchangeClient.get(), false)));
        QVERIFY(rig.service.requestsTo("POST", QStringLiteral("/api/v1/auth/app-token/exchange")).isEmpty());

        // Another member's sign-in queues it for its owner; the owner's revokes it.
        DeviceProvisioning provisioning(
            *rig.appTokens, rig.deviceTokens, rig.pending, [&rig] { return rig.session.userId(); });
        const auto other = rig.identity->signIn(QStringLiteral("u2"));
        QVERIFY(rig.session.openWith(other.first, other.second));
        await(provisioning.provisionnerAppareil());
        QVERIFY(rig.identity->appTokens.contains(rig.deviceId));
        QCOMPARE(await(rig.pending.entrees()), (QList<PendingRevocation>{{rig.deviceId, QStringLiteral("u1")}}));
        QVERIFY(!rig.credentials.values.contains(DeviceAppTokenStore::kSetAsideKey));
        await(signOut.signOut());

        const auto owner = rig.identity->signIn(QStringLiteral("u1"));
        QVERIFY(rig.session.openWith(owner.first, owner.second));
        await(provisioning.provisionnerAppareil());
        QVERIFY(!rig.identity->appTokens.contains(rig.deviceId));
        QCOMPARE(await(rig.pending.lire()), QStringList());
    }

    // A renewal still on its way at sign-out belongs to the member who left: when it comes back
    // it neither reopens the session nor reconnects the realtime link with that member's token.
    void aRenewalHeldBackAtSignOutBringsNothingBack()
    {
        SignOutRig rig;
        rig.signIn();
        RealtimeTimings timings;
        timings.backoffUnit = std::chrono::milliseconds(5);
        StompVeskEventStream stream(*rig.config, rig.refresher.get(), &rig.session, timings);
        rig.participants.add(
            SignOutParticipants::Stage::liveEvents, QStringLiteral("stream"), [&stream]() -> QCoro::Task<> {
                stream.deconnecter();
                co_return;
            });
        RealtimeEndpoint *realtime = rig.service.realtime();
        realtime->refuseConnect("Invalid token");
        rig.identity->refreshDelay = std::chrono::milliseconds(400);

        stream.connect();
        QTRY_COMPARE(rig.service.requestsTo("POST", QStringLiteral("/api/v1/auth/refresh")).size(), 1);
        realtime->acceptConnect();
        SignOut signOut = rig.signOut();
        await(signOut.signOut());
        QVERIFY(!rig.session.peutReprendre());

        // The held answer comes back (a success: the service renewed before the logout).
        QCOMPARE(await(rig.refresher->refresh()), false);
        QCoreApplication::processEvents(); // the held answer's continuations
        QVERIFY(!stream.attemptPending());
        QVERIFY(!rig.session.peutReprendre());
        QCOMPARE(realtime->receivedFrames("CONNECT").size(), 1);
        QCOMPARE(realtime->upgradeRequests().size(), 1);
        AuthRig::settle();
        QVERIFY(!rig.secrets.values.contains(QStringLiteral("vesk_v2.refresh_token")));
    }

    void withoutIdentityServiceTheLocalStepsStillRun()
    {
        SignOutRig rig;
        rig.signIn();
        SignOut signOut({rig.session, rig.participants, std::nullopt, &rig.deviceTokens, nullptr, nullptr});
        QVERIFY(!await(signOut.signOut()));
        QVERIFY(rig.identity->logouts.isEmpty());
        QVERIFY(!rig.session.peutReprendre());
    }
};

VESK_TEST_MAIN(TestSignOut)
#include "tst_sign_out.moc"
