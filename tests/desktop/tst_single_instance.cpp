/*
 * Checks the channel through which a second launch hands its command line to the instance already
 * running. Both sides share a secret: the launch sends a HELLO line with a nonce, the listener
 * answers with an ACK line carrying its own nonce and a MAC, and the launch then sends an ARGS
 * line with a second MAC, followed by the arguments as a line of JSON. The tests run
 * SingleInstance against itself, against hand-made peers on either side, and finally between real
 * processes. Within this process both ends live in one thread, so waiting has to keep the event
 * loop running.
 */
#include "await.h"
#include "core/desktop/instance_channel_secret.h"
#include "core/desktop/single_instance.h"
#include "core/platform/secret_text_store.h"
#include "test_main.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

// The tag, with its version number, that opens each protocol line. The refusal rows further down
// spell it out, so a new version means changing them too.
const QString kTag = QStringLiteral("QUENORVESK/2");
// A read time and a cap on held bytes (65,536). The 300 ms keep the tests with silent peers short
// and stay well below the 2-second waits used around them.
constexpr InstanceChannelLimits kQuickLimits{300ms, 64 * 1024};

// Gives a repeatable 32-byte secret, well above the 16-byte minimum. Different letters give
// different secrets, which is how the tests set up a mismatch.
InstanceChannelSecret secretOf(char fill)
{
    return InstanceChannelSecret(QByteArray(32, fill));
}

// A secure store whose reads or writes fail.
class FailingSecretStore : public SecretTextStore {
public:
    bool failReads = false;
    bool failWrites = false;
    // Public, so a test can plant or inspect stored values directly, going around the failure
    // flags.
    InMemorySecretTextStore values;

    QCoro::Task<std::optional<QString>> readSecret(QString key) override
    {
        // Thrown inside the coroutine, so the error reaches whoever awaits the task and not the
        // code that merely calls the function.
        if (failReads)
            throw std::runtime_error("locked");
        co_return co_await values.readSecret(key);
    }
    QCoro::Task<> writeSecret(QString key, QString value) override
    {
        if (failWrites)
            throw std::runtime_error("locked");
        co_await values.writeSecret(key, value);
    }
};

// Wraps a value that is already known in a task, the form a secret source has to return. The
// parameter is taken by value, so it lives in the coroutine itself and not with the caller.
QCoro::Task<std::optional<InstanceChannelSecret>> answer(std::optional<InstanceChannelSecret> secret)
{
    co_return secret;
}

// A listener on an ephemeral port that records what its handler receives, and how often it read
// its secret.
struct Listener {
    QTcpServer server;
    QList<QStringList> received;
    int secretReads = 0;

    // Wraps a fixed secret in a source and delegates to the other constructor. The lambda captures
    // this, so a Listener must not be moved or copied.
    explicit Listener(const InstanceChannelSecret &secret, InstanceChannelLimits limits = kQuickLimits)
        : Listener(
            [this, secret] {
                ++secretReads;
                return answer(secret);
            },
            limits)
    {
    }
    Listener(SingleInstance::SecretSource source, InstanceChannelLimits limits = kQuickLimits)
    {
        // Port 0 lets the system pick a free port, so tests neither collide with each other nor
        // with a running application. Callers get the number from port().
        server.listen(QHostAddress::LocalHost, 0);
        SingleInstance::listen(
            &server, [this](const QStringList &arguments) { received << arguments; }, std::move(source), limits);
    }
    quint16 port() const { return server.serverPort(); }
};

// A hand-driven peer speaking raw lines to a listener.
struct RawPeer {
    QTcpSocket socket;

    // qWaitFor runs the event loop while it waits, so a listener in this same thread can accept
    // and answer in the meantime.
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 2000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        // Pushes the bytes out now instead of leaving them in Qt's buffer until the event loop
        // next runs.
        socket.flush();
    }
    // Returns nothing if no complete line arrives in time. A line that is found ends with a line
    // feed, which chopped(1) removes.
    std::optional<QString> readLine(int timeoutMs = 2000)
    {
        if (!QTest::qWaitFor([this] { return socket.canReadLine(); }, timeoutMs))
            return std::nullopt;
        return QString::fromUtf8(socket.readLine()).chopped(1);
    }
    bool waitDisconnected(int timeoutMs = 2000)
    {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }
    // Says hello and checks the acknowledgement; returns the server nonce.
    std::optional<QString> handshake(const QString &clientNonce, const InstanceChannelSecret &secret)
    {
        send((kTag + QStringLiteral(" HELLO ") + clientNonce + QLatin1Char('\n')).toUtf8());
        const std::optional<QString> ack = readLine();
        if (!ack)
            return std::nullopt;
        const QStringList parts = ack->split(QLatin1Char(' '));
        // The number of parts is tested first, since the later conditions index into the list. The
        // MAC covers both nonces: for client nonce "c1" and server nonce "s1" the text is
        // "ack|c1|s1". A match shows that the listener knows the secret and is answering this very
        // hello.
        if (parts.size() != 4 || parts[1] != QStringLiteral("ACK")
            || parts[3] != secret.mac(QStringLiteral("ack|") + clientNonce + QLatin1Char('|') + parts[2]))
            return std::nullopt;
        return parts[2];
    }
    // Takes its own secret, so a test can complete the handshake correctly and then sign the
    // arguments with another one.
    void sendArguments(const QString &clientNonce, const QString &serverNonce, const QByteArray &json,
        const InstanceChannelSecret &macSecret)
    {
        // The MAC covers the JSON bytes as sent, without the closing line feed. The "args|" prefix
        // differs from "ack|", so the MAC of one step cannot stand in for that of the other.
        const QString mac = macSecret.mac(QStringLiteral("args|") + clientNonce + QLatin1Char('|') + serverNonce
            + QLatin1Char('|') + QString::fromUtf8(json));
        send((kTag + QStringLiteral(" ARGS ") + mac + QLatin1Char('\n')).toUtf8() + json + '\n');
    }
};

// A user name whose single-instance port is free right now.
QString userNameWithFreePort()
{
    // The process id keeps names of parallel runs apart, and the counter moves on when a port is
    // taken. After 200 attempts the result is an empty string, which the caller must check.
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("vesk-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(i);
        QTcpServer probe;
        // The probe server goes out of scope when the function returns, which frees the port again
        // for the process under test.
        if (probe.listen(QHostAddress::LocalHost, SingleInstance::portForUser(name)))
            return name;
    }
    return {};
}

} // namespace

// Each slot builds its own listener, store or processes, so the slots do not depend on their
// order. The environment variables changed by the first one are put back for the same reason.
class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void portFollowsTheUserName()
    {
        // The ports are written out as fixed numbers on purpose: two builds that computed
        // different ports for one user would not find each other.
        QCOMPARE(SingleInstance::portForUser(QStringLiteral("alice")), quint16(48479));
        QCOMPARE(SingleInstance::portForUser(QString()), quint16(48261));
        // Hashed by UTF-16 code units; hashing the UTF-8 bytes would give 48079.
        QCOMPARE(SingleInstance::portForUser(QStringLiteral("Łukasz")), quint16(48910));

        // Unset and empty are different cases: qgetenv gives a null array for a missing variable,
        // so isNull() below decides whether there is anything to put back.
        const QByteArray savedUserName = qgetenv("USERNAME");
        const QByteArray savedUser = qgetenv("USER");
        qputenv("USERNAME", "alice");
        qputenv("USER", "bob");
        // USERNAME wins over USER when both are set, so the port is that of "alice" and not of
        // "bob".
        QCOMPARE(SingleInstance::port(), quint16(48479));
        qunsetenv("USERNAME");
        QCOMPARE(SingleInstance::port(), SingleInstance::portForUser(QStringLiteral("bob")));
        qunsetenv("USER");
        // With neither variable set, the port is the one for an empty name, 48261, as checked
        // above.
        QCOMPARE(SingleInstance::port(), quint16(48261));
        if (!savedUserName.isNull())
            qputenv("USERNAME", savedUserName);
        if (!savedUser.isNull())
            qputenv("USER", savedUser);
    }

    void secretHasATextForm()
    {
        const InstanceChannelSecret secret = InstanceChannelSecret::generate();
        QCOMPARE(secret.bytes().size(), 32);
        // 32 bytes are 256 bits. At 6 bits per character that takes 43 characters, rounded up from
        // 42.7, and the "=" that would fill the last group is left out.
        QCOMPARE(secret.encoded().size(), 43);
        QVERIFY(!secret.encoded().contains(QLatin1Char('=')));
        QCOMPARE(InstanceChannelSecret::tryDecode(secret.encoded()), std::optional(secret));
        QVERIFY(InstanceChannelSecret::generate() != secret);

        // Either alphabet, padded or not, with spaces around.
        const QByteArray bytes = QByteArray::fromHex("fbff00fbff00fbff00fbff00fbff00fbff");
        // These bytes are picked so that the two base64 alphabets differ: fb ff 00 becomes "+/8A"
        // in one and "-_8A" in the other. The length of 17 is not a multiple of 3, so the padded
        // forms really end in "=".
        const InstanceChannelSecret expected(bytes);
        for (const QString &text :
            {QString::fromLatin1(bytes.toBase64()), QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding)),
                QStringLiteral("  ") + expected.encoded() + QStringLiteral("\n")})
            QCOMPARE(InstanceChannelSecret::tryDecode(text), std::optional(expected));

        QVERIFY(!InstanceChannelSecret::tryDecode(std::nullopt));
        QVERIFY(!InstanceChannelSecret::tryDecode(QString()));
        // Valid base64, but it decodes to 8 bytes, fewer than the 16 a secret needs.
        QVERIFY(!InstanceChannelSecret::tryDecode(QString::fromLatin1(QByteArray(8, 'x').toBase64())));
        QVERIFY(!InstanceChannelSecret::tryDecode(QStringLiteral("not base64 at all!")));
        QVERIFY(!InstanceChannelSecret::tryDecode(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAA")));

        try {
            // One byte below the minimum. The constructor throws where tryDecode() returns
            // nothing: stored text may well be bad, while a short array passed in directly is a
            // caller's mistake.
            InstanceChannelSecret tooShort(QByteArray(15, 'x'));
            QFAIL("a 15-byte secret was accepted");
        } catch (const ArgumentError &error) {
            QCOMPARE(error.argumentName(), QStringLiteral("bytes"));
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("secret trop court (minimum 16 octets)"));
        }
    }

    void macIsHmacSha256InLowerCaseHex()
    {
        // RFC 4231, test case 2 with a key long enough for a secret.
        const InstanceChannelSecret secret(QByteArray(20, '\x0b'));
        QCOMPARE(secret.mac(QStringLiteral("Hi There")),
            QStringLiteral("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"));
        QVERIFY(SingleInstance::macEquals(QStringLiteral("ab12"), QStringLiteral("ab12")));
        // The comparison is exact: neither a difference in case nor a shared beginning counts as
        // equal.
        QVERIFY(!SingleInstance::macEquals(QStringLiteral("AB12"), QStringLiteral("ab12")));
        QVERIFY(!SingleInstance::macEquals(QStringLiteral("ab1"), QStringLiteral("ab12")));
        QCOMPARE(SingleInstance::makeNonce().size(), 32);
        // A nonce made here has to pass the check applied to those received, or two instances
        // would refuse each other.
        QVERIFY(SingleInstance::isAcceptedNonce(SingleInstance::makeNonce()));
        // Lines are split at spaces, so a nonce containing one would add a part to the line.
        QVERIFY(!SingleInstance::isAcceptedNonce(QStringLiteral("a b")));
        QVERIFY(!SingleInstance::isAcceptedNonce(QString()));
    }

    void loadsOrCreatesTheSecret()
    {
        const QString key = InstanceChannelSecret::kStorageKey;
        FailingSecretStore store;
        // The second argument says whether a secret may be created. With false, an empty store
        // gives nothing.
        QVERIFY(!test::await(InstanceChannelSecret::load(store, false)));
        const auto created = test::await(InstanceChannelSecret::load(store, true));
        QVERIFY(created);
        // Creating also stores the secret, in its encoded text form, so a later load without
        // permission to create finds the same one.
        QCOMPARE(test::await(store.values.readSecret(key)), std::optional(created->encoded()));
        QCOMPARE(test::await(InstanceChannelSecret::load(store, false)), created);

        // A stored value that is too short counts as absent and is replaced when creating.
        test::await(store.values.writeSecret(key, QString::fromLatin1(QByteArray(8, 'k').toBase64())));
        // Without permission to create, the bad value is reported as absent; the next load, with
        // permission, puts a full 32-byte secret in its place.
        QVERIFY(!test::await(InstanceChannelSecret::load(store, false)));
        const auto replaced = test::await(InstanceChannelSecret::load(store, true));
        QVERIFY(replaced && replaced != created);
        QCOMPARE(replaced->bytes().size(), 32);

        // A failing read is no value; a failing write still gives a secret for this run.
        store.failReads = true;
        QVERIFY(!test::await(InstanceChannelSecret::load(store, false)));
        // Now both directions fail. The caller still gets a usable secret, although a later run
        // will not find it in the store.
        store.failWrites = true;
        QVERIFY(test::await(InstanceChannelSecret::load(store, true)));
    }

    void forwardsArgumentsToTheListener()
    {
        const InstanceChannelSecret secret = secretOf('s');
        Listener listener(secret);
        // Values that are easy to damage on the way: non-ASCII text, quotes, an empty string and a
        // line break. The protocol is made of lines, so that break has to travel escaped inside
        // the JSON.
        const QStringList arguments{QStringLiteral("--flag"), QStringLiteral("quenorlinkvesk://meet/123456789012"),
            QStringLiteral("ünïcødé ✓ \"quoted\"\nsecond line"), QString()};
        QVERIFY(test::await(SingleInstance::forwardTo(listener.port(), arguments, secret, kQuickLimits)));
        // forwardTo() may finish before the listener has run its handler, so the list is polled
        // instead of read once.
        QTRY_COMPARE(listener.received.size(), 1);
        QCOMPARE(listener.received.constFirst(), arguments);

        // Each connection is served on its own: two more in a row.
        QVERIFY(test::await(SingleInstance::forwardTo(listener.port(), {}, secret, kQuickLimits)));
        QVERIFY(test::await(SingleInstance::forwardTo(listener.port(), {QStringLiteral("x")}, secret, kQuickLimits)));
        // The empty argument list is delivered as well, as an empty entry, which makes three in
        // total.
        QTRY_COMPARE(listener.received.size(), 3);
    }

    void listenerReadsItsSecretWhenALaunchFirstConnects()
    {
        // The listener reads nothing at start; a launch that finds no secret makes it, then
        // connects, and the listener reads it then, once.
        FailingSecretStore store;
        int reads = 0;
        Listener listener(
            [&store, &reads] {
                ++reads;
                return InstanceChannelSecret::load(store, false);
            },
            kQuickLimits);
        QCOMPARE(reads, 0);

        // A peer that does not say hello costs no read.
        QTcpSocket stranger;
        stranger.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(stranger.waitForConnected(5000));
        // A complete line, but not a HELLO. The listener hangs up without going to the secret
        // store.
        stranger.write("GET / HTTP/1.1\n");
        QTRY_COMPARE(stranger.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(reads, 0);

        // Nothing stored yet when the first launch says hello (made by another process after
        // it connected): refused, and nothing kept.
        QVERIFY(!test::await(
            SingleInstance::forwardTo(listener.port(), {QStringLiteral("early")}, secretOf('e'), kQuickLimits)));
        // The hello did cost one read. It found nothing, and that empty answer is not kept, or the
        // launches below would be refused too.
        QCOMPARE(reads, 1);

        // Stands for the launching process, which may create the secret. The listener's source
        // passes false and so can only find one.
        const std::optional<InstanceChannelSecret> made = test::await(InstanceChannelSecret::load(store, true));
        QVERIFY(made);
        QVERIFY(test::await(SingleInstance::forwardTo(listener.port(), {QStringLiteral("a")}, *made, kQuickLimits)));
        QVERIFY(test::await(SingleInstance::forwardTo(listener.port(), {QStringLiteral("b")}, *made, kQuickLimits)));
        QTRY_COMPARE(listener.received.size(), 2);
        QCOMPARE(listener.received, (QList<QStringList>{{QStringLiteral("a")}, {QStringLiteral("b")}}));
        // One read for "early" and one for "a". The secret found for "a" is kept, so "b" needs no
        // further read.
        QCOMPARE(reads, 2);

        // A keyring that fails when the listener reads: the launch is refused, the listener goes on.
        Listener locked(
            [&store] {
                // Set inside the source, so the store begins to fail at the moment this listener
                // asks for its secret, not earlier.
                store.failReads = true;
                return InstanceChannelSecret::load(store, false);
            },
            kQuickLimits);
        QVERIFY(!test::await(SingleInstance::forwardTo(locked.port(), {QStringLiteral("c")}, *made, kQuickLimits)));
        store.failReads = false;
        // The first listener is unaffected by its neighbour's failure and still accepts the same
        // secret.
        QVERIFY(test::await(SingleInstance::forwardTo(listener.port(), {QStringLiteral("d")}, *made, kQuickLimits)));
        QTRY_COMPARE(listener.received.size(), 3);
    }

    void peerWaitingBeforeTheListenerIsServed()
    {
        // The port is bound at start, its listener attached only once the channel secret is read.
        const InstanceChannelSecret secret = secretOf('s');
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // The task starts running when it is called, so the connection is under way before
        // anything awaits it. It uses the default limits and not kQuickLimits, to leave time for
        // the listener to be attached.
        QCoro::Task<bool> forwarding = SingleInstance::forwardTo(server.serverPort(), {QStringLiteral("x")}, secret);
        // The connection is now queued in the server, so its newConnection signal has already gone
        // out. listen() must therefore serve what is waiting as well as react to new signals.
        QTRY_VERIFY(server.hasPendingConnections());
        QList<QStringList> received;
        SingleInstance::listen(
            &server, [&received](const QStringList &arguments) { received << arguments; },
            [secret] { return answer(secret); }, kQuickLimits);
        QVERIFY(test::await(std::move(forwarding)));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.constFirst(), QStringList{QStringLiteral("x")});
    }

    void forwardingFailsWithoutAListenerOrTheSecret()
    {
        QTcpServer closed;
        // Binding and closing at once yields a port number that was free a moment ago, so the
        // forward below meets no listener.
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        QVERIFY(!test::await(SingleInstance::forwardTo(port, {}, secretOf('s'), kQuickLimits)));

        Listener listener(secretOf('s'));
        // The listener signs its ACK with 's' while the launch checks it with 't'. The launch
        // gives up there, so "x" never reaches the handler.
        QVERIFY(!test::await(
            SingleInstance::forwardTo(listener.port(), {QStringLiteral("x")}, secretOf('t'), kQuickLimits)));
        // A forward with the right secret afterwards is the only thing received.
        QVERIFY(test::await(
            SingleInstance::forwardTo(listener.port(), {QStringLiteral("y")}, secretOf('s'), kQuickLimits)));
        QTRY_COMPARE(listener.received.size(), 1);
        QCOMPARE(listener.received, QList<QStringList>{{QStringLiteral("y")}});
    }

    void forwarderChecksTheAcknowledgement_data()
    {
        QTest::addColumn<QString>("ackPattern"); // %1 server nonce, %2 right MAC, %3 upper-case, %4 other secret
        // The right digits in the wrong case: a MAC has to match character for character.
        QTest::newRow("upper-case MAC") << QStringLiteral("QUENORVESK/2 ACK %1 %3");
        QTest::newRow("MAC of another secret") << QStringLiteral("QUENORVESK/2 ACK %1 %4");
        QTest::newRow("other tag") << QStringLiteral("QUENORVESK/1 ACK %1 %2");
        QTest::newRow("missing MAC") << QStringLiteral("QUENORVESK/2 ACK %1");
        QTest::newRow("two spaces") << QStringLiteral("QUENORVESK/2  ACK %1 %2");
        QTest::newRow("bad nonce") << QStringLiteral("QUENORVESK/2 ACK n*nce %2");
        // Nothing is written back for an empty pattern, so the forwarder has to give up by itself
        // when its read time ends.
        QTest::newRow("no answer") << QString();
    }

    void forwarderChecksTheAcknowledgement()
    {
        QFETCH(QString, ackPattern);
        const InstanceChannelSecret secret = secretOf('s');
        QTcpServer fake;
        fake.listen(QHostAddress::LocalHost, 0);
        // Collects what the forwarder sends after its hello. It has to stay empty, because each
        // row gives an answer that must not be accepted.
        QByteArray afterAck;
        // Becomes null if the socket is deleted, which the wait near the end accepts as hung up.
        QPointer<QTcpSocket> peer;
        connect(&fake, &QTcpServer::newConnection, this, [&] {
            peer = fake.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, [&] {
                // The property marks that the hello has been consumed, so later data is collected
                // and not taken for a second hello.
                if (!peer->property("acked").toBool() && peer->canReadLine()) {
                    // Takes everything from the third field on: "QUENORVESK/2 HELLO abc" gives
                    // "abc".
                    const QString clientNonce = QString::fromUtf8(peer->readLine()).trimmed().section(u' ', 2);
                    peer->setProperty("acked", true);
                    const QString serverNonce = QStringLiteral("abcdef0123");
                    const QString text = QStringLiteral("ack|") + clientNonce + QLatin1Char('|') + serverNonce;
                    if (!ackPattern.isEmpty()) {
                        QString ack = ackPattern;
                        // Replaced by name and not with arg(), which fills the lowest marker left:
                        // in "%1 %3" its second value would land in %3, whichever one it was.
                        ack.replace(QStringLiteral("%1"), serverNonce)
                            .replace(QStringLiteral("%2"), secret.mac(text))
                            .replace(QStringLiteral("%3"), secret.mac(text).toUpper())
                            .replace(QStringLiteral("%4"), secretOf('x').mac(text));
                        peer->write(ack.toUtf8() + '\n');
                    }
                }
                afterAck += peer->readAll();
            });
        });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!test::await(
            SingleInstance::forwardTo(fake.serverPort(), {QStringLiteral("secret arg")}, secret, kQuickLimits)));
        // Giving up has to be quick, since a user is waiting for the launch. The limit leaves
        // ample room above the 300 ms read time.
        QVERIFY(timer.elapsed() < 2000);
        // Once the forwarder has hung up, everything it sent has been read.
        QTRY_VERIFY(!peer || peer->state() == QAbstractSocket::UnconnectedState);
        // The arguments may be private, so they must not be sent to a peer that has not proved it
        // knows the secret. On failure the message shows what leaked out.
        QVERIFY2(afterAck.isEmpty(), afterAck.constData());
    }

    void listenerRefusesBadPeers_data()
    {
        QTest::addColumn<QByteArray>("hello");
        // A doubled space makes an empty part when the line is split, so the keyword is no longer
        // where it is expected.
        QTest::newRow("two spaces") << QByteArray("QUENORVESK/2  HELLO abc123\n");
        QTest::newRow("other tag") << QByteArray("QUENORVESK/1 HELLO abc123\n");
        QTest::newRow("bad nonce") << QByteArray("QUENORVESK/2 HELLO abc$123\n");
        QTest::newRow("extra part") << QByteArray("QUENORVESK/2 HELLO abc123 x\n");
        QTest::newRow("silent") << QByteArray();
        // A correct hello apart from the missing line feed. It never becomes a complete line, so
        // the read time has to end the connection.
        QTest::newRow("no line end") << QByteArray("QUENORVESK/2 HELLO abc123");
    }

    void listenerRefusesBadPeers()
    {
        QFETCH(QByteArray, hello);
        Listener listener(secretOf('s'));
        RawPeer peer;
        QVERIFY(peer.connectTo(listener.port()));
        peer.send(hello);
        // Disconnected without an answer once the read time is up, or at once.
        QVERIFY(peer.waitDisconnected());
        // No byte came back: a refused peer gets no ACK and no error text.
        QCOMPARE(peer.socket.bytesAvailable(), 0);
    }

    void listenerChecksTheArguments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("rightSecret");
        QTest::addColumn<QStringList>("received"); // empty: refused

        QTest::newRow("strings") << QByteArray(R"(["a","b"])") << true
                                 << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // Elements that are not strings are turned into their JSON text rather than refused, so
        // null arrives as the word "null" and 1.5 as "1.5".
        QTest::newRow("numbers become text")
            << QByteArray(R"([5,1.5,true,null,"x"])") << true
            << QStringList{QStringLiteral("5"), QStringLiteral("1.5"), QStringLiteral("true"), QStringLiteral("null"),
                   QStringLiteral("x")};
        // Valid JSON with a right MAC, yet refused, because the arguments must be an array.
        QTest::newRow("object") << QByteArray(R"({"a":"b"})") << true << QStringList();
        // The MAC is right here as well, so the refusal comes from the parsing.
        QTest::newRow("not JSON") << QByteArray("[a") << true << QStringList();
        QTest::newRow("wrong MAC") << QByteArray(R"(["a"])") << false << QStringList();
    }

    void listenerChecksTheArguments()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, rightSecret);
        QFETCH(QStringList, received);
        const InstanceChannelSecret secret = secretOf('s');
        Listener listener(secret);
        RawPeer peer;
        QVERIFY(peer.connectTo(listener.port()));
        const QString clientNonce = QStringLiteral("client-nonce_1");
        // The handshake uses the right secret in every row, so a refusal can only come from the
        // arguments step.
        const std::optional<QString> serverNonce = peer.handshake(clientNonce, secret);
        QVERIFY(serverNonce);
        peer.sendArguments(clientNonce, *serverNonce, json, rightSecret ? secret : secretOf('w'));
        // The listener hangs up whether it accepts or refuses, so once the connection is closed
        // the received list is final.
        QVERIFY(peer.waitDisconnected());
        if (received.isEmpty())
            QVERIFY(listener.received.isEmpty());
        else
            QCOMPARE(listener.received, QList<QStringList>{received});
    }

    void endlessLineIsCutOff()
    {
        // A read time far longer than the test: only the cap on held bytes can end it.
        Listener listener(secretOf('s'), {60s, 64 * 1024});
        RawPeer peer;
        QVERIFY(peer.connectTo(listener.port()));
        // Made of "A" alone, with no line feed, so the line never ends. Chunks of 16 KiB fill the
        // 64 KiB cap after four, and the loop could send up to 1 MiB.
        const QByteArray chunk(16 * 1024, 'A');
        // Far more than a line may hold, faster than the read time allows.
        for (int i = 0; i < 64 && peer.socket.state() == QAbstractSocket::ConnectedState; ++i) {
            peer.send(chunk);
            // Each chunk leaves before the next, or the listener has cut the line off.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return peer.socket.bytesToWrite() == 0 || peer.socket.state() != QAbstractSocket::ConnectedState;
                },
                5000));
        }
        // The wait is 5 seconds against a read time of 60, so a disconnection seen here was caused
        // by the cap.
        QVERIFY(peer.waitDisconnected(5000));
        QVERIFY(listener.received.isEmpty());

        // The listener goes on serving others.
        QVERIFY(test::await(
            SingleInstance::forwardTo(listener.port(), {QStringLiteral("next")}, secretOf('s'), kQuickLimits)));
        QTRY_COMPARE(listener.received.size(), 1);
    }

    void secondProcessHandsItsLinkToTheFirst()
    {
        // A helper program expected next to the test binary. It has to be built first, hence the
        // check for the file.
        const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/vesk-instance-probe");
        QVERIFY(QFile::exists(probe));
        // The processes derive their port from the user name, so a made-up name keeps them away
        // from an instance the user may have running.
        const QString userName = userNameWithFreePort();
        QVERIFY(!userName.isEmpty());
        const QString secret = InstanceChannelSecret::generate().encoded();

        // Starts from the system environment so the helper can find its libraries, then adds the
        // shared user name and the given secret.
        auto environment = [&](const QString &secretText) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("USERNAME"), userName);
            env.insert(QStringLiteral("VESK_PROBE_SECRET"), secretText);
            return env;
        };

        QProcess first;
        first.setProcessEnvironment(environment(secret));
        first.start(probe, {});
        QVERIFY(first.waitForStarted());
        QVERIFY(first.waitForReadyRead(5000));
        // Waiting for this word guarantees that the first process is ready. A second one started
        // earlier could find no listener and go its own way.
        QCOMPARE(first.readLine().trimmed(), QByteArray("listening"));

        // Carries escaped spaces and a query, to show that the route keeps both as they are: the
        // scheme with its "://" becomes a single "/", and the rest is unchanged.
        const QString link = QStringLiteral("quenorlinkvesk://meet/1234%205678%209012?p=s3cret");
        QProcess second;
        second.setProcessEnvironment(environment(secret));
        second.start(probe, {QStringLiteral("--minimized"), link});
        QVERIFY(second.waitForFinished(5000));
        // Checked before the exit code, which means nothing if the process crashed.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        // The helper exits with 0 once its arguments are handed over, and with 3 when it would
        // start on its own, as in the loop below.
        QCOMPARE(second.exitCode(), 0);

        QVERIFY(first.waitForReadyRead(5000));
        const QJsonObject forwarded = QJsonDocument::fromJson(first.readLine()).object();
        QCOMPARE(
            forwarded.value(QStringLiteral("route")).toString(), QStringLiteral("/meet/1234%205678%209012?p=s3cret"));
        // The whole command line arrives in its original order, including the option that is not a
        // link.
        QCOMPARE(forwarded.value(QStringLiteral("arguments")).toArray().toVariantList(),
            (QVariantList{QStringLiteral("--minimized"), link}));

        // Without the secret, or with another one, a later launch starts on its own.
        for (const QString &otherSecret : {QString(), InstanceChannelSecret::generate().encoded()}) {
            QProcess independent;
            independent.setProcessEnvironment(environment(otherSecret));
            independent.start(probe, {link});
            QVERIFY(independent.waitForFinished(5000));
            QCOMPARE(independent.exitCode(), 3);
        }
        // A launch with the secret afterwards is the next thing the first instance reports.
        QProcess last;
        last.setProcessEnvironment(environment(secret));
        last.start(probe, {QStringLiteral("--last")});
        QVERIFY(last.waitForFinished(5000));
        QCOMPARE(last.exitCode(), 0);
        QTRY_VERIFY(first.canReadLine());
        // The first process reports one line per launch in order of arrival, so a link accepted
        // from the two independent launches would be read here instead of "--last".
        QCOMPARE(QJsonDocument::fromJson(first.readLine()).object().value(QStringLiteral("arguments")).toArray(),
            QJsonArray{QStringLiteral("--last")});
        // Nothing else is waiting, so none of the earlier launches was reported late.
        QCOMPARE(first.bytesAvailable(), 0);

        // The first process keeps listening and does not end by itself. Waiting for its end
        // prevents a running QProcess from being destroyed with the local variable.
        first.kill();
        QVERIFY(first.waitForFinished(5000));
    }
};

VESK_TEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
