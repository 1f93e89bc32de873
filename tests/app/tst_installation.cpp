// `cmake --install` into a throwaway prefix (with a space in it): the program, its desktop entry,
// its icons and its AppStream metadata land where a Linux desktop looks for them, under the name
// the program gives the desktop, and pass the desktop's own validators; the installed program
// registers itself as the handler of its links.
#include "core/desktop/application_identity.h"
#include "core/desktop/deep_link.h"
#include "core/platform/desktop_entry.h"
#include "instance_user.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

// The defaults describe a run that never ended, so a caller has to check both `finished` and
// `exitCode`.
struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Runs a program to its end and blocks meanwhile.
Outcome run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Error output joins the normal output, so a failure message built from `output` shows why the
    // program failed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Outcome outcome;
    // False when the program can't be started as well as when it runs beyond two minutes. The exit
    // code means nothing then, which is why callers test `finished` first.
    outcome.finished = process.waitForFinished(120000);
    outcome.exitCode = process.exitCode();
    outcome.output = QString::fromUtf8(process.readAll());
    return outcome;
}

// A file that can't be read gives no keys rather than an error, so a caller can poll an entry that
// is still to be written.
QHash<QString, QString> entryKeys(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? readDesktopEntry(file.readAll()) : QHash<QString, QString>();
}

} // namespace

// initTestCase installs once, and the other tests read that one tree through the path helpers; if
// it fails, Qt Test runs none of them. The tree goes away with m_root.
class TestInstallation : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Empty until initTestCase sets it, so the helpers below give usable paths only after that.
    QString m_prefix;

    QString installed(const QString &relative) const { return m_prefix + QLatin1Char('/') + relative; }
    QString program() const { return installed(QStringLiteral("bin/quenorvesk")); }
    // The file name comes from the program's own identity, not from a literal, so the test fails
    // when the install rules and the program disagree on it.
    QString entryPath() const { return installed(QStringLiteral("share/applications/") + desktopEntryFileName()); }
    QString metainfoPath() const
    {
        return installed(QStringLiteral("share/metainfo/") + desktopEntryId() + QStringLiteral(".metainfo.xml"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // The space makes the entry's quoting matter: an unquoted Exec would be split in the
        // middle of the path.
        m_prefix = m_root.filePath(QStringLiteral("install prefix"));
        // `--install` only copies what is already built, so the build directory must be up to date
        // before this test runs.
        const Outcome install = run(QStringLiteral(VESK_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(VESK_BUILD_DIR), QStringLiteral("--prefix"), m_prefix});
        QVERIFY2(install.finished && install.exitCode == 0, qPrintable(install.output));
    }

    void theProgramItsEntryIconsAndMetadataAreInPlace()
    {
        QVERIFY(QFileInfo(program()).isExecutable());
        // The modules it loads when first needed, where it looks for them.
        for (const QString &module : {u"quenorvesk-media.so"_s, u"quenorvesk-sound.so"_s})
            QVERIFY2(QFileInfo::exists(installed(u"lib/quenorvesk/"_s + module)), qPrintable(module));
        QVERIFY(QFileInfo::exists(entryPath()));
        QVERIFY(QFileInfo::exists(metainfoPath()));
        QVERIFY(QFileInfo::exists(installed(
            QStringLiteral("share/icons/hicolor/scalable/apps/") + desktopEntryId() + QStringLiteral(".svg"))));
        // Each size has a folder of its own, such as 22x22 for 22, and the picture inside must
        // really measure that. An icon size added to the installation belongs in this list too.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString path = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size))
                + desktopEntryId() + QStringLiteral(".png");
            const QImage icon(path);
            QVERIFY2(!icon.isNull(), qPrintable(path));
            QCOMPARE(icon.size(), QSize(size, size));
            // Drawn: the tile fills the middle, the corners stay clear.
            QVERIFY2(qAlpha(icon.pixel(size / 2, size / 2)) == 255, qPrintable(path));
            QVERIFY2(qAlpha(icon.pixel(0, 0)) == 0, qPrintable(path));
        }
    }

    void theEntryStartsTheInstalledProgramAndTakesItsLinks()
    {
        const QHash<QString, QString> keys = entryKeys(entryPath());
        // "%u" is handed over apart from the command, since it is the field the desktop replaces
        // with the link and no part of the program's path.
        QCOMPARE(keys.value(QStringLiteral("Exec")), desktopEntryExec({program()}, QStringLiteral("%u")));
        // TryExec holds a plain path and not a command line, so it is escaped as a string, without
        // Exec's quoting of arguments.
        QCOMPARE(keys.value(QStringLiteral("TryExec")), desktopEntryString(program()));
        QCOMPARE(keys.value(QStringLiteral("Icon")), desktopEntryId());
        // MimeType is a list separated by semicolons; splitting it makes the scheme match a whole
        // item and not just the start of a longer one.
        QVERIFY(keys.value(QStringLiteral("MimeType"))
                    .split(QLatin1Char(';'))
                    .contains(QStringLiteral("x-scheme-handler/") + deepLinkSchemeRegistration().scheme));

        QFile metainfo(metainfoPath());
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(metainfo.readAll());
        QVERIFY(text.contains(QStringLiteral("<id>") + desktopEntryId() + QStringLiteral("</id>")));
        QVERIFY(text.contains(QStringLiteral("<launchable type=\"desktop-id\">") + desktopEntryFileName()));
        // The metadata must list a release for the version being built, so raising the version
        // without adding one fails here. The tag is left open because other attributes may follow.
        QVERIFY(text.contains(QStringLiteral("<release version=\"%1\"").arg(QStringLiteral(VESK_VERSION))));
    }

    void theDesktopsValidatorsAcceptThem_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        // The paths can be used in this table because Qt Test calls initTestCase before it asks
        // for any test's data.
        QTest::newRow("desktop entry") << u"desktop-file-validate"_s << QStringList() << entryPath();
        // --strict: warnings fail too, pedantic hints do not.
        QTest::newRow("AppStream") << u"appstreamcli"_s
                                   << QStringList{u"validate"_s, u"--no-net"_s, u"--strict"_s, u"--explain"_s}
                                   << metainfoPath();
    }

    void theDesktopsValidatorsAcceptThem()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const QString found = QStandardPaths::findExecutable(tool);
        VESK_REQUIRE_PREREQUISITE(!found.isEmpty(), tool + u" is not installed (scripts/setup installs it)"_s);
        // The file comes last, after the tool's options.
        const Outcome outcome = run(found, arguments << file);
        QVERIFY2(outcome.finished && outcome.exitCode == 0, qPrintable(outcome.output));
        // This validator can exit with 0 and still print warnings or hints, so its output has to
        // be empty too.
        if (tool == u"desktop-file-validate"_s)
            QVERIFY2(outcome.output.trimmed().isEmpty(), qPrintable(outcome.output)); // not even a hint
    }

    // The handler entry written for the user at start names the program that wrote it: here the
    // installed one, in a home of its own.
    void theInstalledProgramRegistersItselfForItsLinks()
    {
        const QString home = m_root.filePath(QStringLiteral("home"));
        // Starts from the test's own environment, so that settings such as the display still reach
        // the program, and then replaces what ties it to the user.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // The XDG folders are set one by one because inherited values would win over HOME and lead
        // to the real user's files.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        // Its own single-instance port, no session bus, no service.
        environment.insert(
            QStringLiteral("USERNAME"), vesk::test::freeInstanceUserName(QStringLiteral("vesk-installation-test")));
        // A socket that doesn't exist makes the connection fail, whereas with the variable merely
        // unset a D-Bus library may look for the session bus itself.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
        environment.remove(QStringLiteral("VESK_API_BASE_URL"));
        for (const char *folder : {"/data", "/config", "/run"})
            QVERIFY(QDir().mkpath(home + QLatin1String(folder)));
        // The XDG base directory rules want the runtime folder open to its owner only, and Qt
        // checks this.
        QFile::setPermissions(
            home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(program(), {});
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        const QString handler
            = home + QStringLiteral("/data/applications/") + deepLinkSchemeRegistration().desktopFileName;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(handler), 30000);
        // The file may exist before its content is complete, so the entry is read again until Exec
        // matches.
        QTRY_COMPARE_WITH_TIMEOUT(entryKeys(handler).value(QStringLiteral("Exec")),
            desktopEntryExec({program()}, QStringLiteral("%u")), 5000);
        // The program keeps running once it has registered, so it is ended by force. Waiting for
        // its end keeps it from writing into the home while m_root is removed.
        app.kill();
        app.waitForFinished(5000);
    }
};

VESK_TEST_MAIN(TestInstallation)
#include "tst_installation.moc"
