// The video-room call against a scripted gateway: joining, publishing, the dispatch of the
// gateway's events, remote feed bookkeeping, the layer choice and leaving. Descriptions are real
// (made by the engine), media does not flow.

#include "await.h"
#include "media/vesk_janus/janus_videoroom_call.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/janus_error.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/peer_connection.h"
#include "media_test_support.h"
#include "scripted_gateway.h"
#include "test_main.h"
#include "watched_storage.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::janus;
using namespace std::chrono_literals;
using Gateway = test::ScriptedGateway;

namespace {

constexpr qint64 room = 1234;

// Builds the gateway's envelope. The outer "janus" field gives the kind of message, "sender" the
// plugin handle it belongs to, and the room's own event sits under plugindata.data. Room events in
// these tests carry the publisher's handle as sender.
QJsonObject pluginEvent(qint64 sender, const QJsonObject &data, const QString &janus = QStringLiteral("event"))
{
    return QJsonObject{{QStringLiteral("janus"), janus}, {QStringLiteral("sender"), sender},
        {QStringLiteral("plugindata"),
            QJsonObject{
                {QStringLiteral("plugin"), QStringLiteral("janus.plugin.videoroom")}, {QStringLiteral("data"), data}}}};
}

// The "streams" key is left out when there are none, so the entry looks like one from a gateway
// that lists no streams, not like a feed with an empty list.
QJsonObject publisher(qint64 id, const QString &display, const QJsonArray &streams = {})
{
    QJsonObject entry{{QStringLiteral("id"), id}, {QStringLiteral("display"), display}};
    if (!streams.isEmpty())
        entry.insert(QStringLiteral("streams"), streams);
    return entry;
}

// The mid is written even when it is empty, which laterListsAskOnlyForNewStreams() uses for its
// data stream. The description is left out when empty.
QJsonObject stream(const QString &type, const QString &mid, const QString &description = {})
{
    QJsonObject object{{QStringLiteral("type"), type}, {QStringLiteral("mid"), mid}};
    if (!description.isEmpty())
        object.insert(QStringLiteral("description"), description);
    return object;
}

QJsonObject publishersEvent(qint64 sender, const QJsonArray &publishers)
{
    return pluginEvent(sender,
        QJsonObject{{QStringLiteral("videoroom"), QStringLiteral("event")}, {QStringLiteral("room"), room},
            {QStringLiteral("publishers"), publishers}});
}

// A real offer such as the gateway makes for a subscriber: audio sent to us.
webrtc::SessionDescription subscriberOffer()
{
    // Audio alone is enough for an offer the call can answer, and it keeps the description small.
    // The connection is closed before returning, so only the text of the offer is used: no media
    // will ever come from it.
    webrtc::MediaConstraints constraints;
    constraints.audio = webrtc::AudioConstraints{false, false, false, std::nullopt};
    std::unique_ptr<webrtc::MediaStream> media(test::await(test::testSourceCapture()->getUserMedia(constraints)));
    webrtc::PeerConnection sender({});
    sender.addTrack(media->audioTracks().first(), media.get());
    const webrtc::SessionDescription offer = test::await(sender.createOffer());
    test::await(sender.setLocalDescription(offer));
    sender.close();
    return offer;
}

QJsonObject jsepOf(const webrtc::SessionDescription &description)
{
    return QJsonObject{{QStringLiteral("type"), description.type}, {QStringLiteral("sdp"), description.sdp}};
}

// The test sources, recording what each capture asked for (device ids are passed over: every
// device is a test source here).
class RecordingCapture : public webrtc::MediaCapture {
public:
    // The constraints are recorded before the device ids are removed, so the tests can check which
    // device was asked for although the test sources know none of those names. The parameter is a
    // copy, so the removal does not reach the caller or the record.
    QCoro::Task<webrtc::MediaStream *> getUserMedia(webrtc::MediaConstraints constraints) override
    {
        asked << constraints;
        if (constraints.audio)
            constraints.audio->deviceId.reset();
        if (constraints.video)
            constraints.video->deviceId.reset();
        co_return co_await m_sources->getUserMedia(constraints);
    }
    // One entry for each capture, in order. The tests read last() for the latest request and
    // compare size() to prove that nothing was captured.
    QList<webrtc::MediaConstraints> asked;

private:
    std::shared_ptr<webrtc::MediaCapture> m_sources = test::testSourceCapture();
};

// The answer to a screen join carries the new feed's id in the reply itself, as "success", unlike
// the main publisher, whose id comes in a pushed "joined" event (see joined()).
QJsonObject screenJoinReply(qint64 id)
{
    return QJsonObject{{QStringLiteral("janus"), QStringLiteral("success")},
        {QStringLiteral("plugindata"),
            QJsonObject{{QStringLiteral("plugin"), QStringLiteral("janus.plugin.videoroom")},
                {QStringLiteral("data"),
                    QJsonObject{
                        {QStringLiteral("videoroom"), QStringLiteral("joined")}, {QStringLiteral("id"), id}}}}}};
}

// The share joins the same room as a publisher too, so the suffix of its display name is what
// tells the two joins apart.
bool isScreenJoin(const test::ScriptedGateway::Request &request)
{
    return request.request() == QLatin1String("join")
        && request.message().value(QLatin1String("display")).toString().endsWith(QLatin1String("#screen"));
}

} // namespace

// Every test gets a new gateway, transport and call from init(). Requests of the call arrive at
// the gateway, which records them. The tests push events back through the long poll, and wait with
// qWaitFor() because the call handles them in the event loop. An expectation that something is not
// sent needs handled() first, otherwise it would be checked before the call had a chance to send
// it.
class VideoroomCallTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Gateway> m_gateway;
    // The call holds this as a plain pointer, so the transport has to outlive it. It is declared
    // before m_call for that reason, and cleanup() keeps the same order.
    std::unique_ptr<LongPollHttpTransport> m_transport;
    std::unique_ptr<JanusVideoroomCall> m_call;
    // Shared with the call, which captures through it while the tests read the recorded requests.
    std::shared_ptr<RecordingCapture> m_capture;
    // Made once in initTestCase() and reused, because it takes a real capture and a real
    // connection to produce.
    webrtc::SessionDescription m_offer;

    // The display name "u1" is also the name expected when the gateway reports our own feed as
    // talking, and with "#screen" added it is the name of the share.
    JanusJoinConfig config() const
    {
        JanusJoinConfig join;
        join.room = room;
        join.display = QStringLiteral("u1");
        join.joinToken = QStringLiteral("join-token");
        return join;
    }

    // Joins, and answers the publisher join with the "joined" event naming our feed 7.
    qint64 joined(const QJsonArray &publishers = {})
    {
        // The session and the publisher handle exist only once join() has finished, and the event
        // needs both. It is pushed but not waited for: on return our feed id may still be unknown
        // and no subscription may have started, so callers wait for what they need.
        test::await(m_call->join());
        const qint64 session = *m_call->sessionId();
        m_gateway->push(session,
            pluginEvent(*m_call->publisherHandle(),
                QJsonObject{{QStringLiteral("videoroom"), QStringLiteral("joined")}, {QStringLiteral("id"), 7},
                    {QStringLiteral("publishers"), publishers}}));
        return session;
    }

    // Three polls in a row fail.
    void loseTheSession()
    {
        // The transport waits between its polls after a failure, so tests that lose a session
        // shorten its retry delays beforehand to keep the run quick.
        const Gateway::Answer failure{500, {}, false};
        m_gateway->scriptPolls({failure, failure, failure});
    }

    // The gateway answers subscriber joins with its offer at once.
    void offerInSubscriberJoinReplies()
    {
        // Returning nothing leaves a request to the gateway's ordinary answer, so this handler
        // changes subscriber joins and no others. A gateway has one handler set at a time in these
        // tests, and it has to be in place before the event that starts a subscription is pushed.
        m_gateway->setMessageHandler([this](const Gateway::Request &request) -> std::optional<QJsonObject> {
            if (request.request() != QLatin1String("join")
                || request.message().value(QLatin1String("ptype")) != QLatin1String("subscriber"))
                return std::nullopt;
            return QJsonObject{
                {QStringLiteral("janus"), QStringLiteral("event")}, {QStringLiteral("jsep"), jsepOf(m_offer)}};
        });
    }

    // Waits until the call has dispatched every event pushed so far (the gateway sent them and
    // the call polls again), then for one more event's round trip, so that requests those events
    // started have reached the gateway as well.
    bool handled(qint64 session)
    {
        if (!QTest::qWaitFor([&] { return m_gateway->caughtUp(session); }, 5000))
            return false;
        // The keep-alive stands for no event of the room. Its delivery shows that the call has
        // been through its event loop once more, which is what makes a following "nothing was
        // sent" check meaningful.
        m_gateway->push(session, QJsonObject{{QStringLiteral("janus"), QStringLiteral("keepalive")}});
        return QTest::qWaitFor([&] { return m_gateway->caughtUp(session); }, 5000);
    }

private slots:
    void initTestCase()
    {
        test::silenceAudioOutput();
        m_offer = subscriberOffer();
    }

    // A new set for each test, so recorded requests, scripted failures and the call's phase cannot
    // leak from one test into the next.
    void init()
    {
        m_gateway = std::make_unique<Gateway>();
        QVERIFY(m_gateway->start());
        m_gateway->setPollHold(200ms);
        m_transport = std::make_unique<LongPollHttpTransport>(
            std::make_unique<GatewayHttpClient>(m_gateway->url().toString(), 15s, 60s));
        m_capture = std::make_shared<RecordingCapture>();
        m_call = std::make_unique<JanusVideoroomCall>(
            config(), m_transport.get(), m_capture, nullptr, test::testScreenCapture());
    }

    void cleanup()
    {
        // A call that is still in the room leaves first, while its transport and gateway are there
        // to carry the requests. Tests that already left, or gave the call away, skip this. Then
        // the call goes before the transport it points to.
        if (m_call && !m_call->hasLeft())
            test::await(m_call->leave());
        m_call.reset();
        m_transport.reset();
        m_gateway.reset();
    }

    void joinSendsOneOfEachAndSetsTheToken()
    {
        QSignalSpy phases(m_call.get(), &JanusVideoroomCall::phaseChanged);
        // The second join starts while the first is still under way and the third comes after it
        // has finished. All three must end in the same session, with one create, one attach and
        // one join at the gateway.
        auto first = m_call->join();
        auto second = m_call->join();
        test::await(std::move(first));
        test::await(std::move(second));
        test::await(m_call->join());
        QCOMPARE(m_gateway->posts(QStringLiteral("create")).size(), 1);
        QCOMPARE(m_gateway->posts(QStringLiteral("attach")).size(), 1);
        const QList<Gateway::Request> joins = m_gateway->messages(QStringLiteral("join"));
        QCOMPARE(joins.size(), 1);
        // The whole body is compared, so an extra field would fail as well. The token is absent
        // from it on purpose: it travels beside the body, as the next check shows.
        QCOMPARE(joins.first().message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("join")},
                {QStringLiteral("ptype"), QStringLiteral("publisher")}, {QStringLiteral("room"), room},
                {QStringLiteral("display"), QStringLiteral("u1")}}));
        QCOMPARE(joins.first().json.value(QLatin1String("token")).toString(), QStringLiteral("join-token"));
        QCOMPARE(m_transport->token(), std::optional<QString>(QStringLiteral("join-token")));
        QCOMPARE(m_call->phase(), JanusCallPhase::connected);
        QCOMPARE(phases.last().first().value<JanusCallPhase>(), JanusCallPhase::connected);
    }

    // Publishing does not join by itself. It reports the missing step as a JanusStateError whose
    // text names both calls.
    void publishingNeedsAJoin()
    {
        try {
            test::await(m_call->publishLocalMedia(true));
            QFAIL("published without a session");
        } catch (const JanusStateError &error) {
            QCOMPARE(error.message(), QStringLiteral("Call join() before publishLocalMedia()"));
        }
    }

    void publishSendsASimulcastOfferAndTricklesCandidates()
    {
        joined();
        test::await(m_call->publishLocalMedia(true));
        const QList<Gateway::Request> configures = m_gateway->messages(QStringLiteral("configure"));
        QCOMPARE(configures.size(), 1);
        QCOMPARE(configures.first().message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("configure")}, {QStringLiteral("audio"), true},
                {QStringLiteral("video"), true}}));
        const QJsonObject jsep = configures.first().json.value(QLatin1String("jsep")).toObject();
        QCOMPARE(jsep.value(QLatin1String("type")).toString(), QStringLiteral("offer"));
        const QString sdp = jsep.value(QLatin1String("sdp")).toString();
        // Three layers are offered, named h, m and l. The stream-id header extension below belongs
        // to them: it lets the receiver tell the layers apart by their rid.
        QVERIFY(sdp.contains(QLatin1String("a=simulcast:send h;m;l")));
        QVERIFY(sdp.contains(QLatin1String("a=rid:l send")));
        QVERIFY(sdp.contains(QLatin1String("OPUS/48000")));
        QVERIFY(sdp.contains(QLatin1String("urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id")));
        QVERIFY(m_call->localStream());
        QCOMPARE(m_call->localStream()->audioTracks().size(), 1);
        QCOMPARE(m_call->localStream()->videoTracks().size(), 1);
        // The end of gathering is trickled as {"completed": true}, on the publisher handle.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Candidates are sent as they are found, so the closing marker arrives some time
                // after publishing returns. The first marker found decides: it must have gone to
                // the publisher's handle.
                for (const Gateway::Request &trickle : m_gateway->posts(QStringLiteral("trickle")))
                    if (trickle.json.value(QLatin1String("candidate"))
                            .toObject()
                            .value(QLatin1String("completed"))
                            .toBool())
                        return trickle.handle() == *m_call->publisherHandle();
                return false;
            },
            5000));
        for (const Gateway::Request &trickle : m_gateway->posts(QStringLiteral("trickle"))) {
            // The closing marker has no "candidate" text and is passed over. A real candidate must
            // name its media section, otherwise the gateway could not tell which one it belongs
            // to.
            const QJsonObject candidate = trickle.json.value(QLatin1String("candidate")).toObject();
            if (candidate.contains(QLatin1String("candidate")))
                QVERIFY(!candidate.value(QLatin1String("sdpMid")).toString().isEmpty());
        }
    }

    void eventsOfTheRoom()
    {
        const qint64 session = joined(QJsonArray{publisher(21, QStringLiteral("u21"))});
        QList<JanusTalking> talking;
        QList<ConnectionQualitySignal> quality;
        connect(m_call.get(), &JanusVideoroomCall::talking, this, [&](const JanusTalking &each) { talking << each; });
        connect(m_call.get(), &JanusVideoroomCall::qualitySignal, this,
            [&](const ConnectionQualitySignal &each) { quality << each; });
        QSignalSpy gone(m_call.get(), &JanusVideoroomCall::remoteGone);
        // Until the "joined" event has been handled the call does not know that feed 7 is its own,
        // and the talking event for 7 would have no name to go under.
        QVERIFY(QTest::qWaitFor([&] { return m_call->ownFeedId() == 7; }, 3000));
        const qint64 handle = *m_call->publisherHandle();
        const auto talkingEvent = [handle](const QString &kind, qint64 id) {
            return pluginEvent(handle, QJsonObject{{QStringLiteral("videoroom"), kind}, {QStringLiteral("id"), id}});
        };
        m_gateway->push(session, talkingEvent(QStringLiteral("talking"), 99)); // unknown: nothing
        m_gateway->push(session, talkingEvent(QStringLiteral("talking"), 7)); // our own feed
        m_gateway->push(session, talkingEvent(QStringLiteral("stopped-talking"), 21));
        // Two forms of the same warning: without an "uplink" field it counts as false, with the
        // field set it is true. That gives the two entries expected below.
        m_gateway->push(session,
            QJsonObject{{QStringLiteral("janus"), QStringLiteral("slowlink")}, {QStringLiteral("sender"), handle}});
        m_gateway->push(session,
            QJsonObject{{QStringLiteral("janus"), QStringLiteral("slowlink")}, {QStringLiteral("sender"), handle},
                {QStringLiteral("uplink"), true}});
        m_gateway->push(session,
            QJsonObject{{QStringLiteral("janus"), QStringLiteral("hangup")}, {QStringLiteral("sender"), handle}});
        QVERIFY(QTest::qWaitFor([&] { return quality.size() >= 2; }, 3000));
        // The hang-up was pushed last. Waiting for it to be dispatched is what gives the checks on
        // gone and on the phase their meaning.
        QVERIFY(handled(session));
        // Of the three talking events two come through: 99 is dropped, 7 becomes u1 from our own
        // configuration, and 21 becomes u21 from the publisher list given at the join.
        QCOMPARE(talking, QList<JanusTalking>({{QStringLiteral("u1"), true}, {QStringLiteral("u21"), false}}));
        QCOMPARE(quality, QList<ConnectionQualitySignal>({{false}, {true}}));
        // A hang-up of our own publisher changes nothing.
        QCOMPARE(gone.count(), 0);
        QCOMPARE(m_call->phase(), JanusCallPhase::connected);
    }

    // A feed may be announced again at any time, even before its first subscription has finished.
    // The call must remember it from the first announcement on, or it would attach a second handle
    // for the same member.
    void publisherListsStartOneSubscriptionPerFeed()
    {
        // Feed 21 is announced twice at once, and our own feed 7 comes back in a list too.
        const qint64 session
            = joined(QJsonArray{publisher(21, QStringLiteral("u21")), publisher(21, QStringLiteral("u21"))});
        m_gateway->push(session,
            publishersEvent(*m_call->publisherHandle(),
                QJsonArray{publisher(7, QStringLiteral("u1")), publisher(21, QStringLiteral("u21"))}));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !m_gateway->messages(QStringLiteral("join")).isEmpty()
                    && m_gateway->messages(QStringLiteral("join")).size() >= 2;
            },
            3000));
        // A surplus subscription would show up only after the lists have been handled, so the
        // counts are taken after this and not as soon as the second join is seen.
        QVERIFY(handled(session));
        QCOMPARE(m_gateway->posts(QStringLiteral("attach")).size(), 2); // publisher and feed 21
        const QList<Gateway::Request> joins = m_gateway->messages(QStringLiteral("join"));
        // One join as publisher and one as subscriber: three announcements of 21 led to a single
        // subscription, and our own feed 7 led to none.
        QCOMPARE(joins.size(), 2);
        QCOMPARE(joins.last().message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("join")},
                {QStringLiteral("ptype"), QStringLiteral("subscriber")}, {QStringLiteral("room"), room},
                {QStringLiteral("feed"), 21}}));
        QCOMPARE(m_call->subscribedFeeds(), QList<qint64>{21});
    }

    void offersAreAnsweredOnceAndStartTheSubscription()
    {
        // The gateway's offer comes in the join reply and again as an event.
        offerInSubscriberJoinReplies();
        const qint64 session = joined(QJsonArray{publisher(21, QStringLiteral("u21"))});
        QVERIFY(QTest::qWaitFor([&] { return m_call->subscriberHandle(21).has_value(); }, 3000));
        const qint64 subscription = *m_call->subscriberHandle(21);
        // The "start" request carries our answer, so its arrival shows that the offer from the
        // join reply has been dealt with before the same offer is pushed again.
        QVERIFY(QTest::qWaitFor([&] { return !m_gateway->messages(QStringLiteral("start")).isEmpty(); }, 5000));
        // Sent from the subscription's handle, since an offer belongs to one subscription.
        // Answering it a second time would send another "start" and disturb a connection that is
        // already stable.
        QJsonObject offerEvent{{QStringLiteral("janus"), QStringLiteral("event")},
            {QStringLiteral("sender"), subscription}, {QStringLiteral("jsep"), jsepOf(m_offer)}};
        m_gateway->push(session, offerEvent);
        QVERIFY(handled(session));
        const QList<Gateway::Request> starts = m_gateway->messages(QStringLiteral("start"));
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().handle(), subscription);
        QCOMPARE(starts.first().message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("start")}, {QStringLiteral("room"), room}}));
        const QJsonObject answer = starts.first().json.value(QLatin1String("jsep")).toObject();
        QCOMPARE(answer.value(QLatin1String("type")).toString(), QStringLiteral("answer"));
        // We only receive on a subscription, so the answer must not offer to send anything.
        QVERIFY(answer.value(QLatin1String("sdp")).toString().contains(QLatin1String("a=recvonly")));
        QCOMPARE(m_call->subscriberConnection(21)->signalingState(), webrtc::SignalingState::stable);
    }

    // A feed's streams are told apart by their mid. A later list is compared with the mids already
    // asked for, and only the difference goes to the gateway, on the handle the subscription
    // already has.
    void laterListsAskOnlyForNewStreams()
    {
        const QJsonArray first{stream(QStringLiteral("audio"), QStringLiteral("a0")),
            stream(QStringLiteral("video"), QStringLiteral("v1"))};
        const qint64 session = joined(QJsonArray{publisher(21, QStringLiteral("u21"), first)});
        // The later lists can only be compared with a subscription that exists, so they are pushed
        // after the handle is known.
        QVERIFY(QTest::qWaitFor([&] { return m_call->subscriberHandle(21).has_value(); }, 3000));
        const qint64 handle = *m_call->publisherHandle();
        // Same mids, same count: nothing. Same mids, another count: nothing sent either.
        m_gateway->push(session, publishersEvent(handle, QJsonArray{publisher(21, QStringLiteral("u21"), first)}));
        // Three entries instead of two, but the third is a data stream with an empty mid, which
        // gives nothing to subscribe to.
        QJsonArray withDuplicate = first;
        withDuplicate.append(stream(QStringLiteral("data"), QString()));
        m_gateway->push(
            session, publishersEvent(handle, QJsonArray{publisher(21, QStringLiteral("u21"), withDuplicate)}));
        // One more mid: a subscribe request for that mid alone.
        QJsonArray more = first;
        more.append(stream(QStringLiteral("video"), QStringLiteral("v2"), QStringLiteral("screen")));
        m_gateway->push(session, publishersEvent(handle, QJsonArray{publisher(21, QStringLiteral("u21"), more)}));
        QVERIFY(QTest::qWaitFor([&] { return !m_gateway->messages(QStringLiteral("subscribe")).isEmpty(); }, 3000));
        QVERIFY(handled(session));
        const QList<Gateway::Request> subscribes = m_gateway->messages(QStringLiteral("subscribe"));
        // Counted over all three lists: a0 and v1 were asked for when the subscription began, the
        // data stream is ignored, and v2 is the single new mid.
        QCOMPARE(subscribes.size(), 1);
        QCOMPARE(subscribes.first().handle(), *m_call->subscriberHandle(21));
        QCOMPARE(subscribes.first().message().value(QLatin1String("streams")).toArray(),
            QJsonArray{QJsonObject({{QStringLiteral("feed"), 21}, {QStringLiteral("mid"), QStringLiteral("v2")}})});
    }

    // Feeds end in three ways here: a "leaving" event, an "unpublished" event and a hang-up on the
    // subscription's handle. All three must lead to remoteGone.
    void departuresRemoveFeeds()
    {
        const qint64 session
            = joined(QJsonArray{publisher(21, QStringLiteral("u21")), publisher(22, QStringLiteral("u22"))});
        QVERIFY(QTest::qWaitFor([&] { return m_call->subscribedFeeds().size() == 2; }, 3000));
        QSignalSpy gone(m_call.get(), &JanusVideoroomCall::remoteGone);
        const qint64 handle = *m_call->publisherHandle();
        // Read before the events are pushed, because the call forgets the handle together with the
        // feed and the detach is looked up by it afterwards.
        const qint64 subscription21 = *m_call->subscriberHandle(21);
        m_gateway->push(session,
            pluginEvent(
                handle, {{QStringLiteral("videoroom"), QStringLiteral("event")}, {QStringLiteral("leaving"), 21}}));
        // A feed never subscribed to still counts as gone.
        m_gateway->push(session,
            pluginEvent(
                handle, {{QStringLiteral("videoroom"), QStringLiteral("event")}, {QStringLiteral("unpublished"), 55}}));
        // A hang-up of a subscription removes its feed.
        m_gateway->push(session,
            QJsonObject{{QStringLiteral("janus"), QStringLiteral("hangup")},
                {QStringLiteral("sender"), *m_call->subscriberHandle(22)}});
        QVERIFY(QTest::qWaitFor([&] { return gone.count() >= 3; }, 3000));
        // Events are handled side by side: the order of the three is not fixed.
        QSet<qint64> feeds;
        for (const QList<QVariant> &signal : std::as_const(gone))
            feeds << signal.first().toLongLong();
        QCOMPARE(feeds, QSet<qint64>({21, 55, 22}));
        QVERIFY(m_call->subscribedFeeds().isEmpty());
        // Being told that a member left is not enough: the handle of its subscription has to be
        // given back to the gateway too.
        bool detached = false;
        for (const Gateway::Request &detach : m_gateway->posts(QStringLiteral("detach")))
            detached = detached || detach.handle() == subscription21;
        QVERIFY(detached);
    }

    // The entry without an id stops the reading of the list: 21 before it is subscribed to, and 23
    // after it is not, although that entry is complete.
    void aPublisherWithoutIdEndsTheList()
    {
        const qint64 session = joined(QJsonArray{publisher(21, QStringLiteral("u21")),
            QJsonObject{{QStringLiteral("display"), QStringLiteral("x")}}, publisher(23, QStringLiteral("u23"))});
        QVERIFY(QTest::qWaitFor([&] { return !m_call->subscribedFeeds().isEmpty(); }, 3000));
        // Gives a subscription to 23 the time to appear before the list of feeds is compared.
        QVERIFY(handled(session));
        QCOMPARE(m_call->subscribedFeeds(), QList<qint64>{21});
    }

    void layerChoice()
    {
        joined(QJsonArray{publisher(21, QStringLiteral("u21")), publisher(22, QStringLiteral("u22"))});
        QVERIFY(QTest::qWaitFor([&] { return m_call->subscribedFeeds().size() == 2; }, 3000));
        // The choice is limited to 0 to 2. So 7 becomes 2, and because nothing is sent for it, 2
        // counts as no change from the starting value.
        test::await(m_call->setPreferredSubstream(7));
        QCOMPARE(m_call->preferredSubstream(), 2);
        QVERIFY(m_gateway->messages(QStringLiteral("configure")).isEmpty());
        // Limited to 0, which is a change, so each of the two subscriptions gets one configure
        // request.
        test::await(m_call->setPreferredSubstream(-3));
        QCOMPARE(m_call->preferredSubstream(), 0);
        QList<Gateway::Request> configures = m_gateway->messages(QStringLiteral("configure"));
        QCOMPARE(configures.size(), 2);
        // The requests follow the order of subscribedFeeds(), so both handles are looked up
        // through that list and not through fixed feed numbers.
        QCOMPARE(configures.at(0).handle(), *m_call->subscriberHandle(m_call->subscribedFeeds().at(0)));
        QCOMPARE(configures.at(1).handle(), *m_call->subscriberHandle(m_call->subscribedFeeds().at(1)));
        QCOMPARE(configures.at(0).message().value(QLatin1String("substream")).toInt(), 0);
        // Asking for the layer already chosen sends nothing: the count stays at two.
        test::await(m_call->setPreferredSubstream(0));
        QCOMPARE(m_gateway->messages(QStringLiteral("configure")).size(), 2);
    }

    void aNewSubscriptionAsksForTheChosenLayer()
    {
        offerInSubscriberJoinReplies();
        test::await(m_call->join());
        // There is no subscription yet that this could configure. The value has to be kept and
        // sent once feed 21 has been subscribed to.
        test::await(m_call->setPreferredSubstream(1));
        m_gateway->push(*m_call->sessionId(),
            publishersEvent(*m_call->publisherHandle(), QJsonArray{publisher(21, QStringLiteral("u21"))}));
        QVERIFY(QTest::qWaitFor([&] { return !m_gateway->messages(QStringLiteral("configure")).isEmpty(); }, 5000));
        // Nothing is published in this test, so the first configure request can only come from the
        // subscription.
        const Gateway::Request configure = m_gateway->messages(QStringLiteral("configure")).first();
        QCOMPARE(configure.handle(), *m_call->subscriberHandle(21));
        QCOMPARE(configure.message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("configure")}, {QStringLiteral("substream"), 1}}));
    }

    void cameraOffAndOnWithoutANewOffer()
    {
        joined();
        test::await(m_call->publishLocalMedia(true));
        // The sender is kept across the switch. Turning the camera off takes the track from it and
        // turning it on puts a new one in, which needs no negotiation with the gateway.
        webrtc::RtpSender *sender = m_call->videoSender();
        QVERIFY(sender && sender->track());
        test::await(m_call->disableCamera());
        QVERIFY(!sender->track());
        QVERIFY(!m_call->localStream()->hasVideo());
        QVERIFY(test::await(m_call->enableCamera()));
        QCOMPARE(m_call->videoSender(), sender);
        QVERIFY(sender->track());
        QCOMPARE(sender->track(), m_call->localStream()->firstVideoTrack());
        // The one configure request is that of publishLocalMedia(): neither turning the camera off
        // nor on sent another offer.
        QCOMPARE(m_gateway->messages(QStringLiteral("configure")).size(), 1);
        // Enabled again while its track is there: nothing captured.
        const qsizetype captures = m_capture->asked.size();
        QVERIFY(test::await(m_call->enableCamera()));
        QCOMPARE(m_capture->asked.size(), captures);
    }

    void cameraAddedToACallWithoutVideo()
    {
        joined();
        test::await(m_call->publishLocalMedia(false));
        // Without a sender for video there is nothing to put a track into, unlike in the test
        // before. Enabling the camera therefore has to make a new offer.
        QVERIFY(!m_call->videoSender());
        QVERIFY(test::await(m_call->enableCamera()));
        const QList<Gateway::Request> configures = m_gateway->messages(QStringLiteral("configure"));
        QCOMPARE(configures.size(), 2);
        // The second request repeats audio as true. It describes everything that is now published,
        // not just what was added.
        QCOMPARE(configures.last().message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("configure")}, {QStringLiteral("audio"), true},
                {QStringLiteral("video"), true}}));
        QVERIFY(configures.last()
                    .json.value(QLatin1String("jsep"))
                    .toObject()
                    .value(QLatin1String("sdp"))
                    .toString()
                    .contains(QLatin1String("a=simulcast:send h;m;l")));
        QVERIFY(m_call->localStream()->hasVideo());
    }

    // Without a camera and a microphone nothing is offered (the gateway refuses an offer without
    // media) and the member receives only; a camera turned on later is offered then.
    void nothingToSendOffersNothing()
    {
        joined();
        test::await(m_call->publishLocalMedia(false, false));
        QVERIFY(m_gateway->messages(QStringLiteral("configure")).isEmpty());
        QVERIFY(test::await(m_call->enableCamera()));
        const QList<Gateway::Request> configures = m_gateway->messages(QStringLiteral("configure"));
        // The first request of this call, since publishing with nothing to send stayed silent.
        // Audio is false because no microphone was captured.
        QCOMPARE(configures.size(), 1);
        QCOMPARE(configures.first().message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("configure")}, {QStringLiteral("audio"), false},
                {QStringLiteral("video"), true}}));
        QVERIFY(m_call->localStream()->hasVideo());
    }

    // The two calls refuse differently before a join: the camera returns false without opening a
    // device, while the screen share throws.
    void cameraBeforeJoin()
    {
        QVERIFY(!test::await(m_call->enableCamera()));
        QVERIFY(m_capture->asked.isEmpty());
        QVERIFY_THROWS_EXCEPTION(JanusStateError, test::await(m_call->startScreenShare()));
    }

    void deviceSwitchKeepsTheEnabledFlag_data()
    {
        QTest::addColumn<bool>("video");
        QTest::newRow("microphone") << false;
        QTest::newRow("camera") << true;
    }

    void deviceSwitchKeepsTheEnabledFlag()
    {
        QFETCH(bool, video);
        joined();
        test::await(m_call->publishLocalMedia(true));
        // Read anew on each call, because a switch replaces the track in the local stream.
        const auto tracksOf
            = [&] { return video ? m_call->localStream()->videoTracks() : m_call->localStream()->audioTracks(); };
        webrtc::MediaStreamTrack *before = tracksOf().first();
        // Muted before the switch, to see whether the new track takes this over. If it did not,
        // choosing another microphone would put a muted member live.
        before->setEnabled(false);
        const QString device = QStringLiteral("device-2");
        QVERIFY(test::await(video ? m_call->selectVideoInput(device) : m_call->selectAudioInput(device)));
        QCOMPARE(tracksOf().size(), 1);
        webrtc::MediaStreamTrack *after = tracksOf().first();
        QVERIFY(after != before);
        QVERIFY2(!after->enabled(), "the new device is live although its predecessor was muted");
        // Audio and video are both published, so all senders are searched for the new track. The
        // local stream showing it is not enough: the gateway receives what the sender holds.
        bool onSender = false;
        for (webrtc::RtpSender *sender : m_call->publisherConnection()->senders())
            onSender = onSender || sender->track() == after;
        QVERIFY(onSender);
        // The track was replaced on its sender, so the request of the first publishing remains the
        // only one.
        QCOMPARE(m_gateway->messages(QStringLiteral("configure")).size(), 1);
        const webrtc::MediaConstraints asked = m_capture->asked.last();
        QCOMPARE(video ? asked.video->deviceId : asked.audio->deviceId, std::optional<QString>(device));
        // Only the kind being switched is captured. Asking for both would open the other device a
        // second time.
        QVERIFY(video ? !asked.audio : !asked.video);
    }

    // Each choice is stored and goes into the later captures along with the earlier ones. So the
    // switch to mic-2 must still ask for no noise suppression, which was set one step before.
    void laterCapturesUseTheStoredChoices()
    {
        joined();
        test::await(m_call->publishLocalMedia(true));
        QVERIFY(test::await(m_call->setNoiseSuppression(false)));
        QVERIFY(!m_capture->asked.last().audio->noiseSuppression);
        QVERIFY(test::await(m_call->selectAudioInput(QStringLiteral("mic-2"))));
        QCOMPARE(m_capture->asked.last().audio->deviceId, std::optional<QString>(QStringLiteral("mic-2")));
        QVERIFY(!m_capture->asked.last().audio->noiseSuppression);

        // While a screen is shared, a camera choice is only stored; the next camera capture uses it.
        test::await(m_call->startScreenShare());
        const qsizetype captures = m_capture->asked.size();
        // False means that no live track was switched. It does not mean that the choice was lost:
        // turning the camera off and on below asks for cam-2.
        QVERIFY(!test::await(m_call->selectVideoInput(QStringLiteral("cam-2"))));
        QCOMPARE(m_capture->asked.size(), captures);
        test::await(m_call->disableCamera());
        QVERIFY(test::await(m_call->enableCamera()));
        QCOMPARE(m_capture->asked.last().video->deviceId, std::optional<QString>(QStringLiteral("cam-2")));
    }

    void aSwitchWithoutSenderOfThatKindChangesNothing()
    {
        joined();
        test::await(m_call->publishLocalMedia(false));
        // No camera at all: nothing to switch.
        QVERIFY(!test::await(m_call->selectVideoInput(QStringLiteral("cam-2"))));
        // The result is false as there was no camera to switch, yet the choice is stored for when
        // one is turned on. The switch itself must not start a camera.
        QCOMPARE(m_call->selectedVideoInput(), std::optional<QString>(QStringLiteral("cam-2")));
        QVERIFY(!m_call->localStream()->hasVideo());
    }

    // The share has its own handle, connection and feed in the same session, so it can start and
    // stop without touching the camera's publisher.
    void screenShareIsASecondPublisher()
    {
        // Answers the share's join with feed 77 and leaves the main publisher's join to the
        // gateway's ordinary answer.
        m_gateway->setMessageHandler([](const Gateway::Request &request) -> std::optional<QJsonObject> {
            if (isScreenJoin(request))
                return screenJoinReply(77);
            return std::nullopt;
        });
        const qint64 session = joined();
        test::await(m_call->publishLocalMedia(true));
        QSignalSpy talking(m_call.get(), &JanusVideoroomCall::talking);
        test::await(m_call->startScreenShare());
        QVERIFY(m_call->screenStream());
        QCOMPARE(m_call->ownScreenFeedId(), std::optional<qint64>(77));
        const qint64 screenHandle = *m_call->screenHandle();
        QVERIFY(screenHandle != *m_call->publisherHandle());
        const QList<Gateway::Request> joins = m_gateway->messages(QStringLiteral("join"));
        QCOMPARE(joins.last().message().value(QLatin1String("display")).toString(), QStringLiteral("u1#screen"));
        QCOMPARE(joins.last().handle(), screenHandle);
        // The camera's configure request came first, so the last one is the share's. It says audio
        // false, as the microphone is already carried by the main publisher.
        const Gateway::Request configure = m_gateway->messages(QStringLiteral("configure")).last();
        QCOMPARE(configure.handle(), screenHandle);
        QCOMPARE(configure.message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("configure")}, {QStringLiteral("audio"), false},
                {QStringLiteral("video"), true}}));
        const QString sdp
            = configure.json.value(QLatin1String("jsep")).toObject().value(QLatin1String("sdp")).toString();
        // A screen goes out as one layer and without a sound section, unlike the offer of the main
        // publisher.
        QVERIFY(!sdp.contains(QLatin1String("a=simulcast")));
        QVERIFY(!sdp.contains(QLatin1String("m=audio")));
        webrtc::RtpSender *sender = m_call->screenConnection()->senders().first();
        QCOMPARE(sender->encodings().size(), 1);
        QCOMPARE(sender->encodings().first().maxBitrate, JanusVideoroomCall::screenBitrate);
        // When bandwidth runs short the frame rate should give way and not the resolution, so that
        // text on the screen stays readable.
        QCOMPARE(sender->degradationPreference(), webrtc::DegradationPreference::maintainResolution);
        // The gateway names the share's feed when it talks about it.
        m_gateway->push(session,
            pluginEvent(*m_call->publisherHandle(),
                QJsonObject{{QStringLiteral("videoroom"), QStringLiteral("talking")}, {QStringLiteral("id"), 77}}));
        QVERIFY(talking.wait(3000));
        // The member is reported as "u1" and not as "u1#screen": feed 77 is known as our own share
        // and is mapped back to our name.
        QCOMPARE(talking.first().first().value<JanusTalking>(), (JanusTalking{QStringLiteral("u1"), true}));

        // A second start captures nothing; stopping detaches the share's handle, once.
        const qsizetype attaches = m_gateway->posts(QStringLiteral("attach")).size();
        test::await(m_call->startScreenShare());
        QCOMPARE(m_gateway->posts(QStringLiteral("attach")).size(), attaches);
        test::await(m_call->stopScreenShare());
        QVERIFY(!m_call->screenStream());
        QVERIFY(!m_call->screenHandle());
        // The main publisher is still attached, so the one detach must be that of the share.
        // Stopping again below leaves the count at one.
        QCOMPARE(m_gateway->posts(QStringLiteral("detach")).size(), 1);
        QCOMPARE(m_gateway->posts(QStringLiteral("detach")).first().handle(), screenHandle);
        test::await(m_call->stopScreenShare());
        QCOMPARE(m_gateway->posts(QStringLiteral("detach")).size(), 1);
    }

    void aFailedScreenShareLeavesNothingBehind()
    {
        bool refuse = true;
        // Picks out the share by its audio false. The main publisher sends audio true and gets
        // through, so the refusal hits the share after its capture, handle and join have already
        // succeeded.
        m_gateway->setMessageHandler([&refuse](const Gateway::Request &request) -> std::optional<QJsonObject> {
            if (refuse && request.request() == QLatin1String("configure")
                && request.message().value(QLatin1String("audio")) == QJsonValue(false))
                return QJsonObject{{QStringLiteral("janus"), QStringLiteral("error")},
                    {QStringLiteral("error"),
                        QJsonObject{
                            {QStringLiteral("code"), 465}, {QStringLiteral("reason"), QStringLiteral("refused")}}}};
            return std::nullopt;
        });
        joined();
        test::await(m_call->publishLocalMedia(false));
        // The gateway's error reaches the caller as a ScreenShareUnsupportedError, with the reason
        // after a fixed prefix.
        try {
            test::await(m_call->startScreenShare());
            QFAIL("the share was published");
        } catch (const ScreenShareUnsupportedError &error) {
            QVERIFY2(
                error.message().startsWith(QLatin1String("publication ecran echouee : ")), qPrintable(error.message()));
        }
        QVERIFY(!m_call->screenStream());
        QVERIFY(!m_call->screenHandle());
        QVERIFY(!m_call->screenConnection());
        // The handle was attached before the refusal, so it must be given back to the gateway and
        // not just forgotten by the call.
        QCOMPARE(m_gateway->posts(QStringLiteral("detach")).size(), 1);
        // With the refusal lifted the same call can share after all, which shows that the failed
        // attempt left no state that blocks the next one.
        refuse = false;
        test::await(m_call->startScreenShare());
        QVERIFY(m_call->screenStream());
    }

    void anUnavailableScreenIsReported()
    {
        // The screen capture is handed over at construction, so this case needs a call of its own.
        // Its pipeline names an element that does not exist, and the capture fails.
        auto call = std::make_unique<JanusVideoroomCall>(config(), m_transport.get(), m_capture, nullptr,
            std::make_shared<webrtc::PipelineDisplayCapture>(QStringLiteral("vesk-no-such-element")));
        test::await(call->join());
        QVERIFY_THROWS_EXCEPTION(ScreenShareUnsupportedError, test::await(call->startScreenShare()));
        QVERIFY(!call->screenHandle());
        test::await(call->leave());
        m_call.reset(); // shared transport, disposed by that leave
    }

    void lostSessionLeadsToAFullReconnection()
    {
        offerInSubscriberJoinReplies();
        // Short delays for both stages: the transport's retries before it gives the session up,
        // and the call's own attempts to connect again afterwards.
        m_transport->setRetryDelays(20ms, 50ms);
        m_call->setReconnectDelays(20ms, 50ms);
        const qint64 session
            = joined(QJsonArray{publisher(21, QStringLiteral("u21")), publisher(22, QStringLiteral("u22"))});
        test::await(m_call->publishLocalMedia(true));
        QVERIFY(QTest::qWaitFor([&] { return m_call->subscribedFeeds().size() == 2; }, 5000));
        test::await(m_call->startScreenShare());
        // Kept to compare by address after the reconnection, which must go on with the same stream
        // and not capture again.
        webrtc::MediaStream *local = m_call->localStream();
        QSignalSpy phases(m_call.get(), &JanusVideoroomCall::phaseChanged);
        QSignalSpy shareEnded(m_call.get(), &JanusVideoroomCall::screenShareEnded);
        QSignalSpy gone(m_call.get(), &JanusVideoroomCall::remoteGone);
        // Forgets the requests of the first session, so the counts below cover the reconnection
        // alone.
        m_gateway->clear();

        loseTheSession();
        // The phase is still "connected" when the polls begin to fail. Only together with a
        // recorded phase change does it mean that the call has come back.
        QVERIFY(
            QTest::qWaitFor([&] { return m_call->phase() == JanusCallPhase::connected && !phases.isEmpty(); }, 10000));
        QCOMPARE(phases.first().first().value<JanusCallPhase>(), JanusCallPhase::reconnecting);
        QCOMPARE(m_gateway->posts(QStringLiteral("destroy")).first().segments.value(0).toLongLong(), session);
        QVERIFY(*m_call->sessionId() != session);
        const QList<Gateway::Request> joins = m_gateway->messages(QStringLiteral("join"));
        // The publisher joins before the subscribers do, so the first join must be ours.
        QCOMPARE(joins.first().message().value(QLatin1String("display")).toString(), QStringLiteral("u1"));
        QCOMPARE(m_call->localStream(), local); // the same camera and microphone, published again
        // One publisher was offered again, the camera and microphone. The share is not restored:
        // it ends with a signal, so that whoever shows its state can follow.
        QCOMPARE(m_gateway->messages(QStringLiteral("configure")).size(), 1);
        QCOMPARE(shareEnded.count(), 1);
        QVERIFY(!m_call->screenStream());
        QList<qint64> subscribed;
        for (const Gateway::Request &join : joins)
            if (join.message().value(QLatin1String("ptype")) == QLatin1String("subscriber"))
                subscribed << join.message().value(QLatin1String("feed")).toInteger();
        // The new session has been sent no list of publishers yet. Both feeds are subscribed to
        // from what the call remembered, in their old order, and neither is reported gone in
        // between.
        QCOMPARE(subscribed, (QList<qint64>{21, 22}));
        QVERIFY(gone.isEmpty());

        // The room's list after the new join no longer has 21: it left during the break.
        m_gateway->push(*m_call->sessionId(),
            pluginEvent(*m_call->publisherHandle(),
                QJsonObject{{QStringLiteral("videoroom"), QStringLiteral("joined")}, {QStringLiteral("id"), 8},
                    {QStringLiteral("publishers"), QJsonArray{publisher(22, QStringLiteral("u22"))}}}));
        // The first list of the new session is compared with the remembered feeds. Feed 22 is in
        // it and stays, 21 is missing and is reported now. Our own feed has a new id, 8.
        QVERIFY(gone.wait(3000));
        QCOMPARE(gone.first().first().toLongLong(), 21);
        QCOMPARE(m_call->subscribedFeeds(), QList<qint64>{22});
    }

    void reconnectionBacksOff()
    {
        m_transport->setRetryDelays(20ms, 50ms);
        m_call->setReconnectDelays(100ms, 250ms);
        joined();
        test::await(m_call->publishLocalMedia(false));
        m_gateway->clear();
        // The wait each attempt came after, as the call planned it (timers may fire a little
        // early or late, so the plan is what is checked).
        QList<qint64> attempts;
        // Each attempt begins by creating a session, so the delay planned for it is read at the
        // moment that request arrives.
        connect(m_gateway.get(), &Gateway::received, this, [&](const Gateway::Request &request) {
            if (request.janus() == QLatin1String("create"))
                attempts << m_call->reconnectDelay().count();
        });
        // Four attempts fail after making their session, the fifth succeeds.
        int failures = 4;
        // The count goes down on joins alone, because the first condition cuts the second one
        // short for other requests. With 4 to start from, the joins that see 4, 3, 2 and 1 are
        // refused and the one that sees 0 gets the ordinary answer.
        m_gateway->setMessageHandler([&failures](const Gateway::Request &request) -> std::optional<QJsonObject> {
            if (request.request() != QLatin1String("join") || failures-- <= 0)
                return std::nullopt;
            return QJsonObject{{QStringLiteral("janus"), QStringLiteral("error")},
                {QStringLiteral("error"),
                    QJsonObject{{QStringLiteral("code"), 490}, {QStringLiteral("reason"), QStringLiteral("down")}}}};
        });
        loseTheSession();
        QVERIFY(QTest::qWaitFor(
            [&] { return m_call->phase() == JanusCallPhase::connected && attempts.size() == 5; }, 10000));
        // The first attempt starts at once, the next waits the base of 100 ms, then the wait
        // doubles to 200. Doubling again would give 400, which is cut to the limit of 250 and
        // stays there.
        QCOMPARE(attempts, (QList<qint64>{0, 100, 200, 250, 250}));
        // Each failed attempt's session is destroyed before the next one is made: the old one
        // plus four.
        QCOMPARE(m_gateway->posts(QStringLiteral("destroy")).size(), 5);
    }

    void leavingDuringTheBackOffEndsTheReconnection()
    {
        m_transport->setRetryDelays(20ms, 50ms);
        // Base and limit are equal, so the wait is one second whichever attempt it follows, long
        // enough for the call to leave in the middle of it.
        m_call->setReconnectDelays(1000ms, 1000ms);
        joined();
        // Scripted after the join, so that it fails the first attempt to reconnect and not the
        // session the test starts with.
        m_gateway->scriptPost(QStringLiteral("create"), Gateway::Answer{500, {}, false});
        loseTheSession();
        QVERIFY(QTest::qWaitFor(
            [&] { return m_call->isReconnecting() && !m_gateway->posts(QStringLiteral("create")).isEmpty(); }, 5000));
        QTRY_COMPARE(m_call->reconnectDelay(), 1000ms); // the attempt failed: the back-off runs
        // Taken during the wait. If leaving did not end the reconnection, another create request
        // would follow and the count at the end would differ.
        const qsizetype creates = m_gateway->posts(QStringLiteral("create")).size();
        test::await(m_call->leave());
        QTRY_COMPARE_WITH_TIMEOUT(m_call->reconnectDelay(), 0ms, 5000); // the back-off's wait is over
        QCOMPARE(m_call->phase(), JanusCallPhase::closed);
        QVERIFY(!m_call->isReconnecting());
        QCOMPARE(m_gateway->posts(QStringLiteral("create")).size(), creates);
    }

    // A restart does not renegotiate on the old handle. It builds a new handle and a new
    // connection, and publishes the same media there with a full offer.
    void iceFailureRebuildsTheConnection()
    {
        offerInSubscriberJoinReplies();
        joined(QJsonArray{publisher(21, QStringLiteral("u21"))});
        test::await(m_call->publishLocalMedia(true));
        QVERIFY(QTest::qWaitFor([&] { return m_call->subscriberHandle(21).has_value(); }, 5000));
        const qint64 oldHandle = *m_call->publisherHandle();
        webrtc::PeerConnection *oldConnection = m_call->publisherConnection();
        m_gateway->clear();
        test::await(m_call->restartPublisherIce());
        QCOMPARE(m_gateway->posts(QStringLiteral("detach")).first().handle(), oldHandle);
        QVERIFY(*m_call->publisherHandle() != oldHandle);
        QVERIFY(m_call->publisherConnection() != oldConnection);
        const Gateway::Request configure = m_gateway->messages(QStringLiteral("configure")).first();
        QCOMPARE(configure.handle(), *m_call->publisherHandle());
        QVERIFY(configure.json.value(QLatin1String("jsep")).isObject());

        const qint64 oldSubscription = *m_call->subscriberHandle(21);
        test::await(m_call->restartSubscriberIce(21));
        // The handle may be absent for a moment while the subscription is rebuilt, so both its
        // presence and its change are waited for.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_call->subscriberHandle(21) && *m_call->subscriberHandle(21) != oldSubscription; }, 5000));
        // A feed without a subscription: nothing to restart.
        m_gateway->clear();
        test::await(m_call->restartSubscriberIce(99));
        QVERIFY(m_gateway->requests().isEmpty() || m_gateway->posts(QStringLiteral("attach")).isEmpty());
    }

    void rebuildsAttachBeforeTheyDetachAndTryAgain()
    {
        offerInSubscriberJoinReplies();
        // Sets the pause before a second try, as both rebuilds below fail on their first attach.
        m_call->setReconnectDelays(50ms, 100ms);
        joined(QJsonArray{publisher(21, QStringLiteral("u21"))});
        test::await(m_call->publishLocalMedia(true));
        QVERIFY(QTest::qWaitFor([&] { return m_call->subscriberHandle(21).has_value(); }, 5000));
        QSignalSpy gone(m_call.get(), &JanusVideoroomCall::remoteGone);
        // Gives the position of the last match, or -1 if there is none. Where the first attach
        // fails and the second succeeds, this finds the second, and that is the one whose order
        // matters.
        const auto positionOf = [this](const std::function<bool(const Gateway::Request &)> &match) {
            const QList<Gateway::Request> requests = m_gateway->requests();
            qsizetype found = -1;
            for (qsizetype index = 0; index < requests.size(); ++index)
                if (match(requests.at(index)))
                    found = index;
            return found;
        };
        const auto isAttach
            = [](const Gateway::Request &request) { return request.janus() == QLatin1String("attach"); };

        // The publisher: the first new handle cannot be made, the second attempt publishes, and
        // the old handle goes only then.
        const qint64 oldPublisher = *m_call->publisherHandle();
        m_gateway->clear();
        // Only the next attach fails. The restart has to try again by itself, which gives the two
        // attach requests counted below.
        m_gateway->scriptPost(QStringLiteral("attach"), Gateway::Answer{500, {}, false});
        test::await(m_call->restartPublisherIce());
        QCOMPARE(m_gateway->posts(QStringLiteral("attach")).size(), 2);
        QVERIFY(*m_call->publisherHandle() != oldPublisher);
        const qsizetype configured = positionOf([this](const Gateway::Request &request) {
            return request.request() == QLatin1String("configure") && request.handle() == *m_call->publisherHandle();
        });
        const qsizetype detached = positionOf([oldPublisher](const Gateway::Request &request) {
            return request.janus() == QLatin1String("detach") && request.handle() == oldPublisher;
        });
        QVERIFY(positionOf(isAttach) < configured);
        // The order has to be attach, configure on the new handle, detach of the old one. A
        // missing detach has position -1 and fails the comparison, while a missing configure would
        // slip through it, hence the check for zero or more.
        QVERIFY2(configured >= 0 && configured < detached, "the old publisher went before the new one published");

        // A subscription: the same, and its participant is never reported gone.
        const qint64 oldSubscription = *m_call->subscriberHandle(21);
        m_gateway->clear();
        m_gateway->scriptPost(QStringLiteral("attach"), Gateway::Answer{500, {}, false});
        test::await(m_call->restartSubscriberIce(21));
        QCOMPARE(m_gateway->posts(QStringLiteral("attach")).size(), 2);
        QVERIFY(*m_call->subscriberHandle(21) != oldSubscription);
        // The old subscription is kept until a new handle exists, so the failed first try does not
        // cost the member's feed.
        QVERIFY(positionOf(isAttach) < positionOf([oldSubscription](const Gateway::Request &request) {
            return request.janus() == QLatin1String("detach") && request.handle() == oldSubscription;
        }));
        // "start" shows that the new subscription has answered its offer. Only then is the rebuild
        // complete and the check that nobody was reported gone worth making.
        QVERIFY(QTest::qWaitFor([&] { return !m_gateway->messages(QStringLiteral("start")).isEmpty(); }, 5000));
        QCOMPARE(m_call->subscribedFeeds(), QList<qint64>{21});
        QCOMPARE(gone.count(), 0);

        // Only the gateway says the participant left.
        m_gateway->push(*m_call->sessionId(),
            pluginEvent(*m_call->publisherHandle(),
                QJsonObject{{QStringLiteral("videoroom"), QStringLiteral("event")}, {QStringLiteral("leaving"), 21}}));
        QVERIFY(gone.wait(5000));
        QCOMPARE(gone.first().first().toLongLong(), 21);
    }

    void aCallGoneWhileItsShareIsWithdrawnIsNotTouched()
    {
        // The call lives in storage that tells whether anything wrote into it once it was gone.
        test::WatchedStorage<JanusVideoroomCall> watched;
        // The call is built inside the watched storage, yet m_call points to it so that helpers
        // such as joined() work. The pointer does not own that memory and must be released, not
        // reset, before the call is destroyed.
        m_call.reset(&watched.emplace(config(), m_transport.get(), m_capture, nullptr, test::testScreenCapture()));
        // A failed check returns from the test early. This lets go of the pointer on that way out,
        // so that cleanup() does not delete memory that belongs to the storage. After the ordinary
        // release further down, m_call is empty.
        const auto handBack = qScopeGuard([&] {
            if (m_call.get() == watched.get())
                (void)m_call.release();
        });
        joined();
        test::await(m_call->publishLocalMedia(false));
        test::await(m_call->startScreenShare());
        QVERIFY(m_call->screenStream());
        m_gateway->clear();
        // Read now because the keep-alive at the end needs the session after the call is gone.
        const qint64 session = *m_call->sessionId();
        // The share is being withdrawn (its handle detached) when the call goes away.
        m_call->stopScreenShare();
        // The withdrawal was started without waiting for it. The share is already gone from the
        // call at this point, while the detach is still on its way.
        QVERIFY(!m_call->screenStream());
        (void)m_call.release();
        // Ends the call while the coroutine that withdraws the share is suspended. When it resumes
        // it may use the transport, which is still alive, but nothing of the call.
        watched.destroy();
        QVERIFY(QTest::qWaitFor([&] { return !m_gateway->posts(QStringLiteral("detach")).isEmpty(); }, 5000));
        // The detach was answered before this keep-alive: its reply has reached the withdrawal,
        // which then must not have touched the call.
        test::await(m_transport->keepAlive(session));
        QVERIFY2(watched.untouchedSinceDestroyed(), "the withdrawal wrote into the call after it was gone");
    }

    void leavingWhileAShareStartsLeavesNoShare()
    {
        joined();
        test::await(m_call->publishLocalMedia(false));
        bool failed = false;
        // The coroutine takes the call and the flag as parameters and captures nothing. The lambda
        // is a temporary that is gone after this statement, and captures would go with it while
        // the coroutine is still suspended. Parameters live in the coroutine's own frame, and the
        // flag outlasts the wait below.
        [](JanusVideoroomCall *call, bool &failed) -> QCoro::Task<> {
            try {
                co_await call->startScreenShare();
            } catch (const ScreenShareUnsupportedError &) {
                failed = true;
            }
        }(m_call.get(), failed);
        // The share waits for its handle; the call leaves meanwhile.
        test::await(m_call->leave());
        // Leaving must not strand the caller that is still waiting for its share: it gets a
        // ScreenShareUnsupportedError instead of waiting for ever.
        QVERIFY(QTest::qWaitFor([&] { return failed; }, 5000));
        QVERIFY(!m_call->screenStream());
        QVERIFY(!m_call->screenConnection());
        QVERIFY(!m_call->screenHandle());
    }

    void renewedCredentialsServeLaterConnections()
    {
        joined();
        // The new token goes straight to the transport, so requests made from now on carry it
        // without a new join.
        m_call->updateJoinToken(QStringLiteral("join-token-2"));
        QCOMPARE(m_transport->token(), std::optional<QString>(QStringLiteral("join-token-2")));
        m_call->updateTurnCredentials(
            {QStringLiteral("turn:relay.example:3478")}, QStringLiteral("u2"), QStringLiteral("c2"));
        const QList<webrtc::IceServer> servers = m_call->config().iceServers();
        QCOMPARE(servers.size(), 1);
        // One address given becomes two: the call adds a variant that reaches the relay over TCP,
        // for networks that let no UDP through.
        QCOMPARE(servers.first().urls,
            (QStringList{
                QStringLiteral("turn:relay.example:3478"), QStringLiteral("turn:relay.example:3478?transport=tcp")}));
        QCOMPARE(servers.first().username, QStringLiteral("u2"));
        QCOMPARE(servers.first().credential, QStringLiteral("c2"));
        // Leaves only requests made after the renewal, so the first configure request must show
        // the second token.
        m_gateway->clear();
        test::await(m_call->publishLocalMedia(false));
        QCOMPARE(m_gateway->messages(QStringLiteral("configure")).first().json.value(QLatin1String("token")).toString(),
            QStringLiteral("join-token-2"));
    }

    void leaveReleasesEverythingOnce()
    {
        QSignalSpy closed(m_call.get(), &JanusVideoroomCall::streamsClosed);
        QSignalSpy transportClosed(m_transport.get(), &JanusTransport::transportStateClosed);
        const qint64 session = joined(QJsonArray{publisher(21, QStringLiteral("u21"))});
        test::await(m_call->publishLocalMedia(false));
        QVERIFY(QTest::qWaitFor([&] { return !m_call->subscribedFeeds().isEmpty(); }, 3000));
        // Becomes null when the stream is really deleted. localStream() returning nothing shows
        // only that the call no longer points to it, so both are checked, and the deletion is
        // given a moment in the event loop.
        QPointer<webrtc::MediaStream> local = m_call->localStream();
        // The destroy request fails: leave goes on to the end anyway.
        m_gateway->scriptPost(QStringLiteral("destroy"), Gateway::Answer{500, {}, false});
        test::await(m_call->leave());
        QCOMPARE(m_gateway->posts(QStringLiteral("destroy")).size(), 1);
        // The request is addressed to the session alone, with no handle after it, so one request
        // ends the session together with its handles.
        QCOMPARE(m_gateway->posts(QStringLiteral("destroy")).first().segments, QStringList{QString::number(session)});
        QCOMPARE(closed.count(), 1);
        QCOMPARE(transportClosed.count(), 1);
        QCOMPARE(m_call->phase(), JanusCallPhase::closed);
        QVERIFY(!m_call->sessionId());
        QVERIFY(!m_call->localStream());
        QVERIFY(QTest::qWaitFor([&] { return local.isNull(); }, 1000));
        // Polling must stop although the destroy request failed, or the transport would go on
        // asking for events of a session that nobody uses.
        QVERIFY(!m_transport->isPolling(session));
        // A second leave sends nothing.
        const int requests = m_gateway->requests().size();
        test::await(m_call->leave());
        QCOMPARE(m_gateway->requests().size(), requests);
        QCOMPARE(closed.count(), 1);
    }

    void leaveWithoutSession()
    {
        // Listeners wait for streamsClosed to tidy up, so it is sent even when there was never a
        // session. The gateway, which knows nothing of this call, must hear nothing.
        QSignalSpy closed(m_call.get(), &JanusVideoroomCall::streamsClosed);
        test::await(m_call->leave());
        QCOMPARE(closed.count(), 1);
        QVERIFY(m_gateway->requests().isEmpty());
        QCOMPARE(m_call->phase(), JanusCallPhase::closed);
    }
};

VESK_TEST_MAIN(VideoroomCallTest)
#include "tst_videoroom_call.moc"
