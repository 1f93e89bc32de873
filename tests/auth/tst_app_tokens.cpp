// App tokens: the client's readings and failure classes, the queue of pending revocations, the
// device record, and provisioning after a sign-in.
#include "auth_rig.h"
#include "await.h"
#include "core/api/http_client.h"
#include "core/auth/device_provisioning.h"
#include "test_main.h"

using namespace vesk;
using namespace vesk::standin;
using vesk::test::AuthRig;
using vesk::test::await;
using vesk::test::awaitFailure;

namespace {

// The key PendingRevocationStore writes under, spelled out here so that tests can look at the raw
// value and plant their own behind the store's back.
const QString kQueueKey = QStringLiteral("vesk_v2.pending_app_token_revocations");

} // namespace

// Each test builds its own rig or in-memory store, so no queue, session or device record carries
// over from one to the next.
class TestAppTokens : public QObject {
    Q_OBJECT

private slots:
    void readsCreatedTokensFlatOrUnderData()
    {
        // The one object serves both shapes: it is read as it stands, then wrapped under "data".
        // "expiresAt" is deliberately no date.
        const QJsonObject flat{{"id", "at-1"}, {"deviceName", "QuenorVesk appareil"}, {"token", "t"},
            {"createdAt", "2024-05-01T10:00:00Z"}, {"expiresAt", "soon"}};
        const CreatedAppToken read = CreatedAppToken::fromJson(flat);
        const CreatedAppToken nested = CreatedAppToken::fromJson(QJsonObject{{"data", flat}});
        QCOMPARE(nested.id, read.id);
        QCOMPARE(nested.token, QStringLiteral("t"));
        QVERIFY(read.createdAt);
        QVERIFY(!read.expiresAt); // unreadable dates are absent, not failures

        // Unlike a bad date, a missing name makes the whole answer unusable and throws.
        QJsonObject withoutName = flat;
        withoutName.remove(QStringLiteral("deviceName"));
        QVERIFY_THROWS_EXCEPTION(ApiFailure, CreatedAppToken::fromJson(withoutName));
        // A number where the token text belongs is refused, not turned into the text "12".
        QVERIFY_THROWS_EXCEPTION(ApiFailure, WorkspaceAccessToken::fromJson(QJsonObject{{"access_token", 12}}));
        // Fractions are cut off, not rounded: 59.9 gives 59, where 60 would run past the lifetime
        // the service granted.
        QCOMPARE(
            WorkspaceAccessToken::fromJson(QJsonObject{{"access_token", "a"}, {"expires_in", 59.9}}).expiresIn, 59);
    }

    void createsWithTheSessionsTokenAgainstTheOrigin()
    {
        AuthRig rig;
        // The session has to be open first, because the requests below carry its access token as
        // their bearer.
        QVERIFY(rig.session.open(rig.identity->signIn(QStringLiteral("u1")).first));
        const CreatedAppToken created = await(rig.appTokens->create());
        QVERIFY(rig.identity->appTokens.contains(created.id));
        const Request sent = rig.service.requestsTo("POST", QStringLiteral("/api/v1/users/me/app-tokens")).first();
        // The whole body is compared, so an additional field would fail the test as surely as a
        // missing one.
        QCOMPARE(sent.json().toObject(), (QJsonObject{{"deviceName", "QuenorVesk appareil"}}));
        QCOMPARE(sent.header("authorization"), "Bearer " + rig.session.accessToken()->toUtf8());

        await(rig.appTokens->revoke(created.id));
        QVERIFY(!rig.identity->appTokens.contains(created.id));
        // Failures of creation and revocation reach the caller as they came.
        QVERIFY(awaitFailure<HttpError>(rig.appTokens->revoke(QStringLiteral("unknown/../id"))));
    }

    // Each expected text starts with the exception's class name, so a single string comparison
    // checks both the class chosen and its message.
    void classifiesExchangeFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("expected");

        QTest::newRow("401") << 401 << QJsonObject{}
                             << "AppTokenRejectedException: App Token refuse par identity-service";
        // With no message from the service the exception falls back on its own wording; the next
        // row shows the service's message taking that place.
        QTest::newRow("403 policy without message")
            << 403 << QJsonObject{{"error", "access_policy_denied"}}
            << "AppTokenPolicyDeniedException: Echange App Token refuse par la politique d'acces";
        QTest::newRow("403 mfa with message")
            << 403 << QJsonObject{{"error", "mfa_enrollment_required"}, {"message", "Enrol first"}}
            << "AppTokenPolicyDeniedException: Enrol first";
        // Status 403 alone does not mean a policy refusal. The error code decides, and one that
        // names no policy counts as the exchange being unavailable.
        QTest::newRow("403 other")
            << 403 << QJsonObject{{"error", "forbidden"}}
            << "AppTokenExchangeUnavailableException: Echange App Token momentanement indisponible";
        // A success status is not enough either: with no body there is no token to read. The body
        // column is not used for this row.
        QTest::newRow("answer without body")
            << 200 << QJsonObject{}
            << "AppTokenExchangeUnavailableException: Echange App Token momentanement indisponible";
    }

    void classifiesExchangeFailures()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, expected);
        AuthRig rig;
        const Reply reply = status == 200 ? Reply::empty(200) : Reply::json(body, status);
        // The reply is queued twice because the policy rows call exchange() a second time below.
        rig.service.script("POST", QStringLiteral("/api/v1/auth/app-token/exchange"), {reply, reply});
        // Caught through the base class here, since the rows end in different exception types.
        const auto failure = awaitFailure<AuthFlowException>(rig.exchangeClient->exchange(QStringLiteral("t")));
        QVERIFY(failure);
        QCOMPARE(failure->toString(), expected);
        // Only the policy exception is asked for error(), so these rows repeat the exchange and
        // catch the concrete type.
        if (expected.startsWith(QStringLiteral("AppTokenPolicyDenied"))) {
            const auto denied
                = awaitFailure<AppTokenPolicyDeniedException>(rig.exchangeClient->exchange(QStringLiteral("t")));
            QVERIFY(denied);
            QCOMPARE(denied->error(), body.value(QStringLiteral("error")).toString());
        }
    }

    void unavailableExchangeKeepsItsStatus()
    {
        AuthRig rig;
        // The 403 answers the first exchange. Two drops are queued for the second, so a request
        // sent again by a lower layer would still find no answer.
        rig.service.script("POST", QStringLiteral("/api/v1/auth/app-token/exchange"),
            {Reply::failure(403), Reply::dropped(), Reply::dropped()});
        const auto forbidden
            = awaitFailure<AppTokenExchangeUnavailableException>(rig.exchangeClient->exchange(QStringLiteral("t")));
        QVERIFY(forbidden);
        QCOMPARE(forbidden->statusCode(), 403);
        const auto unreachable
            = awaitFailure<AppTokenExchangeUnavailableException>(rig.exchangeClient->exchange(QStringLiteral("t")));
        QVERIFY(unreachable);
        // No answer means no status. A caller can thus tell a service that refused, with 403 kept
        // above, from one that was never reached.
        QCOMPARE(unreachable->statusCode(), std::nullopt);
    }

    void pendingRevocationsKeepTheNewestFiftyInOrder()
    {
        InMemorySecureStore secrets;
        PendingRevocationStore store(secrets);
        // A repeated id and an empty one are both ignored, so three calls leave one entry.
        await(store.ajouter(QStringLiteral("a")));
        await(store.ajouter(QStringLiteral("a")));
        await(store.ajouter(QString()));
        QCOMPARE(await(store.lire()), QStringList{QStringLiteral("a")});
        // With "a" already queued this makes 51 entries, one over the limit of 50, so one is
        // dropped from the front.
        for (int i = 1; i <= 50; ++i)
            await(store.ajouter(QStringLiteral("id%1").arg(i)));
        const QStringList ids = await(store.lire());
        QCOMPARE(ids.size(), 50);
        QCOMPARE(ids.first(), QStringLiteral("id1")); // "a", the oldest, went
        QCOMPARE(ids.last(), QStringLiteral("id50"));

        // Walks the list read above, not the queue itself, so removing entries does not disturb
        // the loop.
        for (const QString &id : ids)
            await(store.retirer(id));
        QVERIFY(!secrets.values.contains(kQueueKey)); // an empty queue is no key at all
    }

    void pendingRevocationsSurviveStorageFailures()
    {
        InMemorySecureStore secrets;
        PendingRevocationStore store(secrets);
        await(store.ajouter(QStringLiteral("a")));
        await(store.ajouter(QStringLiteral("b")));

        // A read that fails is no reason to overwrite what is stored.
        secrets.failure = QStringLiteral("keyring locked");
        // The call still completes normally. "c" is lost, not kept back for later: once storage
        // works again only "a" and "b" are there.
        await(store.ajouter(QStringLiteral("c")));
        QCOMPARE(await(store.lire()), QStringList());
        secrets.failure.reset();
        QCOMPARE(await(store.lire()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        // Concurrent additions do not overwrite each other.
        secrets.latency = std::chrono::milliseconds(5);
        auto first = store.ajouter(QStringLiteral("x"));
        auto second = store.ajouter(QStringLiteral("y"));
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(await(store.lire()), (QStringList{"a", "b", "x", "y"}));

        // Valid JSON of the wrong shape reads as an empty queue and raises nothing.
        secrets.values.insert(kQueueKey, QStringLiteral("{\"not\":\"a list\"}"));
        QCOMPARE(await(store.lire()), QStringList());
        // Within a list, bad items are skipped one by one: the number, the empty text and the null
        // go, while "k" and "m" stay in order.
        secrets.values.insert(kQueueKey, QStringLiteral("[\"k\", 3, \"\", null, \"m\"]"));
        QCOMPARE(await(store.lire()), (QStringList{"k", "m"}));
    }

    // Entries remember whose token they are; entries written before that stay readable and are
    // written back as they were.
    void pendingRevocationsRememberTheirOwner()
    {
        InMemorySecureStore secrets;
        // The older form of an entry: a bare id with no owner.
        secrets.values.insert(kQueueKey, QStringLiteral("[\"old-1\"]"));
        PendingRevocationStore store(secrets);
        await(store.ajouter(QStringLiteral("at-2"), QStringLiteral("u2")));
        await(store.ajouter(QStringLiteral("at-3"), QString())); // an empty owner is no owner
        // entrees() returns ids with their owners, where lire() returns the ids alone.
        QCOMPARE(await(store.entrees()),
            (QList<PendingRevocation>{{QStringLiteral("old-1"), std::nullopt},
                {QStringLiteral("at-2"), QStringLiteral("u2")}, {QStringLiteral("at-3"), std::nullopt}}));
        // Checks the stored JSON itself. An entry with an owner becomes an object and one without
        // stays a bare string, so both forms stand side by side in one array.
        QCOMPARE(QJsonDocument::fromJson(secrets.values.value(kQueueKey).toUtf8()).array(),
            (QJsonArray{"old-1", QJsonObject{{"id", "at-2"}, {"owner", "u2"}}, "at-3"}));
        // The id is enough to remove an entry; its owner need not be given.
        await(store.retirer(QStringLiteral("at-2")));
        QCOMPARE(await(store.lire()), (QStringList{"old-1", "at-3"}));
        // An owner that is not text is dropped but its entry is kept, since the id can still be
        // used. An entry without an id is dropped whole, as there is nothing to revoke.
        secrets.values.insert(kQueueKey, QStringLiteral("[{\"id\":\"k\",\"owner\":7}, {\"owner\":\"u\"}, \"m\"]"));
        QCOMPARE(await(store.entrees()),
            (QList<PendingRevocation>{{QStringLiteral("k"), std::nullopt}, {QStringLiteral("m"), std::nullopt}}));
    }

    void deviceRecord()
    {
        vesk::test::MemoryCredentialStore credentials;
        DeviceAppTokenStore store(credentials, {});
        // Without a third argument the record has no owner. Writing again below replaces it, as
        // there is only one record.
        QVERIFY(await(store.ecrire(QStringLiteral("at-1"), QStringLiteral("t1"))));
        QCOMPARE(await(store.lire()), (DeviceAppToken{QStringLiteral("t1"), QStringLiteral("at-1")}));
        QVERIFY(await(store.ecrire(QStringLiteral("at-1"), QStringLiteral("t1"), QStringLiteral("u1"))));
        QCOMPARE(
            await(store.lire()), (DeviceAppToken{QStringLiteral("t1"), QStringLiteral("at-1"), QStringLiteral("u1")}));

        // The token is the one part a record cannot do without. A numeric id is read as absent and
        // the token kept, but an id without a token is no record at all.
        credentials.values.insert(DeviceAppTokenStore::kKey, QStringLiteral("{\"token\":\"t2\",\"id\":42}"));
        QCOMPARE(await(store.lire()), (DeviceAppToken{QStringLiteral("t2"), std::nullopt}));
        credentials.values.insert(DeviceAppTokenStore::kKey, QStringLiteral("{\"id\":\"x\"}"));
        QCOMPARE(await(store.lire()), std::nullopt);

        credentials.failure = QStringLiteral("sealed with another key");
        // lire() gives the same empty result for a missing record and an unreadable one;
        // consulter() is the call that tells them apart.
        QCOMPARE(await(store.lire()), std::nullopt);
        QVERIFY(await(store.consulter()).illisible); // there, but not readable: not "no record"
        // Writing and erasing report failure by returning false, not by throwing, so callers have
        // to look at the result.
        QVERIFY(!await(store.ecrire(QStringLiteral("at-3"), QStringLiteral("t3"))));
        QVERIFY(!await(store.effacer()));
    }

    void provisioningReplacesTheDeviceToken()
    {
        AuthRig rig;
        QVERIFY(rig.session.open(rig.identity->signIn(QStringLiteral("u1")).first));
        const auto [oldId, oldToken] = rig.identity->issueAppToken(QStringLiteral("u1"));
        // Written without an owner. The test expects such a record to be treated as the signed-in
        // member's own, and its token revoked.
        QVERIFY(await(rig.deviceTokens.ecrire(oldId, oldToken)));
        await(rig.pending.ajouter(QStringLiteral("lost-1"))); // queued before owners were kept
        await(rig.pending.ajouter(QStringLiteral("other-1"), QStringLiteral("u2")));
        await(rig.pending.ajouter(QStringLiteral("lost-2"), QStringLiteral("u1")));
        // The identity service must know the queued ids before it can revoke them. Its two maps
        // chain: id "lost-1" leads to "lost-1-token", and that token leads to user "u1".
        for (const auto &[id, user] : {std::pair{"lost-1", "u1"}, {"lost-2", "u1"}, {"other-1", "u2"}}) {
            rig.identity->appTokens.insert(QLatin1String(id), QLatin1String(id) + QStringLiteral("-token"));
            rig.identity->appTokenUsers.insert(QLatin1String(id) + QStringLiteral("-token"), QLatin1String(user));
        }

        // The callback supplies the member's id, which becomes the new record's owner and picks
        // the queue entries to send. It refers to the rig, so the rig must outlive this object.
        DeviceProvisioning provisioning(
            *rig.appTokens, rig.deviceTokens, rig.pending, [&rig] { return rig.session.userId(); });
        await(provisioning.provisionnerAppareil());

        // The previous token first, then this member's queue in its order, then the new token;
        // another member's entry is never sent with this member's bearer.
        QCOMPARE(rig.identity->revokedAppTokenIds, (QStringList{oldId, "lost-1", "lost-2"}));
        QCOMPARE(await(rig.pending.entrees()),
            (QList<PendingRevocation>{{QStringLiteral("other-1"), QStringLiteral("u2")}}));
        const std::optional<DeviceAppToken> stored = await(rig.deviceTokens.lire());
        QVERIFY(stored && stored->id);
        // The new record names its owner, so a later sign-in by someone else can tell that the
        // token is not theirs.
        QCOMPARE(stored->owner, std::optional<QString>(QStringLiteral("u1")));
        const QStringList live = rig.identity->appTokens.keys();
        // Compared as sets because the order of the ids is of no interest. What remains is the
        // other member's token and the new one.
        QCOMPARE(QSet<QString>(live.cbegin(), live.cend()), (QSet<QString>{"other-1", *stored->id}));
        QCOMPARE(rig.identity->appTokens.value(*stored->id), stored->token);

        // A device record of another member is queued for them, not revoked by this one.
        QVERIFY(await(
            rig.deviceTokens.ecrire(QStringLiteral("other-1"), QStringLiteral("other-1-token"), QStringLiteral("u2"))));
        // Cleared so that the check after the second run sees that run's revocations only.
        rig.identity->revokedAppTokenIds.clear();
        await(provisioning.provisionnerAppareil());
        QVERIFY(rig.identity->revokedAppTokenIds.isEmpty());
        // "other-1" was in the queue already, so queueing it from the device record leaves one
        // entry, not two.
        QCOMPARE(await(rig.pending.entrees()),
            (QList<PendingRevocation>{{QStringLiteral("other-1"), QStringLiteral("u2")}}));
    }

    void provisioningQueuesWhatItCannotRevoke()
    {
        AuthRig rig;
        QVERIFY(rig.session.open(rig.identity->signIn(QStringLiteral("u1")).first));
        QVERIFY(await(rig.deviceTokens.ecrire(QStringLiteral("at-old"), QStringLiteral("t"))));
        // Revoking the old token fails with 503, which leaves its id to be queued.
        rig.service.script("DELETE", QStringLiteral("/api/v1/users/me/app-tokens/:id"), {Reply::failure(503)});

        // No callback for the member's id this time: the argument is optional, and this test looks
        // at ids only.
        DeviceProvisioning provisioning(*rig.appTokens, rig.deviceTokens, rig.pending);
        await(provisioning.provisionnerAppareil());
        QCOMPARE(await(rig.pending.lire()), QStringList{QStringLiteral("at-old")});
        QCOMPARE(rig.identity->appTokens.size(), 1); // the new one was still created and stored
        QVERIFY(await(rig.deviceTokens.lire())->id != QStringLiteral("at-old"));
    }

    // A new token that cannot be stored must not stay alive with nobody holding it.
    void aNewTokenThatCannotBeStoredIsTakenBack()
    {
        AuthRig rig;
        QVERIFY(rig.session.open(rig.identity->signIn(QStringLiteral("u1")).first));
        // Reading the device record fails as well as writing it, so no earlier token is known and
        // the single revocation counted below is that of the new token.
        rig.credentials.failure = QStringLiteral("device credential file: the store is being written by someone else");
        DeviceProvisioning provisioning(*rig.appTokens, rig.deviceTokens, rig.pending);
        await(provisioning.provisionnerAppareil());
        QVERIFY(rig.identity->appTokens.isEmpty());
        QCOMPARE(rig.identity->revokedAppTokenIds.size(), 1);

        // When even the revocation fails, it waits in the queue for the next sign-in (every try
        // dropped: Qt and the HTTP layer send a DELETE again by themselves).
        rig.service.script(
            "DELETE", QStringLiteral("/api/v1/users/me/app-tokens/:id"), QList<Reply>(8, Reply::dropped()));
        await(provisioning.provisionnerAppareil());
        // The token stays alive at the service this time, and the queue must hold exactly its id
        // or nothing would ever revoke it.
        QCOMPARE(rig.identity->appTokens.size(), 1);
        QCOMPARE(await(rig.pending.lire()), rig.identity->appTokens.keys());
    }

    void provisioningsRunOneAfterTheOther()
    {
        AuthRig rig;
        QVERIFY(rig.session.open(rig.identity->signIn(QStringLiteral("u1")).first));
        DeviceProvisioning provisioning(*rig.appTokens, rig.deviceTokens, rig.pending);
        // Both runs are started before either is awaited. If they interleaved, each could find no
        // device record and create a token, leaving two alive and only one stored.
        auto first = provisioning.provisionnerAppareil();
        auto second = provisioning.provisionnerAppareil();
        await(std::move(first));
        await(std::move(second));
        // The second revoked what the first created: one live token, and it is the stored one.
        QCOMPARE(rig.identity->appTokens.size(), 1);
        QCOMPARE(await(rig.deviceTokens.lire())->id, rig.identity->appTokens.keys().first());
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
VESK_TEST_MAIN(TestAppTokens)
#include "tst_app_tokens.moc"
