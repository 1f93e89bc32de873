// Live frames per second on one thread: a typical 1 KB STOMP MESSAGE inside a SockJS "a" frame,
// taken through what the client does with each text message of its WebSocket -- SockJS unwrapping,
// STOMP decoding, the subscription lookup and VeskEvent decoding -- and each stage alone.
//   bench_realtime_frames [frames]
// Build in Release to measure: cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF
#include "core/realtime/sockjs_framing.h"
#include "core/realtime/stomp_frame.h"
#include "core/realtime/vesk_event.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <functional>

using namespace vesk;

namespace {

// The text holds a curly apostrophe and an emoji on purpose for the measurement: they take three
// and four bytes in UTF-8 but one and two UTF-16 units, so the conversions between the two cannot
// get by on ASCII alone.
QByteArray eventBody()
{
    const QJsonObject data{{QStringLiteral("channelId"), QStringLiteral("chan-7f3a9c2e-41d8")},
        {QStringLiteral("id"), QStringLiteral("msg-5b1e0d9a-88c2-4f6e-9a31")},
        {QStringLiteral("clientId"), QStringLiteral("chan-7f3a9c2e-41d8-1765703412345678")},
        {QStringLiteral("authorId"), QStringLiteral("user-2c4e6a8b")},
        {QStringLiteral("authorName"), QStringLiteral("Ada Lovelace")},
        {QStringLiteral("text"),
            QStringLiteral("Here is the plan for tomorrow\u2019s review: we start with the budget, then go through "
                           "the open questions one by one, and finish with the schedule for the next release. "
                           "Bring the figures from last quarter, and the notes from the design meeting \U0001F44D "
                           "If anything is missing, say so in the thread before noon so we can sort it out.")},
        {QStringLiteral("createdAt"), QStringLiteral("2026-12-14T09:41:12.345Z")},
        {QStringLiteral("threadRootId"), QJsonValue::Null}, {QStringLiteral("replyCount"), 0},
        {QStringLiteral("priority"), QStringLiteral("STANDARD")},
        {QStringLiteral("mentions"), QJsonArray{QStringLiteral("user-9f8e7d6c"), QStringLiteral("user-1a2b3c4d")}},
        {QStringLiteral("attachments"),
            QJsonArray{QJsonObject{{QStringLiteral("fileRef"), QStringLiteral("file-0a1b2c3d4e5f")},
                {QStringLiteral("name"), QStringLiteral("review-notes.pdf")},
                {QStringLiteral("mimeType"), QStringLiteral("application/pdf")}, {QStringLiteral("size"), 48213}}}}};
    return QJsonDocument(
        QJsonObject{{QStringLiteral("type"), QStringLiteral("MESSAGE_POSTED")}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

// What a server sends: the STOMP frame as one string of a SockJS array, written by a JSON writer.
QString sockJsMessage(const QByteArray &stompFrame)
{
    // Writing the frame as a JSON string escapes each quote of the body and the control characters
    // of the STOMP frame, so {"type" travels as {\"type\". The unwrapping has to undo this, and
    // the wire text is longer than its content for the same reason.
    return QLatin1Char('a')
        + QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromUtf8(stompFrame)}).toJson(QJsonDocument::Compact));
}

// Divides the number of calls by the elapsed seconds: 200,000 calls in 0.5 s give 400,000 a
// second. The call through std::function is part of each figure, the same for every stage.
double perSecond(int frames, const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i)
        work();
    return frames / (double(clock.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? QByteArray(argv[1]).toInt() : 200000;

    const QByteArray body = eventBody();
    // The subscription must be one of the ids registered below, sub-0 to sub-7; with another one
    // no handler would run and the event count would stay at 0.
    const QByteArray stomp = StompFrame{"MESSAGE",
        {{"destination", "/topic/channel.chan-7f3a9c2e-41d8"}, {"subscription", "sub-3"},
            {"message-id", "f3kq1x2c-1042"}, {"content-type", "application/json"}},
        body}
                                 .encode();
    const QString text = sockJsMessage(stomp);
    std::printf("frame: %lld bytes of STOMP, %lld bytes of JSON body, %lld characters on the wire\n",
        qlonglong(stomp.size()), qlonglong(body.size()), qlonglong(text.size()));

    // The handlers the client keeps per subscription.
    QHash<QByteArray, std::function<void(const StompFrame &)>> handlers;
    qint64 events = 0;
    for (int i = 0; i < 8; ++i) {
        // Counting the parsed events gives main a result to check, so a frame that fails to decode
        // cannot pass for a fast one. The counter is captured by reference and has to outlive the
        // handlers.
        handlers.insert("sub-" + QByteArray::number(i), [&events](const StompFrame &message) {
            if (VeskEvent::parse(message.body))
                ++events;
        });
    }
    StompDecoder decoder;
    QList<StompFrame> decoded;

    const auto whole = [&] {
        const sockjs::ServerFrame frame = sockjs::decodeServerFrame(text);
        // The list is shared by all passes, so it is emptied first; frames left from the last pass
        // would be dispatched and counted again.
        decoded.clear();
        for (const QByteArray &message : frame.messages)
            decoder.feed(message, decoded);
        for (const StompFrame &message : std::as_const(decoded)) {
            // A frame whose subscription has no handler is passed over without an event.
            const auto handler = handlers.constFind(message.header("subscription"));
            if (handler != handlers.constEnd())
                handler.value()(message);
        }
    };
    // Unwrapped once ahead of time, so the STOMP stage is timed without the SockJS work.
    const QByteArray unwrapped = sockjs::decodeServerFrame(text).messages.value(0);
    const auto unwrapOnly = [&] { (void)sockjs::decodeServerFrame(text); };
    // Does the same job with Qt's parser: drops the leading 'a', parses the array, takes its one
    // string and turns it back into UTF-8 bytes.
    const auto unwrapWithQtJson
        = [&] { (void)QJsonDocument::fromJson(QStringView(text).mid(1).toUtf8()).array().at(0).toString().toUtf8(); };
    // Uses the same decoder as the whole path, which works because each call feeds one full frame
    // and leaves no half-read one behind.
    const auto stompOnly = [&] {
        decoded.clear();
        decoder.feed(unwrapped, decoded);
    };
    const auto eventOnly = [&] { (void)VeskEvent::parse(body); };

    // A tenth of the measured count: 20,000 passes for the default 200,000, and none below 10.
    for (int i = 0; i < frames / 10; ++i)
        whole(); // warm up
    // The warm-up has counted events too; without this reset the check below would see 220,000
    // instead of 200,000.
    events = 0;
    const double total = perSecond(frames, whole);
    // Each pass carries one message for one handler, so the two counts must be equal; a failure in
    // unwrapping, decoding, lookup or parsing shows up here before any rate is printed.
    if (events != frames) {
        std::printf("error: %lld events decoded out of %d frames\n", events, frames);
        return 1;
    }
    // The time for one frame is the inverse of the rate: 400,000 frames a second are 2.50 us each.
    std::printf("%-44s %10.0f frames/s  (%.2f us each)\n", "SockJS + STOMP + VeskEvent (the client's path)", total,
        1e6 / total);
    // The stages need not add up to the whole path, which also looks up the subscription and calls
    // the handler, and the Qt JSON row is a comparison that the path does not contain.
    for (const auto &[name, work] : std::initializer_list<std::pair<const char *, std::function<void()>>>{
             {"  SockJS unwrapping", unwrapOnly}, {"  SockJS unwrapping with Qt's JSON (baseline)", unwrapWithQtJson},
             {"  STOMP decoding", stompOnly}, {"  VeskEvent decoding", eventOnly}}) {
        const double rate = perSecond(frames, work);
        std::printf("%-44s %10.0f frames/s  (%.2f us each)\n", name, rate, 1e6 / rate);
    }
    return 0;
}
