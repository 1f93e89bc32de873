// The real program on a display of its own, ended as a member ends it: the title bar's close
// button, the window manager's close, Quit from the tray menu, or SIGTERM from the session. On
// the sign-in page of a first start, and signed in over the stand-in with the live link up and
// a message on the wire. Whatever it was doing, the process must end with status 0. Needs the
// Secret Service (the instance channel's secret and the stored session), so it runs under
// with-private-keyring.sh.
#include "await.h"
#include "chat_endpoints.h"
#include "core/platform/secret_service_store.h"
#include "core/platform/secure_store.h"
#include "identity_endpoints.h"
#include "instance_user.h"
#include "program_process.h"
#include "realtime_endpoint.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "standin_service.h"
#include "test_main.h"
#include "virtual_display.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using namespace vesk;
using namespace vesk::standin;

namespace {

const QString kApp = QStringLiteral(VESK_APP_BINARY);
// Only a bound on a hang: a start under the sanitizers, beside other tests, has taken long.
constexpr int kStartMs = 60000;
constexpr int kEndMs = 60000;
constexpr xcb_keysym_t kReturn = 0xff0d;

enum class Ending { closeButton, windowManager, trayQuit, terminate };

} // namespace

Q_DECLARE_METATYPE(Ending)

namespace {

// The program on the test's display, over the stand-in.
vesk::test::ProgramProcess startProgram(const QString &display, const QUrl &service)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test's own instance port, so that no other client on this machine answers it.
    static const QString userName = vesk::test::freeInstanceUserName(QStringLiteral("vesk-closing-test"));
    environment.insert(QStringLiteral("USERNAME"), userName);
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    environment.insert(
        QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vesk.router.debug=true\nvesk.startup.debug=true"));
    environment.insert(QStringLiteral("VESK_API_BASE_URL"), service.toString());
    return vesk::test::ProgramProcess(kApp, {}, environment);
}

// The lines of `output` that report a fault in the program's QML.
QStringList qmlWarnings(const QString &output)
{
    static const QRegularExpression qmlLocation(QStringLiteral(R"(\.qml:\d+)"));
    QStringList found;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (qmlLocation.match(line).hasMatch())
            found << line;
    }
    return found;
}

// The unique bus names of process `pid` on the session bus: the program's own and its keyring
// client's.
QStringList busNamesOf(qint64 pid)
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const QStringList names = bus->registeredServiceNames();
    QStringList found;
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char(':')) && bus->servicePid(name).value() == uint(pid))
            found << name;
    }
    return found;
}

} // namespace

class TestClosingTheProgram : public QObject {
    Q_OBJECT

    vesk::test::VirtualDisplay m_display;

private slots:
    void initTestCase()
    {
        VESK_REQUIRE_PREREQUISITE(qEnvironmentVariable("VESK_PRIVATE_KEYRING") == QLatin1String("1"),
            "runs only under tests/auth/with-private-keyring.sh (the channel's secret lives in the Secret Service)");
        VESK_REQUIRE_PREREQUISITE(vesk::test::VirtualDisplay::available(), "Xvfb");
        QString problem;
        QVERIFY2(m_display.start(&problem), qPrintable(problem));
    }

    void endsWithStatusZero_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<Ending>("ending");
        QTest::newRow("sign-in page, close button") << false << Ending::closeButton;
        QTest::newRow("sign-in page, window manager's close") << false << Ending::windowManager;
        QTest::newRow("sign-in page, Quit from the tray") << false << Ending::trayQuit;
        QTest::newRow("sign-in page, SIGTERM") << false << Ending::terminate;
        QTest::newRow("sending, close button") << true << Ending::closeButton;
        QTest::newRow("sending, window manager's close") << true << Ending::windowManager;
        QTest::newRow("sending, Quit from the tray") << true << Ending::trayQuit;
        QTest::newRow("sending, SIGTERM") << true << Ending::terminate;
    }

    void endsWithStatusZero()
    {
        QFETCH(bool, signedIn);
        QFETCH(Ending, ending);

        StandInService service;
        QVERIFY(service.start());
        IdentityEndpoints identity(service);
        ChatEndpoints chat(service, identity);
        const QString sample = qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/support/sample");
        QString problem;
        QVERIFY2(loadSampleData(service, sample, &problem), qPrintable(problem));
        QVERIFY2(loadSampleAccounts(identity, sample, &problem), qPrintable(problem));
        QVERIFY2(loadSampleChat(chat, service, sample, &problem), qPrintable(problem));
        // A send the service holds: the member ends the program while it is on the wire.
        int sends = 0;
        chat.sendInterceptor = [&sends](const Request &, const std::function<Reply()> &send) {
            ++sends;
            return send().after(std::chrono::minutes(10));
        };
        SecretServiceStore keyring;
        if (signedIn)
            vesk::test::await(
                keyring.write(secure_keys::refreshToken, identity.signIn(QStringLiteral("u-ada")).second));
        else
            vesk::test::await(keyring.remove(secure_keys::refreshToken));

        vesk::test::ProgramProcess program = startProgram(m_display.name(), service.apiBaseUrl());
        QVERIFY2(program.waitForOutput(QStringLiteral("start-up done"), kStartMs), qPrintable(program.output()));
        xcb_window_t window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = m_display.windowOf(program.process().processId())) != 0, kStartMs);

        if (signedIn) {
            QTRY_VERIFY_WITH_TIMEOUT(program.output().contains(QStringLiteral("showing ChatPage")), kStartMs);
            QTRY_VERIFY_WITH_TIMEOUT(service.realtime()->sessionCount() == 1, kStartMs);
            openAConversation(program, service, window);
            if (QTest::currentTestFailed())
                return;
            // Written and sent as the member does: the composer has the keyboard.
            m_display.type(window, QStringLiteral("See you tomorrow"));
            m_display.pressKey(window, kReturn);
            QTRY_VERIFY_WITH_TIMEOUT(sends == 1, kStartMs);
        } else {
            QVERIFY(program.output().contains(QStringLiteral("showing LoginPage")));
        }

        switch (ending) {
        case Ending::closeButton: m_display.click(window, QPoint(m_display.geometry(window).width() - 24, 24)); break;
        case Ending::windowManager: m_display.requestClose(window); break;
        case Ending::trayQuit: quitFromTheTray(program.process().processId()); break;
        case Ending::terminate: QCOMPARE(::kill(pid_t(program.process().processId()), SIGTERM), 0); break;
        }
        // The event loop turns meanwhile: the stand-in keeps answering whatever the program asks
        // on its way out.
        QVERIFY2(QTest::qWaitFor([&] { return program.process().state() == QProcess::NotRunning; }, kEndMs),
            qPrintable(program.output()));
        QVERIFY2(program.process().exitStatus() == QProcess::NormalExit, qPrintable(program.output()));
        QVERIFY2(program.process().exitCode() == 0, qPrintable(program.output()));
        const QStringList warnings = qmlWarnings(program.output());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

private:
    // The rail has the keyboard on the chat page: Return opens its first conversation once its
    // rows are there (pressed again until they are), and the conversation's composer takes the
    // keyboard once its messages came.
    void openAConversation(vesk::test::ProgramProcess &program, StandInService &service, xcb_window_t window)
    {
        const QString opened = QStringLiteral("showing ChatPage for /chat/");
        for (int press = 0; press < 20 && !program.output().contains(opened); ++press) {
            m_display.pressKey(window, kReturn);
            if (QTest::qWaitFor([&] { return program.output().contains(opened); }, 3000))
                break;
        }
        QVERIFY2(program.output().contains(opened), qPrintable(program.output()));
        const QString output = program.output();
        const qsizetype start = output.indexOf(opened) + opened.size();
        const QString conversation = output.mid(start, output.indexOf(QLatin1Char('\n'), start) - start).trimmed();
        const auto asked = [&] {
            const QList<Request> pages = service.requestsTo("GET", QStringLiteral("/api/v1/channels/:c/messages"));
            return std::any_of(pages.cbegin(), pages.cend(),
                [&](const Request &request) { return request.segments.contains(conversation); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked(), kStartMs);
    }

    // The tray's menu as a tray host calls it: "clicked" on its Quit entry, on the connection
    // that serves the menu.
    static void quitFromTheTray(qint64 pid)
    {
        QStringList names;
        QTRY_VERIFY(!(names = busNamesOf(pid)).isEmpty());
        QStringList answers;
        for (const QString &name : names) {
            QDBusMessage event = QDBusMessage::createMethodCall(
                name, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
            event << 3 << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
            const QDBusMessage answer = QDBusConnection::sessionBus().call(event);
            if (answer.type() == QDBusMessage::ReplyMessage)
                return;
            answers << answer.errorMessage();
        }
        QFAIL(qPrintable(answers.join(QLatin1Char('\n'))));
    }
};

VESK_TEST_MAIN(TestClosingTheProgram)
#include "tst_closing_the_program.moc"
