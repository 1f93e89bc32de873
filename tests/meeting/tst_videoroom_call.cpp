// The video-room call against a scripted gateway: joining, publishing, the dispatch of the
// gateway's events, remote feed bookkeeping, the layer choice and leaving. Descriptions are real
// (made by the engine), media does not flow.

#include "await.h"
#include "features/meeting/vesk_janus/janus_videoroom_call.h"
#include "features/meeting/vesk_janus/transport/gateway_http_client.h"
#include "features/meeting/vesk_janus/transport/janus_error.h"
#include "features/meeting/vesk_janus/transport/long_poll_http_transport.h"
#include "features/meeting/vesk_webrtc/media_stream.h"
#include "features/meeting/vesk_webrtc/peer_connection.h"
#include "media_test_support.h"
#include "scripted_gateway.h"
#include "test_main.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::janus;
using namespace std::chrono_literals;
using Gateway = test::ScriptedGateway;

namespace {

constexpr qint64 room = 1234;

QJsonObject pluginEvent(qint64 sender, const QJsonObject &data, const QString &janus = QStringLiteral("event"))
{
    return QJsonObject{{QStringLiteral("janus"), janus}, {QStringLiteral("sender"), sender},
        {QStringLiteral("plugindata"),
            QJsonObject{
                {QStringLiteral("plugin"), QStringLiteral("janus.plugin.videoroom")}, {QStringLiteral("data"), data}}}};
}

QJsonObject publisher(qint64 id, const QString &display, const QJsonArray &streams = {})
{
    QJsonObject entry{{QStringLiteral("id"), id}, {QStringLiteral("display"), display}};
    if (!streams.isEmpty())
        entry.insert(QStringLiteral("streams"), streams);
    return entry;
}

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

} // namespace

class VideoroomCallTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Gateway> m_gateway;
    std::unique_ptr<LongPollHttpTransport> m_transport;
    std::unique_ptr<JanusVideoroomCall> m_call;
    webrtc::SessionDescription m_offer;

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
        test::await(m_call->join());
        const qint64 session = *m_call->sessionId();
        m_gateway->push(session,
            pluginEvent(*m_call->publisherHandle(),
                QJsonObject{{QStringLiteral("videoroom"), QStringLiteral("joined")}, {QStringLiteral("id"), 7},
                    {QStringLiteral("publishers"), publishers}}));
        return session;
    }

    // The gateway answers subscriber joins with its offer at once.
    void offerInSubscriberJoinReplies()
    {
        m_gateway->setMessageHandler([this](const Gateway::Request &request) -> std::optional<QJsonObject> {
            if (request.request() != QLatin1String("join")
                || request.message().value(QLatin1String("ptype")) != QLatin1String("subscriber"))
                return std::nullopt;
            return QJsonObject{
                {QStringLiteral("janus"), QStringLiteral("event")}, {QStringLiteral("jsep"), jsepOf(m_offer)}};
        });
    }

    bool settle(int ms = 150)
    {
        QTest::qWait(ms);
        return true;
    }

private slots:
    void initTestCase()
    {
        test::silenceAudioOutput();
        m_offer = subscriberOffer();
    }

    void init()
    {
        m_gateway = std::make_unique<Gateway>();
        QVERIFY(m_gateway->start());
        m_gateway->setPollHold(200ms);
        m_transport = std::make_unique<LongPollHttpTransport>(
            std::make_unique<GatewayHttpClient>(m_gateway->url().toString(), 15s, 60s));
        m_call = std::make_unique<JanusVideoroomCall>(config(), m_transport.get(), test::testSourceCapture());
    }

    void cleanup()
    {
        if (m_call && !m_call->hasLeft())
            test::await(m_call->leave());
        m_call.reset();
        m_transport.reset();
        m_gateway.reset();
    }

    void joinSendsOneOfEachAndSetsTheToken()
    {
        QSignalSpy phases(m_call.get(), &JanusVideoroomCall::phaseChanged);
        auto first = m_call->join();
        auto second = m_call->join();
        test::await(std::move(first));
        test::await(std::move(second));
        test::await(m_call->join());
        QCOMPARE(m_gateway->posts(QStringLiteral("create")).size(), 1);
        QCOMPARE(m_gateway->posts(QStringLiteral("attach")).size(), 1);
        const QList<Gateway::Request> joins = m_gateway->messages(QStringLiteral("join"));
        QCOMPARE(joins.size(), 1);
        QCOMPARE(joins.first().message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("join")},
                {QStringLiteral("ptype"), QStringLiteral("publisher")}, {QStringLiteral("room"), room},
                {QStringLiteral("display"), QStringLiteral("u1")}}));
        QCOMPARE(joins.first().json.value(QLatin1String("token")).toString(), QStringLiteral("join-token"));
        QCOMPARE(m_transport->token(), std::optional<QString>(QStringLiteral("join-token")));
        QCOMPARE(m_call->phase(), JanusCallPhase::connected);
        QCOMPARE(phases.last().first().value<JanusCallPhase>(), JanusCallPhase::connected);
    }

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
        QVERIFY(QTest::qWaitFor([&] { return m_call->ownFeedId() == 7; }, 3000));
        const qint64 handle = *m_call->publisherHandle();
        const auto talkingEvent = [handle](const QString &kind, qint64 id) {
            return pluginEvent(handle, QJsonObject{{QStringLiteral("videoroom"), kind}, {QStringLiteral("id"), id}});
        };
        m_gateway->push(session, talkingEvent(QStringLiteral("talking"), 99)); // unknown: nothing
        m_gateway->push(session, talkingEvent(QStringLiteral("talking"), 7)); // our own feed
        m_gateway->push(session, talkingEvent(QStringLiteral("stopped-talking"), 21));
        m_gateway->push(session,
            QJsonObject{{QStringLiteral("janus"), QStringLiteral("slowlink")}, {QStringLiteral("sender"), handle}});
        m_gateway->push(session,
            QJsonObject{{QStringLiteral("janus"), QStringLiteral("slowlink")}, {QStringLiteral("sender"), handle},
                {QStringLiteral("uplink"), true}});
        m_gateway->push(session,
            QJsonObject{{QStringLiteral("janus"), QStringLiteral("hangup")}, {QStringLiteral("sender"), handle}});
        QVERIFY(QTest::qWaitFor([&] { return quality.size() >= 2; }, 3000));
        settle();
        QCOMPARE(talking, QList<JanusTalking>({{QStringLiteral("u1"), true}, {QStringLiteral("u21"), false}}));
        QCOMPARE(quality, QList<ConnectionQualitySignal>({{false}, {true}}));
        // A hang-up of our own publisher changes nothing.
        QCOMPARE(gone.count(), 0);
        QCOMPARE(m_call->phase(), JanusCallPhase::connected);
    }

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
        settle();
        QCOMPARE(m_gateway->posts(QStringLiteral("attach")).size(), 2); // publisher and feed 21
        const QList<Gateway::Request> joins = m_gateway->messages(QStringLiteral("join"));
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
        QVERIFY(QTest::qWaitFor([&] { return !m_gateway->messages(QStringLiteral("start")).isEmpty(); }, 5000));
        QJsonObject offerEvent{{QStringLiteral("janus"), QStringLiteral("event")},
            {QStringLiteral("sender"), subscription}, {QStringLiteral("jsep"), jsepOf(m_offer)}};
        m_gateway->push(session, offerEvent);
        settle(300);
        const QList<Gateway::Request> starts = m_gateway->messages(QStringLiteral("start"));
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().handle(), subscription);
        QCOMPARE(starts.first().message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("start")}, {QStringLiteral("room"), room}}));
        const QJsonObject answer = starts.first().json.value(QLatin1String("jsep")).toObject();
        QCOMPARE(answer.value(QLatin1String("type")).toString(), QStringLiteral("answer"));
        QVERIFY(answer.value(QLatin1String("sdp")).toString().contains(QLatin1String("a=recvonly")));
        QCOMPARE(m_call->subscriberConnection(21)->signalingState(), webrtc::SignalingState::stable);
    }

    void laterListsAskOnlyForNewStreams()
    {
        const QJsonArray first{stream(QStringLiteral("audio"), QStringLiteral("a0")),
            stream(QStringLiteral("video"), QStringLiteral("v1"))};
        const qint64 session = joined(QJsonArray{publisher(21, QStringLiteral("u21"), first)});
        QVERIFY(QTest::qWaitFor([&] { return m_call->subscriberHandle(21).has_value(); }, 3000));
        const qint64 handle = *m_call->publisherHandle();
        // Same mids, same count: nothing. Same mids, another count: nothing sent either.
        m_gateway->push(session, publishersEvent(handle, QJsonArray{publisher(21, QStringLiteral("u21"), first)}));
        QJsonArray withDuplicate = first;
        withDuplicate.append(stream(QStringLiteral("data"), QString()));
        m_gateway->push(
            session, publishersEvent(handle, QJsonArray{publisher(21, QStringLiteral("u21"), withDuplicate)}));
        // One more mid: a subscribe request for that mid alone.
        QJsonArray more = first;
        more.append(stream(QStringLiteral("video"), QStringLiteral("v2"), QStringLiteral("screen")));
        m_gateway->push(session, publishersEvent(handle, QJsonArray{publisher(21, QStringLiteral("u21"), more)}));
        QVERIFY(QTest::qWaitFor([&] { return !m_gateway->messages(QStringLiteral("subscribe")).isEmpty(); }, 3000));
        settle();
        const QList<Gateway::Request> subscribes = m_gateway->messages(QStringLiteral("subscribe"));
        QCOMPARE(subscribes.size(), 1);
        QCOMPARE(subscribes.first().handle(), *m_call->subscriberHandle(21));
        QCOMPARE(subscribes.first().message().value(QLatin1String("streams")).toArray(),
            QJsonArray{QJsonObject({{QStringLiteral("feed"), 21}, {QStringLiteral("mid"), QStringLiteral("v2")}})});
    }

    void departuresRemoveFeeds()
    {
        const qint64 session
            = joined(QJsonArray{publisher(21, QStringLiteral("u21")), publisher(22, QStringLiteral("u22"))});
        QVERIFY(QTest::qWaitFor([&] { return m_call->subscribedFeeds().size() == 2; }, 3000));
        QSignalSpy gone(m_call.get(), &JanusVideoroomCall::remoteGone);
        const qint64 handle = *m_call->publisherHandle();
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
        bool detached = false;
        for (const Gateway::Request &detach : m_gateway->posts(QStringLiteral("detach")))
            detached = detached || detach.handle() == subscription21;
        QVERIFY(detached);
    }

    void aPublisherWithoutIdEndsTheList()
    {
        joined(QJsonArray{publisher(21, QStringLiteral("u21")),
            QJsonObject{{QStringLiteral("display"), QStringLiteral("x")}}, publisher(23, QStringLiteral("u23"))});
        QVERIFY(QTest::qWaitFor([&] { return !m_call->subscribedFeeds().isEmpty(); }, 3000));
        settle();
        QCOMPARE(m_call->subscribedFeeds(), QList<qint64>{21});
    }

    void layerChoice()
    {
        joined(QJsonArray{publisher(21, QStringLiteral("u21")), publisher(22, QStringLiteral("u22"))});
        QVERIFY(QTest::qWaitFor([&] { return m_call->subscribedFeeds().size() == 2; }, 3000));
        test::await(m_call->setPreferredSubstream(7));
        QCOMPARE(m_call->preferredSubstream(), 2);
        QVERIFY(m_gateway->messages(QStringLiteral("configure")).isEmpty());
        test::await(m_call->setPreferredSubstream(-3));
        QCOMPARE(m_call->preferredSubstream(), 0);
        QList<Gateway::Request> configures = m_gateway->messages(QStringLiteral("configure"));
        QCOMPARE(configures.size(), 2);
        QCOMPARE(configures.at(0).handle(), *m_call->subscriberHandle(m_call->subscribedFeeds().at(0)));
        QCOMPARE(configures.at(1).handle(), *m_call->subscriberHandle(m_call->subscribedFeeds().at(1)));
        QCOMPARE(configures.at(0).message().value(QLatin1String("substream")).toInt(), 0);
        test::await(m_call->setPreferredSubstream(0));
        QCOMPARE(m_gateway->messages(QStringLiteral("configure")).size(), 2);
    }

    void aNewSubscriptionAsksForTheChosenLayer()
    {
        offerInSubscriberJoinReplies();
        test::await(m_call->join());
        test::await(m_call->setPreferredSubstream(1));
        m_gateway->push(*m_call->sessionId(),
            publishersEvent(*m_call->publisherHandle(), QJsonArray{publisher(21, QStringLiteral("u21"))}));
        QVERIFY(QTest::qWaitFor([&] { return !m_gateway->messages(QStringLiteral("configure")).isEmpty(); }, 5000));
        const Gateway::Request configure = m_gateway->messages(QStringLiteral("configure")).first();
        QCOMPARE(configure.handle(), *m_call->subscriberHandle(21));
        QCOMPARE(configure.message(),
            QJsonObject({{QStringLiteral("request"), QStringLiteral("configure")}, {QStringLiteral("substream"), 1}}));
    }

    void leaveReleasesEverythingOnce()
    {
        QSignalSpy closed(m_call.get(), &JanusVideoroomCall::streamsClosed);
        QSignalSpy transportClosed(m_transport.get(), &JanusTransport::transportStateClosed);
        const qint64 session = joined(QJsonArray{publisher(21, QStringLiteral("u21"))});
        test::await(m_call->publishLocalMedia(false));
        QVERIFY(QTest::qWaitFor([&] { return !m_call->subscribedFeeds().isEmpty(); }, 3000));
        QPointer<webrtc::MediaStream> local = m_call->localStream();
        // The destroy request fails: leave goes on to the end anyway.
        m_gateway->scriptPost(QStringLiteral("destroy"), Gateway::Answer{500, {}, false});
        test::await(m_call->leave());
        QCOMPARE(m_gateway->posts(QStringLiteral("destroy")).size(), 1);
        QCOMPARE(m_gateway->posts(QStringLiteral("destroy")).first().segments, QStringList{QString::number(session)});
        QCOMPARE(closed.count(), 1);
        QCOMPARE(transportClosed.count(), 1);
        QCOMPARE(m_call->phase(), JanusCallPhase::closed);
        QVERIFY(!m_call->sessionId());
        QVERIFY(!m_call->localStream());
        QVERIFY(QTest::qWaitFor([&] { return local.isNull(); }, 1000));
        QVERIFY(!m_transport->isPolling(session));
        // A second leave sends nothing.
        const int requests = m_gateway->requests().size();
        test::await(m_call->leave());
        QCOMPARE(m_gateway->requests().size(), requests);
        QCOMPARE(closed.count(), 1);
    }

    void leaveWithoutSession()
    {
        QSignalSpy closed(m_call.get(), &JanusVideoroomCall::streamsClosed);
        test::await(m_call->leave());
        QCOMPARE(closed.count(), 1);
        QVERIFY(m_gateway->requests().isEmpty());
        QCOMPARE(m_call->phase(), JanusCallPhase::closed);
    }
};

VESK_TEST_MAIN(VideoroomCallTest)
#include "tst_videoroom_call.moc"
