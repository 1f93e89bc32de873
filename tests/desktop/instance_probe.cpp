// A small program that starts the way the client does for the single-instance channel: it binds
// the user's port and listens, or hands its arguments to the process that holds the port.
//
//   VESK_PROBE_SECRET=<text form of the secret, may be empty> vesk-instance-probe [arguments...]
//
// Listening, it prints "listening" and then one JSON line per forwarded argument list:
// {"route": <route or null>, "arguments": [...]}. Forwarding, it exits 0 once the arguments were
// handed over and 3 when it would have started as an independent instance.
#include "await.h"
#include "core/desktop/deep_link.h"
#include "core/desktop/instance_channel_secret.h"
#include "core/desktop/single_instance.h"
#include "core/platform/secret_text_store.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <cstdio>

using namespace vesk;

namespace {

void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);

    InMemorySecretTextStore store;
    const QString seeded = qEnvironmentVariable("VESK_PROBE_SECRET");
    if (!seeded.isEmpty())
        test::await(store.writeSecret(InstanceChannelSecret::kStorageKey, seeded));

    std::unique_ptr<QTcpServer> server = SingleInstance::tryBind();
    if (!server) {
        const std::optional<InstanceChannelSecret> secret = test::await(InstanceChannelSecret::load(store, false));
        if (secret && test::await(SingleInstance::forward(arguments, *secret)))
            return 0;
        return 3;
    }

    SingleInstance::listen(
        server.get(),
        [](const QStringList &forwarded) {
            const std::optional<QString> route = routeFromArgs(forwarded);
            const QJsonObject line{
                {QStringLiteral("route"), route ? QJsonValue(*route) : QJsonValue()},
                {QStringLiteral("arguments"), QJsonArray::fromStringList(forwarded)},
            };
            printLine(QJsonDocument(line).toJson(QJsonDocument::Compact));
        },
        [&store] { return InstanceChannelSecret::load(store, false); });
    printLine("listening");
    return app.exec();
}
