/*
 * Hands a later process's arguments to the first process of the same user over a loopback port,
 * with both sides proving that they know a shared secret. The first process passes the server from
 * tryBind to listen, which runs a serveConnection coroutine for each peer; a later one goes
 * through forward to forwardTo. Both ends build the same MAC inputs from the two nonces, so a
 * change to a line or a prefix has to be made on both sides together. The waits are coroutines and
 * need a running event loop.
 */
#include "core/desktop/single_instance.h"

#include "core/async/completion.h"
#include "core/desktop/line_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <cmath>

namespace vesk {

namespace {

// Sockets and readers may be the sender of the signal that resumed us: delete them later.
struct DeleteLater {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
template<typename T>
using LaterPtr = std::unique_ptr<T, DeleteLater>;

// Empty parts are kept, so a doubled space adds a part and the callers' size checks turn the line
// down: "A  B" gives three parts, not two.
QStringList tagged(const QString &line)
{
    return line.trimmed().split(QLatin1Char(' '));
}

QByteArray lineBytes(const QString &text)
{
    return text.toUtf8() + '\n';
}

// Nothing means that the line is not a JSON array; an empty array gives an empty list, which still
// reaches the handler. The array ["a",5,true] becomes the texts a, 5 and true.
std::optional<QStringList> decodeArguments(const QString &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array())
        arguments << SingleInstance::argumentText(value);
    return arguments;
}

// The listener's copy of the secret: read when a peer first needs it, kept once found.
class ListenerSecret {
public:
    explicit ListenerSecret(SingleInstance::SecretSource source) : m_source(std::move(source)) { }

    // A miss is not remembered, so the next peer asks the source again. Peers that arrive while a
    // read is under way may each start their own.
    QCoro::Task<std::optional<InstanceChannelSecret>> get()
    {
        // A copy: QCoro moves from a non-const lvalue given to co_return, which would empty it.
        if (m_known)
            co_return std::optional<InstanceChannelSecret>(*m_known);
        std::optional<InstanceChannelSecret> read = co_await m_source();
        if (read)
            m_known = read;
        co_return read;
    }

private:
    SingleInstance::SecretSource m_source;
    std::optional<InstanceChannelSecret> m_known;
};

QCoro::Task<> serveConnection(LaterPtr<QTcpSocket> socket, SingleInstance::Handler handler,
    std::shared_ptr<ListenerSecret> listenerSecret, InstanceChannelLimits limits)
{
    const LaterPtr<LineReader> reader(new LineReader(socket.get(), limits.maxLineBytes));
    const QString &tag = SingleInstance::kProtocolTag;
    try {
        const std::optional<QString> hello = co_await reader->next(limits.readTimeout);
        const QStringList helloParts = hello ? tagged(*hello) : QStringList();
        // The nonce is checked before it goes into a MAC input: it can hold neither a space nor a
        // bar, the two separators used here.
        const bool helloAccepted = helloParts.size() == 3 && helloParts[0] == tag
            && helloParts[1] == QStringLiteral("HELLO") && SingleInstance::isAcceptedNonce(helloParts[2]);
        std::optional<InstanceChannelSecret> known;
        if (helloAccepted)
            known = co_await listenerSecret->get();
        if (known) {
            const InstanceChannelSecret &secret = *known;
            const QString clientNonce = helloParts[2];
            const QString serverNonce = SingleInstance::makeNonce();
            // The ack and args prefixes keep the two MACs apart, so an acknowledgement cannot be
            // sent back as proof for arguments, and the nonces tie both to this connection.
            const QString ackMac = secret.mac(QStringLiteral("ack|") + clientNonce + QLatin1Char('|') + serverNonce);
            socket->write(lineBytes(tag + QStringLiteral(" ACK ") + serverNonce + QLatin1Char(' ') + ackMac));
            socket->flush();

            const std::optional<QString> header = co_await reader->next(limits.readTimeout);
            // No co_await inside a conditional expression: g++ 12 miscompiles it.
            std::optional<QString> argumentsLine;
            if (header)
                argumentsLine = co_await reader->next(limits.readTimeout);
            const QStringList headerParts = header ? tagged(*header) : QStringList();
            // The MAC is taken over the line as received and checked before the JSON is parsed;
            // building the text again could change it and break the match.
            if (argumentsLine && headerParts.size() == 3 && headerParts[0] == tag
                && headerParts[1] == QStringLiteral("ARGS")
                && SingleInstance::macEquals(headerParts[2],
                    secret.mac(QStringLiteral("args|") + clientNonce + QLatin1Char('|') + serverNonce + QLatin1Char('|')
                        + *argumentsLine))) {
                if (const std::optional<QStringList> arguments = decodeArguments(*argumentsLine))
                    handler(*arguments);
            }
        }
    } catch (...) {
        // One bad connection, or a failing handler, never stops the server.
    }
    // Refused and served connections both end here. The abort closes at once and drops output not
    // yet sent.
    reader->cancel();
    socket->abort();
}

} // namespace

quint16 SingleInstance::port()
{
    return portForUser(currentUserName());
}

// The hash relies on unsigned arithmetic wrapping at 2^32. The name "a" hashes to 3826002220, so
// its port is 48000 + 220 = 48220; an empty name keeps the start value and gets 48261.
quint16 SingleInstance::portForUser(const QString &userName)
{
    quint32 hash = 2166136261u;
    for (const QChar unit : userName) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return quint16(kFirstPort + hash % kPortCount);
}

// A variable that is set but empty counts as missing. Both processes must see the same name, or
// they may compute different ports and miss each other.
QString SingleInstance::currentUserName()
{
    for (const char *variable : {"USERNAME", "USER"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

std::unique_ptr<QTcpServer> SingleInstance::tryBind()
{
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), port()))
        return nullptr;
    return server;
}

QCoro::Task<bool> SingleInstance::forward(QStringList arguments, InstanceChannelSecret secret)
{
    co_return co_await forwardTo(port(), std::move(arguments), std::move(secret));
}

QCoro::Task<bool> SingleInstance::forwardTo(
    quint16 port, QStringList arguments, InstanceChannelSecret secret, InstanceChannelLimits limits)
{
    const LaterPtr<QTcpSocket> socket(new QTcpSocket);
    try {
        // The wait is set up before connecting, so a connection made at once is not missed.
        QCoro::Task<std::optional<std::monostate>> connecting
            = nextSignal(socket.get(), &QAbstractSocket::connected, limits.readTimeout);
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port, QIODevice::ReadWrite);
        const bool connected = (co_await std::move(connecting)).has_value();
        if (!connected) {
            socket->abort();
            co_return false;
        }
        const LaterPtr<LineReader> reader(new LineReader(socket.get(), limits.maxLineBytes));
        const QString clientNonce = makeNonce();
        socket->write(lineBytes(kProtocolTag + QStringLiteral(" HELLO ") + clientNonce));
        socket->flush();

        const std::optional<QString> ack = co_await reader->next(limits.readTimeout);
        const QStringList parts = ack ? tagged(*ack) : QStringList();
        if (parts.size() != 4 || parts[0] != kProtocolTag || parts[1] != QStringLiteral("ACK")
            || !isAcceptedNonce(parts[2])
            || !macEquals(parts[3], secret.mac(QStringLiteral("ack|") + clientNonce + QLatin1Char('|') + parts[2]))) {
            reader->cancel();
            socket->abort();
            co_return false;
        }
        const QString serverNonce = parts[2];
        const QString json
            = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
        const QString argsMac = secret.mac(
            QStringLiteral("args|") + clientNonce + QLatin1Char('|') + serverNonce + QLatin1Char('|') + json);
        // The exchange has no answer to these lines, so true tells the caller that they were
        // handed to the socket, not that the handler ran.
        socket->write(lineBytes(kProtocolTag + QStringLiteral(" ARGS ") + argsMac) + lineBytes(json));
        socket->flush();
        reader->cancel();
        // Let the lines leave before closing; the caller may end the process right after.
        while (socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState) {
            // Each write that makes progress starts a new timeout, so a long argument list may
            // take longer than one timeout in all.
            const std::optional<qint64> written
                = co_await nextSignal(socket.get(), &QIODevice::bytesWritten, limits.readTimeout);
            if (!written)
                break;
        }
        socket->disconnectFromHost();
        co_return true;
    } catch (...) {
        socket->abort();
        co_return false;
    }
}

void SingleInstance::listen(QTcpServer *server, Handler handler, SecretSource secret, InstanceChannelLimits limits)
{
    const auto serveWaiting = [server, handler, secret = std::make_shared<ListenerSecret>(std::move(secret)), limits] {
        while (server->hasPendingConnections()) {
            QTcpSocket *socket = server->nextPendingConnection();
            // The server is the parent of its pending sockets and would delete them with itself;
            // the LaterPtr has to be the only owner.
            socket->setParent(nullptr);
            // The returned task is dropped: a QCoro task starts at once and runs on without it.
            serveConnection(LaterPtr<QTcpSocket>(socket), handler, secret, limits);
        }
    };
    QObject::connect(server, &QTcpServer::newConnection, server, serveWaiting);
    // Peers that connected while the server was bound but not yet served.
    serveWaiting();
}

QString SingleInstance::makeNonce()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

bool SingleInstance::isAcceptedNonce(const QString &nonce)
{
    static const QRegularExpression accepted(QStringLiteral(R"(^[A-Za-z0-9_\-]+$)"));
    return accepted.match(nonce).hasMatch();
}

// Differences are gathered with OR, so the loop's time does not show where the first mismatch
// lies. For "ab" and "ac" the last units give 0x62 ^ 0x63 = 1, and the result is false.
bool SingleInstance::macEquals(const QString &received, const QString &expected)
{
    if (received.size() != expected.size())
        return false;
    unsigned difference = 0;
    for (qsizetype i = 0; i < received.size(); ++i)
        difference |= received[i].unicode() ^ expected[i].unicode();
    return difference == 0;
}

QString SingleInstance::argumentText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below 9.0e15, just under 2^53, a double holds each whole number exactly and the cast to
        // qint64 is in range: 5.0 becomes 5, while 1.5 takes the shortest form below.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined: break;
    }
    return {};
}

} // namespace vesk
