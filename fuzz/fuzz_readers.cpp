// Feeds arbitrary bytes to every reader of outside input: the failure envelope, the object and list
// envelopes, "Retry-After", SockJS frames, STOMP frames, live realtime frames, journal entries and
// call signals. None may crash, and every STOMP frame read survives its own encoding unchanged.
#include "core/api/api_envelope.h"
#include "core/api/api_failure.h"
#include "core/realtime/sockjs_framing.h"
#include "core/realtime/stomp_frame.h"
#include "core/realtime/vesk_event.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    vesk::ApiFailure::retryAfterFrom(bytes);
    (void)vesk::VeskEvent::parse(bytes);

    (void)vesk::sockjs::decodeServerFrame(QString::fromUtf8(bytes));
    {
        // Whole, then in two pieces split where the first byte says, with a small limit.
        QList<vesk::StompFrame> frames;
        vesk::StompDecoder whole;
        whole.feed(bytes, frames);
        vesk::StompDecoder pieces(256);
        const qsizetype cut = size > 0 ? qsizetype(data[0]) % (bytes.size() + 1) : 0;
        pieces.feed(QByteArrayView(bytes).first(cut), frames);
        pieces.feed(QByteArrayView(bytes).sliced(cut), frames);
        // Round trip: a frame read back from its own wire form is the same frame, but for the
        // "content-length" the encoder adds to a body that came without one.
        for (const vesk::StompFrame &frame : std::as_const(frames)) {
            vesk::StompFrame expected = frame;
            if (!frame.body.isEmpty() && !frame.hasHeader("content-length"))
                expected.headers.append({QByteArray("content-length"), QByteArray::number(frame.body.size())});
            QList<vesk::StompFrame> again;
            vesk::StompDecoder decoder;
            if (!decoder.feed(frame.encode(), again) || again.size() != 1 || again.first() != expected)
                __builtin_trap();
        }
    }

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonValue body = document.isObject() ? QJsonValue(document.object())
        : document.isArray()                    ? QJsonValue(document.array())
                                                : QJsonValue(QString::fromUtf8(bytes));
    vesk::HttpFailure failure;
    failure.type = vesk::HttpFailure::Type::badResponse;
    failure.statusCode = size > 0 ? 200 + int(data[0]) * 2 : 500;
    failure.body = body;
    failure.headers.insert("retry-after", bytes.left(24));
    (void)vesk::ApiFailure::fromHttpFailure(failure).toString();

    try {
        (void)vesk::envelopeObject(body);
    } catch (const vesk::ApiFailure &) {
    }
    try {
        (void)vesk::envelopeList(body);
    } catch (const vesk::ApiFailure &) {
    }

    const QJsonObject object = document.object();
    (void)vesk::VeskEvent::depuisJournal(object);
    (void)vesk::CallLifecycleSignal::depuisTrame(object);
    (void)vesk::ActiveSpeaker::depuisTrame(object);
    (void)vesk::CallMediaState::depuisTrame(object);
    return 0;
}
