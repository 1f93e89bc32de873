// Channel moderation, administration and webhooks over the stand-in: what each write sends and
// does, the readers' edge cases, refusals as false or nothing, and no password or webhook secret
// in any log line.
#include "await.h"
#include "log_capture.h"
#include "teams_rig.h"
#include "test_main.h"

#include <QJsonArray>

using namespace vesk;
using namespace vesk::standin;
using namespace std::chrono_literals;
using vesk::test::await;
using vesk::test::bodyOf;
using vesk::test::LogCapture;
using vesk::test::TeamsRig;

class TestChannelAdmin : public QObject {
    Q_OBJECT

    std::unique_ptr<TeamsRig> rig;
    // Filled by init and emptied by cleanup, so a member never carries over from one test function
    // to the next.
    test::TeamsMember ada;
    test::TeamsMember bo;

    // Ada owns the team behind most channels used here, so her changes are accepted; the refusals
    // go through Bo's repository instead.
    RemoteChannelSettingsRepository &settings() { return *ada.settings; }
    // The hash's operator[] inserts a default record for a channel that has none yet, so asking is
    // enough to create one. Use the reference at once: a later insertion into the hash can move
    // the record.
    ChannelAdminRecord &record(const QString &channel) { return rig->teams->admin[channel]; }
    QJsonObject lastBody(const QByteArray &method, const QString &pattern)
    {
        // The newest matching request is the one examined, so call this before the same route is
        // used again. At least one must have been sent, since last() on an empty list is an error.
        return bodyOf(rig->sent(method, pattern).last());
    }

private slots:
    void init()
    {
        // The rig comes first because both members are built from it.
        rig = std::make_unique<TeamsRig>();
        ada = rig->teamsMember(QStringLiteral("u-ada"));
        bo = rig->teamsMember(QStringLiteral("u-bo"));
    }

    void cleanup()
    {
        // Retiring comes before the rig goes: it disposes the member's chat stream and moves the
        // repositories, with the client they refer to, into a list that lives as long as the
        // process. QtTest calls cleanup after a failed test function too.
        test::retire(ada);
        test::retire(bo);
        rig.reset();
    }

    // Walks one channel through its moderation calls in order, each step building on the state the
    // previous one left. The channel is archived near the end, and the deletion uses "ch-news" so
    // that "ch-general" stays available for the checks before it.
    void moderation()
    {
        const QString c = QStringLiteral("ch-general");
        // The bool travels as a number: true is sent as state 1 and, further down, false as state
        // 0.
        QVERIFY(await(settings().setReadOnly(c, true)));
        QCOMPARE(
            lastBody("PUT", QStringLiteral("/channels/:c/read-only")), (QJsonObject{{QStringLiteral("state"), 1}}));
        QVERIFY(await(settings().setMessageExpiration(c, 3600)));
        QCOMPARE(lastBody("PUT", QStringLiteral("/channels/:c/message-expiration")),
            (QJsonObject{{QStringLiteral("seconds"), 3600}}));
        // Reads both writes back through the client, which shows that the second one left the
        // first in place.
        const ChannelSettings read = await(settings().fetch(c));
        QVERIFY(read.readOnly);
        QCOMPARE(read.messageExpirationSeconds, 3600);
        QVERIFY(await(settings().setReadOnly(c, false)));
        QCOMPARE(
            lastBody("PUT", QStringLiteral("/channels/:c/read-only")), (QJsonObject{{QStringLiteral("state"), 0}}));
        QVERIFY(!await(settings().fetch(c)).readOnly);

        QVERIFY(await(settings().setMemberRole(c, QStringLiteral("u-bo"), QStringLiteral("ADMIN"))));
        QCOMPARE(lastBody("PATCH", QStringLiteral("/channels/:c/members/:u/role")),
            (QJsonObject{{QStringLiteral("role"), QStringLiteral("ADMIN")}}));
        QCOMPARE(rig->channel(c).member(QStringLiteral("u-bo"))->role, QStringLiteral("ADMIN"));
        QVERIFY(await(settings().setMemberRole(c, QStringLiteral("u-bo"), QStringLiteral("MEMBER"))));

        // No duration is given here, so the 3600 seconds in the body are the repository's default.
        QVERIFY(await(settings().muteMember(c, QStringLiteral("u-bo"))));
        QCOMPARE(lastBody("POST", QStringLiteral("/channels/:c/members/:u/mute")),
            (QJsonObject{{QStringLiteral("durationSeconds"), 3600}}));
        const QDateTime until = rig->channel(c).member(QStringLiteral("u-bo"))->modMutedUntil;
        // The bound is 100 seconds short of the hour, which leaves room for the time the request
        // and the checks take.
        QVERIFY(until > QDateTime::currentDateTimeUtc().addSecs(3500));
        QVERIFY(await(settings().unmuteMember(c, QStringLiteral("u-bo"))));
        // Unmuting leaves an invalid date, not one in the past.
        QVERIFY(!rig->channel(c).member(QStringLiteral("u-bo"))->modMutedUntil.isValid());

        QVERIFY(await(settings().ban(c, QStringLiteral("u-bo"))));
        QCOMPARE(lastBody("POST", QStringLiteral("/channels/:c/bans")),
            (QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-bo")}}));
        // The ban was sent without a reason, and the reader gives an absent optional for it, not
        // an empty text.
        const std::optional<QList<ChannelBan>> bans = await(settings().fetchBans(c));
        QCOMPARE(bans->size(), 1);
        QCOMPARE(bans->first().bannedUserId, QStringLiteral("u-bo"));
        QVERIFY(!bans->first().reason);
        // Banning someone who is already banned is refused rather than adding a second entry.
        QVERIFY(!await(settings().ban(c, QStringLiteral("u-bo"))));
        // A ban is lifted by the ban's own id, not by the user's. The list fetched earlier is a
        // copy, so its id is still at hand for the second attempt below, which finds nothing to
        // lift and gives false.
        QVERIFY(await(settings().unban(c, bans->first().id)));
        QVERIFY(await(settings().fetchBans(c))->isEmpty());
        QVERIFY(!await(settings().unban(c, bans->first().id)));

        QVERIFY(await(settings().renameChannel(c, QStringLiteral(" Town square"))));
        QCOMPARE(lastBody("PATCH", QStringLiteral("/channels/:c")),
            (QJsonObject{{QStringLiteral("name"), QStringLiteral(" Town square")}}));
        QCOMPARE(rig->channel(c).name, QStringLiteral("Town square"));
        // No request takes an archive back: asking for one sends nothing, and archives nothing.
        QVERIFY(!await(settings().setArchived(c, false)));
        QVERIFY(rig->sent("POST", QStringLiteral("/channels/:c/archive")).isEmpty());
        QVERIFY(!record(c).archived);
        QVERIFY(await(settings().setArchived(c, true)));
        // bodyOf gives an empty object for an empty body as well, so this shows that no field was
        // sent, not that the body was "{}".
        QCOMPARE(lastBody("POST", QStringLiteral("/channels/:c/archive")), QJsonObject());
        QVERIFY(record(c).archived);
        QVERIFY(await(settings().deleteChannel(QStringLiteral("ch-news"))));
        QVERIFY(!rig->chat->channel(QStringLiteral("ch-news")));
    }

    // Bo is an ordinary member: every change is refused, and says so with false or nothing.
    void refusals()
    {
        // Bo is in "ch-general" through his team, so these refusals come from his role and not
        // from being outside the channel.
        RemoteChannelSettingsRepository &his = *bo.settings;
        const QString c = QStringLiteral("ch-general");
        QVERIFY(!await(his.setReadOnly(c, true)));
        QVERIFY(!await(his.ban(c, QStringLiteral("u-ada"))));
        QVERIFY(!await(his.setMemberRole(c, QStringLiteral("u-bo"), QStringLiteral("OWNER"))));
        QVERIFY(!await(his.renameChannel(c, QStringLiteral("Mine"))));
        QVERIFY(!await(his.deleteChannel(c)));
        // The fetches return optionals, so this tests for no value at all: an empty list would
        // still count as an answer and fail the check.
        QVERIFY(!await(his.fetchBans(c)));
        QVERIFY(!await(his.setLobby(c, true)));
        QVERIFY(!await(his.createInvite(c)));
        QVERIFY(!await(his.fetchInvites(c)));
        // Tests for an absent count. A count of 0 would be a value and make this check fail, so a
        // refusal cannot be mistaken for an empty history.
        QVERIFY(!await(his.clearHistory(c)));
        QVERIFY(!await(bo.webhooks->fetch(c)));
        QVERIFY(!await(bo.webhooks->creer(c, QStringLiteral("https://hooks.example/x"))));
        // Not even a member: the reads give their fallbacks.
        QCOMPARE(await(his.fetch(QStringLiteral("ch-secret"))).messageExpirationSeconds, 0);
        QVERIFY(!await(his.fetchAccess(QStringLiteral("ch-secret"))));
        // The refused rename above left the name as the rig set it.
        QCOMPARE(rig->channel(c).name, QStringLiteral("General"));
    }

    // Rows for the reader of the capabilities answer: the fields count inside an object under
    // "room", read-only is on for the number 1 alone, and the expiration must be a number.
    void settingsReading_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("expiration");
        // Builds an answer with the fields inside "room". An undefined value leaves its field out,
        // while a null one is written as null.
        const auto room = [](const QJsonValue &readOnly, const QJsonValue &expiration) {
            QJsonObject r;
            if (!readOnly.isUndefined())
                r.insert(QStringLiteral("readOnly"), readOnly);
            if (!expiration.isUndefined())
                r.insert(QStringLiteral("messageExpirationSeconds"), expiration);
            return QJsonObject{{QStringLiteral("room"), r}};
        };
        // The field sits beside "room" instead of inside it, so it is ignored.
        QTest::newRow("no room") << QJsonObject{{QStringLiteral("readOnly"), 1}} << false << 0;
        QTest::newRow("room not an object") << QJsonObject{{QStringLiteral("room"), 1}} << false << 0;
        QTest::newRow("one") << room(1, 60) << true << 60;
        // A default QJsonValue is null, not undefined, so this row also sends an explicit null
        // expiration, which reads as 0.
        QTest::newRow("true is not one") << room(true, QJsonValue()) << false << 0;
        // Numbers written as text are not parsed: "1" does not switch read-only on, and "60" reads
        // as 0.
        QTest::newRow("text one") << room(QStringLiteral("1"), QStringLiteral("60")) << false << 0;
        // 2 is a number but not 1, so read-only stays off, and 90.7 loses its fraction and becomes
        // 90.
        QTest::newRow("two") << room(2, 90.7) << false << 90;
    }

    void settingsReading()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, readOnly);
        QFETCH(int, expiration);
        // Routes on the service take the full path, whereas the rig's sent() puts "/api/v1" in
        // front by itself.
        rig->service.routeJson("GET", QStringLiteral("/api/v1/channels/:c/capabilities"), answer);
        const ChannelSettings read = await(settings().fetch(QStringLiteral("ch-general")));
        QCOMPARE(read.readOnly, readOnly);
        QCOMPARE(read.messageExpirationSeconds, expiration);
    }

    void bansReading()
    {
        const QString path = QStringLiteral("/api/v1/channels/:c/bans");
        // An empty "content" array is a good answer with no bans. The next answer has its array
        // under another key, and that reads as a failure, not as an empty list.
        rig->service.routeJson("GET", path, QJsonObject{{QStringLiteral("content"), QJsonArray()}});
        QVERIFY(await(settings().fetchBans(QStringLiteral("ch-general")))->isEmpty());
        rig->service.routeJson("GET", path, QJsonObject{{QStringLiteral("items"), QJsonArray()}});
        QVERIFY(!await(settings().fetchBans(QStringLiteral("ch-general"))));
        // Three entries give two bans. The numeric id 4 becomes the text "4" and its empty reason
        // becomes no reason; the bare string is dropped; the object without an id is kept with an
        // empty one.
        rig->service.routeJson("GET", path,
            QJsonObject{{QStringLiteral("content"),
                QJsonArray{
                    QJsonObject{{QStringLiteral("id"), 4}, {QStringLiteral("bannedUserId"), QStringLiteral("u-x")},
                        {QStringLiteral("reason"), QString()}},
                    QStringLiteral("skipped"), QJsonObject{{QStringLiteral("reason"), QStringLiteral("Spam")}}}}});
        const QList<ChannelBan> bans = await(settings().fetchBans(QStringLiteral("ch-general"))).value();
        QCOMPARE(bans.size(), 2);
        QCOMPARE(bans.at(0).id, QStringLiteral("4"));
        QVERIFY(!bans.at(0).reason);
        QVERIFY(bans.at(1).id.isEmpty());
        QCOMPARE(bans.at(1).reason, QStringLiteral("Spam"));
    }

    // The five reads together, as the service keeps them.
    void accessFromTheService()
    {
        // "ch-news" starts out public, so making it private below is a real change.
        const QString c = QStringLiteral("ch-news");
        QVERIFY(await(settings().setPassword(c, QStringLiteral("hunter22"))));
        QVERIFY(await(settings().setListable(c, 2)));
        QVERIFY(await(settings().setRecordingConsent(c, 1)));
        QVERIFY(await(settings().setLobby(c, true)));
        // Permission bits are combined before sending: 1 + 2 + 128 gives the 131 read back and
        // found in the body below.
        QVERIFY(await(settings().setDefaultPermissions(c, 1 | 2 | 128)));
        QVERIFY(await(settings().setMentionPermissions(c, 1)));
        QVERIFY(await(settings().setCallNotifications(c, false)));
        QVERIFY(await(settings().setNotificationLevel(c, QStringLiteral("MENTIONS"))));
        // Making a channel private is a DELETE on the "public" route and making it public a POST
        // on the same one; the two counts further down rely on that.
        QVERIFY(await(settings().setPublic(c, false)));
        const std::optional<ChannelAccess> first = await(settings().fetchAccess(c));
        QVERIFY(first);
        ChannelAccess access = *first;
        QCOMPARE(access.type, QStringLiteral("PRIVATE"));
        QVERIFY(access.hasPassword);
        QCOMPARE(access.notificationMode, QStringLiteral("MENTIONS"));
        QVERIFY(!access.notificationCalls);
        QCOMPARE(access.defaultPermissions, 131);
        QCOMPARE(access.mentionPermissions, 1);
        QCOMPARE(access.listable, 2);
        QCOMPARE(access.recordingConsent, 1);
        QVERIFY(access.lobby);
        QVERIFY(!access.isPublic());
        // A private channel can still be switched, so this is not the same question as isPublic().
        QVERIFY(access.canToggleVisibility());

        // Clearing the password sends an explicit null. The field is present in the body rather
        // than left out.
        QVERIFY(await(settings().setPassword(c, std::nullopt)));
        QCOMPARE(lastBody("PUT", QStringLiteral("/channels/:c/password")),
            (QJsonObject{{QStringLiteral("password"), QJsonValue::Null}}));
        QVERIFY(await(settings().setPublic(c, true)));
        // Compares the raw bytes because bodyOf could not tell "{}" from no body at all.
        QCOMPARE(rig->sent("POST", QStringLiteral("/channels/:c/public")).last().body.trimmed(), QByteArray("{}"));
        QCOMPARE(rig->sent("DELETE", QStringLiteral("/channels/:c/public")).size(), 1);
        // A second read after the changes; the first result is a copy and does not follow the
        // service.
        const std::optional<ChannelAccess> second = await(settings().fetchAccess(c));
        QVERIFY(second);
        access = *second;
        QVERIFY(!access.hasPassword);
        QVERIFY(access.isPublic());
        // The write bodies, each as the service expects it.
        QCOMPARE(lastBody("PUT", QStringLiteral("/channels/:c/listable")), (QJsonObject{{QStringLiteral("scope"), 2}}));
        QCOMPARE(lastBody("PUT", QStringLiteral("/channels/:c/recording-consent")),
            (QJsonObject{{QStringLiteral("consent"), 1}}));
        QCOMPARE(lastBody("PUT", QStringLiteral("/channels/:c/lobby")), (QJsonObject{{QStringLiteral("state"), 1}}));
        QCOMPARE(lastBody("PUT", QStringLiteral("/channels/:c/permissions/default")),
            (QJsonObject{{QStringLiteral("permissions"), 131}}));
        QCOMPARE(lastBody("PUT", QStringLiteral("/channels/:c/mention-permissions")),
            (QJsonObject{{QStringLiteral("mentionPermissions"), 1}}));
        QCOMPARE(lastBody("POST", QStringLiteral("/channels/:c/notify-calls")),
            (QJsonObject{{QStringLiteral("enabled"), false}}));
        QCOMPARE(lastBody("POST", QStringLiteral("/channels/:c/notify")),
            (QJsonObject{{QStringLiteral("level"), QStringLiteral("MENTIONS")}}));
        // The five reads went out together.
        QCOMPARE(rig->sent("GET", QStringLiteral("/channels/:c/lobby")).size(), 2);
    }

    // Each row gives a channel answer and a lobby answer, followed by what the reader should make
    // of them, mostly for absent fields, other letter case and values of the wrong JSON type.
    void accessReading_data()
    {
        QTest::addColumn<QJsonObject>("channel");
        QTest::addColumn<QJsonObject>("lobby");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("calls");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<bool>("toggles");
        QTest::addColumn<bool>("lobbyOn");
        // With nothing sent, notifications default to "ALL" with calls ringing, and a channel
        // without a type is neither public nor switchable.
        QTest::newRow("bare") << QJsonObject() << QJsonObject() << QStringLiteral("ALL") << true << false << false
                              << false;
        // Type and mode are accepted in lower case, and the mode comes out in capitals. The text
        // "false" is not a bool, so calls keep their default of true, and lobby state 2 counts as
        // on.
        QTest::newRow("lower case") << QJsonObject{{QStringLiteral("type"), QStringLiteral("public")},
            {QStringLiteral("notificationMode"), QStringLiteral("mentions")},
            {QStringLiteral("notificationCalls"), QStringLiteral("false")}}
                                    << QJsonObject{{QStringLiteral("state"), 2}} << QStringLiteral("MENTIONS") << true
                                    << true << true << true;
        // A direct conversation cannot be switched to public. Here false is a real bool and is
        // taken, while the lobby state "1" is text and leaves the lobby off.
        QTest::newRow("direct") << QJsonObject{{QStringLiteral("type"), QStringLiteral("DIRECT")},
            {QStringLiteral("notificationCalls"), false}}
                                << QJsonObject{{QStringLiteral("state"), QStringLiteral("1")}} << QStringLiteral("ALL")
                                << false << false << false << false;
    }

    void accessReading()
    {
        QFETCH(QJsonObject, channel);
        QFETCH(QJsonObject, lobby);
        QFETCH(QString, mode);
        QFETCH(bool, calls);
        QFETCH(bool, isPublic);
        QFETCH(bool, toggles);
        QFETCH(bool, lobbyOn);
        rig->service.routeJson("GET", QStringLiteral("/api/v1/channels/:c"), channel);
        rig->service.routeJson("GET", QStringLiteral("/api/v1/channels/:c/lobby"), lobby);
        rig->service.routeJson("GET", QStringLiteral("/api/v1/channels/:c/capabilities"), QJsonObject());
        const std::optional<ChannelAccess> read = await(settings().fetchAccess(QStringLiteral("ch-general")));
        QVERIFY(read);
        const ChannelAccess access = *read;
        QCOMPARE(access.notificationMode, mode);
        QCOMPARE(access.notificationCalls, calls);
        QCOMPARE(access.isPublic(), isPublic);
        QCOMPARE(access.canToggleVisibility(), toggles);
        QCOMPARE(access.lobby, lobbyOn);
        // None of the rows gives a value for these two, so both stay at 0.
        QCOMPARE(access.defaultPermissions, 0);
        QCOMPARE(access.listable, 0);
    }

    // Any one of the five reads failing fails the whole, even when it answers last.
    void accessFailsWithAnyRead()
    {
        // The delay of 150 ms makes the lobby answer arrive after the quick ones, so a result
        // handed out before the last read ended would show up here.
        rig->service.script("GET", QStringLiteral("/api/v1/channels/:c/lobby"), {Reply::failure(500).after(150ms)});
        QVERIFY(!await(settings().fetchAccess(QStringLiteral("ch-general"))));
        // The lobby script is used up by now, so this failure comes from the channel read alone.
        rig->service.script("GET", QStringLiteral("/api/v1/channels/:c"), {Reply::failure(404)});
        QVERIFY(!await(settings().fetchAccess(QStringLiteral("ch-general"))));
        // With both scripts used up, the same call succeeds, which shows that the earlier failures
        // left nothing behind in the repository.
        QVERIFY(await(settings().fetchAccess(QStringLiteral("ch-general"))));
    }

    void invitesAndHistory()
    {
        const QString c = QStringLiteral("ch-general");
        rig->chat->post(rig->channel(c), QStringLiteral("u-bo"), QStringLiteral("one"));
        rig->chat->post(rig->channel(c), QStringLiteral("u-bo"), QStringLiteral("two"));
        // The result is the number of messages removed, here the two just posted.
        QCOMPARE(await(settings().clearHistory(c)), 2);
        QCOMPARE(lastBody("POST", QStringLiteral("/channels/:c/clear-history")), QJsonObject());
        QVERIFY(rig->channel(c).messages.isEmpty());

        // value() throws when the optional is empty, so a refused creation ends the test function
        // here instead of going on with an empty link.
        const ChannelInviteLink link = await(settings().createInvite(c)).value();
        QVERIFY(link.token);
        QCOMPARE(link.usesCount, 0);
        QCOMPARE(await(settings().fetchInvites(c))->size(), 1);
        QVERIFY(await(settings().revokeInvite(c, link.id)));
        QVERIFY(await(settings().fetchInvites(c))->isEmpty());
        // The id was revoked a moment ago, so revoking it again gives false.
        QVERIFY(!await(settings().revokeInvite(c, link.id)));

        // Invites come as a bare array, unlike bans, which are wrapped in "content". The first
        // entry has an empty token and no count, which read as no token and 0 uses.
        rig->service.routeJson("GET", QStringLiteral("/api/v1/channels/:c/invites"),
            QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("i1")}, {QStringLiteral("token"), QString()}},
                QJsonObject{{QStringLiteral("id"), QStringLiteral("i2")},
                    {QStringLiteral("token"), QStringLiteral("t")}, {QStringLiteral("usesCount"), 3}}});
        const QList<ChannelInviteLink> links = await(settings().fetchInvites(c)).value();
        QVERIFY(!links.at(0).token);
        QCOMPARE(links.at(0).usesCount, 0);
        QCOMPARE(links.at(1).usesCount, 3);
        // An accepted request whose answer carries no count gives 0, whereas the refusal tested
        // for Bo gives no value.
        rig->service.routeJson("POST", QStringLiteral("/api/v1/channels/:c/clear-history"), QJsonObject());
        QCOMPARE(await(settings().clearHistory(c)), 0);
    }

    // Follows one webhook from creation to revocation, then checks how the list reader treats a
    // malformed answer and a failed one.
    void webhooks()
    {
        RemoteWebhookRepository &hooks = *ada.webhooks;
        const QString c = QStringLiteral("ch-general");
        const ChannelWebhook created = await(hooks.creer(c, QStringLiteral("https://hooks.example/in"))).value();
        // The caller gives just the channel and the address; the repository adds the direction and
        // an empty list of events.
        QCOMPARE(lastBody("POST", QStringLiteral("/channels/:c/webhooks")),
            (QJsonObject{{QStringLiteral("targetUrl"), QStringLiteral("https://hooks.example/in")},
                {QStringLiteral("direction"), QStringLiteral("OUTBOUND")}, {QStringLiteral("events"), QJsonArray()}}));
        // The secret is part of the creation's answer. The listing below comes without it, so a
        // caller has to take it from here.
        QVERIFY(created.secret);
        QVERIFY(created.active);
        QList<ChannelWebhook> listed = await(hooks.fetch(c)).value();
        QCOMPARE(listed.size(), 1);
        QVERIFY(!listed.first().secret);
        QVERIFY(listed.first().active);
        QVERIFY(await(hooks.revoquer(c, created.id)));
        listed = await(hooks.fetch(c)).value();
        // A revoked webhook stays in the list and is marked inactive, so the entry can still be
        // read; revoking it a second time gives false.
        QVERIFY(!listed.first().active);
        QVERIFY(!await(hooks.revoquer(c, created.id)));
        // An address with a scheme other than the web's gives no webhook.
        QVERIFY(!await(hooks.creer(c, QStringLiteral("ftp://nowhere"))));

        // Here "content" is present but not an array, and the webhook reader takes that as an
        // empty list. A failed request gives no value instead.
        rig->service.routeJson(
            "GET", QStringLiteral("/api/v1/channels/:c/webhooks"), QJsonObject{{QStringLiteral("content"), 3}});
        QVERIFY(await(hooks.fetch(c))->isEmpty());
        // A scripted answer goes before the fixed route set just above, so this request gets the
        // 500.
        rig->service.script("GET", QStringLiteral("/api/v1/channels/:c/webhooks"), {Reply::failure(500)});
        QVERIFY(!await(hooks.fetch(c)));
    }

    void emptyIdentifiersSendNothing()
    {
        // The count is taken before the calls and compared after them: a false result alone could
        // also come from a request that was sent and refused.
        const qsizetype before = rig->service.requests().size();
        QVERIFY(!await(settings().setReadOnly(QString(), true)));
        QVERIFY(!await(settings().unban(QStringLiteral("ch-general"), QString())));
        QVERIFY(!await(settings().setMemberRole(QStringLiteral("ch-general"), QString(), QStringLiteral("ADMIN"))));
        QVERIFY(!await(settings().fetchBans(QString())));
        QVERIFY(!await(settings().fetchAccess(QString())));
        QVERIFY(!await(settings().fetchInvites(QString())));
        QVERIFY(!await(settings().setPassword(QString(), QStringLiteral("secret!"))));
        QVERIFY(!await(ada.webhooks->revoquer(QStringLiteral("ch-general"), QString())));
        QVERIFY(!await(ada.webhooks->creer(QString(), QStringLiteral("https://x.example"))));
        QCOMPARE(rig->service.requests().size(), before);
        // An identifier with a slash stays one segment.
        QVERIFY(!await(settings().deleteChannel(QStringLiteral("ch-general/bans"))));
        QVERIFY(rig->service.requests().last().rawPath.endsWith("ch-general%2Fbans"));
        QVERIFY(rig->chat->channel(QStringLiteral("ch-general")));
    }

    // A refusal that quotes the password back, a created webhook's secret: neither reaches a log.
    void secretsStayOutOfLogs()
    {
        const QString password = QStringLiteral("pw-Zebra-4471");
        const QString echoed = QStringLiteral("Password %1 is too common").arg(password);
        // Capturing starts before the first request, so lines logged while sending are included.
        LogCapture capture;
        rig->service.script("PUT", QStringLiteral("/api/v1/channels/:c/password"),
            {Reply::failure(400, QStringLiteral("weak_password"), echoed)});
        QVERIFY(!await(settings().setPassword(QStringLiteral("ch-general"), password)));
        QVERIFY(await(settings().setPassword(QStringLiteral("ch-general"), password)));
        const std::optional<ChannelWebhook> created
            = await(ada.webhooks->creer(QStringLiteral("ch-general"), QStringLiteral("https://hooks.example/a")));
        // Both parts are needed: the secret is dereferenced in the script and in the loop below.
        QVERIFY(created && created->secret);
        rig->service.script("POST", QStringLiteral("/api/v1/channels/:c/webhooks"),
            {Reply::failure(
                409, QStringLiteral("webhook_exists"), QStringLiteral("Secret %1 in use").arg(*created->secret))});
        QVERIFY(!await(ada.webhooks->creer(QStringLiteral("ch-general"), QStringLiteral("https://hooks.example/a"))));

        const QStringList lines = capture.lines();
        // The refusals were logged, without what they quoted.
        QVERIFY2(lines.filter(QStringLiteral("weak_password")).size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
        // Exactly one line for each refusal proves that the failures were logged at all; without
        // it, the loop below would pass on an empty log.
        QVERIFY(lines.filter(QStringLiteral("webhook_exists")).size() == 1);
        for (const QString &line : lines) {
            QVERIFY2(!line.contains(password), qPrintable(line));
            QVERIFY2(!line.contains(*created->secret), qPrintable(line));
        }
    }

    // A change the service answered no to is a refusal; one it never answered, or failed on its
    // side, or asked to wait, was not saved. Each over the stand-in, then the bool stays false.
    void changeOutcome_data()
    {
        // Both columns are plain ints, so the enum needs no support from QtTest to be stored or
        // printed.
        QTest::addColumn<int>("status"); // 0: the connection drops
        QTest::addColumn<int>("outcome");
        QTest::newRow("403") << 403 << int(ChannelChangeOutcome::refused);
        QTest::newRow("404") << 404 << int(ChannelChangeOutcome::refused);
        QTest::newRow("409") << 409 << int(ChannelChangeOutcome::refused);
        // 408 and 429 are in the same range as the refusals above, but the service has not decided
        // against the change, so they count as unsaved.
        QTest::newRow("408") << 408 << int(ChannelChangeOutcome::unsaved);
        QTest::newRow("429") << 429 << int(ChannelChangeOutcome::unsaved);
        QTest::newRow("500") << 500 << int(ChannelChangeOutcome::unsaved);
        QTest::newRow("dropped") << 0 << int(ChannelChangeOutcome::unsaved);
    }

    void changeOutcome()
    {
        QFETCH(int, status);
        QFETCH(int, outcome);
        const QString pattern = QStringLiteral("/api/v1/channels/:c/read-only");
        const Reply failure
            = status == 0 ? Reply::dropped() : Reply::failure(status, QStringLiteral("no"), QStringLiteral("No"));
        rig->service.script("PUT", pattern, QList<Reply>(status == 0 ? 6 : 1, failure));
        const ChannelChangeOutcome got
            = await(settings().apply(ChannelChange::readOnly(QStringLiteral("ch-general"), true)));
        QCOMPARE(int(got), outcome);
        // Whatever the outcome was called, the channel itself must not have changed.
        QVERIFY(!rig->chat->channel(QStringLiteral("ch-general"))->readOnly);
        // Accepted once the service takes it.
        rig->service.clearScripts();
        QCOMPARE(int(await(settings().apply(ChannelChange::readOnly(QStringLiteral("ch-general"), true)))),
            int(ChannelChangeOutcome::accepted));
        QVERIFY(rig->chat->channel(QStringLiteral("ch-general"))->readOnly);
    }
};

// Expands to main, whose runner also fails the program for QML warnings. The moc include has to
// follow the class, because its Q_OBJECT is in a source file.
VESK_TEST_MAIN(TestChannelAdmin)
#include "tst_channel_admin.moc"
