/*
 * Checks the path of a deep link from its text to a route and into the inbox, and the desktop
 * files that let the system start the program. Links are tested as a table of inputs and expected
 * routes. For desktop files, the Exec text is compared and then read back with parseExec(), an
 * independent reader, so that escaping and parsing must agree. Registration runs against temporary
 * directories and a shell script in place of xdg-mime, whose log shows which commands ran and in
 * what order. The counts in those tests are running totals, so each step depends on the ones
 * before it.
 */
#include "await.h"
#include "core/desktop/deep_link.h"
#include "core/platform/autostart_entry.h"
#include "core/platform/desktop_entry.h"
#include "core/platform/url_scheme_registration.h"
#include "test_main.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

// Twelve digits is the shortest number the link table accepts; 11 gives no route.
const QString kNumber = QStringLiteral("123456789012");

// Splits an Exec value the way a desktop environment does: string escapes first, then quoting.
QStringList parseExec(const QString &value)
{
    // First pass, string escapes. A backslash before any other character yields that character, so
    // two backslashes become one; a lone backslash at the very end is kept.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                : next == QLatin1Char('t')        ? QChar(QLatin1Char('\t'))
                : next == QLatin1Char('r')        ? QChar(QLatin1Char('\r'))
                : next == QLatin1Char('s')        ? QChar(QLatin1Char(' '))
                                                  : next;
            continue;
        }
        unescaped += value[i];
    }
    // Second pass, quoting. For the value "/x/a\\"b" the first pass left "/x/a\"b", and this one
    // yields the single word /x/a"b.
    QStringList words;
    QString word;
    bool inQuotes = false;
    // Tells an empty quoted word from a mere gap: "" adds an empty word, while two spaces in a row
    // add nothing.
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (inQuotes) {
            // Inside quotes a backslash makes the next character literal, so an escaped quote does
            // not end the quoting. Outside quotes a backslash is an ordinary character.
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
                word += unescaped[++i];
            } else if (c == QLatin1Char('"')) {
                // The word goes on after the closing quote: "a"b reads as ab. Only a space or the
                // end of the text finishes it.
                inQuotes = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            started = true;
        } else if (c == QLatin1Char(' ')) {
            if (started)
                words << word;
            word.clear();
            started = false;
        } else {
            word += c;
            started = true;
        }
    }
    // No space follows the last word, so it has to be added here.
    if (started)
        words << word;
    // Percent signs are undoubled last, word by word: /x/%%u becomes /x/%u, while a real %u field
    // code has a single percent sign and stays as it is.
    for (QString &w : words)
        w.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return words;
}

// A stand-in for xdg-mime: records its arguments and answers "query default" from a file.
struct FakeXdgMime {
    // Must stay the first member: the paths below are built from it in declaration order. The
    // directory and the script in it are removed with this object, so it has to outlive the calls
    // that run its command.
    QTemporaryDir dir;
    QString script = dir.filePath(QStringLiteral("xdg-mime"));
    QString log = dir.filePath(QStringLiteral("calls.log"));
    QString answer = dir.filePath(QStringLiteral("default.txt"));

    // The exit code applies to every call except "query", which exits 0 even when no default has
    // been set.
    explicit FakeXdgMime(int defaultExitCode = 0)
    {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        // Each run appends its arguments to the log as one line joined by spaces, before anything
        // else, so refused calls are recorded too. The %s belongs to printf; QString::arg() fills
        // only the numbered markers.
        file.write(QStringLiteral("printf '%s\\n' \"$*\" >> '%1'\n"
                                  "if [ \"$1\" = query ]; then cat '%2' 2>/dev/null; exit 0; fi\n"
                                  "exit %3\n")
                       .arg(log, answer)
                       .arg(defaultExitCode)
                       .toUtf8());
    }
    void setDefault(const QString &desktopFile)
    {
        // Opening for writing truncates the file, so a later default replaces the earlier one.
        QFile file(answer);
        file.open(QIODevice::WriteOnly);
        file.write(desktopFile.toUtf8() + '\n');
    }
    QStringList calls() const
    {
        QFile file(log);
        // The script creates the log on its first run, so a missing file means no calls yet.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The script is passed to the shell as an argument, so it needs no execute permission.
    QStringList command() const { return {QStringLiteral("/bin/sh"), script}; }
};

// Keeps the program's own scheme and desktop file name and redirects only the directories, the
// command and its timeout, so a test leaves the user's settings alone. The config directory is
// named but not created here.
UrlSchemeRegistration registrationIn(const QString &applicationsDir, const QStringList &command)
{
    UrlSchemeRegistration registration = deepLinkSchemeRegistration();
    registration.applicationsDir = applicationsDir;
    registration.configDir = applicationsDir + QStringLiteral("/config");
    registration.xdgMimeCommand = command;
    registration.commandTimeout = std::chrono::milliseconds(5000);
    return registration;
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row.
class TestDeepLinks : public QObject {
    Q_OBJECT

private slots:
    void readsLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("route"); // empty: no route

        const QString n = kNumber;
        // Eight characters, the shortest token accepted, including each punctuation mark the table
        // allows in one.
        const QString token8 = QStringLiteral("abcd.-_~");
        const QString token512 = QString(512, QLatin1Char('t'));
        QTest::newRow("meeting") << u"quenorlinkvesk://meet/"_s + n << u"/meet/"_s + n;
        QTest::newRow("meeting with passcode")
            << u"quenorlinkvesk://meet/"_s + n + u"?p=abc"_s << u"/meet/"_s + n + u"?p=abc"_s;
        // Without the two slashes the keyword is part of the path rather than the host, and must
        // still be recognised.
        QTest::newRow("no authority") << u"quenorlinkvesk:meet/"_s + n + u"?p=abc"_s << u"/meet/"_s + n + u"?p=abc"_s;
        // Scheme and keyword match in any case, and the route comes out in lower case. Tokens
        // differ: their case is kept, as a later row shows.
        QTest::newRow("upper-case scheme and keyword") << u"QUENORLINKVESK://MEET/"_s + n << u"/meet/"_s + n;
        QTest::newRow("surrounding spaces") << u"  quenorlinkvesk://meet/"_s + n + u"\n"_s << u"/meet/"_s + n;
        QTest::newRow("empty passcode") << u"quenorlinkvesk://meet/"_s + n + u"?p="_s << u"/meet/"_s + n;
        // The passcode must stay encoded in the route: a decoded %26 would be a bare "&" and cut
        // the passcode off after "a".
        QTest::newRow("passcode is query-encoded")
            << u"quenorlinkvesk://meet/"_s + n + u"?p=a%26b%20c"_s << u"/meet/"_s + n + u"?p=a%26b%20c"_s;
        QTest::newRow("other query values dropped") << u"quenorlinkvesk://meet/"_s + n + u"?x=1"_s << u"/meet/"_s + n;
        // The number may hold encoded spaces, and the route keeps them encoded instead of
        // squeezing them out.
        QTest::newRow("number with encoded spaces")
            << u"quenorlinkvesk://meet/1234%205678%209012"_s << u"/meet/1234%205678%209012"_s;
        // Eighteen is the upper limit; the rows for 11 and 19 digits lie just outside the range.
        QTest::newRow("18 characters") << u"quenorlinkvesk://meet/"_s + QString(18, QLatin1Char('9'))
                                       << u"/meet/"_s + QString(18, QLatin1Char('9'));
        QTest::newRow("11 digits") << u"quenorlinkvesk://meet/"_s + QString(11, QLatin1Char('1')) << u""_s;
        QTest::newRow("19 digits") << u"quenorlinkvesk://meet/"_s + QString(19, QLatin1Char('1')) << u""_s;
        QTest::newRow("letters in the number") << u"quenorlinkvesk://meet/12345678901a"_s << u""_s;
        QTest::newRow("extra segment") << u"quenorlinkvesk://meet/"_s + n + u"/extra"_s << u""_s;
        QTest::newRow("keyword alone") << u"quenorlinkvesk://meet"_s << u""_s;
        QTest::newRow("invite") << u"quenorlinkvesk://invite/"_s + token8 << u"/invite/"_s + token8;
        QTest::newRow("invite, token case kept") << u"quenorlinkvesk://INVITE/AbCdEfGh"_s << u"/invite/AbCdEfGh"_s;
        // The longest token accepted; one more character gives no route.
        QTest::newRow("invite token of 512") << u"quenorlinkvesk://invite/"_s + token512 << u"/invite/"_s + token512;
        QTest::newRow("invite token of 513") << u"quenorlinkvesk://invite/"_s + token512 + u"t"_s << u""_s;
        QTest::newRow("invite token of 7") << u"quenorlinkvesk://invite/abcdefg"_s << u""_s;
        QTest::newRow("invite token too short") << u"quenorlinkvesk://invite/abc"_s << u""_s;
        QTest::newRow("token with a slash") << u"quenorlinkvesk://invite/abcd/efgh"_s << u""_s;
        // The token is long enough, so it is the slash that rules it out. Encoding it does not
        // help, or a token could add a segment to the route.
        QTest::newRow("token with an encoded slash") << u"quenorlinkvesk://invite/abcd%2Fefgh"_s << u""_s;
        QTest::newRow("token with a plus") << u"quenorlinkvesk://invite/abcd+efgh"_s << u""_s;
        QTest::newRow("e-mail invitation")
            << u"quenorlinkvesk://email-invitations/"_s + token8 << u"/email-invitations/"_s + token8;
        QTest::newRow("unknown keyword") << u"quenorlinkvesk://join/"_s + n << u""_s;
        QTest::newRow("wrong scheme") << u"https://meet/"_s + n << u""_s;
        // The scheme has to match as a whole; sharing a beginning with the right one is not
        // enough.
        QTest::newRow("similar scheme") << u"quenorlinkveskx://meet/"_s + n << u""_s;
        QTest::newRow("not a link") << u"--minimized"_s << u""_s;
        QTest::newRow("empty") << u""_s << u""_s;
    }

    void readsLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, route);
        // The fallback texts keep both checks usable when nothing was read, and a failure shows
        // the route that was wrongly produced or missing.
        const std::optional<QString> read = routeFromDeepLink(link);
        if (route.isEmpty())
            QVERIFY2(!read, qPrintable(read.value_or(QString())));
        else
            QCOMPARE(read.value_or(QStringLiteral("<none>")), route);
    }

    // The option is no link and the token "abc" is too short, so both are passed over. The meeting
    // link wins although a valid invitation follows it.
    void firstArgumentThatReadsWins()
    {
        const QStringList arguments{QStringLiteral("--minimized"), QStringLiteral("quenorlinkvesk://invite/abc"),
            QStringLiteral("quenorlinkvesk://meet/") + kNumber, QStringLiteral("quenorlinkvesk://invite/abcdefgh")};
        QCOMPARE(routeFromArgs(arguments).value_or(QString()), QStringLiteral("/meet/") + kNumber);
        QVERIFY(!routeFromArgs({QStringLiteral("/usr/bin/quenorvesk")}));
        QVERIFY(!routeFromArgs({}));
    }

    // The inbox holds one route, not a queue: both deliveries are signalled, but the second
    // replaces the first, and taking it empties the inbox.
    void inboxKeepsTheLastRouteUntilTaken()
    {
        DeepLinkInbox inbox;
        QSignalSpy delivered(&inbox, &DeepLinkInbox::delivered);
        QVERIFY(!inbox.take());
        inbox.deliver(QStringLiteral("/invite/aaaaaaaa"));
        inbox.deliver(QStringLiteral("/invite/bbbbbbbb"));
        QCOMPARE(delivered.size(), 2);
        QCOMPARE(inbox.take().value_or(QString()), QStringLiteral("/invite/bbbbbbbb"));
        QVERIFY(!inbox.take());
    }

    // The expected texts are C++ literals, so each backslash in the file appears here as two.
    void escapesExecArguments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");

        QTest::newRow("plain") << u"/opt/quenorvesk/quenorvesk"_s << u"/opt/quenorvesk/quenorvesk %u"_s;
        QTest::newRow("space") << u"/home/a b/quenorvesk"_s << u"\"/home/a b/quenorvesk\" %u"_s;
        // Quoting turns the double quote into \" and string escaping then doubles the backslash,
        // so the file holds two backslashes before it.
        QTest::newRow("double quote") << u"/x/a\"b"_s << u"\"/x/a\\\\\"b\" %u"_s;
        // One backslash becomes two by quoting and four by string escaping.
        QTest::newRow("backslash") << u"/x/a\\b"_s << u"\"/x/a\\\\\\\\b\" %u"_s;
        QTest::newRow("dollar and backtick") << u"/x/$(id)`id`"_s << u"\"/x/\\\\$(id)\\\\`id\\\\`\" %u"_s;
        QTest::newRow("percent") << u"/x/100%/q"_s << u"/x/100%%/q %u"_s;
        // The percent sign of the path is doubled, or the desktop environment would put the link
        // in its place. Only the final %u remains a field code.
        QTest::newRow("field code in the path") << u"/x/%u"_s << u"/x/%%u %u"_s;
        QTest::newRow("single quote and semicolon") << u"/x/it's;rm"_s << u"\"/x/it's;rm\" %u"_s;
        // Written as the two characters \n, because a real line feed would end the Exec line in
        // the file.
        QTest::newRow("line feed") << u"/x/a\nb"_s << u"\"/x/a\\nb\" %u"_s;
    }

    void escapesExecArguments()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        // The field code is passed apart from the arguments so that its percent sign is not
        // doubled.
        QCOMPARE(desktopEntryExec({path}, QStringLiteral("%u")), exec);
        // Read back by the rules of the format, the path is one argument, exactly as given.
        QCOMPARE(parseExec(exec), (QStringList{path, QStringLiteral("%u")}));
    }

    void registersTheSchemeHandler()
    {
        QTemporaryDir data;
        FakeXdgMime xdgMime;
        const UrlSchemeRegistration registration = registrationIn(data.path(), xdgMime.command());
        const QString executable = QStringLiteral("/opt/Quenor Vesk/quenorvesk");

        // The directory is empty, so the entry is written and made the default straight away; the
        // log checked below holds no query.
        QVERIFY(test::await(ensureUrlScheme(executable, registration)));
        QFile entry(data.filePath(registration.desktopFileName));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QHash<QString, QString> keys = readDesktopEntry(entry.readAll());
        QCOMPARE(keys.value(QStringLiteral("MimeType")), QStringLiteral("x-scheme-handler/quenorlinkvesk;"));
        QCOMPARE(parseExec(keys.value(QStringLiteral("Exec"))), (QStringList{executable, QStringLiteral("%u")}));
        QCOMPARE(keys.value(QStringLiteral("NoDisplay")), QStringLiteral("true"));
        QCOMPARE(xdgMime.calls(),
            (QStringList{QStringLiteral("default quenorvesk-url-handler.desktop x-scheme-handler/quenorlinkvesk")}));

        // Registered for this executable: only the query runs.
        xdgMime.setDefault(registration.desktopFileName);
        QVERIFY(test::await(ensureUrlScheme(executable, registration)));
        // A running total: the first "default" plus one query. The query names our file, so no
        // second "default" follows.
        QCOMPARE(xdgMime.calls().size(), 2);
        QCOMPARE(xdgMime.calls().last(), QStringLiteral("query default x-scheme-handler/quenorlinkvesk"));

        // The program moved: the entry is rewritten and made the default again.
        const QString moved = QStringLiteral("/usr/local/bin/quenorvesk");
        QVERIFY(test::await(ensureUrlScheme(moved, registration)));
        // One more call, not two: an entry with an outdated path is registered again without
        // asking for the current default first.
        QCOMPARE(xdgMime.calls().size(), 3);
        QFile rewritten(data.filePath(registration.desktopFileName));
        QVERIFY(rewritten.open(QIODevice::ReadOnly));
        QCOMPARE(parseExec(readDesktopEntry(rewritten.readAll()).value(QStringLiteral("Exec"))),
            (QStringList{moved, QStringLiteral("%u")}));
    }

    // A start where the user's default handlers already name the entry runs nothing; a list of
    // the current desktop that names another handler sends it back to xdg-mime.
    void aRegisteredSchemeRunsNothing()
    {
        QTemporaryDir data;
        FakeXdgMime xdgMime;
        const UrlSchemeRegistration registration = registrationIn(data.path(), xdgMime.command());
        const QString executable = QStringLiteral("/opt/q");
        QVERIFY(test::await(ensureUrlScheme(executable, registration)));
        QCOMPARE(xdgMime.calls().size(), 1);

        QVERIFY(QDir().mkpath(registration.configDir));
        // A failed QVERIFY in here leaves only the lambda; the test is marked as failed but its
        // next lines still run.
        const auto write = [&](const QString &name, const QByteArray &text) {
            QFile file(registration.configDir + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        };
        // Holds two decoys. The line under Added Associations does not decide the default, and of
        // several handlers in the default list the first one counts.
        write(QStringLiteral("mimeapps.list"),
            "[Added Associations]\nx-scheme-handler/quenorlinkvesk=other.desktop;\n"
            "[Default Applications]\ntext/html=browser.desktop\n"
            "x-scheme-handler/quenorlinkvesk=quenorvesk-url-handler.desktop;other.desktop;\n");
        // A colon-separated list of desktop names. No file specific to either desktop exists yet,
        // so mimeapps.list decides.
        qputenv("XDG_CURRENT_DESKTOP", "Vesk:Generic");
        QVERIFY(test::await(ensureUrlScheme(executable, registration)));
        QCOMPARE(xdgMime.calls().size(), 1);

        // The file name uses the desktop's name in lower case, and its entry takes precedence over
        // mimeapps.list, which still names our handler.
        write(QStringLiteral("generic-mimeapps.list"),
            "[Default Applications]\nx-scheme-handler/quenorlinkvesk=other.desktop\n");
        QVERIFY(test::await(ensureUrlScheme(executable, registration)));
        // Two more calls: the query, which the script answers with nothing because no default was
        // set, and then "default".
        QCOMPARE(xdgMime.calls().size(), 3);
        // The environment belongs to the whole process, so later calls and tests would otherwise
        // still look for the files of these desktops.
        qunsetenv("XDG_CURRENT_DESKTOP");

        // The program moved: the entry is not current, so it is rewritten and made the default.
        QVERIFY(test::await(ensureUrlScheme(QStringLiteral("/opt/moved"), registration)));
        QCOMPARE(xdgMime.calls().size(), 4);
    }

    void reportsAFailedRegistration()
    {
        QTemporaryDir data;
        // Here the program starts but exits with 3, which must count as a failure.
        FakeXdgMime refusing(3);
        QVERIFY(
            !test::await(ensureUrlScheme(QStringLiteral("/opt/q"), registrationIn(data.path(), refusing.command()))));

        // Has to be set before the call that warns. The test also fails if the warning never
        // comes.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Schéma quenorlinkvesk non enregistré : ")));
        // Nothing creates this file, so the command cannot even start, unlike the refusal above.
        const QStringList missing{data.filePath(QStringLiteral("no-such-program"))};
        QVERIFY(!test::await(ensureUrlScheme(QStringLiteral("/opt/q"), registrationIn(data.path(), missing))));
    }

    void launchesAtSignInThroughAutostart()
    {
        QTemporaryDir config;
        const QString executable = QStringLiteral("/opt/Quenor Vesk/quenorvesk");
        AutostartEntry entry(QStringLiteral("QuenorVesk"), executable, config.filePath(QStringLiteral("autostart")));
        QVERIFY(!entry.isEnabled());
        QVERIFY(entry.setEnabled(true));
        QVERIFY(entry.isEnabled());
        // The file name is the application name in lower case.
        QCOMPARE(entry.filePath(), config.filePath(QStringLiteral("autostart/quenorvesk.desktop")));

        QFile file(entry.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        file.close();
        // Unlike the link handler, this entry takes no %u: starting at sign-in passes no link.
        QCOMPARE(parseExec(readDesktopEntry(text).value(QStringLiteral("Exec"))), QStringList{executable});

        // Another executable, or switched off in the desktop's settings: not enabled.
        AutostartEntry moved(QStringLiteral("QuenorVesk"), QStringLiteral("/usr/bin/quenorvesk"),
            config.filePath(QStringLiteral("autostart")));
        // Both objects share one file, so its existence alone is not enough: the Exec path must
        // match the executable too.
        QVERIFY(!moved.isEnabled());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The rest of the text is unchanged and still names the right executable, so the added key
        // alone switches the entry off.
        file.write(text + "X-GNOME-Autostart-enabled=false\n");
        file.close();
        QVERIFY(!entry.isEnabled());

        QVERIFY(entry.setEnabled(false));
        QVERIFY(!QFile::exists(entry.filePath()));
        // The file is already gone, and switching off again still succeeds.
        QVERIFY(entry.setEnabled(false));
    }
};

VESK_TEST_MAIN(TestDeepLinks)
#include "tst_deep_links.moc"
