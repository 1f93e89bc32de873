// The SockJS framing and the STOMP frame codec, checked against independent readers and writers
// (Qt's JSON and the stand-in's own STOMP codec) so that neither side can agree with itself.
#include "core/realtime/sockjs_framing.h"
#include "core/realtime/stomp_frame.h"
#include "realtime_endpoint.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace vesk;

using Kind = sockjs::ServerFrame::Kind;

namespace {

// The bytes of a literal, NULs included.
template<std::size_t N>
QByteArray raw(const char (&text)[N])
{
    // N counts the NUL the compiler puts after the literal, so N - 1 drops that one and keeps
    // those written out: raw("ok\0") has N = 4 and gives three bytes. QByteArray("ok\0") would
    // stop at the first NUL and lose the end of a STOMP frame.
    return QByteArray(text, qsizetype(N - 1));
}

} // namespace

// Test data cells are stored by meta-type, so the enum has to be declared before it can be a
// column. The macro specializes a Qt template, which is why it stands at global scope with the
// full name, outside the anonymous namespace.
Q_DECLARE_METATYPE(vesk::sockjs::ServerFrame::Kind)

class TestRealtimeCodec : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the text from the wire with the kind and messages expected. The invalid rows
    // expect an empty message list too: a["x"]z has read "x" before it meets the stray letter, and
    // must still hand nothing over.
    void readsServerFrames_data()
    {
        // Frames with an odd number of quotes are plain literals: moc misreads such raw ones.
        QTest::addColumn<QString>("text");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QList<QByteArray>>("messages");

        QTest::newRow("open") << "o" << Kind::open << QList<QByteArray>{};
        QTest::newRow("heart-beat") << "h" << Kind::heartbeat << QList<QByteArray>{};
        QTest::newRow("two messages") << R"(a["one","two"])" << Kind::messages << QList<QByteArray>{"one", "two"};
        QTest::newRow("no message") << "a[]" << Kind::messages << QList<QByteArray>{};
        QTest::newRow("spaces") << R"(a[ "x" , "y" ])" << Kind::messages << QList<QByteArray>{"x", "y"};
        QTest::newRow("escapes") << "a[\"\\u0000\\n\\\"\\\\\\/\\t\\r\\b\\f\"]" << Kind::messages
                                 << QList<QByteArray>{raw("\0\n\"\\/\t\r\b\f")};
        QTest::newRow("surrogate pair escaped")
            << R"(a["\ud83d\uDE00"])" << Kind::messages << QList<QByteArray>{QByteArray("\xF0\x9F\x98\x80")};
        QTest::newRow("raw non-ASCII") << QStringLiteral("a[\"caf\u00e9 \u2713\"]") << Kind::messages
                                       << QList<QByteArray>{QByteArray("caf\xC3\xA9 \xE2\x9C\x93")};
        QTest::newRow("single message") << R"(m"solo")" << Kind::messages << QList<QByteArray>{"solo"};
        QTest::newRow("close") << R"(c[3000,"Go away!"])" << Kind::close << QList<QByteArray>{};
        QTest::newRow("empty") << "" << Kind::invalid << QList<QByteArray>{};
        QTest::newRow("unknown letter") << "x" << Kind::invalid << QList<QByteArray>{};
        QTest::newRow("open with tail") << "oo" << Kind::invalid << QList<QByteArray>{};
        QTest::newRow("number in array") << "a[1]" << Kind::invalid << QList<QByteArray>{};
        QTest::newRow("unterminated") << "a[\"abc" << Kind::invalid << QList<QByteArray>{};
        QTest::newRow("trailing text") << R"(a["x"]z)" << Kind::invalid << QList<QByteArray>{};
        QTest::newRow("bad escape") << R"(a["\q"])" << Kind::invalid << QList<QByteArray>{};
        QTest::newRow("short unicode escape") << R"(a["\u12"])" << Kind::invalid << QList<QByteArray>{};
        QTest::newRow("close without array") << "c3000" << Kind::invalid << QList<QByteArray>{};
    }

    void readsServerFrames()
    {
        QFETCH(QString, text);
        QFETCH(Kind, kind);
        QFETCH(QList<QByteArray>, messages);
        const sockjs::ServerFrame frame = sockjs::decodeServerFrame(text);
        QCOMPARE(frame.kind, kind);
        QCOMPARE(frame.messages, messages);
        // One row closes the connection, so its code and reason are compared with fixed values
        // here. A second close row with another code would need columns of its own.
        if (kind == Kind::close) {
            QCOMPARE(frame.closeCode, 3000);
            QCOMPARE(frame.closeReason, QStringLiteral("Go away!"));
        }
    }

    // The messages hold what JSON must escape or UTF-8 must carry: NUL, quotes, a backslash, the
    // control characters 0x01 and 0x1F, and two- and four-byte characters. The lone newline is
    // what a STOMP heart-beat looks like as a message.
    void messagesSurviveAJsonWriterAndReader()
    {
        // What Qt's JSON writer makes of any text, our reader gives back; what we write, Qt reads.
        const QList<QByteArray> messages{raw("SEND\ndestination:/a\n\n{\"k\":\"\\\"\xC3\xA9\"}\0"), QByteArray("\n"),
            QByteArray("\xF0\x9F\x98\x80 \x01\x1F")};
        QJsonArray array;
        for (const QByteArray &message : messages)
            array.append(QString::fromUtf8(message));
        const QString written = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
        QCOMPARE(sockjs::decodeServerFrame(QLatin1Char('a') + written).messages, messages);

        // Client messages travel as a bare JSON array, without the letter "a" that the server puts
        // in front, so Qt can parse the output as it stands. Comparing the sizes first catches a
        // message that was dropped, added or joined to its neighbour.
        const QJsonArray read = QJsonDocument::fromJson(sockjs::encodeClientMessages(messages).toUtf8()).array();
        QCOMPARE(read.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i)
            QCOMPARE(read.at(i).toString().toUtf8(), messages.at(i));
    }

    void buildsTheWebSocketAddress_data()
    {
        // The pattern pins what varies between calls: a server number of exactly three digits and
        // a session name of eight characters from a-z and 0-5. It also requires https to become
        // wss, http to become ws, a port to be kept and a trailing slash not to be doubled.
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("pattern"); // empty: no address

        QTest::newRow("https") << "https://service.example/ws/vesk"
                               << R"(^wss://service\.example/ws/vesk/\d{3}/[a-z0-5]{8}/websocket$)";
        QTest::newRow("http with port") << "http://127.0.0.1:8443/ws/vesk"
                                        << R"(^ws://127\.0\.0\.1:8443/ws/vesk/\d{3}/[a-z0-5]{8}/websocket$)";
        QTest::newRow("trailing slash") << "http://h/ws/vesk/"
                                        << R"(^ws://h/ws/vesk/\d{3}/[a-z0-5]{8}/websocket$)";
        QTest::newRow("other scheme") << "ftp://h/ws/vesk"
                                      << "";
        QTest::newRow("no scheme") << "h/ws/vesk"
                                   << "";
    }

    void buildsTheWebSocketAddress()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, pattern);
        // The fixed seed gives the same addresses on every run. The generator stays outside the
        // loop so that it moves on: fifty draws give short server numbers a chance to appear, and
        // the pattern accepts them only when padded to three digits.
        QRandomGenerator random(7);
        for (int i = 0; i < 50; ++i) {
            const std::optional<QUrl> url = sockjs::websocketUrl(QUrl(endpoint), random);
            if (pattern.isEmpty()) {
                // Whether an address is refused depends on the endpoint and not on the random
                // parts, so one call settles these rows.
                QVERIFY(!url);
                return;
            }
            QVERIFY(url);
            QVERIFY2(QRegularExpression(pattern).match(url->toString()).hasMatch(), qPrintable(url->toString()));
        }
    }

    void decodesFramesSplitAnywhere()
    {
        // The stream mixes what a decoder must tell apart: line ends before, between and after
        // frames, a body measured by content-length, and a handwritten frame with CRLF lines and
        // no length, which ends at its NUL. The measured body is nine bytes with a NUL as the
        // sixth, so stopping at the first NUL would cut it short.
        const QByteArray stream = QByteArray("\n\r\n")
            + standin::StompFrame{"CONNECTED", {{"version", "1.2"}, {"heart-beat", "0,0"}}, {}}.encode() + "\n"
            + standin::StompFrame{"MESSAGE",
                {{"subscription", "sub-0"}, {"destination", "/topic/a:b"}, {"content-length", "9"}},
                raw("{\"x\":\0}\n!")}
                  .encode()
            + raw("MESSAGE\r\nsubscription:sub-1\r\nfirst:1\r\nfirst:2\r\n\r\nplain\0\n\n");
        // Feeding everything at once gives the reference for the split runs. The checks below fix
        // its contents first; otherwise the comparison would merely show that the decoder makes
        // the same mistake each time.
        const QList<StompFrame> whole = [&] {
            StompDecoder decoder;
            QList<StompFrame> frames;
            decoder.feed(stream, frames);
            return frames;
        }();
        QCOMPARE(whole.size(), 3);
        QCOMPARE(whole.at(0).command, QByteArray("CONNECTED"));
        QCOMPARE(whole.at(0).header("heart-beat"), QByteArray("0,0"));
        QCOMPARE(whole.at(1).header("destination"), QByteArray("/topic/a:b")); // escaped as "\c" on the wire
        QCOMPARE(whole.at(1).body, raw("{\"x\":\0}\n!")); // a NUL inside a measured body
        QCOMPARE(whole.at(2).header("first"), QByteArray("1")); // a repeated header keeps its first value
        QCOMPARE(whole.at(2).body, QByteArray("plain"));

        // One byte at a time cuts through each CRLF, each escape and the measured body, while the
        // larger sizes shift the cuts elsewhere. feed() must answer true on an unfinished frame,
        // keep the rest for the next call and append finished frames to the same list.
        for (qsizetype chunk : {1, 2, 3, 7, 64}) {
            StompDecoder decoder;
            QList<StompFrame> frames;
            for (qsizetype at = 0; at < stream.size(); at += chunk)
                QVERIFY(decoder.feed(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)), frames));
            QCOMPARE(frames, whole);
        }
    }

    void encodesWhatAnIndependentReaderUnderstands()
    {
        // The destination holds the characters STOMP escapes in a header: colon, backslash and
        // newline. Left raw, the newline would end the header early. The length counts body bytes,
        // 16 for {"status":"DND"}.
        const StompFrame send{"SEND", {{"destination", "/app/a:b\\c\nd"}}, QByteArray("{\"status\":\"DND\"}")};
        const QList<standin::StompFrame> read = standin::StompFrame::decodeAll(send.encode());
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().command, QByteArray("SEND"));
        QCOMPARE(read.first().header("destination"), QByteArray("/app/a:b\\c\nd"));
        QCOMPARE(read.first().header("content-length"), QByteArray::number(send.body.size()));
        QCOMPARE(read.first().body, send.body);

        // CONNECT keeps its headers unescaped for older servers.
        const QByteArray connect = StompFrame{"CONNECT", {{"Authorization", "Bearer a:b"}}, {}}.encode();
        QVERIFY(connect.contains("\nAuthorization:Bearer a:b\n"));
        QVERIFY(connect.endsWith(raw("\n\n\0")));
        QVERIFY(!connect.contains("content-length")); // no body, no length
    }

    // Carriage returns are delicate because one before a newline belongs to the line end, and
    // CONNECT and CONNECTED headers have no escape for them. One that was kept on reading and then
    // written raw at the end of a line would vanish on the next reading.
    void readFramesSurviveTheirOwnEncoding_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::newRow("stray carriage returns after the command") << raw("MESSAGE\r\r\n\nbody\0");
        QTest::newRow("stray carriage returns after a CONNECT header") << raw("CONNECT\nhost:a\r\r\r\n\n\0");
        QTest::newRow("escaped carriage return ending a header") << raw("MESSAGE\nk:a\\r\r\n\n\0");
        QTest::newRow("carriage return inside a CONNECTED header") << raw("CONNECTED\nserver:a\rb\n\n\0");
    }

    // No row says how the stray bytes are to be read, just that a second reading agrees with the
    // first. Each row sets at most one of the three headers; for the others the comparison is
    // between two answers for an absent name.
    void readFramesSurviveTheirOwnEncoding()
    {
        QFETCH(QByteArray, stream);
        QList<StompFrame> frames;
        QVERIFY(StompDecoder().feed(stream, frames));
        QCOMPARE(frames.size(), 1);
        QList<StompFrame> again;
        QVERIFY(StompDecoder().feed(frames.first().encode(), again));
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().command, frames.first().command);
        QCOMPARE(again.first().header("host"), frames.first().header("host"));
        QCOMPARE(again.first().header("k"), frames.first().header("k"));
        QCOMPARE(again.first().header("server"), frames.first().header("server"));
        QCOMPARE(again.first().body, frames.first().body);
    }

    void refusesMalformedStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qsizetype>("limit");

        QTest::newRow("length not a number") << raw("MESSAGE\ncontent-length:x\n\nab\0") << StompDecoder::kDefaultLimit;
        QTest::newRow("negative length") << raw("MESSAGE\ncontent-length:-1\n\nab\0") << StompDecoder::kDefaultLimit;
        QTest::newRow("body longer than said")
            << raw("MESSAGE\ncontent-length:1\n\nab\0") << StompDecoder::kDefaultLimit;
        // The input is 9 + 100 = 109 bytes with no closing NUL, against a limit of 64. Without a
        // limit the decoder would have to go on buffering a frame that might never end.
        QTest::newRow("unfinished input over the limit")
            << QByteArray("MESSAGE\n\n") + QByteArray(100, 'x') << qsizetype(64);
    }

    void refusesMalformedStreams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qsizetype, limit);
        StompDecoder decoder(limit);
        QList<StompFrame> frames;
        QVERIFY(!decoder.feed(stream, frames));
        QVERIFY(frames.isEmpty());
        // Failed for good until reset.
        QVERIFY(!decoder.feed(raw("MESSAGE\n\nok\0"), frames));
        // The same twelve bytes are refused before reset() and accepted after it, so the refusal
        // came from the decoder's state and not from the input. They fit the 64-byte limit of the
        // last row as well.
        decoder.reset();
        QVERIFY(decoder.feed(raw("MESSAGE\n\nok\0"), frames));
        QCOMPARE(frames.size(), 1);
    }
};

VESK_TEST_MAIN(TestRealtimeCodec)
#include "tst_realtime_codec.moc"
