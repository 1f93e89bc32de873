// Feeds arbitrary bytes to the readers of the video-room gateway's messages: the transport as
// the gateway answers it (session and handle replies, error objects, long-poll batches of events)
// and the publisher lists of the events it delivers. The input is the gateway's side of one
// conversation: its answers in order, cut at record separators (0x1e); an answer "!<status>" is
// an HTTP failure with that status instead. None may crash.
#include "core/api/api_failure.h"
#include "media/vesk_janus/publisher_entry.h"
#include "media/vesk_janus/transport/janus_error.h"
#include "media/vesk_janus/transport/janus_http_client.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace vesk;
using namespace vesk::janus;

// The gateway's answers, handed out in order to every request, polls included.
class ScriptedGateway : public JanusHttpClient {
public:
    explicit ScriptedGateway(std::shared_ptr<QList<QByteArray>> answers) : m_answers(std::move(answers)) { }

    QCoro::Task<QByteArray> postJson(QString, QByteArray) override { return next(); }
    QCoro::Task<QByteArray> get(QString, QUrlQuery) override { return next(); }
    std::unique_ptr<JanusHttpClient> derive(std::chrono::milliseconds, std::chrono::milliseconds) const override
    {
        return std::make_unique<ScriptedGateway>(m_answers);
    }

private:
    QCoro::Task<QByteArray> next()
    {
        if (m_answers->isEmpty())
            throw ApiFailure(ApiFailureKind::network);
        const QByteArray answer = m_answers->takeFirst();
        if (answer.startsWith('!'))
            throw ApiFailure(ApiFailureKind::server).withStatusCode(answer.mid(1).toInt());
        co_return answer;
    }

    std::shared_ptr<QList<QByteArray>> m_answers;
};

// The publishers an event lists, read as the call reads them.
void readPublishers(const QJsonObject &event)
{
    const QJsonObject data
        = event.value(QLatin1String("plugindata")).toObject().value(QLatin1String("data")).toObject();
    for (const char *list : {"publishers", "attendees"}) {
        for (const QJsonValue &entry : data.value(QLatin1String(list)).toArray()) {
            try {
                (void)PublisherEntry::parse(entry.toObject());
            } catch (const JanusFormatError &) {
            }
        }
    }
}

// A session, a handle, a message, a trickle and a keep-alive, as a call begins.
QCoro::Task<> converse(LongPollHttpTransport *transport)
{
    try {
        const qint64 session = co_await transport->createSession();
        QObject::connect(transport->events(session), &JanusEventStream::event, transport, &readPublishers);
        const qint64 handle = co_await transport->attachPlugin(session, QStringLiteral("janus.plugin.videoroom"), {});
        const QJsonObject join{{QStringLiteral("request"), QStringLiteral("join")}};
        const QJsonObject joined = co_await transport->send(session, handle, join, QStringLiteral("t"));
        readPublishers(joined);
        co_await transport->trickle(session, handle, QJsonObject{{QStringLiteral("completed"), true}}, std::nullopt);
        co_await transport->keepAlive(session);
    } catch (const std::exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // The transport logs each failed poll; thousands of runs a second would only fill the screen.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto answers = std::make_shared<QList<QByteArray>>(bytes.split('\x1e'));
    {
        LongPollHttpTransport transport(std::make_unique<ScriptedGateway>(answers));
        transport.setRetryDelays(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
        converse(&transport);
        // The polls take the answers left; a poll without one fails and waits no time.
        for (int turn = 0; turn < 64 && !answers->isEmpty(); ++turn)
            QCoreApplication::processEvents();
        transport.dispose();
    }
    // Whatever was still waiting ends now that the transport is gone.
    for (int turn = 0; turn < 8; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}
