/*
 * Asks the service for TURN credentials, then tries them on a peer connection made for this test
 * alone. tester() runs the two steps in turn: identifiants() turns the JSON answer into one ICE
 * server, and collecter() gathers candidates with it while a RelayWatch listens. The watch settles
 * on one answer, and the connection is closed when the coroutine ends. Missing credentials and
 * exceptions both end as unknown, so noRelay is kept for a test that ran.
 */
#include "turn_preflight.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/async/completion.h"
#include "media/vesk_webrtc/peer_connection.h"

#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace vesk::meeting {

Q_LOGGING_CATEGORY(lcTurnPreflight, "vesk.meeting.TurnPreflight")

namespace {

// Tolerates scalars that are not strings: 12 becomes "12" and true becomes "true". Null, missing,
// array and object values give an empty string.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// The first relay candidate, the end of gathering or the end of the wait: whichever comes first.
class RelayWatch : public QObject {
    Q_OBJECT
public:
    RelayWatch(webrtc::PeerConnection *connection, std::chrono::milliseconds wait)
    {
        static const QRegularExpression typeOf(QStringLiteral(" typ (\\w+)"));
        connect(connection, &webrtc::PeerConnection::iceCandidate, this, [this](const webrtc::IceCandidate &candidate) {
            // Gathering ended: if a relay candidate came earlier, the answer is already decided
            // and this one changes nothing.
            if (candidate.isEndOfCandidates()) {
                finish(TurnReachability::noRelay);
                return;
            }
            // The captured type serves the log line alone; the decision below searches the
            // candidate's text itself.
            const QRegularExpressionMatch type = typeOf.match(candidate.candidate);
            qCDebug(lcTurnPreflight).noquote() << QStringLiteral("[TURN] preflight candidat type=")
                    + (type.hasMatch() ? type.captured(1) : QStringLiteral("?"));
            if (candidate.candidate.contains(QLatin1String("typ relay")))
                finish(TurnReachability::relayed);
        });
        m_timer.setSingleShot(true);
        m_timer.setInterval(wait);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            qCDebug(lcTurnPreflight).noquote() << "[TURN] preflight : aucun candidat relay en 5s -> noRelay";
            finish(TurnReachability::noRelay);
        });
    }
    void start() { m_timer.start(); }
    // The first answer decides.
    Completion<TurnReachability> decided;

private:
    void finish(TurnReachability reachability)
    {
        // The timer is stopped once an answer is taken, so the timeout does not fire after it.
        if (decided.complete(reachability))
            m_timer.stop();
    }
    QTimer m_timer;
};

} // namespace

TurnPreflight::TurnPreflight(ApiClient *api, std::chrono::milliseconds wait) : m_api(api), m_wait(wait) { }

QCoro::Task<std::optional<webrtc::IceServer>> TurnPreflight::identifiants()
{
    if (!m_api)
        co_return std::nullopt;
    QJsonObject answer;
    try {
        answer = co_await m_api->getJson(QStringLiteral("/vesk/turn-credentials"));
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    // toArray() gives an empty array for a missing key or a value of another kind, so both count
    // as having no credentials.
    const QJsonArray urls = answer.value(QLatin1String("urls")).toArray();
    if (urls.isEmpty())
        co_return std::nullopt;
    webrtc::IceServer server;
    for (const QJsonValue &url : urls)
        server.urls << textOf(url);
    server.username = textOf(answer.value(QLatin1String("username")));
    // The credential key wins whenever it is present, even with an empty value; password is read
    // only in its absence.
    server.credential = answer.contains(QLatin1String("credential")) ? textOf(answer.value(QLatin1String("credential")))
                                                                     : textOf(answer.value(QLatin1String("password")));
    co_return server;
}

QCoro::Task<TurnReachability> TurnPreflight::collecter(webrtc::IceServer server)
{
    webrtc::RtcConfiguration configuration;
    configuration.iceServers = {server};
    // With the relay policy, host and server-reflexive candidates are not used, so a direct path
    // cannot pass for a working relay.
    configuration.iceTransportPolicy = webrtc::IceTransportPolicy::relay;
    auto connection = std::make_unique<webrtc::PeerConnection>(configuration);
    // Runs on every way out, exceptions included. Locals are destroyed in reverse order: the watch
    // goes first, then the connection is closed, then freed.
    const auto closeAtEnd = qScopeGuard([&connection] { connection->close(); });
    // Connected before the offer is made, so that no candidate is missed once gathering starts.
    RelayWatch watch(connection.get(), m_wait);
    // A data channel gives the offer something to negotiate; setting it starts the gathering.
    connection->createDataChannel(QStringLiteral("preflight"));
    const webrtc::SessionDescription offer = co_await connection->createOffer();
    co_await connection->setLocalDescription(offer);
    // The wait counts from here, leaving out the time taken by the offer. An answer may already
    // have come while the local description was being set; then no timer is needed.
    if (!watch.decided.isComplete())
        watch.start();
    const std::optional<TurnReachability> decided = co_await watch.decided.wait();
    co_return decided.value_or(TurnReachability::noRelay);
}

QCoro::Task<TurnReachability> TurnPreflight::tester()
{
    try {
        const std::optional<webrtc::IceServer> server = co_await identifiants();
        if (!server) {
            qCDebug(lcTurnPreflight).noquote() << "[TURN] preflight : identifiants indisponibles -> unknown";
            co_return TurnReachability::unknown;
        }
        qCDebug(lcTurnPreflight).noquote() << QStringLiteral("[TURN] preflight urls=")
                + server->urls.join(QStringLiteral(", ")) + QStringLiteral(" user=") + server->username;
        // Awaited inside the try: returning the task's result from here lets the handler below
        // catch what collecter() throws.
        co_return co_await collecter(*server);
    } catch (const std::exception &failure) {
        qCDebug(lcTurnPreflight).noquote()
            << QStringLiteral("[TURN] preflight : echec (%1) -> unknown").arg(QString::fromUtf8(failure.what()));
        co_return TurnReachability::unknown;
    }
}

} // namespace vesk::meeting

#include "turn_preflight.moc"
