// Two processes of the real program: the second launch hands its link to the first over the
// single-instance channel and ends; the first routes to the link. Needs the Secret Service for
// the channel's secret, so it runs under with-private-keyring.sh.
#include "instance_user.h"
#include "program_process.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

const QString kApp = QStringLiteral(VESK_APP_BINARY);
// A second launch starts a whole Qt process before it hands over: on a busy machine (or under
// the sanitizers, beside other tests) that alone has taken over 15 s.
constexpr int kSecondLaunchMs = 45000;

// The program with the test's own instance port and its debug lines.
class AppProcess : public vesk::test::ProgramProcess {
public:
    explicit AppProcess(QStringList arguments,
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
        const QString &workingDirectory = {})
        : ProgramProcess(kApp, arguments, withTestSettings(std::move(environment)), workingDirectory)
    {
    }

    // What the running program has mapped (/proc/PID/maps): its libraries; none when unreadable.
    std::optional<QByteArray> mappedFiles()
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process().processId()));
        if (!maps.open(QIODevice::ReadOnly))
            return std::nullopt;
        return maps.readAll();
    }

private:
    static QProcessEnvironment withTestSettings(QProcessEnvironment environment)
    {
        // The channel's port comes from the user name: one of our own keeps a real instance out.
        static const QString userName = vesk::test::freeInstanceUserName(QStringLiteral("vesk-second-launch-test"));
        environment.insert(QStringLiteral("USERNAME"), userName);
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
            QStringLiteral("vesk.router.debug=true\nvesk.instance.debug=true\nvesk.startup.debug=true"));
        environment.remove(QStringLiteral("VESK_API_BASE_URL"));
        return environment;
    }
};

} // namespace

class SecondLaunchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VESK_REQUIRE_PREREQUISITE(qEnvironmentVariable("VESK_PRIVATE_KEYRING") == QLatin1String("1"),
            "runs only under tests/auth/with-private-keyring.sh (the channel's secret lives in the Secret Service)");
    }

    void secondLaunchHandsItsLinkToTheFirst()
    {
        AppProcess first({});
        // Without a member session the first page is the sign-in page (LoginPage).
        QVERIFY2(first.waitForOutput(QStringLiteral("showing LoginPage"), 20000), qPrintable(first.output()));

        QElapsedTimer handOver;
        handOver.start();
        AppProcess second({QStringLiteral("quenorlinkvesk://meet/123456789012?p=secret42")});
        QVERIFY2(second.process().waitForFinished(kSecondLaunchMs), "the second launch did not end");
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        qInfo("hand-over took %lld ms", handOver.elapsed());

        QVERIFY2(first.waitForOutput(QStringLiteral("for /meet/123456789012"), 10000), qPrintable(first.output()));
        QVERIFY2(!first.output().contains(QStringLiteral("secret42")), "the passcode reached the log");
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    // The ringtone's player (Qt Multimedia, the audio server's client) and the meeting media
    // (GStreamer) come with modules loaded when first needed, never with the start; the tray
    // icon's picture (the SVG module) is drawn when a tray host asks for it, and this bus has none.
    void theStartedProgramHoldsNoMediaLibrary()
    {
        AppProcess first({});
        QVERIFY2(first.waitForOutput(QStringLiteral("start-up done"), 20000), qPrintable(first.output()));
        const std::optional<QByteArray> mapped = first.mappedFiles();
        QVERIFY(mapped);
        QVERIFY(mapped->contains("libQt6Quick.so"));
        for (const char *library :
            {"libQt6Multimedia", "libpulse", "libgst", "quenorvesk-media.so", "quenorvesk-sound.so", "libQt6Svg"})
            QVERIFY2(!mapped->contains(library), library);
    }

    // A new member's start reads nothing from the keyring but the absence of a session, which a
    // search tells without the keychain's library and its key exchange (libsecret);
    // the sign-in page uses no Qt Quick Controls, whose library the controls load when first used.
    void aNewMemberStartLoadsNeitherTheKeychainNorTheControls()
    {
        if (qgetenv("XDG_CURRENT_DESKTOP").toLower().contains("kde"))
            QSKIP("in a KDE session every read is the keychain's own look-up");
        AppProcess first({});
        QVERIFY2(first.waitForOutput(QStringLiteral("start-up done"), 20000), qPrintable(first.output()));
        const std::optional<QByteArray> mapped = first.mappedFiles();
        QVERIFY(mapped);
        QVERIFY(mapped->contains("libQt6Quick.so"));
        for (const char *library : {"libsecret", "libQt6QuickControls2"})
            QVERIFY2(!mapped->contains(library), library);
    }

    // Started from a directory holding a library named as one it needs, the program loads the
    // system's: the directory it starts from is no place it looks for libraries.
    void aLibraryInTheWorkingDirectoryIsNotLoaded()
    {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString planted = directory.filePath(QFileInfo(QStringLiteral(VESK_PLANTED_LIBRARY)).fileName());
        QVERIFY(QFile::copy(QStringLiteral(VESK_PLANTED_LIBRARY), planted));
        const QString mark = directory.filePath(QStringLiteral("loaded"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VESK_PLANTED_LIBRARY_MARK"), mark);

        AppProcess first({}, environment, directory.path());
        QVERIFY2(first.waitForOutput(QStringLiteral("start-up done"), 20000), qPrintable(first.output()));
        const std::optional<QByteArray> mapped = first.mappedFiles();
        QVERIFY(mapped);
        QVERIFY(mapped->contains("libsodium.so.23"));
        QVERIFY2(!mapped->contains(planted.toUtf8()), "the planted library is mapped");
        QVERIFY2(!QFile::exists(mark), "the planted library was loaded");
    }

    void linkThatIsNotOursIsNotRouted()
    {
        AppProcess first({});
        QVERIFY2(first.waitForOutput(QStringLiteral("showing LoginPage"), 20000), qPrintable(first.output()));
        AppProcess second({QStringLiteral("quenorlinkvesk://meet/../../etc")});
        QVERIFY(second.process().waitForFinished(kSecondLaunchMs));
        QCOMPARE(second.process().exitCode(), 0);
        // The forwarded arguments arrive but name no route: the first process stays where it is.
        QVERIFY2(first.waitForOutput(QStringLiteral("forwarded its arguments, no route"), 10000),
            qPrintable(first.output()));
        QVERIFY2(!first.output().contains(QStringLiteral("for /meet")), qPrintable(first.output()));
    }
};

VESK_TEST_MAIN(SecondLaunchTest)
#include "tst_second_launch.moc"
