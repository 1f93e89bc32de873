// Feeds arbitrary bytes to what reaches the program from its command line and its local peers:
// deep links, the detached call window's arguments (which must survive their own encoding), the
// stored instance channel secret, and the single-instance line protocol, spoken to a real
// listener on the loopback. The first byte picks how the listener is met: odd, as a peer that
// knows the secret and hands over the rest of the input as its arguments line (which the
// listener must deliver exactly when it is a JSON array); even, as a stranger sending the bytes
// as they are. None may crash.
#include "core/desktop/deep_link.h"
#include "core/desktop/instance_channel_secret.h"
#include "core/desktop/single_instance.h"
#include "features/meeting/window/call_window_arguments.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace vesk;

const InstanceChannelSecret &secret()
{
    static const InstanceChannelSecret known(QByteArray(32, 's'));
    return known;
}

struct Listener {
    std::unique_ptr<QTcpServer> server = std::make_unique<QTcpServer>();
    std::optional<QStringList> delivered;
};

Listener &listener()
{
    static Listener running;
    return running;
}

bool spinUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void readLinks(const QString &text, const QStringList &arguments)
{
    (void)routeFromDeepLink(text);
    (void)routeFromArgs(arguments);
    (void)parseCallWindowArgs(arguments);
    if (const std::optional<CallWindowArguments> decoded = CallWindowArguments::decode(text)) {
        if (CallWindowArguments::decode(decoded->encode()) != decoded)
            __builtin_trap();
    }
    (void)InstanceChannelSecret::tryDecode(text);
    (void)SingleInstance::isAcceptedNonce(text);
}

// A peer that knows the secret: the handshake, then `line` as the arguments.
void handOver(QTcpSocket &socket, const QByteArray &line)
{
    const QString tag = SingleInstance::kProtocolTag;
    const QString clientNonce = QStringLiteral("fuzz0nonce");
    socket.write((tag + QStringLiteral(" HELLO ") + clientNonce + u'\n').toUtf8());
    if (!spinUntil([&] { return socket.canReadLine() || socket.state() != QAbstractSocket::ConnectedState; })
        || !socket.canReadLine())
        return; // a machine too busy to answer within the listener's time-out
    const QStringList ack = QString::fromUtf8(socket.readLine()).trimmed().split(u' ');
    if (ack.size() != 4)
        __builtin_trap(); // "<tag> ACK <server nonce> <mac>"
    // The line as the listener will read it: up to the first line feed, as UTF-8.
    const QString text = QString::fromUtf8(line.left(line.indexOf('\n')));
    const QString mac = secret().mac(QStringLiteral("args|") + clientNonce + u'|' + ack.at(2) + u'|' + text);
    socket.write((tag + QStringLiteral(" ARGS ") + mac + u'\n').toUtf8() + text.toUtf8() + '\n');
    spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });

    // Near the listener's limit (4096 bytes held) the line may be cut off instead.
    if (text.toUtf8().size() > 3500)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isArray() != listener().delivered.has_value())
        __builtin_trap();
    if (document.isArray()) {
        QStringList expected;
        for (const QJsonValue &value : document.array())
            expected << SingleInstance::argumentText(value);
        if (expected != *listener().delivered)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    Listener &running = listener();
    if (!running.server->listen(QHostAddress::LocalHost))
        __builtin_trap();
    SingleInstance::listen(
        running.server.get(), [](const QStringList &arguments) { listener().delivered = arguments; },
        []() -> QCoro::Task<std::optional<InstanceChannelSecret>> { co_return secret(); },
        InstanceChannelLimits{std::chrono::milliseconds(5000), 4096});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    readLinks(text, text.split(u'\n'));

    if (size == 0)
        return 0;
    listener().delivered.reset();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, listener().server->serverPort());
    if (!spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return 0;
    const QByteArray rest = bytes.mid(1);
    if (data[0] & 1) {
        handOver(socket, rest);
    } else {
        socket.write(rest);
        socket.disconnectFromHost();
        spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }
    return 0;
}
