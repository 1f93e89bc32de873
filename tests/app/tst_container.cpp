// The container against the stand-in: restoring a session at start, a detached call window, and
// a second member signing in in the same process after a sign-out.
#include "app/di/app_dependencies.h"
#include "app/di/badge_counts.h"
#include "app/di/capabilities_registry.h"
#include "app/di/incoming_call_registry.h"
#include "app/di/presence_registry.h"
#include "app/router/app_router.h"
#include "app/session/session_cubit.h"
#include "app/shell/root_application.h"
#include "await.h"
#include "container_rig.h"
#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/auth/device_app_token_store.h"
#include "core/auth/session.h"
#include "core/auth/token_refresher.h"
#include "core/platform/credential_sealer.h"
#include "core/platform/device_credential_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/secure_store.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "features/chat/data/chat_store.h"
#include "identity_endpoints.h"
#include "realtime_endpoint.h"
#include "standin_service.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::await;

using Rig = vesk::test::ContainerRig;

class TestContainer : public QObject {
    Q_OBJECT

private slots:
    void restoresFromTheStoredRefreshToken()
    {
        Rig rig;
        const auto [access, refresh] = rig.identity->signIn(QStringLiteral("u1"));
        Q_UNUSED(access);
        rig.secrets->values.insert(secure_keys::refreshToken, refresh);
        auto container = rig.container();
        QVERIFY(!container->hasSession());
        QVERIFY(await(container->restaurerSession()));
        QCOMPARE(container->ownUserId(), QStringLiteral("u1"));
    }

    // At start with a stored refresh token, nothing that needs the bearer goes out before the
    // renewal: the do-not-disturb read waits for the open session and carries its token.
    void nothingNeedingTheBearerGoesOutBeforeTheRenewal()
    {
        Rig rig;
        const auto [access, refresh] = rig.identity->signIn(QStringLiteral("u1"));
        Q_UNUSED(access);
        rig.secrets->values.insert(secure_keys::refreshToken, refresh);
        rig.service.routeJson("GET", QStringLiteral("/api/v1/me/vesk/dnd"), QJsonObject{{"active", false}});
        auto container = rig.container();
        QVERIFY(await(container->restaurerSession()));
        QTRY_COMPARE(rig.service.requestsTo("GET", QStringLiteral("/api/v1/me/vesk/dnd")).size(), 1);
        for (const Request &request : rig.service.requests()) {
            if (!request.path.startsWith(QStringLiteral("/api/v1/auth/")))
                QVERIFY2(request.header("authorization").startsWith("Bearer "), qPrintable(request.path));
        }

        // A request made while the session waits for its renewal waits with it.
        const auto next = rig.identity->signIn(QStringLiteral("u1"));
        auto later = rig.container();
        later->session().adopterRenouvellement(next.second);
        QVERIFY(later->session().attendUnRenouvellement());
        await(later->apiClient().getJson(QStringLiteral("/me/vesk/dnd")));
        QVERIFY(later->session().isOpen());
        QVERIFY(rig.service.requests().last().header("authorization").startsWith("Bearer "));

        // When the renewal fails, the request is not sent at all.
        later->session().close();
        const auto third = rig.identity->signIn(QStringLiteral("u1"));
        later->session().adopterRenouvellement(third.second);
        rig.service.script("POST", QStringLiteral("/api/v1/auth/refresh"), {Reply::failure(503)});
        const qsizetype before = rig.service.requestsTo("GET", QStringLiteral("/api/v1/me/vesk/dnd")).size();
        const auto failure
            = vesk::test::awaitFailure<ApiFailure>(later->apiClient().getJson(QStringLiteral("/me/vesk/dnd")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ApiFailureKind::network);
        QCOMPARE(rig.service.requestsTo("GET", QStringLiteral("/api/v1/me/vesk/dnd")).size(), before);
        QVERIFY(later->session().peutReprendre()); // a passing failure keeps the session
    }

    // A restoration that fails for a passing reason starts nothing; when the session opens later
    // (a retry, a renewal), the realtime link, the presence heartbeat, the badge counts and the
    // capabilities start then, and the first heartbeat goes out as soon as the link is up.
    void aSessionThatOpensAfterStartUpStartsTheMembersWork()
    {
        Rig rig;
        const auto [access, refresh] = rig.identity->signIn(QStringLiteral("u1"));
        Q_UNUSED(access);
        rig.secrets->values.insert(secure_keys::refreshToken, refresh);
        rig.service.script("POST", QStringLiteral("/api/v1/auth/refresh"), {Reply::failure(503)});
        rig.service.routeJson("GET", QStringLiteral("/api/v1/me/vesk/dnd"), QJsonObject{{"active", false}});
        rig.service.routeJson("GET", QStringLiteral("/api/v1/me/vesk/activity"),
            QJsonObject{{"items", QJsonArray{}}, {"unreadCount", 3}});
        rig.service.routeJson("GET", QStringLiteral("/api/v1/vesk/capabilities"),
            QJsonObject{{"features", QJsonArray{"recording-pipeline"}}});
        auto container = rig.container();
        container->presenceRegistry().setHeartbeatPeriod(std::chrono::minutes(5));
        QVERIFY(!await(container->restaurerSession()));
        QVERIFY(container->peutReprendre());

        RootApplication root(*container, nullptr, false);
        root.start();
        QVERIFY(!container->presenceRegistry().heartbeatRunning());
        QVERIFY(!container->membreEstDemarre());
        QVERIFY(rig.service.realtime()->upgradeRequests().isEmpty());

        QVERIFY(await(container->tokenRefresher()->refresh()));
        QVERIFY(container->membreEstDemarre());
        QVERIFY(container->presenceRegistry().heartbeatRunning());
        QTRY_VERIFY(container->eventStream().peutEmettre());
        const auto heartbeats = [&rig] {
            int count = 0;
            for (const StompFrame &frame : rig.service.realtime()->receivedFrames("SEND"))
                count += frame.header("destination") == "/app/presence/heartbeat";
            return count;
        };
        QTRY_COMPARE(heartbeats(), 1); // not a period later
        QTRY_VERIFY(container->capabilitiesRegistry().recordingPipelineDisponible());
        QTRY_COMPARE(rig.service.requestsTo("GET", QStringLiteral("/api/v1/me/vesk/activity")).size(), 1);
        QTRY_COMPARE(rig.service.requestsTo("GET", QStringLiteral("/api/v1/me/vesk/dnd")).size(), 1);

        // A renewal of a session already started starts nothing twice.
        container->session().open(rig.identity->newAccessToken(QStringLiteral("u1"), 7200));
        root.completeSignIn();
        QCOMPARE(rig.service.requestsTo("GET", QStringLiteral("/api/v1/me/vesk/activity")).size(), 1);
        QCOMPARE(rig.service.realtime()->upgradeRequests().size(), 1);
        await(container->signOut());
    }

    // Start-up holds the member's live work until the first page is on screen: a session restored
    // meanwhile knows its member at once, and its realtime link (whoever asks for it), heartbeat
    // and badge counts start at the release, once, as do those of a sign-in completed while held.
    void aHeldMemberStartWaitsForItsRelease()
    {
        Rig rig;
        const auto [access, refresh] = rig.identity->signIn(QStringLiteral("u1"));
        Q_UNUSED(access);
        rig.secrets->values.insert(secure_keys::refreshToken, refresh);
        auto container = rig.container();
        container->presenceRegistry().setHeartbeatPeriod(std::chrono::minutes(5));
        RootApplication root(*container, nullptr, false);
        root.holdMemberStart();
        root.start();
        QVERIFY(await(container->restaurerSession()));
        root.completeSignIn();
        container->eventStream().connect(); // as the chat page does
        QCOMPARE(root.sessionCubit().state().user.id, QStringLiteral("u1"));
        QVERIFY(!container->membreEstDemarre());
        QVERIFY(!container->presenceRegistry().heartbeatRunning());
        QVERIFY(rig.service.realtime()->upgradeRequests().isEmpty());

        root.releaseMemberStart();
        QVERIFY(container->membreEstDemarre());
        QVERIFY(container->presenceRegistry().heartbeatRunning());
        QTRY_VERIFY(container->eventStream().peutEmettre());
        root.releaseMemberStart();
        QCOMPARE(rig.service.realtime()->upgradeRequests().size(), 1);
        await(container->signOut());
    }

    // A member who signs out before the release leaves nothing to start: no link, no member work.
    void aSignOutWhileHeldLeavesNothingToStart()
    {
        Rig rig;
        auto container = rig.container();
        RootApplication root(*container, nullptr, false);
        root.holdMemberStart();
        root.start();
        container->session().open(rig.identity->newAccessToken(QStringLiteral("u1"), 7200));
        container->eventStream().connect();
        await(root.signOut());
        root.releaseMemberStart();
        QVERIFY(!container->membreEstDemarre());
        QVERIFY(!container->eventStream().attemptPending());
        Rig::settle(*container);
        QVERIFY(rig.service.realtime()->upgradeRequests().isEmpty());
    }

    // Opening the session and completing the sign-in both start the member's work: the service's
    // capabilities are read once all the same, and a later sign-in does not read them again.
    void capabilitiesAreReadOnceAcrossSignIns()
    {
        Rig rig;
        const QString path = QStringLiteral("/api/v1/vesk/capabilities");
        rig.service.routeJson("GET", path, QJsonObject{{"features", QJsonArray{"recording-pipeline"}}});
        auto container = rig.container();
        RootApplication root(*container, nullptr, false);
        root.start();
        QVERIFY(!container->hasSession());

        for (const QString &member : {QStringLiteral("u1"), QStringLiteral("u2")}) {
            container->session().open(rig.identity->newAccessToken(member, 7200));
            root.completeSignIn();
            QTRY_VERIFY(container->capabilitiesRegistry().recordingPipelineDisponible());
            Rig::settle(*container); // every request it started has been answered
            QCOMPARE(rig.service.requestsTo("GET", path).size(), 1);
            await(root.signOut());
        }
    }

    void restoresFromTheDeviceCredentialAndForgetsARejectedOne()
    {
        Rig rig;
        const auto [id, token] = rig.identity->issueAppToken(QStringLiteral("u2"));
        {
            SecretBoxSealer sealer(*rig.secrets);
            FileDeviceCredentialStore store(sealer, rig.folder.path());
            DeviceAppTokenStore deviceTokens(store);
            QVERIFY(await(deviceTokens.ecrire(id, token)));
        }
        auto container = rig.container();
        QVERIFY(await(container->restaurerSession()));
        QCOMPARE(container->ownUserId(), QStringLiteral("u2"));

        // The service no longer knows the token: the start is signed out and the token is gone.
        rig.identity->appTokens.clear();
        rig.identity->appTokenUsers.clear();
        auto later = rig.container();
        QVERIFY(!await(later->restaurerSession()));
        SecretBoxSealer sealer(*rig.secrets);
        FileDeviceCredentialStore store(sealer, rig.folder.path());
        DeviceAppTokenStore deviceTokens(store);
        QVERIFY(!await(deviceTokens.lire()));
    }

    // A new member's sign-in page shows while the keyring is read: whoever signs in meanwhile
    // keeps their session, whatever the restoration then finds (a refresh token stored by an older
    // version, or the device credential, whose exchange may also be under way).
    void aSignInDuringTheRestorationKeepsItsSession_data()
    {
        QTest::addColumn<bool>("deviceCredential");
        QTest::addColumn<bool>("duringTheExchange");
        QTest::newRow("stored refresh token") << false << false;
        QTest::newRow("device credential") << true << false;
        QTest::newRow("device credential, during its exchange") << true << true;
    }

    void aSignInDuringTheRestorationKeepsItsSession()
    {
        QFETCH(bool, deviceCredential);
        QFETCH(bool, duringTheExchange);
        Rig rig;
        if (deviceCredential) {
            const auto [id, token] = rig.identity->issueAppToken(QStringLiteral("u1"));
            SecretBoxSealer sealer(*rig.secrets);
            FileDeviceCredentialStore store(sealer, rig.folder.path());
            DeviceAppTokenStore deviceTokens(store);
            QVERIFY(await(deviceTokens.ecrire(id, token)));
        } else {
            rig.secrets->values.insert(secure_keys::refreshToken, rig.identity->signIn(QStringLiteral("u1")).second);
        }
        const QString exchange = QStringLiteral("/api/v1/auth/app-token/exchange");
        if (duringTheExchange) {
            IdentityEndpoints *identity = rig.identity.get();
            rig.service.route("POST", exchange, [identity](const Request &request) {
                const QString token = request.json().toObject().value(QStringLiteral("app_token")).toString();
                return Reply::json(
                    QJsonObject{{"access_token", identity->newAccessToken(identity->appTokenUsers.value(token))},
                        {"token_type", "Bearer"}, {"expires_in", 3600}})
                    .after(std::chrono::milliseconds(200));
            });
        } else {
            rig.secrets->latency = std::chrono::milliseconds(50);
        }
        auto container = rig.container();
        QCoro::Task<bool> restoration = container->restaurerSession();
        if (duringTheExchange)
            QTRY_VERIFY(!rig.service.requestsTo("POST", exchange).isEmpty());

        const QString access = rig.identity->newAccessToken(QStringLiteral("u3"));
        QVERIFY(container->session().openWith(access, QStringLiteral("r-3")));
        await(std::move(restoration));
        QCOMPARE(container->ownUserId(), QStringLiteral("u3"));
        QCOMPARE(container->session().accessToken(), access);
        QVERIFY(rig.service.requestsTo("POST", QStringLiteral("/api/v1/auth/refresh")).isEmpty());
        rig.secrets->latency = std::chrono::milliseconds(0);
        QCOMPARE(await(rig.secrets->read(secure_keys::refreshToken)), std::optional<QString>(QStringLiteral("r-3")));
        Rig::settle(*container);
    }

    void aDetachedWindowNeverPersistsOrRelaysTokens()
    {
        Rig rig;
        const QString access = rig.identity->newAccessToken(QStringLiteral("u3"));
        rig.secrets->values.insert(secure_keys::accessTokenRelay, access);
        auto container = rig.container(true);
        QVERIFY(await(container->reprendreDuRelais()));
        QVERIFY(
            container->session().openWith(rig.identity->newAccessToken(QStringLiteral("u3")), QStringLiteral("r-9")));
        // The store runs its calls one at a time in order: this read comes after any write the
        // opening started.
        QVERIFY(!await(rig.secrets->read(secure_keys::refreshToken)));
        QVERIFY(!rig.secrets->values.contains(secure_keys::refreshToken));
        QCOMPARE(rig.secrets->values.value(secure_keys::accessTokenRelay), access); // read, never rewritten
    }

    void aSecondMemberGetsLiveEventsAndNothingOfTheFirst()
    {
        Rig rig;
        auto container = rig.container();
        RealtimeEndpoint *realtime = rig.service.realtime();
        IncomingCallRegistry &calls = container->incomingCalls();

        const auto first = rig.identity->signIn(QStringLiteral("ada"));
        QVERIFY(container->session().openWith(first.first, first.second));
        container->demarrerPourLeMembre();
        QTRY_VERIFY(container->eventStream().peutEmettre());
        QTRY_COMPARE(realtime->subscriptions().size(), 3);
        realtime->push("/user/queue/calls",
            R"({"type":"CALL_STARTED","data":{"channelId":"c1","callId":"k1","actorUserId":"bo"}})");
        QTRY_VERIFY(calls.ringing());
        ChatStore::instance()->add(Conversation{});
        container->badgeCounts().setActivityUnread(4);

        QVERIFY(await(container->signOut()));
        QVERIFY(!container->session().peutReprendre());
        QVERIFY(!calls.ringing());
        QVERIFY(!container->eventStream().peutEmettre());
        QCOMPARE(container->badgeCounts().activityUnread(), 0);
        QVERIFY(ChatStore::instance()->conversations().isEmpty());
        QTRY_COMPARE(realtime->sessionCount(), 0);

        // The next member signs in in the same process: the link comes back, the own id is theirs.
        const auto second = rig.identity->signIn(QStringLiteral("bo"));
        QVERIFY(container->session().openWith(second.first, second.second));
        container->demarrerPourLeMembre();
        QTRY_VERIFY(container->eventStream().peutEmettre());
        QTRY_COMPARE(realtime->subscriptions().size(), 3);
        QSignalSpy rang(&calls, &IncomingCallRegistry::changed);
        realtime->push("/user/queue/calls",
            R"({"type":"CALL_STARTED","data":{"channelId":"c1","callId":"k2","actorUserId":"bo"}})");
        realtime->push("/user/queue/calls",
            R"({"type":"CALL_STARTED","data":{"channelId":"c1","callId":"k3","actorUserId":"ada"}})");
        QTRY_VERIFY(calls.ringing());
        // Events come in order: bo's own call, before ada's, did not ring for bo.
        QCOMPARE(rang.count(), 1);
        QCOMPARE(calls.callId(), QStringLiteral("k3"));
    }
};

VESK_TEST_MAIN(TestContainer)
#include "tst_container.moc"
