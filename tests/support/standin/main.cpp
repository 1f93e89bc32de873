// The stand-in as a program of its own, serving the sample data, so the client can run on one
// machine without the real service: vesk-standin [--port N] [--data DIR] [--sessions FILE]
// [--latency MIN-MAX] [--still]
#include "call_endpoints.h"
#include "chat_endpoints.h"
#include "identity_endpoints.h"
#include "more_endpoints.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "sample_meeting.h"
#include "sample_teams.h"
#include "standin_service.h"
#include "teams_endpoints.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// What the sample world does by itself, so that someone trying the client meets a living chat.
void startSampleLife(vesk::standin::ChatEndpoints &chat, vesk::standin::CallEndpoints &calls, const QString &weeklySync)
{
    // Now and then a colleague writes, so the chat moves while someone looks at it.
    vesk::standin::startSampleChatter(chat, std::chrono::seconds(90));
    // A minute after the member signs in, a colleague calls them once.
    calls.ringOnceAfterSignIn(std::chrono::minutes(1));
    // The Weekly sync's colleagues raise hands and react now and then.
    vesk::standin::startWeeklySyncGestures(calls, weeklySync, std::chrono::seconds(12));
    // During a Weekly sync call its colleagues write in the meeting's chat.
    vesk::standin::startWeeklySyncChatter(
        chat,
        [&calls](const QString &channelId) {
            for (const auto &[id, call] : calls.calls) {
                if (call.channelId == channelId && call.running())
                    return true;
            }
            return false;
        },
        std::chrono::seconds(20));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in of the QuenorVesk service"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the sample data."),
        QStringLiteral("dir"), QStringLiteral(VESK_SAMPLE_DATA_DIR));
    const QCommandLineOption sessionsOption(QStringLiteral("sessions"),
        QStringLiteral("File that keeps the sessions across restarts (digests of their refresh tokens)."),
        QStringLiteral("file"));
    const QCommandLineOption latencyOption(QStringLiteral("latency"),
        QStringLiteral("Answers each request MIN to MAX milliseconds late, at random, so answers come out of order."),
        QStringLiteral("MIN-MAX"));
    const QCommandLineOption stillOption(QStringLiteral("still"),
        QStringLiteral("No colleague writes, calls or gestures on a timer: only requests move the sample world "
                       "(a start-up measurement must not meet a call in one of its runs)."));
    parser.addOption(portOption);
    parser.addOption(latencyOption);
    parser.addOption(stillOption);
    parser.addOption(dataOption);
    parser.addOption(sessionsOption);
    parser.process(app);

    vesk::standin::StandInService service;
    if (parser.isSet(latencyOption)) {
        const QStringList bounds = parser.value(latencyOption).split(QLatin1Char('-'));
        bool leastRead = false;
        bool mostRead = false;
        const qint64 least = bounds.value(0).toLongLong(&leastRead);
        const qint64 most = bounds.size() == 2 ? bounds.value(1).toLongLong(&mostRead) : least;
        if (!leastRead || (bounds.size() == 2 && !mostRead) || bounds.size() > 2 || least < 0 || most < least) {
            std::fprintf(stderr, "vesk-standin: --latency takes MIN-MAX in milliseconds, such as 50-800\n");
            return 2;
        }
        service.setAnswerLatency(std::chrono::milliseconds(least), std::chrono::milliseconds(most));
    }
    vesk::standin::IdentityEndpoints identity(service);
    vesk::standin::ChatEndpoints chat(service, identity);
    vesk::standin::CallEndpoints calls(service, identity, chat);
    // A stopped recording is processed a few seconds before it can be shared or stored.
    calls.recordingProcessing = std::chrono::seconds(5);
    vesk::standin::TeamsEndpoints teams(service, identity, chat);
    vesk::standin::MoreEndpoints more(service, identity);
    more.seedSample();
    QString problem;
    if ((parser.isSet(sessionsOption) && !identity.keepSessionsIn(parser.value(sessionsOption), &problem))
        || !vesk::standin::loadSampleData(service, parser.value(dataOption), &problem)
        || !vesk::standin::loadSampleAccounts(identity, parser.value(dataOption), &problem)
        || !vesk::standin::loadSampleChat(chat, service, parser.value(dataOption), &problem)) {
        std::fprintf(stderr, "vesk-standin: %s\n", qPrintable(problem));
        return 2;
    }
    vesk::standin::seedSampleTeams(teams, chat, QDateTime::currentDateTimeUtc());
    if (!service.start(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "vesk-standin: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    // The Weekly sync runs already. Its colleagues' media comes from vesk-sample-colleagues, which
    // scripts/run starts on the gateway room printed below.
    const QString weeklySync = vesk::standin::startSampleWeeklySync(calls, QDateTime::currentDateTimeUtc());
    if (!parser.isSet(stillOption))
        startSampleLife(chat, calls, weeklySync);
    // On the error stream, so the first line of the output stays the address.
    std::fprintf(stderr, "sample meeting room %lld %s\n",
        static_cast<long long>(calls.calls.at(weeklySync).janusRoomId),
        qPrintable(vesk::standin::sampleWeeklySyncColleagues().join(QLatin1Char(' '))));
    std::printf("listening %s\n", qPrintable(service.origin().toString()));
    std::fflush(stdout);
    return app.exec();
}
