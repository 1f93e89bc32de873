// The stand-in program that `scripts/run` starts: its sample data must let a newcomer sign in.
#include "await.h"
#include "core/api/api_client.h"
#include "core/auth/session.h"
#include "features/auth/data/auth_repository.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/common/data/custom_status_repository.h"
#include "features/common/data/directory_cache.h"
#include "features/common/data/directory_repository.h"
#include "features/meeting/data/breakout_repository.h"
#include "features/meeting/data/call_session_repository.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

using namespace vesk;
using vesk::test::await;
using vesk::test::awaitFailure;

namespace {

// The program started as scripts/run starts it; its origin once it listens.
QString startStandIn(QProcess &program, const QStringList &extra = {})
{
    // Port 0 lets the system pick a free port, so the origin has to be read back from the
    // program's output and is different from one start to the next.
    program.start(
        QStringLiteral(VESK_STANDIN_PROGRAM), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extra);
    // An empty string is the one sign of failure callers get, both here and when no listening line
    // arrives.
    if (!program.waitForStarted())
        return {};
    QByteArray output;
    // Output can arrive in pieces, so reading goes on until a newline is seen. waitForReadyRead()
    // returns false when 5 seconds pass without new output or when the program exits, which ends
    // the loop for a start that was refused.
    while (!output.contains('\n') && program.waitForReadyRead(5000))
        output += program.readAllStandardOutput();
    // The prefix "listening " is ten characters long, so mid(10) keeps what follows it and
    // trimmed() drops the line end: "listening X\n" gives "X". The line has to be the first thing
    // the program prints.
    return output.startsWith("listening ") ? QString::fromLatin1(output.mid(10).trimmed()) : QString();
}

// Returns once the process has ended, so the same QProcess can be started again. kill() leaves the
// program no chance to save on its way out: whatever must survive has to be on disk before this is
// called.
void stop(QProcess &program)
{
    program.kill();
    program.waitForFinished();
}

// Posts to the endpoint directly, so a test decides exactly which token is sent, a spent one
// included. The token is taken by value because a coroutine's reference parameters can dangle once
// it suspends; the client is a reference and has to outlive the task.
QCoro::Task<QJsonObject> refreshWith(ApiClient &client, QString refreshToken)
{
    const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
    co_return co_await client.postJson(QStringLiteral("/auth/refresh"), body);
}

} // namespace

// Drives the real program as a separate process, through the client's own repositories. Each
// private slot is a test, except those ending in _data, which supply rows to the test of the same
// name. A failed QVERIFY or QCOMPARE returns at once and skips stop(); the QProcess destructor
// then kills the program.
class TestSampleService : public QObject {
    Q_OBJECT

private slots:
    void aNewcomerSignsInAndIsKnownToTheDirectory()
    {
        QProcess program;
        const QString origin = startStandIn(program);
        QVERIFY(!origin.isEmpty());
        const AppConfig config(origin + QStringLiteral("/api/v1"));

        // Signing in needs no session, so this client has none. The tokens it obtains open the
        // session that the later clients are given.
        ApiClient anonymous(config);
        RemoteAuthRepository auth(anonymous);
        const AuthCredentials credentials
            = await(auth.login(QStringLiteral("ada@quenorvesk.test"), QStringLiteral("sample-password"), QString()));
        // Declared before the clients that point to it, so it is destroyed after them.
        Session session;
        QVERIFY(session.openWith(credentials.accessToken, credentials.refreshToken));
        QCOMPARE(session.userId(), QStringLiteral("u-ada"));

        ApiClient identity(config, &session);
        RemoteDirectoryRepository directory(identity, [] { return false; });
        DirectoryCache cache(directory);
        // Both people are asked for in one call. value() gives a default Person for an id that is
        // missing from the result, so an unknown member shows up as a failed name comparison.
        const QHash<QString, Person> people = await(cache.ensure({QStringLiteral("u-ada"), QStringLiteral("u-lou")}));
        QCOMPARE(people.value(QStringLiteral("u-ada")).name, QStringLiteral("Ada Lovelace"));
        QCOMPARE(people.value(QStringLiteral("u-lou")).name, QStringLiteral("Lou Fontaine"));

        // The chat a newcomer opens is already lived in.
        ApiClient main(config, &session);
        const QList<QJsonObject> conversations = await(main.getJsonList(QStringLiteral("/channels")));
        // These are lower bounds, so the sample data can grow freely, but fewer than 30 channels,
        // or fewer than 15 messages in this page of c-general, fails the test.
        QVERIFY(conversations.size() >= 30);
        const QJsonObject page = await(main.getJson(QStringLiteral("/channels/c-general/messages")));
        QVERIFY(page.value(QStringLiteral("messages")).toArray().size() >= 15);

        // A status message set is kept and read back, by the member and by others; cleared, it
        // is gone.
        RemoteCustomStatusRepository statuses(main);
        // Relies on the program having just started: Ada must have no status until the test sets
        // one.
        QVERIFY(!await(statuses.fetchMine()));
        const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(3600);
        await(statuses.set(QStringLiteral("In a workshop"), end));
        const std::optional<CustomStatus> mine = await(statuses.fetchMine());
        QVERIFY(mine);
        QCOMPARE(mine->statusText, QStringLiteral("In a workshop"));
        QVERIFY(mine->clearAfter);
        // Compared to within a second instead of for equality, because a time that travels as text
        // can lose its fraction of a second.
        QVERIFY(std::abs(mine->clearAfter->secsTo(end)) <= 1);
        // Reads by user id and compares with the earlier read, not with the values sent, so the
        // two ways of asking have to agree with each other.
        QCOMPARE(await(statuses.fetchFor(QStringLiteral("u-ada"))), mine);
        await(statuses.clear());
        QVERIFY(!await(statuses.fetchMine()));

        stop(program);
    }

    // Asked to, the program answers late (scripts/run: VESK_STANDIN_LATENCY); a malformed range
    // is refused rather than ignored.
    void answersLateWhenAskedTo_data()
    {
        // Column names and types have to match the QFETCH calls in the test. Each row starts a
        // program of its own.
        QTest::addColumn<QString>("latency");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("range") << QStringLiteral("150-200") << true;
        QTest::newRow("one value") << QStringLiteral("150") << true;
        QTest::newRow("not a number") << QStringLiteral("9-x") << false;
        QTest::newRow("upside down") << QStringLiteral("500-200") << false;
        QTest::newRow("negative") << QStringLiteral("-3") << false;
        QTest::newRow("three bounds") << QStringLiteral("1-2-3") << false;
    }

    void answersLateWhenAskedTo()
    {
        QFETCH(QString, latency);
        QFETCH(bool, accepted);
        QProcess program;
        const QString origin = startStandIn(program, {QStringLiteral("--latency"), latency});
        if (!accepted) {
            QVERIFY(origin.isEmpty());
            // waitForFinished() returns false for a process that has already ended, so the state
            // is looked at first.
            QVERIFY(program.state() == QProcess::NotRunning || program.waitForFinished());
            // An exit code means something only after a normal exit, hence this order. Code 2
            // together with the option's name on the error output tells a refused argument from
            // some other failure to start.
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 2);
            QVERIFY(program.readAllStandardError().contains("--latency"));
            return;
        }
        QVERIFY(!origin.isEmpty());
        ApiClient anonymous(AppConfig(origin + QStringLiteral("/api/v1")));
        // Timing starts once the program listens; otherwise its start-up alone could take 150 ms
        // and hide a missing delay. 150 is the least delay in both accepted rows, and no upper
        // limit is checked because a busy machine may take longer.
        QElapsedTimer clock;
        clock.start();
        await(RemoteAuthRepository(anonymous).login(
            QStringLiteral("ada@quenorvesk.test"), QStringLiteral("sample-password"), QString()));
        QVERIFY2(clock.elapsed() >= 150, qPrintable(QString::number(clock.elapsed())));
        stop(program);
    }

    // The sample meetings Ada hosts: the More menu offers her the host entries (her role in the
    // call makes her a host) and the service accepts what each of them sends.
    void theMeetingsAdaHostsAcceptWhatTheHostEntriesSend_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("role");
        // Empty when nobody waits in the lobby, in which case the test leaves out the admission.
        QTest::addColumn<QString>("waiting");
        // The Weekly sync runs: she joins as its co-organiser. The customer call does not: she
        // starts it, with a guest waiting in its lobby.
        QTest::newRow("Weekly sync") << QStringLiteral("mt-weekly-sync") << QStringLiteral("CO_ORGANIZER") << QString();
        QTest::newRow("Northwind") << QStringLiteral("mt-northwind") << QStringLiteral("HOST")
                                   << QStringLiteral("g-rita");
    }

    void theMeetingsAdaHostsAcceptWhatTheHostEntriesSend()
    {
        QFETCH(QString, channel);
        QFETCH(QString, role);
        QFETCH(QString, waiting);
        QProcess program;
        const QString origin = startStandIn(program);
        QVERIFY(!origin.isEmpty());
        const AppConfig config(origin + QStringLiteral("/api/v1"));
        ApiClient anonymous(config);
        const AuthCredentials credentials = await(RemoteAuthRepository(anonymous).login(
            QStringLiteral("ada@quenorvesk.test"), QStringLiteral("sample-password"), QString()));
        Session session;
        QVERIFY(session.openWith(credentials.accessToken, credentials.refreshToken));
        ApiClient main(config, &session);

        meeting::RemoteCallSessionRepository calls(main);
        std::optional<QString> callId;
        // Takes the running call if there is one and starts one if not. Either way the id ends up
        // in callId, which is checked before it is dereferenced.
        if (const std::optional<meeting::ActiveCall> running = await(calls.active(channel)))
            callId = running->id;
        else
            callId = await(calls.start(channel, true));
        QVERIFY(callId);
        QVERIFY(await(calls.join(*callId)));
        QString myRole;
        // Joining comes first because only an entry marked present counts. If Ada is not listed as
        // present, myRole stays empty and the comparison below fails.
        for (const meeting::CallRosterEntry &entry : await(calls.roster(*callId))) {
            if (entry.userId == QLatin1String("u-ada") && entry.present)
                myRole = entry.role;
        }
        QCOMPARE(myRole, role);

        // Who can bypass the lobby, host controls, breakout rooms, and the lobby's Admit.
        RemoteChatRepository chat(
            main, [] { return QStringLiteral("u-ada"); }, nullptr);
        // The false is the setting being written; the true is the outcome expected of the write.
        QCOMPARE(await(chat.setAskToJoin(channel, false)), true);
        QCOMPARE(await(chat.setEntryPolicy(channel, MeetingEntryPolicy::organization)), MeetingEntryPolicyWrite::saved);
        AttendeeRights rights;
        rights.camera = false;
        QCOMPARE(await(chat.writeAttendeeRights(channel, rights)), AttendeeRightsWrite::saved);
        meeting::RemoteBreakoutRepository breakout(main);
        // Each step is awaited and has to succeed before the next one is sent, so the rooms are
        // configured before they are started and started before they are stopped.
        QVERIFY(await(breakout.configure(channel, meeting::BreakoutMode::manuel, 2)));
        QVERIFY(await(breakout.demarrer(channel)));
        QVERIFY(await(breakout.arreter(channel)));
        if (!waiting.isEmpty())
            QVERIFY(await(chat.admitFromLobby(channel, waiting)));
        QVERIFY(await(calls.setLocked(*callId, true)));
        stop(program);
    }

    // A restart of scripts/run restarts the stand-in: the member stays signed in, as with a
    // service, and the file that keeps the sessions never holds a usable token.
    void sessionsOutliveARestartWhenKept()
    {
        // Declared before the program, so on an early return the process is killed before its
        // folder is removed.
        QTemporaryDir folder;
        const QString kept = folder.filePath(QStringLiteral("sessions.json"));
        QProcess program;
        QString origin = startStandIn(program, {QStringLiteral("--sessions"), kept});
        QVERIFY(!origin.isEmpty());
        ApiClient first(AppConfig(origin + QStringLiteral("/api/v1")));
        const AuthCredentials credentials = await(RemoteAuthRepository(first).login(
            QStringLiteral("ada@quenorvesk.test"), QStringLiteral("sample-password"), QString()));
        QVERIFY(credentials.refreshToken);
        const QString issued = *credentials.refreshToken;
        stop(program);

        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is searched as bytes, so the token may not appear in it under any key.
        QVERIFY(!file.readAll().contains(issued.toUtf8()));
        // The mask keeps only the read bits of group and others, and none may remain: mode 0600
        // leaves nothing and passes, while 0640 leaves ReadGroup and fails.
        QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        file.close();

        // The same file but a new port, so each run needs a client built on the new origin.
        origin = startStandIn(program, {QStringLiteral("--sessions"), kept});
        QVERIFY(!origin.isEmpty());
        ApiClient second(AppConfig(origin + QStringLiteral("/api/v1")));
        const QJsonObject renewed = await(refreshWith(second, issued));
        QVERIFY(!renewed.value(QStringLiteral("access_token")).toString().isEmpty());
        const QString rotated = renewed.value(QStringLiteral("refresh_token")).toString();
        QVERIFY(!rotated.isEmpty() && rotated != issued);
        // The token used is spent, in this run and the next; the one it was traded for lives on.
        QCOMPARE(awaitFailure<ApiFailure>(refreshWith(second, issued))->statusCode(), 401);
        stop(program);

        origin = startStandIn(program, {QStringLiteral("--sessions"), kept});
        ApiClient third(AppConfig(origin + QStringLiteral("/api/v1")));
        QCOMPARE(awaitFailure<ApiFailure>(refreshWith(third, issued))->statusCode(), 401);
        // Tried after the spent token was refused in both runs, so this also shows that presenting
        // a spent token does not end the session that replaced it.
        QVERIFY(!await(refreshWith(third, rotated)).value(QStringLiteral("access_token")).toString().isEmpty());
        stop(program);

        // Without the file, a restart forgets every session.
        origin = startStandIn(program);
        ApiClient forgetful(AppConfig(origin + QStringLiteral("/api/v1")));
        QCOMPARE(awaitFailure<ApiFailure>(refreshWith(forgetful, rotated))->statusCode(), 401);
        stop(program);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here for the
// program to link.
VESK_TEST_MAIN(TestSampleService)
#include "tst_sample_service.moc"
