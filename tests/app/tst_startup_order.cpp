// The order of the start of the process, with every step replaced by one that records its name:
// the first instance (with a session that may be restored, or none), a hand-over to a running
// one (acknowledged or not), a secret store that fails, the detached call window and a window that cannot
// be built. The keyring's reads answer on a later
// turn of the event loop, as the real keyring does.
#include "app/startup/startup.h"
#include "app/startup/startup_steps.h"
#include "await.h"
#include "core/desktop/deep_link.h"
#include "test_main.h"

#include <QCoro/QCoroTimer>
#include <QTcpServer>
#include <QTest>

using namespace vesk;

struct Script {
    bool bound = true;
    bool secretStored = true;
    bool handOverAcknowledged = false;
    bool windowBuilt = true;
    bool sessionMayBeStored = true;
};
Q_DECLARE_METATYPE(Script)

namespace {

class RecordingSteps : public StartupSteps {
public:
    RecordingSteps(Script script, QStringList *log, std::optional<QString> *inboxRoute)
        : m_script(script), m_log(log), m_inboxRoute(inboxRoute)
    {
    }

    std::unique_ptr<QTcpServer> tryBindInstancePort() override
    {
        record(QStringLiteral("bind"));
        return m_script.bound ? std::make_unique<QTcpServer>() : nullptr;
    }
    QCoro::Task<std::optional<InstanceChannelSecret>> loadChannelSecret(bool create) override
    {
        record(create ? QStringLiteral("secret(create)") : QStringLiteral("secret"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!m_script.secretStored)
            co_return std::nullopt;
        co_return InstanceChannelSecret::generate();
    }
    QCoro::Task<bool> forwardToRunningInstance(QStringList arguments, InstanceChannelSecret) override
    {
        record(QStringLiteral("forward ") + arguments.join(QLatin1Char(' ')));
        co_return m_script.handOverAcknowledged;
    }
    void exitProcess(int code) override { record(QStringLiteral("exit %1").arg(code)); }
    void readSessionAhead() override { record(QStringLiteral("ahead")); }
    bool showWindow(int minimumWidth, int minimumHeight, QString title) override
    {
        record(QStringLiteral("window %1x%2 %3").arg(minimumWidth).arg(minimumHeight).arg(title));
        return m_script.windowBuilt;
    }
    void markWindowReady() override { record(QStringLiteral("ready")); }
    void prepareWindowContent() override { record(QStringLiteral("prepare")); }
    QCoro::Task<> windowContentPrepared() override
    {
        record(QStringLiteral("content"));
        co_return;
    }
    QCoro::Task<> nextFrame() override
    {
        record(QStringLiteral("frame"));
        co_return;
    }
    QCoro::Task<> initNotifications() override
    {
        record(QStringLiteral("notifications"));
        co_return;
    }
    void restoreRingtone() override { record(QStringLiteral("ringtone")); }
    void registerUrlScheme() override { record(QStringLiteral("scheme")); }
    void listenForForwardedArguments(QTcpServer *, DeepLinkInbox *) override { record(QStringLiteral("listen")); }
    void buildDependencies(bool detachedCallWindow) override
    {
        record(detachedCallWindow ? QStringLiteral("container(detached)") : QStringLiteral("container"));
    }
    bool sessionMayBeRestored() override { return m_script.sessionMayBeStored; }
    QCoro::Task<> restoreSession() override
    {
        record(QStringLiteral("restore"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        record(QStringLiteral("restored"));
    }
    QCoro::Task<> takeOverRelayedCallToken() override
    {
        record(QStringLiteral("relay"));
        co_return;
    }
    void runMainApplication(DeepLinkInbox *inbox) override
    {
        record(QStringLiteral("app"));
        *m_inboxRoute = inbox->take();
    }
    void runCallWindowApplication(CallWindowArguments arguments) override
    {
        record(QStringLiteral("call-app ") + arguments.meetingId);
    }
    void firstPageRouted() override { record(QStringLiteral("routed")); }
    void startMemberServices() override { record(QStringLiteral("member")); }
    void startDesktopIntegration() override { record(QStringLiteral("desktop")); }

private:
    void record(const QString &step) { m_log->append(step); }

    Script m_script;
    QStringList *m_log;
    std::optional<QString> *m_inboxRoute;
};

const QString kLink = QStringLiteral("quenorlinkvesk://meet/123456789012");

QStringList steps(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char('|'));
}

} // namespace

class StartupOrderTest : public QObject {
    Q_OBJECT

private slots:
    void runsItsStepsInOrder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Script>("script");
        QTest::addColumn<QStringList>("expected");

        const QString callWindow = QStringLiteral("--call-window");
        const QString ticket = CallWindowArguments{QStringLiteral("m-7"), QStringLiteral("Weekly"), true}.encode();

        // The window and its first frame come before anything that reads the keyring (it may
        // prompt over it), and the window's content is compiled while that frame is made; the
        // application and the content are made while the session is read, and the routed page
        // follows the session; what the first page does not need comes after that page's frame,
        // the member's live work first. The instance holding the port reads no channel secret at
        // start: its listener reads it when a later launch connects.
        QTest::newRow("first instance")
            << QStringList{} << Script{}
            << steps("bind|ahead|window 640x480 QuenorVesk|ready|prepare|frame|container|restore|content|"
                     "app|restored|routed|listen|frame|member|desktop|notifications|ringtone|scheme");
        // A new member: nothing of the keyring before the sign-in page's frame.
        QTest::newRow("first instance, nothing stored for a session")
            << QStringList{} << Script{true, true, false, true, false}
            << steps("bind|ahead|window 640x480 QuenorVesk|ready|prepare|frame|container|content|app|routed|frame|"
                     "member|listen|restore|restored|desktop|notifications|ringtone|scheme");
        // A launch that finds no secret makes it before it connects.
        QTest::newRow("hand-over acknowledged") << QStringList{kLink} << Script{false, true, true, true}
                                                << QStringList{QStringLiteral("bind"), QStringLiteral("secret(create)"),
                                                       QStringLiteral("forward ") + kLink, QStringLiteral("exit 0")};
        QTest::newRow("hand-over refused: an independent instance")
            << QStringList{kLink} << Script{false, true, false, true}
            << QStringList{QStringLiteral("bind"), QStringLiteral("secret(create)"), QStringLiteral("forward ") + kLink}
                + steps(
                    "ahead|window 640x480 QuenorVesk|ready|prepare|frame|container|restore|content|app|restored|routed|"
                    "frame|member|desktop|notifications|ringtone");
        QTest::newRow("secret store failing: an independent instance")
            << QStringList{} << Script{false, false, false, true}
            << steps("bind|secret(create)|ahead|window 640x480 "
                     "QuenorVesk|ready|prepare|frame|container|restore|content|app|"
                     "restored|routed|frame|member|desktop|notifications|ringtone");
        QTest::newRow("window cannot be built") << QStringList{} << Script{true, true, false, false}
                                                << steps("bind|ahead|window 640x480 QuenorVesk|exit 1");
        QTest::newRow("call window") << QStringList{callWindow, ticket} << Script{}
                                     << steps("window 560x460 Weekly|ready|frame|container(detached)|relay|"
                                              "call-app m-7|frame|notifications");
    }

    void runsItsStepsInOrder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Script, script);
        QFETCH(QStringList, expected);

        QStringList log;
        std::optional<QString> inboxRoute;
        Startup startup(arguments, std::make_unique<RecordingSteps>(script, &log, &inboxRoute));
        test::await(startup.run());
        QCOMPARE(log, expected);
    }

    void linkOfTheCommandLineWaitsInTheInbox()
    {
        QStringList log;
        std::optional<QString> inboxRoute;
        Startup startup(
            {QStringLiteral("--flag"), kLink}, std::make_unique<RecordingSteps>(Script{}, &log, &inboxRoute));
        test::await(startup.run());
        QCOMPARE(inboxRoute, std::optional<QString>(QStringLiteral("/meet/123456789012")));
    }
};

VESK_TEST_MAIN(StartupOrderTest)
#include "tst_startup_order.moc"
