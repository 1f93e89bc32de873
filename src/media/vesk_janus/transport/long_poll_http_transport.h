#pragma once

#include "janus_http_client.h"
#include "janus_transport.h"
#include "ordered_json.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <chrono>
#include <memory>

namespace vesk::janus {

Q_DECLARE_LOGGING_CATEGORY(lcLongPollTransport)

// The gateway's HTTP interface: requests answered at once, and one long poll per session that
// brings its events. A poll that fails, or whose answer reports an error, waits before the next
// one (1 s, doubling up to 30 s); the third failure in a row, or a session the gateway no longer
// knows, announces `disconnected` (once) until a poll succeeds again.
class LongPollHttpTransport : public JanusTransport {
    Q_OBJECT
public:
    // Keeps `requestClient` for every POST and derives the long-poll client from it.
    explicit LongPollHttpTransport(std::unique_ptr<JanusHttpClient> requestClient, QObject *parent = nullptr);
    ~LongPollHttpTransport() override;

    QCoro::Task<qint64> createSession() override;
    JanusEventStream *events(qint64 sessionId) override;
    QCoro::Task<qint64> attachPlugin(qint64 sessionId, QString plugin, std::optional<QString> token) override;
    QCoro::Task<QJsonObject> send(qint64 sessionId, qint64 handleId, QJsonObject body, std::optional<QString> token,
        std::optional<QJsonObject> jsep = std::nullopt) override;
    QCoro::Task<> trickle(
        qint64 sessionId, qint64 handleId, QJsonObject candidate, std::optional<QString> token) override;
    QCoro::Task<> keepAlive(qint64 sessionId) override;
    QCoro::Task<> detachPlugin(qint64 sessionId, qint64 handleId, std::optional<QString> token) override;
    QCoro::Task<> destroySession(qint64 sessionId) override;
    void dispose() override;

    std::optional<QString> token() const override { return m_token; }
    void setToken(std::optional<QString> token) override { m_token = std::move(token); }

    // The pause after a failed poll, and its ceiling (tests shorten them).
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds ceiling);
    bool isPolling(qint64 sessionId) const { return m_polling.value(sessionId); }
    int failureCount(qint64 sessionId) const { return m_failures.value(sessionId); }

    static constexpr int pollBatch = 10;
    static constexpr int failuresBeforeDisconnected = 3;

private:
    QCoro::Task<QJsonObject> post(QString path, OrderedJsonObject body);
    OrderedJsonObject withTransportToken(OrderedJsonObject body) const;
    void startPoll(qint64 sessionId);
    QCoro::Task<> pollLoop(qint64 sessionId, quint64 generation);
    void announceDisconnected();
    void announceConnected();
    QString redacted(const QString &text) const;
    static QString sessionPath(qint64 sessionId);
    static QString handlePath(qint64 sessionId, qint64 handleId);

    std::unique_ptr<JanusHttpClient> m_pollClient;
    std::optional<QString> m_token;
    std::unique_ptr<JanusHttpClient> m_requestClient;
    QHash<qint64, QPointer<JanusEventStream>> m_streams;
    QHash<qint64, bool> m_polling;
    QHash<qint64, quint64> m_pollGenerations;
    QHash<qint64, int> m_failures;
    bool m_disconnected = false;
    bool m_disposed = false;
    std::chrono::milliseconds m_firstRetryDelay{1000};
    std::chrono::milliseconds m_retryCeiling{30000};
    quint64 m_nextGeneration = 1;
};

} // namespace vesk::janus
