// The call session repository against the stand-in of the call service: a call's life from
// start to end with real tickets and moderation, then each answer shape the Part's readers must
// handle, identifiers as one segment, and the failures every operation absorbs.
#include "await.h"
#include "call_data_rig.h"
#include "features/meeting/data/call_session_repository.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

using namespace vesk;
using namespace vesk::meeting;
using vesk::standin::Reply;
using vesk::test::await;

namespace {

// Text that does not parse to an object gives an empty object, so a typo in a row shows up as
// missing fields.
QJsonObject J(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

const QString kApi = QStringLiteral("/api/v1");

} // namespace

// Lets QtTest carry the check functions as data columns. The macro belongs at global scope, hence
// the full names.
Q_DECLARE_METATYPE(std::function<bool(const std::optional<vesk::meeting::CallMediaTicket> &)>)
Q_DECLARE_METATYPE(std::function<bool(const std::optional<vesk::meeting::CallRosterEntry> &)>)

class TestCallSessionRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CallDataRig> rig;
    // One repository per user, all on the same service, so what one user does can be read back
    // through another's eyes.
    std::unique_ptr<RemoteCallSessionRepository> ada;
    std::unique_ptr<RemoteCallSessionRepository> bo;
    std::unique_ptr<RemoteCallSessionRepository> cy;

    // Takes the route pattern, such as "/calls/:id/spotlight", and not a path with real ids. It
    // counts what the service has recorded since the last clearRequests.
    int requestsTo(const QByteArray &method, const QString &pattern) const
    {
        return int(rig->service.requestsTo(method, kApi + pattern).size());
    }

private slots:
    // QtTest runs this before every test function and every data row, so calls, bans and replaced
    // routes never carry over.
    void init()
    {
        rig = std::make_unique<test::CallDataRig>();
        ada = std::make_unique<RemoteCallSessionRepository>(rig->api("u-ada"));
        bo = std::make_unique<RemoteCallSessionRepository>(rig->api("u-bo"));
        cy = std::make_unique<RemoteCallSessionRepository>(rig->api("u-cy"));
    }

    void cleanup()
    {
        // The repositories were built on the rig's api objects, so they go before it.
        ada.reset();
        bo.reset();
        cy.reset();
        rig.reset();
    }

    // ---- A call's life against the stand-in ------------------------------------------------

    void aCallStartsJoinsAndEnds()
    {
        const QString channel = QStringLiteral("c-meet");
        QVERIFY(!await(ada->active(channel)));
        const std::optional<QString> started = await(ada->start(channel, true));
        QVERIFY(started && !started->isEmpty());
        // The flag passed to start reaches the service as the call type: true becomes VIDEO, false
        // becomes AUDIO.
        QCOMPARE(rig->service.requestsTo("POST", kApi + QStringLiteral("/channels/:c/calls")).last().json(),
            QJsonValue(QJsonObject{{QStringLiteral("type"), QStringLiteral("VIDEO")}}));
        const std::optional<ActiveCall> running = await(bo->active(channel));
        QVERIFY(running);
        QCOMPARE(running->id, *started);
        QVERIFY(running->startedAt);
        QVERIFY(!running->locked);

        // Bo starts too late: the service refuses with 409 and Bo joins Ada's call.
        QCOMPARE(await(bo->start(channel, false)), started);
        // Three reads so far: Ada's before the call, Bo's after it, and the one that Bo's refused
        // start made by itself. Ada's successful start added none.
        QCOMPARE(requestsTo("GET", QStringLiteral("/channels/:c/calls/active")), 3);

        const std::optional<CallMediaTicket> ticket = await(ada->join(*started));
        QVERIFY(ticket);
        QVERIFY(ticket->janusRoomId >= rig->calls.gatewayRoomBase);
        QVERIFY(ticket->janusRoomId < rig->calls.gatewayRoomBase + rig->calls.gatewayRoomCount);
        QVERIFY(!ticket->janusJoinToken.isEmpty());
        QCOMPARE(ticket->participantUserId, QStringLiteral("u-ada"));
        QVERIFY(ticket->urls.isEmpty());
        QCOMPARE(ticket->ttlSeconds, qint64(0));
        const std::optional<CallMediaTicket> renewed = await(ada->refreshCredentials(*started));
        QVERIFY(renewed);
        // Renewing keeps the room and changes only the token, so a client can stay where it is.
        QCOMPARE(renewed->janusRoomId, ticket->janusRoomId);
        QVERIFY(renewed->janusJoinToken != ticket->janusJoinToken);
        QVERIFY(!await(bo->refreshCredentials(*started))); // not in the call yet

        QVERIFY(await(bo->join(*started)));
        // Cy reads the roster without having joined. Entries come in the order of joining, which
        // the fixed indexes 0 and 1 below rely on.
        QList<CallRosterEntry> roster = await(cy->roster(*started));
        QCOMPARE(roster.size(), 2);
        QCOMPARE(roster.at(0).userId, QStringLiteral("u-ada"));
        QCOMPARE(roster.at(0).role, QStringLiteral("HOST"));
        QCOMPARE(roster.at(0).displayName, QStringLiteral("Ada Test"));
        QVERIFY(roster.at(0).present && roster.at(0).hasMediaState);
        QCOMPARE(roster.at(1).role, QStringLiteral("ATTENDEE"));

        // Hands and reactions.
        QCOMPARE(await(bo->toggleRaiseHand(*started)), std::optional<bool>(true));
        // The result is the hand's new state, not success: the second toggle gives false because
        // the hand is down. A refusal is nullopt, as for Cy.
        QCOMPARE(await(bo->toggleRaiseHand(*started)), std::optional<bool>(false));
        QCOMPARE(await(cy->toggleRaiseHand(*started)), std::nullopt); // not in the call
        QVERIFY(await(bo->react(*started, QStringLiteral("👏"))));
        QVERIFY(!await(bo->react(*started, QString())));
        // One reaction is stored, so the empty one left no trace.
        QCOMPARE(rig->calls.calls.at(*started).reactions.size(), 1);

        // Ringing counts the members not in the call, never the caller, in the given order.
        QCOMPARE(await(ada->ring(*started, {QStringLiteral("u-cy"), QStringLiteral("u-bo"), QStringLiteral("u-ada")})),
            std::optional<qint64>(1));
        // Of the three named, Ada is the caller and Bo has joined, so only Cy counts and the
        // answer is 1. The request still lists all three.
        QCOMPARE(rig->service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/ring")).last().json(),
            QJsonValue(QJsonObject{{QStringLiteral("userIds"),
                QJsonArray{QStringLiteral("u-cy"), QStringLiteral("u-bo"), QStringLiteral("u-ada")}}}));

        // The last one out ends the call.
        await(bo->leave(*started));
        // Someone who leaves keeps their roster entry, marked as not present, so Bo is still at
        // index 1.
        roster = await(ada->roster(*started));
        QVERIFY(!roster.at(1).present);
        // Ada is still inside, so the call goes on; it ends with her own leave below.
        QVERIFY(await(ada->active(channel)));
        await(ada->leave(*started));
        QVERIFY(!await(ada->active(channel)));
        // An ended call cannot be joined again by its old id.
        QVERIFY(!await(ada->join(*started)));
    }

    void moderationIsTheHostsAndTakesEffect()
    {
        const QString call = *await(ada->start(QStringLiteral("c-meet"), false));
        QVERIFY(await(ada->join(call)));
        QVERIFY(await(bo->join(call)));

        // Joining makes Bo an attendee, who may not mute the host. The same request succeeds
        // further down, once Ada has given Bo a higher role.
        QVERIFY(!await(bo->muteParticipant(call, QStringLiteral("u-ada"))));
        QVERIFY(await(ada->muteParticipant(call, QStringLiteral("u-bo"))));
        // Read back from the roster, as a true result alone would not show that the mute took
        // effect. Index 1 is Bo, who joined second.
        QVERIFY(await(ada->roster(call)).at(1).audioMuted);
        QVERIFY(await(ada->unmuteParticipant(call, QStringLiteral("u-bo"))));
        QVERIFY(!await(ada->roster(call)).at(1).audioMuted);
        // Muting somebody who is not in the call is a failure, not a silent success.
        QVERIFY(!await(ada->muteParticipant(call, QStringLiteral("u-nobody"))));

        QVERIFY(await(ada->spotlightParticipant(call, QStringLiteral("u-bo"))));
        // Both the snapshot and the active call report the spotlight, so both are checked, through
        // a user who is not in the call.
        QCOMPARE(await(cy->fetchSnapshot(call))->spotlightUserId, QStringLiteral("u-bo"));
        QCOMPARE(await(cy->active(QStringLiteral("c-meet")))->spotlightUserId, QStringLiteral("u-bo"));
        // No user means clearing the spotlight, which goes out as a DELETE; the count below shows
        // it was sent once.
        QVERIFY(await(ada->spotlightParticipant(call, std::nullopt)));
        QCOMPARE(await(cy->fetchSnapshot(call))->spotlightUserId, std::nullopt);
        QCOMPARE(requestsTo("DELETE", QStringLiteral("/calls/:id/spotlight")), 1);

        QVERIFY(await(ada->setParticipantRole(call, QStringLiteral("u-bo"), QStringLiteral("CO_ORGANIZER"))));
        // An unknown role is refused and Bo keeps the previous one, as the mute on the next line
        // proves.
        QVERIFY(!await(ada->setParticipantRole(call, QStringLiteral("u-bo"), QStringLiteral("KING"))));
        QVERIFY(await(bo->muteParticipant(call, QStringLiteral("u-ada")))); // a co-organiser may

        // A locked call keeps newcomers out until it is unlocked.
        QVERIFY(await(ada->setLocked(call, true)));
        QVERIFY(await(cy->active(QStringLiteral("c-meet")))->locked);
        QVERIFY(!await(cy->join(call)));
        QVERIFY(await(ada->setLocked(call, false)));
        // Cy stays in the call from here, to be the one removed below.
        QVERIFY(await(cy->join(call)));

        // Removing bans; lifting lets back in. An empty ban list differs from a failed read.
        QCOMPARE(await(ada->listBans(call)), std::optional<QList<CallBan>>(QList<CallBan>()));
        // Removing does two things: it takes Cy out of the call and adds the ban that makes the
        // next join fail.
        QVERIFY(await(ada->kickParticipant(call, QStringLiteral("u-cy"))));
        QCOMPARE(await(ada->listBans(call)), std::optional<QList<CallBan>>({CallBan{QStringLiteral("u-cy")}}));
        QVERIFY(!await(cy->join(call)));
        // An attendee's read is refused and gives nullopt, whereas Ada's earlier read gave a list
        // that was merely empty.
        QCOMPARE(await(cy->listBans(call)), std::nullopt);
        QVERIFY(await(ada->liftBan(call, QStringLiteral("u-cy"))));
        // The ban is already gone, so lifting it a second time reports failure.
        QVERIFY(!await(ada->liftBan(call, QStringLiteral("u-cy"))));
        QVERIFY(await(cy->join(call)));

        // Only leaving is open to an attendee; ending the call for everyone is refused to Cy and
        // granted to Ada.
        QVERIFY(!await(cy->endCall(call)));
        QVERIFY(await(ada->endCall(call)));
        QVERIFY(!await(cy->active(QStringLiteral("c-meet"))));
    }

    void recordingsFollowConsentAndTheirStates()
    {
        const QString call = *await(ada->start(QStringLiteral("c-meet"), true));
        QVERIFY(await(ada->join(call)));
        QVERIFY(await(bo->join(call)));

        QVERIFY(await(ada->requestRecordingConsent(call)));
        // Bo is in the call and has not agreed yet, so the start is refused for that reason. The
        // result must not look like a recording already running, and it carries no id.
        RecordingStart refused = await(ada->startRecording(call));
        QVERIFY(refused.consentementRequis());
        QVERIFY(!refused.dejaEnCours() && !refused.id);
        // Bo's agreement is enough: Ada, who asked for it, never sends one.
        QVERIFY(await(bo->consentToRecording(call)));

        const RecordingStart first = await(ada->startRecording(call));
        QVERIFY(first.id && !first.failure);
        QVERIFY(await(bo->fetchSnapshot(call))->recordingEnabled);
        const RecordingStart again = await(ada->startRecording(call));
        QVERIFY(again.dejaEnCours());
        // A second start is recognised by the 409, and the failure stays readable beside the flag.
        QCOMPARE(again.failure->statusCode(), 409);
        QVERIFY(!await(bo->startRecording(call)).id); // attendees cannot

        QList<CallRecording> recordings = await(bo->listRecordings(call));
        QCOMPARE(recordings.size(), 1);
        QVERIFY(recordings.at(0).enCours() && !recordings.at(0).pret());
        // The order is fixed: a running recording cannot be stored, so it is stopped first, then
        // stored, then shared.
        QVERIFY(!await(ada->storeRecording(call, *first.id))); // still recording
        QVERIFY(await(ada->stopRecording(call, *first.id)));
        // Stopping twice fails, since nothing is running any more.
        QVERIFY(!await(ada->stopRecording(call, *first.id)));
        QVERIFY(await(ada->storeRecording(call, *first.id)));
        QVERIFY(await(ada->shareRecording(call, *first.id)));
        recordings = await(bo->listRecordings(call));
        // With no processing time set here, the stopped recording could be stored right away;
        // stoppedRecordingIsProcessedFirst covers the wait.
        QVERIFY(recordings.at(0).pret() && recordings.at(0).conserve() && recordings.at(0).partage());
        QVERIFY(recordings.at(0).durationSeconds);
        const QString shared = *recordings.at(0).sharedMessageId;
        QVERIFY(rig->chat.channel(QStringLiteral("c-meet"))->message(shared));

        QVERIFY(await(ada->deleteRecording(call, *first.id)));
        // The second delete finds nothing and fails, and the list is empty for Bo too.
        QVERIFY(!await(ada->deleteRecording(call, *first.id)));
        QVERIFY(await(bo->listRecordings(call)).isEmpty());
    }

    // A stopped recording is processed before it can be stored; once its time is over it is
    // ready (the test moves that time instead of waiting for it).
    void stoppedRecordingIsProcessedFirst()
    {
        // Long enough that the recording cannot become ready by itself while the test runs.
        rig->calls.recordingProcessing = std::chrono::hours(1);
        const QString call = *await(ada->start(QStringLiteral("c-meet"), true));
        QVERIFY(await(ada->join(call)));
        // Ada is alone in the call, so the recording starts without anybody's consent.
        const RecordingStart started = await(ada->startRecording(call));
        QVERIFY(started.id);
        QVERIFY(await(ada->stopRecording(call, *started.id)));
        QList<CallRecording> recordings = await(ada->listRecordings(call));
        QCOMPARE(recordings.at(0).status, QStringLiteral("PROCESSING"));
        QVERIFY(!recordings.at(0).pret());
        // Still processing, so storing is refused although the recording has been stopped.
        QVERIFY(!await(ada->storeRecording(call, *started.id)));

        // One second in the past is enough for the next read to report READY instead of
        // PROCESSING.
        rig->calls.calls.at(call).recordings[0].readyAt = QDateTime::currentDateTimeUtc().addSecs(-1);
        recordings = await(ada->listRecordings(call));
        QCOMPARE(recordings.at(0).status, QStringLiteral("READY"));
        QVERIFY(await(ada->storeRecording(call, *started.id)));
    }

    void attendanceReportsEveryoneWhoCame()
    {
        const QString call = *await(ada->start(QStringLiteral("c-meet"), true));
        QVERIFY(await(ada->join(call)));
        QVERIFY(await(bo->join(call)));
        // Bo is gone before the report is read and must still appear in it, with a duration.
        await(bo->leave(call));
        const std::optional<QList<CallAttendanceEntry>> report = await(cy->attendanceReport(call));
        QVERIFY(report);
        QCOMPARE(report->size(), 2);
        QCOMPARE(report->at(1).userId, QStringLiteral("u-bo"));
        QCOMPARE(report->at(1).displayName, QStringLiteral("Bo Test"));
        QCOMPARE(report->at(0).role, QStringLiteral("HOST"));
        QVERIFY(report->at(1).durationSeconds);

        const std::optional<QString> csv = await(ada->attendanceReportCsv(call));
        QVERIFY(csv);
        const QStringList lines = csv->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The header, Ada and Bo make three lines; the split skips the empty piece that a final
        // line break would leave.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(QLatin1String("userId,displayName")));
        // The rows follow the report's order, so Bo's is the last, and the role comes third.
        QVERIFY(lines.at(2).startsWith(QLatin1String("u-bo,Bo Test,ATTENDEE,")));
        // The text goes out with the client's headers like every other request.
        const standin::Request download
            = rig->service.requestsTo("GET", kApi + QStringLiteral("/calls/:id/participants/download")).last();
        QVERIFY(download.header("authorization").startsWith("Bearer "));
    }

    // ---- Answer shapes ------------------------------------------------------------------------

    void readsTickets_data()
    {
        // Each row pairs an answer with a function that checks only the fields the row is about.
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<std::function<bool(const std::optional<CallMediaTicket> &)>>("check");
        const auto row = [](const char *name, const char *json,
                             std::function<bool(const std::optional<CallMediaTicket> &)> check) {
            QTest::newRow(name) << J(json) << check;
        };
        // A room number is accepted as digits in text as well as a JSON number.
        row("room as text", R"({"janusRoomId":"1234","janusJoinToken":"t"})",
            [](const auto &t) { return t && t->janusRoomId == 1234; });
        // Unreadable text still gives a ticket, with room 0, while a missing room or an empty
        // token in the next rows gives no ticket at all.
        row("room not a number", R"({"janusRoomId":"abc","janusJoinToken":"t"})",
            [](const auto &t) { return t && t->janusRoomId == 0; });
        row("room missing", R"({"janusJoinToken":"t"})", [](const auto &t) { return !t; });
        row("token empty", R"({"janusRoomId":5,"janusJoinToken":""})", [](const auto &t) { return !t; });
        row("no turn", R"({"janusRoomId":5,"janusJoinToken":"t","participantUserId":"u1"})", [](const auto &t) {
            return t && t->urls.isEmpty() && t->username.isEmpty() && t->credential.isEmpty() && t->ttlSeconds == 0
                && t->participantUserId == QLatin1String("u1");
        });
        // A relay section of the wrong type counts as absent and does not spoil the rest of the
        // ticket.
        row("turn not an object", R"({"janusRoomId":5,"janusJoinToken":"t","turn":[1]})",
            [](const auto &t) { return t && t->urls.isEmpty() && t->ttlSeconds == 0; });
        // The number 7 in the list becomes the text "7", and the lifetime 600.9 is cut to 600, not
        // rounded to 601.
        row("full turn",
            R"({"janusRoomId":5,"janusJoinToken":"t","turn":{"urls":["turn:a:3478",7],"username":"u","credential":"c","ttlSeconds":600.9}})",
            [](const auto &t) {
                return t && t->urls == QStringList{QStringLiteral("turn:a:3478"), QStringLiteral("7")}
                && t->username == QLatin1String("u") && t->credential == QLatin1String("c") && t->ttlSeconds == 600;
            });
        // A bad list is dropped alone: the lifetime of 90 beside it is still read.
        row("urls not a list", R"({"janusRoomId":5,"janusJoinToken":"t","turn":{"urls":"turn:a","ttlSeconds":90}})",
            [](const auto &t) { return t && t->urls.isEmpty() && t->ttlSeconds == 90; });
    }

    void readsTickets()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(std::function<bool(const std::optional<CallMediaTicket> &)>, check);
        // The same answer is served to join and to refreshCredentials, because both must read a
        // ticket alike.
        rig->service.routeJson("POST", kApi + QStringLiteral("/calls/:id/join"), answer);
        QVERIFY(check(await(ada->join(QStringLiteral("k1")))));
        rig->service.routeJson("POST", kApi + QStringLiteral("/calls/:id/refresh-credentials"), answer);
        QVERIFY(check(await(ada->refreshCredentials(QStringLiteral("k1")))));
    }

    void readsRosterEntries_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<std::function<bool(const std::optional<CallRosterEntry> &)>>("check");
        const auto row = [](const char *name, const char *json,
                             std::function<bool(const std::optional<CallRosterEntry> &)> check) {
            QTest::newRow(name) << J(json) << check;
        };
        // Presence is derived from "leftAt": a time means the person has gone, while null, as in
        // the next row, means still there.
        row("left", R"({"userId":"u1","leftAt":"2026-01-01T10:00:00Z"})",
            [](const auto &e) { return e && !e->present; });
        row("left null", R"({"userId":"u1","leftAt":null})", [](const auto &e) { return e && e->present; });
        // Without a media state the flags are all false, and hasMediaState tells "unknown" from
        // "known to be off".
        row("no media state", R"({"userId":"u1","role":"HOST"})", [](const auto &e) {
            return e && !e->hasMediaState && !e->audioMuted && !e->videoOff && !e->screenSharing && !e->raiseHand
                && e->role == QLatin1String("HOST");
        });
        // Only a JSON true sets a flag. The text "true" and the number 1 leave theirs false.
        row("media flags only for true",
            R"({"userId":"u1","mediaState":{"audioMuted":true,"videoOff":"true","screenSharing":1,"raiseHand":true}})",
            [](const auto &e) {
                return e && e->hasMediaState && e->audioMuted && !e->videoOff && !e->screenSharing && e->raiseHand;
            });
        row("name trimmed", R"({"userId":"u1","displayName":"  Ada  "})",
            [](const auto &e) { return e && e->displayName == QStringLiteral("Ada"); });
        // A name of blanks alone becomes no name, so a caller can fall back on something else.
        row("blank name", R"({"userId":"u1","displayName":"   "})", [](const auto &e) { return e && !e->displayName; });
        // A numeric user id is turned into text, 42 into "42", but an entry with no id at all is
        // dropped.
        row("numeric id", R"({"userId":42})", [](const auto &e) { return e && e->userId == QLatin1String("42"); });
        row("no id", R"({"displayName":"Ada"})", [](const auto &e) { return !e; });
    }

    void readsRosterEntries()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(std::function<bool(const std::optional<CallRosterEntry> &)>, check);
        // The reader is called directly, with no request to the service.
        QVERIFY(check(calls::rosterEntryFrom(entry)));
    }

    void readsTheOtherAnswers()
    {
        // "callId" stands in for a missing "id".
        rig->service.routeJson("GET", kApi + QStringLiteral("/channels/:c/calls/active"),
            J(R"({"callId":"k9","spotlightUserId":"","locked":"yes","startedAt":"nonsense"})"));
        const std::optional<ActiveCall> active = await(ada->active(QStringLiteral("c")));
        QVERIFY(active);
        QCOMPARE(active->id, QStringLiteral("k9"));
        // Bad fields fall back one by one: "yes" is not true, an empty spotlight is nobody and an
        // unreadable date is no date. The call itself is still found.
        QVERIFY(!active->locked && !active->spotlightUserId && !active->startedAt);
        rig->service.routeJson("GET", kApi + QStringLiteral("/channels/:c/calls/active"), J(R"({"id":""})"));
        // An empty id means no call, even though the service answered with success.
        QVERIFY(!await(ada->active(QStringLiteral("c"))));

        // A hand given as text is no answer.
        rig->service.routeJson("POST", kApi + QStringLiteral("/calls/:id/raise-hand"), J(R"({"raiseHand":"true"})"));
        QCOMPARE(await(ada->toggleRaiseHand(QStringLiteral("k"))), std::nullopt);
        rig->service.routeJson("POST", kApi + QStringLiteral("/calls/:id/ring"), J(R"({"rung":"3"})"));
        // A count given as text reads as 0, yet the result holds a value, because the request
        // itself succeeded.
        QCOMPARE(await(ada->ring(QStringLiteral("k"), {})), std::optional<qint64>(0));
        rig->service.routeJson("POST", kApi + QStringLiteral("/calls/:id/ring"), J(R"({"rung":2.8})"));
        // Fractions are cut off: 2.8 people rung become 2.
        QCOMPARE(await(ada->ring(QStringLiteral("k"), {})), std::optional<qint64>(2));

        // A recording start the service took without naming it.
        rig->service.routeJson("POST", kApi + QStringLiteral("/calls/:id/recordings"), J(R"({"id":""})"));
        const RecordingStart unnamed = await(ada->startRecording(QStringLiteral("k")));
        // A third outcome besides started and refused: no id to stop it by, but no failure to
        // report either.
        QVERIFY(!unnamed.id && !unnamed.failure);
        rig->service.routeJson("GET", kApi + QStringLiteral("/calls/:id/recordings"),
            J(R"({"content":[{"id":"r1","status":"paused","durationSeconds":12.5},{"status":"READY"},7]})"));
        const QList<CallRecording> recordings = await(ada->listRecordings(QStringLiteral("k")));
        // Of the three items, the one without an id and the bare number are skipped, which leaves
        // r1.
        QCOMPARE(recordings.size(), 1);
        // The status is matched regardless of case: the answer says "paused" in small letters.
        QVERIFY(recordings.at(0).enPause());
        QCOMPARE(recordings.at(0).durationSeconds, std::optional<qint64>(12));

        // Attendance needs a list; the text needs something that is not blank.
        rig->service.routeJson("GET", kApi + QStringLiteral("/calls/:id/attendance"), J(R"({"participants":{}})"));
        // An object where the list should be makes the whole report unreadable, so it is nullopt
        // and not an empty list.
        QCOMPARE(await(ada->attendanceReport(QStringLiteral("k"))), std::nullopt);
        rig->service.routeJson("GET", kApi + QStringLiteral("/calls/:id/attendance"),
            J(R"({"participants":[{"userId":"u1","displayName":5,"durationSeconds":61.7},"x"]})"));
        const auto report = await(ada->attendanceReport(QStringLiteral("k")));
        // Inside a proper list, a bad item is skipped by itself: "x" goes and u1 stays.
        QVERIFY(report && report->size() == 1);
        // Unlike a user id, a display name given as a number is not turned into text.
        QCOMPARE(report->at(0).displayName, std::nullopt);
        QCOMPARE(report->at(0).durationSeconds, std::optional<qint64>(61));
        rig->service.route("GET", kApi + QStringLiteral("/calls/:id/participants/download"),
            [](const standin::Request &) { return Reply::text(" \n \r\n  "); });
        // Only spaces and line breaks came back, which counts as no report.
        QCOMPARE(await(ada->attendanceReportCsv(QStringLiteral("k"))), std::nullopt);

        // The spotlight id is trimmed, so "  u2  " is compared as "u2".
        rig->service.routeJson("GET", kApi + QStringLiteral("/calls/:id/snapshot"),
            J(R"({"recordingEnabled":true,"spotlightUserId":"  u2  "})"));
        QCOMPARE(await(ada->fetchSnapshot(QStringLiteral("k"))),
            std::optional<CallSnapshot>(CallSnapshot{true, QStringLiteral("u2")}));
    }

    // ---- Failures ------------------------------------------------------------------------------

    void startAsksForTheRunningCallOnlyAfterAConflict()
    {
        const QString start = kApi + QStringLiteral("/channels/:c/calls");
        const QString active = kApi + QStringLiteral("/channels/:c/calls/active");
        rig->service.route(
            "POST", start, [](const standin::Request &) { return Reply::failure(409, "CALL_ALREADY_ACTIVE"); });
        rig->service.route("GET", active, [](const standin::Request &) { return Reply::empty(204); });
        // The conflict sends start looking for the running call, but the 204 says there is none
        // any more, so it ends without an id and without a second try.
        QCOMPARE(await(ada->start(QStringLiteral("c"), true)), std::nullopt);
        QCOMPARE(rig->service.requestsTo("GET", active).size(), 1);

        // Forgets the first half's requests, so the 0 below speaks for the 500 alone.
        rig->service.clearRequests();
        rig->service.route("POST", start, [](const standin::Request &) { return Reply::failure(500); });
        QCOMPARE(await(ada->start(QStringLiteral("c"), true)), std::nullopt);
        // A server error is no sign of a running call, so start gives up without asking for one.
        QCOMPARE(rig->service.requestsTo("GET", active).size(), 0);

        rig->service.routeJson("POST", start, J(R"({"callId":"k2"})"));
        // The new call's id may also come as "callId", just as when the active call is read.
        QCOMPARE(await(ada->start(QStringLiteral("c"), false)), std::optional<QString>(QStringLiteral("k2")));
        QCOMPARE(rig->service.requestsTo("POST", start).last().json(),
            QJsonValue(QJsonObject{{QStringLiteral("type"), QStringLiteral("AUDIO")}}));
    }

    void everyOperationAbsorbsServiceFailures()
    {
        // The wildcard covers the paths below "/calls/" for the four methods used. Starting and
        // finding a call go through "/channels/" and are not part of this test.
        for (const QByteArray method : {"GET", "POST", "PUT", "DELETE"})
            rig->service.route(method, kApi + QStringLiteral("/calls/*"),
                [](const standin::Request &) { return test::coded(503, "MAINTENANCE"); });
        const QString k = QStringLiteral("k");
        const QString u = QStringLiteral("u");
        QVERIFY(!await(ada->join(k)));
        QVERIFY(!await(ada->refreshCredentials(k)));
        // leave and decline return nothing to check; the point is that awaiting them ends without
        // an exception.
        await(ada->leave(k));
        await(ada->decline(k));
        QVERIFY(!await(ada->endCall(k)));
        QVERIFY(!await(ada->fetchSnapshot(k)));
        // A failed roster read looks like an empty roster. listBans below differs: its failure is
        // nullopt, so it cannot be taken for "nobody is banned".
        QVERIFY(await(ada->roster(k)).isEmpty());
        QVERIFY(!await(ada->muteParticipant(k, u)));
        QVERIFY(!await(ada->unmuteParticipant(k, u)));
        QVERIFY(!await(ada->kickParticipant(k, u)));
        QVERIFY(!await(ada->setParticipantRole(k, u, QStringLiteral("HOST"))));
        QVERIFY(!await(ada->spotlightParticipant(k, u)));
        QVERIFY(!await(ada->spotlightParticipant(k, std::nullopt)));
        QVERIFY(!await(ada->setLocked(k, true)));
        QVERIFY(!await(ada->setLocked(k, false)));
        QVERIFY(!await(ada->liftBan(k, u)));
        QVERIFY(!await(ada->listBans(k)));
        QVERIFY(!await(ada->toggleRaiseHand(k)));
        QVERIFY(!await(ada->react(k, QStringLiteral("👍"))));
        QVERIFY(!await(ada->ring(k, {u})));
        QVERIFY(await(ada->listRecordings(k)).isEmpty());
        const RecordingStart start = await(ada->startRecording(k));
        // Starting a recording keeps the service's error code, since its caller has to tell the
        // reasons for a refusal apart.
        QCOMPARE(start.failure->code(), QStringLiteral("MAINTENANCE"));
        QVERIFY(!await(ada->stopRecording(k, u)));
        QVERIFY(!await(ada->deleteRecording(k, u)));
        QVERIFY(!await(ada->storeRecording(k, u)));
        QVERIFY(!await(ada->shareRecording(k, u)));
        QVERIFY(!await(ada->requestRecordingConsent(k)));
        QVERIFY(!await(ada->consentToRecording(k)));
        QVERIFY(!await(ada->attendanceReport(k)));
        QVERIFY(!await(ada->attendanceReportCsv(k)));
    }

    void identifiersAreOneSegmentAndEmptyOnesAreNeverSent()
    {
        rig->service.routeJson("POST", kApi + QStringLiteral("/calls/:id/participants/:u/mute"), QJsonObject());
        // The ids contain characters that would otherwise split the path, begin a query or start a
        // fragment.
        QVERIFY(await(ada->muteParticipant(QStringLiteral("a/b?c"), QStringLiteral("../x#y"))));
        const standin::Request sent
            = rig->service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/participants/:u/mute")).last();
        // The slash became %2F, the question mark %3F and the hash %23. The dots stay, but with
        // the slash encoded they cannot climb a level.
        QCOMPARE(sent.rawPath, QByteArray("/api/v1/calls/a%2Fb%3Fc/participants/..%2Fx%23y/mute"));
        // The service decodes the segment back to the id that was passed in.
        QCOMPARE(sent.params.value(QStringLiteral("id")), QStringLiteral("a/b?c"));

        rig->service.clearRequests();
        QVERIFY(!await(ada->join(QString())));
        QVERIFY(!await(ada->muteParticipant(QStringLiteral("k"), QString())));
        // An empty id is not the same as nullopt, which would clear the spotlight: it is refused
        // without a request.
        QVERIFY(!await(ada->spotlightParticipant(QStringLiteral("k"), QString())));
        QVERIFY(!await(ada->active(QString())));
        QVERIFY(!await(ada->start(QString(), true)));
        QVERIFY(!await(ada->stopRecording(QStringLiteral("k"), QString())));
        QVERIFY(!await(ada->attendanceReportCsv(QString())));
        QVERIFY(!await(ada->startRecording(QString())).id);
        // The false results above could also come from the service refusing; the empty log proves
        // that nothing was sent.
        QVERIFY(rig->service.requests().isEmpty());
    }
};

VESK_TEST_MAIN(TestCallSessionRepository)
#include "tst_call_session_repository.moc"
