// The detached call window: its arguments, the launcher's de-duplication and liveness check
// with a scripted clock, and two real processes of the program.
#include "await.h"
#include "features/meeting/window/call_window.h"
#include "features/meeting/window/call_window_arguments.h"
#include "standin_service.h"
#include "test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

using namespace vesk;
using namespace vesk::meeting;

namespace {

// The processes of `program` whose command line holds "--call-window".
QList<qint64> callWindowsOf(const QString &program)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || !CallWindowLauncher::processusEncoreVivant(pid, program))
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--call-window"))
            found.append(pid);
    }
    return found;
}

// Notes whether the window of `pid` said it came to the front, once it answered.
QCoro::Task<> noteRaise(QList<bool> *raised, qint64 pid)
{
    const bool answered = co_await CallWindowLauncher::demanderAuPremierPlan(pid);
    raised->append(answered);
}

// True once the window answered that it came to the front; asks again after each answer.
bool raisedAtLast(CallWindowLauncher &launcher, const QList<bool> &raised, int asked)
{
    if (!raised.isEmpty() && raised.last())
        return true;
    if (raised.size() == asked)
        launcher.openCallWindow(QStringLiteral("m-42"), std::nullopt, false);
    return false;
}

} // namespace

class TestCallWindow : public QObject {
    Q_OBJECT

    struct Scripted {
        CallWindowLauncher launcher;
        QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(14, 0));
        QList<QStringList> started;
        QSet<qint64> alive;
        QList<qint64> raised;
        bool startFails = false;
        bool ready = true;

        Scripted()
        {
            launcher.programme = QStringLiteral("/opt/quenorvesk/bin/quenorvesk");
            launcher.maintenant = [this] { return now; };
            launcher.fenetrePrete = [this] { return ready; };
            launcher.estVivant = [this](qint64 pid) { return alive.contains(pid); };
            launcher.faireVenirDevant = [this](qint64 pid) { raised.append(pid); };
            launcher.demarrer = [this](const QString &program, const QStringList &arguments) -> std::optional<qint64> {
                if (startFails)
                    return std::nullopt;
                started.append(QStringList{program} + arguments);
                const qint64 pid = 1000 + started.size();
                alive.insert(pid);
                return pid;
            };
        }
    };

private slots:
    void argumentsRoundTrip_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("read");
        const QString encoded = CallWindowArguments{QStringLiteral("m-1"), std::nullopt, false}.encode();
        QTest::newRow("flag alone") << QStringList{QStringLiteral("--call-window")} << false;
        QTest::newRow("not base64") << QStringList{QStringLiteral("--call-window"), QStringLiteral("%%%")} << false;
        QTest::newRow("no meeting") << QStringList{QStringLiteral("--call-window"),
            QString::fromLatin1(QByteArray(R"({"title":"x"})").toBase64(QByteArray::Base64UrlEncoding))}
                                    << false;
        QTest::newRow("empty meeting") << QStringList{QStringLiteral("--call-window"),
            QString::fromLatin1(QByteArray(R"({"meetingId":""})").toBase64(QByteArray::Base64UrlEncoding))}
                                       << false;
        QTest::newRow("after other arguments")
            << QStringList{QStringLiteral("-x"), QStringLiteral("--call-window"), encoded} << true;
    }

    void argumentsRoundTrip()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, read);
        QCOMPARE(parseCallWindowArgs(arguments).has_value(), read);

        const CallWindowArguments accents{QStringLiteral("m/é 1"), QStringLiteral("Réunion 🎉 d'équipe"), true};
        QCOMPARE(CallWindowArguments::decode(accents.encode()), accents);
        const auto loose = CallWindowArguments::decode(
            QString::fromLatin1(QByteArray(R"({"meetingId":"m","title":"","video":"true"})")
                                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
        QVERIFY(loose && !loose->title && !loose->video);
    }

    void aRepeatedRequestStartsNothing()
    {
        Scripted s;
        QVERIFY(s.launcher.openCallWindow(QStringLiteral("m-1"), QStringLiteral("Weekly"), true));
        QCOMPARE(s.started.size(), 1);
        QCOMPARE(s.started.at(0).mid(0, 2),
            (QStringList{QStringLiteral("/opt/quenorvesk/bin/quenorvesk"), QStringLiteral("--call-window")}));
        QCOMPARE(CallWindowArguments::decode(s.started.at(0).at(2)),
            (CallWindowArguments{QStringLiteral("m-1"), QStringLiteral("Weekly"), true}));
        QCOMPARE(s.started.at(0).size(), 3);

        // A second later: absorbed, and that window comes to the front.
        s.now = s.now.addSecs(1);
        QVERIFY(s.launcher.openCallWindow(QStringLiteral("m-1"), std::nullopt, false));
        QCOMPARE(s.started.size(), 1);
        QCOMPARE(s.raised, QList<qint64>{1001});

        // Five seconds later, the window still open: absorbed, launch time refreshed.
        s.now = s.now.addSecs(4);
        QVERIFY(s.launcher.openCallWindow(QStringLiteral("m-1"), std::nullopt, false));
        QCOMPARE(s.started.size(), 1);
        QCOMPARE(s.launcher.launchOf(QStringLiteral("m-1"))->lancee, s.now);
        QCOMPARE(s.raised.size(), 2);

        // Another meeting has its own window.
        QVERIFY(s.launcher.openCallWindow(QStringLiteral("m-2"), std::nullopt, false));
        QCOMPARE(s.started.size(), 2);

        // Once the first window is gone, a new one starts.
        s.alive.remove(1001);
        s.now = s.now.addSecs(3);
        QVERIFY(s.launcher.openCallWindow(QStringLiteral("m-1"), std::nullopt, false));
        QCOMPARE(s.started.size(), 3);
        QCOMPARE(s.launcher.launchOf(QStringLiteral("m-1"))->pid, 1003);
    }

    void withoutAWindowOrAStartTheMeetingStaysHere()
    {
        Scripted s;
        s.ready = false;
        QVERIFY(!s.launcher.openCallWindow(QStringLiteral("m-1"), std::nullopt, false));
        s.ready = true;
        s.startFails = true;
        QVERIFY(!s.launcher.openCallWindow(QStringLiteral("m-1"), std::nullopt, false));
        QVERIFY(!s.launcher.launchOf(QStringLiteral("m-1")));
        QVERIFY(!s.launcher.openCallWindow(QString(), std::nullopt, false));
        QVERIFY(s.started.isEmpty());
    }

    void aProcessIdOfAnotherProgramIsNotOurWindow()
    {
        const QString me = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        QVERIFY(CallWindowLauncher::processusEncoreVivant(QCoreApplication::applicationPid(), me));
        QProcess other;
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(other.waitForStarted());
        // The id is alive, but it runs another program.
        QVERIFY(!CallWindowLauncher::processusEncoreVivant(other.processId(), me));
        const qint64 gone = other.processId();
        other.kill();
        other.waitForFinished();
        QVERIFY(!CallWindowLauncher::processusEncoreVivant(gone, me));
        QVERIFY(!CallWindowLauncher::processusEncoreVivant(0, me));
        QVERIFY(!CallWindowLauncher::processusEncoreVivant(-1, me));
    }

    // Raising never waits on the UI thread: a window answering from this very thread is raised,
    // which a wait for its answer here could never see.
    void raisingWaitsForNothing()
    {
        CallWindowRaiseServer server(nullptr);
        QVERIFY(server.isListening());
        QSignalSpy raised(&server, &CallWindowRaiseServer::raised);
        QVERIFY(test::await(CallWindowLauncher::demanderAuPremierPlan(QCoreApplication::applicationPid())));
        QCOMPARE(raised.size(), 1);
        // No window listens for that process: no.
        QVERIFY(!test::await(CallWindowLauncher::demanderAuPremierPlan(QCoreApplication::applicationPid() + 100000)));
    }

    void twoRealProcesses()
    {
        // The window talks to a local stand-in and keeps its files in a folder of its own.
        standin::StandInService service;
        QVERIFY(service.start());
        QTemporaryDir home;
        qputenv("VESK_API_BASE_URL", service.apiBaseUrl().toString().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        // No session bus: the window's secure-store reads fail at once instead of waiting on one.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");

        CallWindowLauncher launcher;
        launcher.programme = QFileInfo(QStringLiteral(VESK_APP_BINARY)).canonicalFilePath();
        launcher.fenetrePrete = [] { return true; };
        QList<qint64> starts;
        const CallWindowLauncher::Starter real = launcher.demarrer;
        launcher.demarrer = [&](const QString &program, const QStringList &arguments) {
            const std::optional<qint64> pid = real(program, arguments);
            if (pid)
                starts.append(*pid);
            return pid;
        };
        QList<bool> raised;
        int asked = 0;
        launcher.faireVenirDevant = [&raised, &asked](qint64 pid) {
            ++asked;
            noteRaise(&raised, pid);
        };
        const auto stop = [](qint64 pid) {
            ::kill(pid_t(pid), SIGKILL);
            // A killed window leaves its socket file behind.
            QLocalServer::removeServer(CallWindowRaiseServer::nameFor(pid));
        };

        QVERIFY(launcher.openCallWindow(QStringLiteral("m-42"), QStringLiteral("Weekly"), false));
        QCOMPARE(starts.size(), 1);
        const qint64 pid = starts.at(0);
        QVERIFY(launcher.openCallWindow(QStringLiteral("m-42"), QStringLiteral("Weekly"), false));
        QCOMPARE(starts.size(), 1);
        // Asked again once it listens: it comes to the front and answers so.
        QTRY_VERIFY_WITH_TIMEOUT(raisedAtLast(launcher, raised, asked), 60000);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(callWindowsOf(launcher.programme), QList<qint64>{pid});

        // Once it is gone, the next request starts a new window.
        stop(pid);
        QTRY_VERIFY(callWindowsOf(launcher.programme).isEmpty());
        launcher.maintenant = [] { return QDateTime::currentDateTime().addSecs(10); };
        QVERIFY(launcher.openCallWindow(QStringLiteral("m-42"), std::nullopt, false));
        QCOMPARE(starts.size(), 2);
        stop(starts.at(1));
        QTRY_VERIFY(callWindowsOf(launcher.programme).isEmpty());
    }
};

VESK_TEST_MAIN(TestCallWindow)
#include "tst_call_window.moc"
