// The realtime connection against a SockJS server we did not write: the reference implementation
// from npm, run by Node (tests/support/sockjs-peer, installed by scripts/fetch-test-peers), with a
// small STOMP broker on top.
#include "core/auth/session.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "test_main.h"
#include "tokens.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

using namespace vesk;
using namespace std::chrono_literals;
using vesk::test::memberToken;

namespace {

// The Node peer and what it reported, one JSON object per line.
class SockJsPeer : public QObject {
public:
    // Events stay in arrival order and are not cleared, so counts taken from them cover every
    // connection since the peer started.
    QList<QJsonObject> events;
    // Zero means the peer has not yet reported where it listens; start() waits on this value.
    quint16 port = 0;

    // An empty path means no node executable was found on the search path, which missing() turns
    // into a message.
    static QString node() { return QStandardPaths::findExecutable(QStringLiteral("node")); }
    static QString folder()
    {
        // The location comes from the environment, not the working directory, so the test can run
        // from a build folder.
        return qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/support/sockjs-peer");
    }

    // What this machine lacks to run the peer (empty when nothing).
    static QString missing()
    {
        // Each check returns its own message, so whoever runs the test learns which installation
        // step to do first.
        if (node().isEmpty())
            return QStringLiteral("Node.js is not installed (scripts/setup installs it)");
        if (!QFileInfo::exists(folder() + QStringLiteral("/node_modules/sockjs/package.json")))
            return QStringLiteral("the SockJS peer is not installed: run scripts/fetch-test-peers");
        return {};
    }

    // Runs the peer and waits until it can accept connections. The result is empty on success and
    // otherwise says which stage failed; port may be used only after an empty result.
    QString start()
    {
        const QString node = SockJsPeer::node();
        const QString folder = SockJsPeer::folder();
        // Connected before the process starts, so the line that announces the port is picked up as
        // soon as the event loop runs.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] { readLines(); });
        m_process.setWorkingDirectory(folder);
        // The peer's error output goes straight to the test's own, which leaves standard output to
        // the JSON lines that readLines() parses.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // SockJS heart-beats every 100 ms, so the client meets them too.
        m_process.start(node, {QStringLiteral("peer.js"), QStringLiteral("100")});
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("Node.js did not start");
        // A plain sleep would not do: qWaitFor keeps the event loop running, and readLines() needs
        // it to be called and set the port.
        if (!QTest::qWaitFor([this] { return port != 0; }, 10000))
            return QStringLiteral("the SockJS peer did not report its port");
        return {};
    }

    // Asks the peer to quit, gives it three seconds, then kills it. The last wait collects a
    // killed process and returns at once if the peer has already ended.
    ~SockJsPeer() override
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        command(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("quit")}});
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

    void command(const QJsonObject &command)
    {
        // Compact JSON holds no raw line break, because those inside strings are escaped, so the
        // added newline marks exactly one command.
        m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    }

    // Collects the reported frames of one STOMP command, from all sessions together and in arrival
    // order. After a reconnection, CONNECT therefore gives two entries.
    QList<QJsonObject> frames(const QString &command) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject &event : events) {
            if (event.value(QLatin1String("event")).toString() == QLatin1String("frame")
                && event.value(QLatin1String("command")).toString() == command)
                result.append(event);
        }
        return result;
    }

    // Keeps the order in which the peer saw the subscriptions, so two sessions can be compared as
    // lists. The number is the one the peer reports: 1 for the first connection here, 2 for the
    // one after the close.
    QStringList subscribedDestinations(int session) const
    {
        QStringList result;
        for (const QJsonObject &frame : frames(QStringLiteral("SUBSCRIBE"))) {
            if (frame.value(QLatin1String("session")).toInt() == session)
                result
                    << frame.value(QLatin1String("headers")).toObject().value(QLatin1String("destination")).toString();
        }
        return result;
    }

private:
    void readLines()
    {
        // A chunk of output can end in the middle of a line. The incomplete part stays in the
        // process buffer until a later signal brings the rest.
        while (m_process.canReadLine()) {
            // A line that is not a JSON object becomes an empty object, which is still stored but
            // matches none of the filters above.
            const QJsonObject event = QJsonDocument::fromJson(m_process.readLine()).object();
            if (event.value(QLatin1String("event")).toString() == QLatin1String("listening"))
                port = quint16(event.value(QLatin1String("port")).toInt());
            events.append(event);
        }
    }

    QProcess m_process;
};

} // namespace

// One scenario follows a single stream through connection, reception, sending and reconnection;
// each stage relies on the frames and counts left by the one before.
class TestSockJsInterop : public QObject {
    Q_OBJECT

private slots:
    void carriesStompThroughAForeignSockJsServer()
    {
        VESK_REQUIRE_PREREQUISITE(SockJsPeer::missing().isEmpty(), SockJsPeer::missing());
        SockJsPeer peer;
        const QString problem = peer.start();
        if (!problem.isEmpty())
            QFAIL(qPrintable(problem));

        Session session;
        QVERIFY(session.open(memberToken(QStringLiteral("u1"))));
        RealtimeTimings timings;
        // One unit is also the first reconnection delay checked below, and a small one keeps the
        // test quick.
        timings.backoffUnit = 20ms;
        timings.connectTimeout = 5000ms;
        // Built only now because the peer's port is known only once start() has succeeded.
        StompVeskEventStream stream(
            AppConfig(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(peer.port)), nullptr, &session, timings);
        QList<VeskEvent> received;
        int reprises = 0;
        QObject::connect(&stream, &VeskEventStream::events, this, [&](const VeskEvent &event) { received << event; });
        QObject::connect(&stream, &VeskEventStream::reprises, this, [&] { ++reprises; });

        // Watched before connecting, so the channel is already known when the stream subscribes.
        stream.watch(QStringLiteral("c1"));
        stream.connect();
        QTRY_VERIFY_WITH_TIMEOUT(stream.peutEmettre(), 10000);
        const QJsonObject connectHeaders
            = peer.frames(QStringLiteral("CONNECT")).first().value(QLatin1String("headers")).toObject();
        QCOMPARE(connectHeaders.value(QLatin1String("Authorization")).toString(),
            QStringLiteral("Bearer ") + session.token()->raw);
        QCOMPARE(connectHeaders.value(QLatin1String("accept-version")).toString(), QStringLiteral("1.0,1.1,1.2"));
        // Subscriptions are reported through the peer's output pipe, apart from the connection
        // itself, so the count is retried until all eight have been read.
        QTRY_COMPARE(peer.subscribedDestinations(1).size(), 8);

        // Non-ASCII text, a character outside the basic plane and quotes survive the server's quoting.
        const QString text = QStringLiteral("caf\u00e9 \u2713 \U0001F600 \"quoted\" \\ end");
        const QJsonObject posted{{QStringLiteral("type"), QStringLiteral("MESSAGE_POSTED")},
            {QStringLiteral("data"),
                QJsonObject{{QStringLiteral("channelId"), QStringLiteral("c1")},
                    {QStringLiteral("id"), QStringLiteral("m1")}, {QStringLiteral("text"), text}}}};
        // The body is JSON text placed inside another JSON object, so its quotes and backslashes
        // are escaped twice on the way to the peer and must come back unchanged.
        peer.command(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("push")},
            {QStringLiteral("destination"), QStringLiteral("/topic/channel.c1")},
            {QStringLiteral("body"), QString::fromUtf8(QJsonDocument(posted).toJson(QJsonDocument::Compact))}});
        QTRY_COMPARE(received.size(), 1);
        // The wire name MESSAGE_POSTED is delivered as messageCreated, so the type check covers
        // the translation as well as the transport.
        QCOMPARE(received.first().type, VeskEventType::messageCreated);
        QCOMPARE(received.first().data->value(QLatin1String("text")).toString(), text);

        QVERIFY(stream.signalerSaisie(QStringLiteral("c1")));
        // Waiting for a count of exactly one also shows that the stream has sent no other SEND
        // frame up to this point.
        QTRY_COMPARE(peer.frames(QStringLiteral("SEND")).size(), 1);
        const QJsonObject send = peer.frames(QStringLiteral("SEND")).first();
        QCOMPARE(send.value(QLatin1String("headers")).toObject().value(QLatin1String("destination")).toString(),
            QStringLiteral("/app/channel/c1/typing"));
        QCOMPARE(send.value(QLatin1String("body")).toString(), QStringLiteral("{}"));

        // A server-side close: the first delay of the back-off, a resume, and everything again.
        QTest::ignoreMessage(QtInfoMsg, "[STOMP] DISCONNECTED");
        peer.command(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("close")}});
        // Retried because the close must first travel back to the client. The expected 20 ms is
        // one backoffUnit.
        QTRY_COMPARE(stream.currentDelay(), 20ms);
        QTRY_VERIFY_WITH_TIMEOUT(stream.peutEmettre(), 10000);
        // Two connections but one resume: the first connection is not counted as one.
        QCOMPARE(reprises, 1);
        QCOMPARE(peer.frames(QStringLiteral("CONNECT")).size(), 2);
        // List equality also compares order, so the second session must subscribe to the same
        // eight destinations in the same sequence.
        QTRY_COMPARE(peer.subscribedDestinations(2), peer.subscribedDestinations(1));
    }
};

VESK_TEST_MAIN(TestSockJsInterop)
#include "tst_sockjs_interop.moc"
