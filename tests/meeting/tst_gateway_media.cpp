// The media client against the real gateway, in two network namespaces of its own (see
// GatewayLab): sessions, the long poll, publishing with simulcast, subscribing and decoding.

#include "await.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "gateway_lab.h"
#include "media/vesk_janus/janus_videoroom_call.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/janus_error.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"
#include "media/vesk_webrtc/device_monitor.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media_test_support.h"
#include "test_devices.h"
#include "test_main.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using namespace vesk;
using namespace vesk::janus;
using namespace std::chrono_literals;
using meeting::CallMediaTicket;

namespace {

using ElementRef = std::unique_ptr<GstElement, webrtc::GstObjectUnref>;

// Every event of one session, as the test saw them.
class EventLog : public QObject {
public:
    // The log starts with construction: what the session reported earlier is not in it. It
    // therefore has to be built after the session exists and before the request whose event is
    // awaited. The log is also the connection's context object, so the handler goes when the log
    // does.
    EventLog(JanusTransport *transport, qint64 session)
    {
        connect(transport->events(session), &JanusEventStream::event, this,
            [this](const QJsonObject &event) { events << event; });
    }

    bool has(const std::function<bool(const QJsonObject &)> &match) const
    {
        // Searches the whole log rather than the newest entry, so an event that came before the
        // wait began still counts. That spares callers a race between sending a request and
        // starting to wait for its event.
        return std::any_of(events.cbegin(), events.cend(), match);
    }
    bool waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = 10000) const
    {
        // Runs the event loop while waiting, which is what lets further events reach the log.
        // Returns as soon as one matches, or false once the time is up.
        return QTest::qWaitFor([&] { return has(match); }, timeoutMs);
    }

    // In order of arrival; nothing is removed while the log lives.
    QList<QJsonObject> events;
};

// Matches events by their "janus" value and, if given, by the handle that sent them. The arguments
// are copied into the returned function, so it may outlive them. An event without a sender reads
// as 0 and does not match a real handle.
std::function<bool(const QJsonObject &)> janusIs(const QString &janus, std::optional<qint64> sender = std::nullopt)
{
    return [janus, sender](const QJsonObject &event) {
        return event.value(QLatin1String("janus")).toString() == janus
            && (!sender || event.value(QLatin1String("sender")).toInteger() == *sender);
    };
}

// The gateway's notice that media of one kind arrives from the peer behind `sender`. The same
// event is also sent when media stops, with "receiving" false; that one does not match, nor does
// one that lacks the field.
std::function<bool(const QJsonObject &)> mediaReceived(const QString &type, qint64 sender)
{
    return [type, sender](const QJsonObject &event) {
        return event.value(QLatin1String("janus")).toString() == QLatin1String("media")
            && event.value(QLatin1String("sender")).toInteger() == sender
            && event.value(QLatin1String("type")).toString() == type
            && event.value(QLatin1String("receiving")).toBool();
    };
}

std::function<bool(const QJsonObject &)> substreamIs(int substream, qint64 sender)
{
    // Matches the plugin event naming the simulcast layer now relayed on one subscription. Missing
    // "plugindata" or "data" gives empty objects, so unrelated events pass through without a
    // special case.
    return [substream, sender](const QJsonObject &event) {
        const QJsonObject data
            = event.value(QLatin1String("plugindata")).toObject().value(QLatin1String("data")).toObject();
        // Layer 0 is a valid answer, so absence needs a value of its own. With the usual default
        // of 0, an event without "substream" would match a wait for layer 0; with -1 it matches
        // none of 0, 1 and 2.
        return event.value(QLatin1String("sender")).toInteger() == sender
            && data.value(QLatin1String("substream")).toInt(-1) == substream;
    };
}

// Every nicesrc and nicesink agent of a peer connection's pipeline has UPnP off.
bool upnpOffEverywhere(webrtc::PeerConnection *connection, int *agents)
{
    // The parent comes with a reference of its own, released at the end of this function. It is
    // the pipeline around webrtcbin, the starting point for the search.
    GstElement *pipeline = GST_ELEMENT(gst_element_get_parent(connection->webrtcbin()));
    // Recursion is needed because the ICE elements sit in bins nested inside webrtcbin, not
    // directly in the pipeline.
    GstIterator *iterator = gst_bin_iterate_recurse(GST_BIN(pipeline));
    // One value serves the whole walk. Each step stores an element together with a reference, and
    // the reset at the end of the loop body drops it before the next step writes again.
    GValue item = G_VALUE_INIT;
    bool allOff = true;
    *agents = 0;
    while (gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        GstElement *element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory *factory = gst_element_get_factory(element);
        // An element made without a factory gets an empty name, which matches neither of the two
        // wanted ones.
        const gchar *name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
        if (g_strcmp0(name, "nicesrc") == 0 || g_strcmp0(name, "nicesink") == 0) {
            GObject *agent = nullptr;
            g_object_get(element, "agent", &agent, nullptr);
            if (agent) {
                // Starts as TRUE so that an agent which does not fill in the property counts as
                // having UPnP on, and the check fails instead of passing by accident.
                gboolean upnp = TRUE;
                g_object_get(agent, "upnp", &upnp, nullptr);
                allOff = allOff && !upnp;
                // Counted because the result is also true when no agent was found. A caller has to
                // check that the count is above zero, or the answer proves nothing.
                ++*agents;
                // Reading an object property hands out a new reference, which is released here.
                g_object_unref(agent);
            }
        }
        g_value_reset(&item);
    }
    gst_iterator_free(iterator);
    gst_object_unref(pipeline);
    return allOff;
}

} // namespace

// Runs its tests against one gateway, started before the first and stopped after the last. Each
// test takes its own room, so participants of one do not appear in another. Failed requests
// surface as exceptions from await(), which is why each test body runs inside failOnException().
class GatewayMediaTest : public QObject {
    Q_OBJECT

    test::GatewayLab m_lab;
    // Index of the next room to hand out. It is not reset between tests, which keeps their rooms
    // apart.
    int m_nextRoom = 0;
    // Counts the publishers created with `alone`; its parity chooses the spelling of the gateway's
    // host.
    int m_alone = 0;

    // Qt keeps at most six connections per host, and each long poll holds one for up to 30 s:
    // with ten participants in this process, requests would wait behind idle polls. The same
    // gateway written as an IPv4-mapped IPv6 address is another host to Qt, with six more.
    QString otherSpellingOfTheGateway() const
    {
        // Only the host changes; scheme, port and path stay as the lab gave them. The prefix makes
        // sense only before an IPv4 host, so the lab's URL has to carry one in numeric form.
        QUrl url = m_lab.gatewayUrl();
        url.setHost(QStringLiteral("::ffff:") + url.host());
        return url.toString();
    }

    // The transport owns its HTTP client, so a test has one object to keep alive. Calls receive
    // the transport as a plain pointer and do not own it: declare the transport before the call,
    // so that the call is destroyed first.
    std::unique_ptr<LongPollHttpTransport> newTransport(std::optional<QString> address = std::nullopt)
    {
        return std::make_unique<LongPollHttpTransport>(
            std::make_unique<GatewayHttpClient>(address.value_or(m_lab.gatewayUrl().toString()), 15s, 60s));
    }

    // Leaves the other settings at their defaults. The display matters beyond decoration:
    // receivers get it back with each stream, and the tests recognise publishers by it.
    JanusJoinConfig config(qint64 room, const QString &display)
    {
        JanusJoinConfig join;
        join.room = room;
        join.display = display;
        return join;
    }

    // Each call uses up a number, so a test calls this once and passes the result to all its
    // participants. Calling it per participant would put them in different rooms.
    qint64 freshRoom() { return test::GatewayLab::room(m_nextRoom++); }

    // Every stream a call received, in order.
    static std::shared_ptr<QList<JanusRemoteStream>> collect(JanusVideoroomCall *call)
    {
        // Shared between the caller and the handler: the list stays valid whichever of them goes
        // first, and it can be moved around in a struct without breaking the handler.
        auto streams = std::make_shared<QList<JanusRemoteStream>>();
        // Connect before join(): streams announced while the call is joining would otherwise be
        // missed.
        connect(call, &JanusVideoroomCall::remoteStream, call,
            [streams](const JanusRemoteStream &stream) { *streams << stream; });
        return streams;
    }

    // The first track of the wanted kind, optionally of one feed only. Returns null while there is
    // none, so the call can serve directly as the condition of a wait.
    static webrtc::MediaStreamTrack *firstTrack(
        const QList<JanusRemoteStream> &streams, bool video, std::optional<qint64> feed = std::nullopt)
    {
        for (const JanusRemoteStream &stream : streams) {
            // With a presenter's microphone, camera and screen in the list, asking for video of
            // the screen's feed skips the first as audio and the second by its feed, and takes the
            // third. Entries without a stream are passed over before anything is read from them.
            if (!stream.stream || stream.isVideo != video || (feed && stream.feed != *feed))
                continue;
            const QList<webrtc::MediaStreamTrack *> tracks
                = video ? stream.stream->videoTracks() : stream.stream->audioTracks();
            // A stream may be announced without a track of this kind; the search then goes on with
            // the next entry instead of giving up.
            if (!tracks.isEmpty())
                return tracks.first();
        }
        return nullptr;
    }

    // Builds by hand the ticket the facade needs to join. Its lifetime of 600 seconds is well
    // beyond the longest single wait in these tests, 60 seconds.
    CallMediaTicket ticketFor(qint64 room, const QString &participant) const
    {
        CallMediaTicket ticket;
        ticket.janusRoomId = room;
        ticket.participantUserId = participant;
        ticket.ttlSeconds = 600;
        return ticket;
    }

    // Unlike a bare call, the facade is given the gateway's address rather than a transport, so
    // the caller has no transport to keep alive for it. Camera and screen come from test sources.
    std::unique_ptr<meeting::JanusMeetingMedia> newMedia() const
    {
        return std::make_unique<meeting::JanusMeetingMedia>(m_lab.gatewayUrl().toString(),
            meeting::JanusMeetingMedia::Engine{
                test::testSourceCapture(QSize(320, 180), 10), test::testScreenCapture(), std::nullopt, std::nullopt});
    }

    // A publisher of small test pictures and a tone in `room`; when many take part (`alone`), it
    // receives nobody, and every other one reaches the gateway under its other spelling.
    std::pair<std::unique_ptr<LongPollHttpTransport>, std::unique_ptr<JanusVideoroomCall>> publisherIn(
        qint64 room, const QString &display, bool alone = false)
    {
        // Every other one under the other spelling: each host keeps a free connection for requests.
        const bool otherSpelling = alone && m_alone++ % 2 == 0;
        // With nine publishers, counts 0, 2, 4, 6 and 8 take the other spelling and 1, 3, 5 and 7
        // the plain one. The facade that joins them uses the plain one as well, so each host
        // carries five polls and has one of its six connections free. Without `alone` the count
        // does not move.
        auto transport = newTransport(otherSpelling ? std::make_optional(otherSpellingOfTheGateway()) : std::nullopt);
        auto call = std::make_unique<JanusVideoroomCall>(
            config(room, display), transport.get(), test::testSourceCapture(QSize(160, 96), 10));
        // Many publishers in one room: each only publishes, or this process would decode them all
        // for each of them.
        call->setReceivesOthers(!alone);
        // Each new publisher is received by every one before it: the room grows busy.
        test::await(call->join(), 30000);
        // Publishing needs the joined session, so it waits for join() to finish. If either fails,
        // the exception leaves this function and ends the test that called it.
        test::await(call->publishLocalMedia(true), 30000);
        // The order of the pair matters: its second member is destroyed first, so the call goes
        // before the transport it points to. Moving the owners does not move the objects, and that
        // pointer stays valid.
        return {std::move(transport), std::move(call)};
    }

    // Joins `room` through the facade, waits for decoded pictures of `feed`, and leaves. `ownFeed`
    // receives the feed the facade published meanwhile.
    static void joinWatchAndLeave(meeting::JanusMeetingMedia &media, const CallMediaTicket &ticket, qint64 feed,
        std::optional<qint64> *ownFeed = nullptr)
    {
        // Filled by the handler below, which is connected before joining so that participants
        // announced during the join are not lost.
        QList<meeting::RemoteMedia> received;
        QMetaObject::Connection collecting = connect(&media, &meeting::MeetingMedia::remotes, &media,
            [&received](const meeting::RemoteMedia &remote) { received << remote; });
        // The checks in here return from this function only. A caller that repeats it has to ask
        // QTest::currentTestFailed() to know whether to go on.
        QVERIFY(test::await(media.connect(ticket, true, true)));
        webrtc::MediaStreamTrack *video = nullptr;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // Looked up afresh on each try, since the list grows while waiting. If
                         // the feed was announced more than once, the latest entry with a video
                         // track wins.
                         for (const meeting::RemoteMedia &remote : std::as_const(received))
                             if (remote.feed == feed && remote.stream && remote.stream->firstVideoTrack())
                                 video = remote.stream->firstVideoTrack();
                         return video && video->frameCount() >= 3;
                     },
                     30000),
            "no picture of the other participant");
        // The handler writes into a local list while the facade lives on for the next cycle, so
        // the connection has to end here rather than with the facade.
        disconnect(collecting);
        // Read before leaving, because the facade has no call afterwards. Without a feed of its
        // own, the caller's value stays empty.
        if (ownFeed && media.call())
            *ownFeed = media.call()->ownFeedId();
        test::await(media.leave());
    }

private slots:
    void initTestCase()
    {
        VESK_START_GATEWAY_LAB(m_lab, "media tests");
        test::silenceAudioOutput();
        // When the gateway's events answered each poll, and after how long: what a failed wait
        // for an event needs to be read.
        QLoggingCategory::setFilterRules(QStringLiteral("vesk.janus.LongPollHttpTransport.debug=true"));
    }

    // Qt Test runs this after the last test even when some failed, so the gateway does not outlive
    // the run.
    void cleanupTestCase() { m_lab.stop(); }

    // Exercises the transport alone, without a call or any media. Each step needs the result of
    // the one before: the session gives the handle, and the handle takes the message.
    void transportSessionLifecycle()
    {
        test::failOnException([&] {
            auto transport = newTransport();
            const qint64 session = test::await(transport->createSession());
            // Listening starts before the join request goes out, so its answer cannot slip by.
            EventLog log(transport.get(), session);
            const qint64 handle
                = test::await(transport->attachPlugin(session, QStringLiteral("janus.plugin.videoroom"), std::nullopt));
            const QJsonObject join{{QStringLiteral("request"), QStringLiteral("join")},
                {QStringLiteral("ptype"), QStringLiteral("publisher")}, {QStringLiteral("room"), freshRoom()},
                {QStringLiteral("display"), QStringLiteral("lifecycle")}};
            // The acknowledgement only says that the gateway accepted the request. It does not
            // tell whether the room let the participant in.
            const QJsonObject ack = test::await(transport->send(session, handle, join, std::nullopt));
            QCOMPARE(ack.value(QLatin1String("janus")).toString(), QStringLiteral("ack"));
            // The answer comes on the long poll.
            QVERIFY(log.waitFor([handle](const QJsonObject &event) {
                // The wanted event has this handle as its sender and "joined" at plugindata, data,
                // videoroom. Checking the sender ties the answer to the handle that asked.
                return event.value(QLatin1String("sender")).toInteger() == handle
                    && event.value(QLatin1String("plugindata"))
                           .toObject()
                           .value(QLatin1String("data"))
                           .toObject()
                           .value(QLatin1String("videoroom"))
                    == QLatin1String("joined");
            }));
            test::await(transport->keepAlive(session));
            test::await(transport->detachPlugin(session, handle, std::nullopt));
            // Has to be set up before the session is destroyed: afterwards the transport no longer
            // hands out the session's events, as the last check shows.
            QSignalSpy closed(transport->events(session), &JanusEventStream::closed);
            test::await(transport->destroySession(session));
            // Compared without a wait: the stream has to report its end by the time
            // destroySession() completes, and exactly once.
            QCOMPARE(closed.count(), 1);
            // Asking for the events of an ended session is an error of the caller and throws,
            // rather than giving a stream that stays silent.
            QVERIFY_THROWS_EXCEPTION(JanusStateError, transport->events(session));
        });
    }

    void destroyedSessionIsRecognisedAtOnce()
    {
        test::failOnException([&] {
            auto transport = newTransport();
            // Short pauses between polls, so that several refusals fit into the few seconds this
            // test waits.
            transport->setRetryDelays(50ms, 200ms);
            const qint64 session = test::await(transport->createSession());
            QSignalSpy states(transport.get(), &JanusTransport::transportStateChanged);
            // Another client of the same gateway ends the session before its first poll.
            auto other = newTransport();
            // A session is addressed by its id alone, so a transport that did not create it can
            // end it. The first transport is not told and still believes in it.
            test::await(other->destroySession(session));
            try {
                test::await(transport->keepAlive(session));
                // Reached only if keepAlive() did not throw.
                QFAIL("a keep-alive for a destroyed session was accepted");
            } catch (const JanusError &error) {
                // The exact code is compared because other failures throw as well, and they must
                // not pass for a recognised lost session.
                QCOMPARE(error.code(), 458);
            }
            // The poll is refused too (this gateway answers it with a bare 404): the transport says
            // so at the first refusal, and keeps polling, spaced out, until its owner gives up.
            EventLog log(transport.get(), session);
            // Nothing asked for this session's events before the log did. The wait covers the
            // first poll and the refusal it gets.
            QVERIFY(QTest::qWaitFor([&] { return states.count() >= 1; }, 3000));
            QCOMPARE(states.first().first().value<JanusTransportState>(), JanusTransportState::disconnected);
            QVERIFY(transport->isPolling(session));
            // Shows why the state changed. Fewer failures than the threshold means the refusal
            // itself was recognised, and not that enough failed polls had added up.
            QVERIFY(transport->failureCount(session) < LongPollHttpTransport::failuresBeforeDisconnected);
            // Giving up has to work although the gateway no longer knows the session; it is what
            // stops the polling.
            test::await(transport->destroySession(session));
            QVERIFY(!transport->isPolling(session));
            // Later refusals and the final stop add no further change of state: the loss is
            // announced once.
            QCOMPARE(states.count(), 1);
        });
    }

    // The whole path of a picture: one call publishes, the gateway relays, a second call
    // subscribes and decodes. The event logs show the gateway's view of each step, so a failure
    // can be placed on one side or the other.
    void publishSubscribeAndDecode()
    {
        test::failOnException([&] {
            const qint64 room = freshRoom();
            auto publisherTransport = newTransport();
            JanusVideoroomCall publisher(
                config(room, QStringLiteral("u1")), publisherTransport.get(), test::testSourceCapture());
            QList<JanusTalking> talking;
            connect(&publisher, &JanusVideoroomCall::talking, this,
                [&talking](const JanusTalking &each) { talking << each; });
            test::await(publisher.join());
            QCOMPARE(publisher.phase(), JanusCallPhase::connected);
            // The session id exists only once join() is done, and the events of interest follow
            // publishing, so this is the moment to start the log.
            EventLog publisherLog(publisherTransport.get(), *publisher.sessionId());
            test::await(publisher.publishLocalMedia(true));
            const qint64 publisherHandle = *publisher.publisherHandle();
            // The gateway reports here that the peer connection is established. The next two
            // checks go further: packets of each kind really arrive over it.
            QVERIFY2(publisherLog.waitFor(janusIs(QStringLiteral("webrtcup"), publisherHandle)), "no webrtcup");
            QVERIFY(publisherLog.waitFor(mediaReceived(QStringLiteral("audio"), publisherHandle)));
            QVERIFY(publisherLog.waitFor(mediaReceived(QStringLiteral("video"), publisherHandle)));
            int agents = 0;
            QVERIFY(upnpOffEverywhere(publisher.publisherConnection(), &agents));
            // Without an agent the check above would hold trivially.
            QVERIFY(agents > 0);
            QVERIFY(publisher.ownFeedId());

            auto subscriberTransport = newTransport();
            JanusVideoroomCall subscriber(
                config(room, QStringLiteral("u2")), subscriberTransport.get(), test::testSourceCapture());
            QList<JanusRemoteStream> streams;
            connect(&subscriber, &JanusVideoroomCall::remoteStream, this,
                [&streams](const JanusRemoteStream &stream) { streams << stream; });
            QSignalSpy gone(&subscriber, &JanusVideoroomCall::remoteGone);
            test::await(subscriber.join());
            // Media is sent on a different handle than it is received on. The log takes in the
            // whole session, so the layer changes on the subscription further down are found in it
            // too.
            EventLog subscriberLog(subscriberTransport.get(), *subscriber.sessionId());
            test::await(subscriber.publishLocalMedia(false));

            // One audio and one video track of the publisher, camera not screen, named by display.
            QVERIFY(QTest::qWaitFor([&] { return streams.size() >= 2; }, 10000));
            // Exactly one feed, the publisher's: the subscriber publishes as well and must not
            // subscribe to itself.
            QCOMPARE(subscriber.subscribedFeeds(), QList<qint64>{*publisher.ownFeedId()});
            webrtc::MediaStream *received = nullptr;
            // Holds for each announced stream, audio and video alike. The stream that carries
            // video is kept for the decoding checks.
            for (const JanusRemoteStream &stream : std::as_const(streams)) {
                QCOMPARE(stream.feed, *publisher.ownFeedId());
                QCOMPARE(stream.display, QStringLiteral("u1"));
                QVERIFY(!stream.isScreen);
                QVERIFY(stream.stream);
                if (stream.isVideo)
                    received = stream.stream;
            }
            QVERIFY(received);
            webrtc::MediaStreamTrack *video = received->firstVideoTrack();
            QVERIFY(video);
            QVERIFY2(QTest::qWaitFor([&] { return video->frameCount() >= 10; }, 30000), "too few decoded frames");
            // The publisher's microphone is loud: the gateway says it talks (once, when it starts), and
            // the call names its own feed by its own display.
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             // Searches all notices so far, as the event may have come while the
                             // frames were being counted. An entry for "u1" with false does not
                             // satisfy it.
                             return talking.contains(JanusTalking{QStringLiteral("u1"), true});
                         },
                         10000),
                "no talking event");
            QVERIFY(video->currentFrame().isValid());

            // The gateway relays each of the three layers on request.
            const qint64 subscription = *subscriber.subscriberHandle(*publisher.ownFeedId());
            // Layer events carry the subscription's handle as their sender, not the publisher's.
            // For layer 1, the wait ends with an event from that handle whose "substream" is 1.
            for (int layer : {0, 1, 2}) {
                test::await(subscriber.setPreferredSubstream(layer));
                QVERIFY2(subscriberLog.waitFor(substreamIs(layer, subscription)),
                    qPrintable(QStringLiteral("substream %1 never relayed").arg(layer)));
            }

            // The publisher leaves: the subscriber drops the feed.
            const qint64 feed = *publisher.ownFeedId();
            test::await(publisher.leave());
            QVERIFY(QTest::qWaitFor([&] { return gone.count() >= 1; }, 10000));
            QCOMPARE(gone.first().first().toLongLong(), feed);
            QVERIFY(subscriber.subscribedFeeds().isEmpty());
            test::await(subscriber.leave());
        });
    }

    void muteSurvivesMicrophoneAndNoiseSuppressionChanges()
    {
        test::failOnException([&] {
            // The capture's own microphone source further down is silent, so whatever the listener
            // hears must come from one of these two devices. Being plugged before the monitor is
            // created, they are there when it starts.
            test::plugTestDevice(test::TestDeviceKind::microphone, QStringLiteral("lab/mic-a"), QStringLiteral("Mic A"),
                QStringLiteral("audiotestsrc is-live=true wave=sine freq=440"));
            test::plugTestDevice(test::TestDeviceKind::microphone, QStringLiteral("lab/mic-b"), QStringLiteral("Mic B"),
                QStringLiteral("audiotestsrc is-live=true wave=sine freq=660"));
            auto devices = std::make_shared<webrtc::DeviceMonitor>();
            auto capture = std::make_shared<webrtc::PipelineMediaCapture>(
                webrtc::PipelineMediaCapture::Sources{QStringLiteral("videotestsrc is-live=true"),
                    QStringLiteral("audiotestsrc is-live=true wave=silence")},
                devices);
            const qint64 room = freshRoom();
            auto speakerTransport = newTransport();
            JanusVideoroomCall speaker(config(room, QStringLiteral("speaker")), speakerTransport.get(), capture);
            test::await(speaker.join());
            // False here means that no running track was switched, since nothing is published yet.
            // The choice is still kept: publishing starts with this microphone, as the listener
            // hears below. The same call returns true once a track is live.
            QVERIFY(!test::await(speaker.selectAudioInput(QStringLiteral("audioinput:lab/mic-a"))));
            test::await(speaker.publishLocalMedia(false));

            auto listenerTransport = newTransport();
            JanusVideoroomCall listener(
                config(room, QStringLiteral("listener")), listenerTransport.get(), test::testSourceCapture());
            const auto streams = collect(&listener);
            test::await(listener.join());
            QVERIFY(QTest::qWaitFor([&] { return firstTrack(*streams, false); }, 10000));
            // Measures on the listener's side, after the gateway and the decoder, so it shows what
            // others hear and not what the speaker's track claims.
            const auto meter = test::LevelMeter::attach(firstTrack(*streams, false));
            // Above 2000 counts as heard and below 300 as silent. The gap between the two keeps
            // small residues of coding from tipping a check either way.
            QVERIFY2(QTest::qWaitFor([&] { return test::peakOver(*meter, 200) > 2000; }, 10000),
                "the microphone is not heard");

            // Fetches the tracks on each use, because changing the microphone replaces the track.
            // A pointer kept from the first mute would not reach the new one.
            const auto setMuted = [&](bool muted) {
                for (webrtc::MediaStreamTrack *track : speaker.localStream()->audioTracks())
                    track->setEnabled(!muted);
            };
            setMuted(true);
            // Sound already on its way still arrives after muting. Waiting for quiet here keeps it
            // out of the measurements that follow.
            QVERIFY(QTest::qWaitFor([&] { return test::peakOver(*meter, 200) < 300; }, 5000));

            // Kept for comparison only; it is not used as a track after the switch.
            webrtc::MediaStreamTrack *before = speaker.localStream()->audioTracks().first();
            QVERIFY(test::await(speaker.selectAudioInput(QStringLiteral("audioinput:lab/mic-b"))));
            QVERIFY(speaker.localStream()->audioTracks().first() != before);
            // The switch brings a new track, and it has to start out muted like the one it
            // replaces.
            QVERIFY(!speaker.localStream()->audioTracks().first()->enabled());
            // One longer measurement instead of a wait for quiet: a wait would pass as soon as the
            // sound fell, and a short burst at the moment of switching would go unnoticed.
            QVERIFY2(test::peakOver(*meter, 600) < 300, "the new microphone is heard although muted");
            QVERIFY(test::await(speaker.setNoiseSuppression(false)));
            QVERIFY2(test::peakOver(*meter, 600) < 300, "the microphone is heard after noise suppression changed");

            // Unmuting proves the silence above came from the mute. A microphone that had simply
            // stopped working would have passed those checks too.
            setMuted(false);
            QVERIFY2(QTest::qWaitFor([&] { return test::peakOver(*meter, 200) > 2000; }, 10000),
                "the new microphone is silent");
            test::await(listener.leave());
            test::await(speaker.leave());
            // Test devices are plugged in for the whole process, so they are removed before the
            // next test looks for devices.
            test::unplugTestDevice(QStringLiteral("lab/mic-a"));
            test::unplugTestDevice(QStringLiteral("lab/mic-b"));
        });
    }

    // A presenter sends camera and screen at once as two feeds. The viewer has to tell them apart,
    // show the screen in full size and lose only the screen when it is withdrawn.
    void sharedScreenIsReceivedAsAScreen()
    {
        test::failOnException([&] {
            const qint64 room = freshRoom();
            auto presenterTransport = newTransport();
            JanusVideoroomCall presenter(config(room, QStringLiteral("presenter")), presenterTransport.get(),
                test::testSourceCapture(), nullptr, test::testScreenCapture());
            test::await(presenter.join());
            test::await(presenter.publishLocalMedia(true));
            test::await(presenter.startScreenShare());
            QVERIFY(presenter.screenStream());
            // The screen has a feed of its own beside the camera's, and that id is what the
            // viewer's streams are matched against.
            QVERIFY(presenter.ownScreenFeedId());
            const QList<webrtc::SendEncoding> encodings = presenter.screenConnection()->senders().first()->encodings();
            // A single encoding: the screen goes out without simulcast layers. The size is checked
            // before the first entry is read.
            QCOMPARE(encodings.size(), 1);
            QCOMPARE(encodings.first().maxBitrate, JanusVideoroomCall::screenBitrate);

            auto viewerTransport = newTransport();
            JanusVideoroomCall viewer(
                config(room, QStringLiteral("viewer")), viewerTransport.get(), test::testSourceCapture());
            const auto streams = collect(&viewer);
            test::await(viewer.join());
            const qint64 screenFeed = *presenter.ownScreenFeedId();
            QVERIFY(QTest::qWaitFor([&] { return firstTrack(*streams, true, screenFeed); }, 10000));
            // Both feeds carry the plain display. The second check works in both directions: the
            // camera's streams must not be marked as a screen, and the screen's must be.
            for (const JanusRemoteStream &stream : std::as_const(*streams)) {
                QCOMPARE(stream.display, QStringLiteral("presenter"));
                QCOMPARE(stream.isScreen, stream.feed == screenFeed);
            }
            webrtc::MediaStreamTrack *screen = firstTrack(*streams, true, screenFeed);
            screen->addRenderer();
            QVERIFY2(QTest::qWaitFor([&] { return screen->frameCount() >= 5; }, 30000), "no picture of the screen");
            QCOMPARE(screen->currentFrame().size(), QSize(640, 360)); // its own size, not scaled

            // Withdrawn: the viewer loses that feed only.
            QSignalSpy gone(&viewer, &JanusVideoroomCall::remoteGone);
            test::await(presenter.stopScreenShare());
            QVERIFY(!presenter.screenStream());
            // The first feed reported gone is compared below, so losing the camera instead of the
            // screen would fail there.
            QVERIFY(QTest::qWaitFor([&] { return gone.count() >= 1; }, 10000));
            QCOMPARE(gone.first().first().toLongLong(), screenFeed);
            test::await(viewer.leave());
            test::await(presenter.leave());
        });
    }

    // A restarted gateway has forgotten sessions, handles and feeds. Both calls have to notice
    // that by themselves, build everything anew and find each other again under new ids.
    void gatewayRestartLeadsToAFullReconnection()
    {
        test::failOnException([&] {
            const qint64 room = freshRoom();
            // One participant. The members are destroyed from the last to the first, so the call
            // goes before the transport it uses.
            struct Side {
                std::unique_ptr<LongPollHttpTransport> transport;
                std::unique_ptr<JanusVideoroomCall> call;
                std::shared_ptr<QList<JanusRemoteStream>> streams;
                qint64 session = 0; // before the restart
            };
            std::vector<Side> sides;
            for (const QString &display : {QStringLiteral("left"), QStringLiteral("right")}) {
                Side side;
                side.transport = newTransport();
                // Short delays, here and for the call's own reconnection below, keep the retries
                // well inside the 30 seconds allowed for coming back.
                side.transport->setRetryDelays(50ms, 200ms);
                side.call = std::make_unique<JanusVideoroomCall>(
                    config(room, display), side.transport.get(), test::testSourceCapture());
                side.call->setReconnectDelays(100ms, 400ms);
                side.streams = collect(side.call.get());
                test::await(side.call->join());
                test::await(side.call->publishLocalMedia(true));
                // Moving the side hands over its pointers and leaves the objects where they are,
                // so the call's link to the transport and the handler's list stay valid.
                sides.push_back(std::move(side));
            }
            // Both directions have to work before the restart, or a failure afterwards would say
            // nothing about the reconnection.
            for (const Side &side : std::as_const(sides))
                QVERIFY(QTest::qWaitFor([&] { return firstTrack(*side.streams, true); }, 10000));
            // Set up only now, so that the phases of the first join are not among those recorded.
            QSignalSpy phases(sides.front().call.get(), &JanusVideoroomCall::phaseChanged);
            QSignalSpy gone(sides.front().call.get(), &JanusVideoroomCall::remoteGone);
            const qint64 oldFeed = *sides.back().call->ownFeedId();
            for (Side &side : sides) {
                // Emptied so that a track found later can only have been announced after this
                // point, and the old session is noted to recognise the new one.
                side.streams->clear();
                side.session = *side.call->sessionId();
            }

            QString reason;
            QVERIFY2(m_lab.restartGateway(&reason), qPrintable(reason));

            for (const Side &side : std::as_const(sides)) {
                QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 // Being connected is not enough: just after the restart a call
                                 // may still show the phase it had before, having noticed nothing
                                 // yet. Only a different session id proves that it joined anew.
                                 return side.call->phase() == JanusCallPhase::connected && side.call->sessionId()
                                     && *side.call->sessionId() != side.session;
                             },
                             30000),
                    "no reconnection");
            }
            // At least two changes, away from connected and back; the first has to be the start of
            // the reconnection.
            QVERIFY(phases.count() >= 2);
            QCOMPARE(phases.first().first().value<JanusCallPhase>(), JanusCallPhase::reconnecting);
            // Each side publishes again and receives the other's new feed; the old one is removed.
            QVERIFY(QTest::qWaitFor([&] { return sides.back().call->ownFeedId() != oldFeed; }, 10000));
            const qint64 newFeed = *sides.back().call->ownFeedId();
            webrtc::MediaStreamTrack *video = nullptr;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             // Looked up by the new feed's id, so a leftover stream of the old
                             // feed cannot be taken for the new picture.
                             video = firstTrack(*sides.front().streams, true, newFeed);
                             return video != nullptr;
                         },
                         20000),
                "the other side's new feed was not received");
            video->addRenderer();
            QVERIFY2(
                QTest::qWaitFor([&] { return video->frameCount() >= 5; }, 30000), "no picture after the reconnection");
            QVERIFY(QTest::qWaitFor([&] { return !sides.front().call->subscribedFeeds().contains(oldFeed); }, 10000));
            // The feed must also be reported as gone. Dropping it silently from the subscriptions
            // would leave a user interface with a dead participant.
            QVERIFY(std::any_of(gone.cbegin(), gone.cend(),
                [oldFeed](const QList<QVariant> &each) { return each.first().toLongLong() == oldFeed; }));
            // Any video will do for the other direction, as this list was emptied before the
            // restart.
            QVERIFY(QTest::qWaitFor([&] { return firstTrack(*sides.back().streams, true); }, 10000));
            for (Side &side : sides)
                test::await(side.call->leave());
        });
    }

    // The publisher sends ordinary camera pictures, so only its display can make it a screen.
    void screenPublisherIsClassifiedAsScreen()
    {
        test::failOnException([&] {
            const qint64 room = freshRoom();
            auto screenTransport = newTransport();
            // The suffix marks the publisher as a screen and is cut off on arrival: "u3#screen"
            // reaches the viewer as display "u3" with isScreen set.
            JanusVideoroomCall screen(
                config(room, QStringLiteral("u3#screen")), screenTransport.get(), test::testSourceCapture());
            test::await(screen.join());
            test::await(screen.publishLocalMedia(true));

            auto viewerTransport = newTransport();
            JanusVideoroomCall viewer(
                config(room, QStringLiteral("u4")), viewerTransport.get(), test::testSourceCapture());
            QList<JanusRemoteStream> streams;
            connect(&viewer, &JanusVideoroomCall::remoteStream, this,
                [&streams](const JanusRemoteStream &stream) { streams << stream; });
            test::await(viewer.join());
            // Waits for video and not just for the first stream, as audio may be announced
            // earlier.
            const auto hasVideo = [&streams] {
                return std::any_of(
                    streams.cbegin(), streams.cend(), [](const JanusRemoteStream &each) { return each.isVideo; });
            };
            QVERIFY(QTest::qWaitFor(hasVideo, 10000));
            for (const JanusRemoteStream &stream : std::as_const(streams)) {
                QCOMPARE(stream.display, QStringLiteral("u3"));
                QVERIFY(stream.isScreen);
            }
            test::await(viewer.leave());
            test::await(screen.leave());
        });
    }

    // Looks for resources that grow with each subscription, by comparing the process before and
    // after ten identical viewers while the publisher stays.
    void subscriberConnectionsLeaveNothingBehind()
    {
        test::failOnException([&] {
            const qint64 room = freshRoom();
            // The transport is not used by name below, but the publisher depends on it, so it has
            // to stay in scope until the end.
            auto [transport, publisher] = publisherIn(room, QStringLiteral("presenter"));
            const qint64 feed = *publisher->ownFeedId();
            // The viewer, its transport and the list are locals, destroyed when this returns. What
            // is measured afterwards is what a finished viewer left behind.
            const auto watchOnce = [&](int index) {
                auto viewerTransport = newTransport();
                JanusVideoroomCall viewer(config(room, QStringLiteral("viewer-%1").arg(index)), viewerTransport.get(),
                    test::testSourceCapture());
                const auto streams = collect(&viewer);
                test::await(viewer.join());
                webrtc::MediaStreamTrack *video = nullptr;
                QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 video = firstTrack(*streams, true, feed);
                                 return video && video->frameCount() >= 3;
                             },
                             30000),
                    "no decoded picture");
                test::await(viewer.leave());
            };
            // The first subscription starts what lives as long as the process (GStreamer's shared
            // threads, the audio output, the media worker, the HTTP thread).
            watchOnce(0);
            // Filled in by the check below and used as the reference for the final comparison. The
            // publisher is running in both measurements, so it does not count as a difference.
            test::ProcessResources baseline;
            QVERIFY2(test::resourcesBackTo(test::processResources(), &baseline),
                qPrintable(test::describeResources(baseline)));
            for (int index = 1; index <= 10; ++index) {
                watchOnce(index);
                // A failed check inside watchOnce() leaves only the lambda. Without this test the
                // loop would carry on and the final figures would hide the first cause.
                if (QTest::currentTestFailed())
                    return;
            }
            test::ProcessResources after;
            QVERIFY2(test::resourcesBackTo(baseline, &after),
                qPrintable(QStringLiteral("before: %1, after 10 subscriptions: %2")
                               .arg(test::describeResources(baseline), test::describeResources(after))));
            test::await(publisher->leave());
        });
    }

    // The same question for the facade, and for both sides at once: a guest comes and goes while
    // the host stays and receives it each time.
    void joinAndLeaveCyclesLeaveNothingBehind()
    {
        test::failOnException([&] {
            const qint64 room = freshRoom();
            auto [transport, publisher] = publisherIn(room, QStringLiteral("host"));
            const qint64 feed = *publisher->ownFeedId();
            // One facade serves all the cycles, so this also shows that it can join again after
            // leaving.
            auto media = newMedia();
            // A first cycle before the baseline, for the same reason as the first viewer in the
            // test above.
            joinWatchAndLeave(*media, ticketFor(room, QStringLiteral("guest")), feed);
            test::ProcessResources baseline;
            QVERIFY2(test::resourcesBackTo(test::processResources(), &baseline),
                qPrintable(test::describeResources(baseline)));
            QStringList guests;
            for (int cycle = 0; cycle < 5 && !QTest::currentTestFailed(); ++cycle) {
                std::optional<qint64> guest;
                joinWatchAndLeave(*media, ticketFor(room, QStringLiteral("guest")), feed, &guest);
                // Noted only for the failure message, where these ids can be compared with the
                // feeds the host still receives.
                guests << (guest ? QString::number(*guest) : QStringLiteral("none"));
            }
            test::ProcessResources after;
            // The host receives the guest too: a subscription of the host that outlives the guest
            // is a leak as much as one of the guest's own.
            const bool back = test::resourcesBackTo(baseline, &after);
            QStringList received;
            for (qint64 subscribed : publisher->subscribedFeeds())
                received << QStringLiteral("%1 (handle %2, connection %3)")
                                .arg(subscribed)
                                .arg(publisher->subscriberHandle(subscribed).value_or(0))
                                .arg(publisher->subscriberConnection(subscribed) ? "open" : "none");
            QVERIFY2(back,
                qPrintable(QStringLiteral("before: %1, after 5 cycles: %2; the host still receives [%3]; the "
                                          "guests published [%4]")
                               .arg(test::describeResources(baseline), test::describeResources(after),
                                   received.join(QStringLiteral(", ")), guests.join(QStringLiteral(", ")))));
            test::await(publisher->leave());
        });
    }

    // Posts errors in the name of the real decoder in a running pipeline and checks that the
    // facade reports one fault, however many errors follow.
    void aDecoderErrorIsAMediaFailure()
    {
        test::failOnException([&] {
            const qint64 room = freshRoom();
            auto [transport, publisher] = publisherIn(room, QStringLiteral("speaker"));
            const qint64 feed = *publisher->ownFeedId();
            auto media = newMedia();
            QSignalSpy faults(media.get(), &meeting::MeetingMedia::mediaFault);
            test::LogRecorder log;
            QVERIFY(test::await(media->connect(ticketFor(room, QStringLiteral("listener")), false, true)));
            GstElement *decoder = nullptr;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             // The subscription comes up some time after connect(), so the
                             // connection, its webrtcbin and the decoder may each be missing on
                             // early tries. The wait simply asks again.
                             webrtc::PeerConnection *connection = media->call()->subscriberConnection(feed);
                             GstElement *webrtcbin = connection ? connection->webrtcbin() : nullptr;
                             if (!webrtcbin)
                                 return false;
                             // Getting the parent adds a reference; the wrapper releases it at the
                             // end of each try, so repeated tries do not keep the pipeline alive.
                             ElementRef pipeline(GST_ELEMENT(gst_element_get_parent(webrtcbin)));
                             decoder = test::findElement(pipeline.get(), "vp8dec");
                             return decoder != nullptr;
                         },
                         15000),
                "no decoder for the received video");
            // A broken stream: the decoder gives up, and says so more than once.
            test::postError(decoder, QStringLiteral("corrupt picture"));
            test::postError(decoder, QStringLiteral("corrupt picture again"));
            QVERIFY(faults.wait(5000));
            QCOMPARE(faults.first().first().value<meeting::MediaFault>(), meeting::MediaFault::mediaFailed);
            // The fault can still be read after the signal, for someone who asks later.
            QCOMPARE(media->fault(), std::optional<meeting::MediaFault>(meeting::MediaFault::mediaFailed));
            // The second error was handed over right behind the first.
            QCoreApplication::sendPostedEvents();
            // Posted events were delivered just before, so a second fault would have been counted
            // by now.
            QCOMPARE(faults.count(), 1);
            QCOMPARE(log.lines().filter(QStringLiteral("media failed")).size(), 1);
            // Leaving still has to complete after a fault.
            test::await(media->leave());
            test::await(publisher->leave());
        });
    }

    // Leaving a call that receives nine others ends it: every subscription goes and the call
    // object with it. How long the UI thread stalls meanwhile is a figure of
    // bench_meeting_leave, not a bound here.
    void leavingANineSubscriberCallEndsIt()
    {
        test::failOnException([&] {
            const qint64 room = freshRoom();
            std::vector<std::pair<std::unique_ptr<LongPollHttpTransport>, std::unique_ptr<JanusVideoroomCall>>> others;
            QSet<qint64> feeds;
            for (int index = 0; index < 9; ++index) {
                others.push_back(publisherIn(room, QStringLiteral("p%1").arg(index), true));
                // A set, so the nine ids are also known to be looked for once each, whatever order
                // the streams arrive in.
                feeds.insert(*others.back().second->ownFeedId());
            }
            auto media = newMedia();
            // Guarded pointers: a stream that is destroyed while the test waits turns into null
            // here instead of dangling.
            QHash<qint64, QPointer<webrtc::MediaStream>> received;
            connect(
                media.get(), &meeting::MeetingMedia::remotes, this, [&received](const meeting::RemoteMedia &remote) {
                    // Participants announced with sound only are left out, so each entry had a
                    // video track when stored. A later announcement of the same feed replaces the
                    // earlier one.
                    if (remote.stream && remote.stream->firstVideoTrack())
                        received.insert(remote.feed, remote.stream);
                });
            QVERIFY(test::await(media->connect(ticketFor(room, QStringLiteral("me")), true, true)));
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             // Counted from zero on each try. With eight of nine feeds at two
                             // frames or more the sum is 8 and the wait goes on; a feed not yet
                             // received yields a null pointer and adds nothing.
                             int showing = 0;
                             for (qint64 feed : std::as_const(feeds)) {
                                 const QPointer<webrtc::MediaStream> stream = received.value(feed);
                                 showing += stream && stream->firstVideoTrack()->frameCount() >= 2 ? 1 : 0;
                             }
                             return showing == 9;
                         },
                         60000),
                "not every participant was received");
            QCOMPARE(media->call()->subscribedFeeds().size(), 9);

            // Watches the object without keeping it alive. The facade lets go of its call as soon
            // as leave() is done, but the object itself may be deleted a little later, hence the
            // separate wait below.
            QPointer<janus::JanusVideoroomCall> call = media->call();
            test::await(media->leave(), 30000);
            QVERIFY(!media->call());
            QTRY_VERIFY_WITH_TIMEOUT(call.isNull(), 15000);
            // The publishers leave only after the checks, so the call ended through its own
            // leave() and not because the room had emptied.
            for (auto &[transport, publisher] : others)
                test::await(publisher->leave(), 30000);
        });
    }
};

// The moc file is included after this because the test class, with its Q_OBJECT, is defined in
// this source file and not in a header.
VESK_TEST_MAIN(GatewayMediaTest)
#include "tst_gateway_media.moc"
