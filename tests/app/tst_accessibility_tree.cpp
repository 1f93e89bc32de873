// The real client as a screen reader meets it: started under a desktop session with the
// accessibility bus (tests/support/with-accessibility-session.sh), its AT-SPI tree is read on
// each page a member reaches. Every showing object a member can act on must say what it is and
// what it is called, and the page's text fields must be in the tree. The member signs in with
// the keyboard alone, which also walks the Tab order of the sign-in page. Each page's listing is
// printed, so a failure shows what was found. Each new page adds its step here.
#include "atspi_reader.h"
#include "test_main.h"

#include "call_endpoints.h"
#include "chat_endpoints.h"
#include "identity_endpoints.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "sample_teams.h"
#include "standin_service.h"
#include "teams_endpoints.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using namespace Qt::StringLiterals;

namespace {

const QString kApp = QStringLiteral(VESK_APP_BINARY);
const QString kSampleData = QStringLiteral(VESK_SAMPLE_DATA_DIR);
// Reading a whole page over the bus and waiting for the client to load it.
constexpr int kPageMs = 60000;

// The roles of things a member acts on. An object that can be acted on in any other role (a
// "filler", a "panel", a "label") is mis-roled: a screen reader would not say what it is.
const QSet<QString> kControlRoles{u"push button"_s, u"toggle button"_s, u"check box"_s, u"radio button"_s,
    u"page tab"_s, u"menu item"_s, u"check menu item"_s, u"radio menu item"_s, u"combo box"_s, u"text"_s, u"entry"_s,
    u"password text"_s, u"list item"_s, u"link"_s, u"slider"_s, u"spin button"_s, u"scroll bar"_s};
// Roles that only show something: Qt marks some of them focusable without making them controls.
const QSet<QString> kReadingRoles{u"label"_s, u"static"_s, u"heading"_s, u"paragraph"_s, u"image"_s};

bool actsOnSomething(const AtSpiNode &node)
{
    for (const QString &action : node.actions) {
        if (action != u"SetFocus"_s)
            return true;
    }
    return node.has(AtSpiNode::Editable) || (node.has(AtSpiNode::Focusable) && !kReadingRoles.contains(node.role));
}

bool showing(const AtSpiNode &node)
{
    return node.has(AtSpiNode::Showing) && node.has(AtSpiNode::Visible) && !node.extents.isEmpty();
}

// What is wrong with the showing controls of a page, one line each.
QStringList problemsIn(const QList<AtSpiNode> &nodes)
{
    QStringList problems;
    for (const AtSpiNode &node : nodes) {
        if (!showing(node) || !actsOnSomething(node))
            continue;
        if (!kControlRoles.contains(node.role))
            problems << u"mis-roled: "_s + node.describe().trimmed();
        // Scroll bars go unnamed on every desktop: they are read with what they scroll.
        else if (node.name.trimmed().isEmpty() && node.role != u"scroll bar"_s)
            problems << u"unnamed: "_s + node.describe().trimmed();
    }
    return problems;
}

const AtSpiNode *find(const QList<AtSpiNode> &nodes, const QString &role, const QString &name)
{
    for (const AtSpiNode &node : nodes) {
        if (node.role == role && node.name == name && showing(node))
            return &node;
    }
    return nullptr;
}

void list(const char *page, const QList<AtSpiNode> &nodes)
{
    qInfo("%s: %lld objects", page, qlonglong(nodes.size()));
    for (const AtSpiNode &node : nodes) {
        if (showing(node) || node.depth <= 2)
            qInfo("  %s", qPrintable(node.describe()));
    }
}

// Keys typed into the display as a keyboard would, to whichever window has the focus.
bool keyboard(const QStringList &arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

} // namespace

class AccessibilityTreeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VESK_REQUIRE_PREREQUISITE(qEnvironmentVariableIsSet("VESK_ACCESSIBILITY_SESSION"),
            u"a display with the accessibility bus (run through with-accessibility-session.sh)"_s);
        VESK_REQUIRE_PREREQUISITE(!QStandardPaths::findExecutable(u"xdotool"_s).isEmpty(), u"xdotool"_s);
        QVERIFY2(m_reader.connect(), qPrintable(m_reader.lastError()));

        QString problem;
        QVERIFY2(standin::loadSampleData(m_service, kSampleData, &problem), qPrintable(problem));
        QVERIFY2(standin::loadSampleAccounts(m_identity, kSampleData, &problem), qPrintable(problem));
        QVERIFY2(standin::loadSampleChat(m_chat, m_service, kSampleData, &problem), qPrintable(problem));
        standin::seedSampleTeams(m_teams, m_chat, QDateTime::currentDateTimeUtc());
        QVERIFY(m_service.start(0));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The client draws on the session's display, in French (the language without a preference).
        environment.remove(u"QT_QPA_PLATFORM"_s);
        environment.insert(u"LANG"_s, u"fr_FR.UTF-8"_s);
        environment.insert(u"LANGUAGE"_s, u"fr"_s);
        environment.remove(u"LC_ALL"_s);
        environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        environment.insert(u"VESK_API_BASE_URL"_s, m_service.origin().toString() + u"/api/v1"_s);
        // The single-instance port comes from the user name: one of our own keeps others out.
        environment.insert(u"USERNAME"_s, u"vesk-accessibility-tree-test"_s);
        m_client.setProcessEnvironment(environment);
        m_client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_client.start(kApp);
        QVERIFY2(m_client.waitForStarted(), qPrintable(m_client.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT((m_root = m_reader.application(m_client.processId())).has_value(), kPageMs);
    }

    void cleanupTestCase()
    {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished();
        }
    }

    // The sign-in page: its fields and buttons, then a sign-in with the keyboard alone, Tab by
    // Tab in reading order.
    void signInPage()
    {
        QList<AtSpiNode> nodes;
        QTRY_VERIFY_WITH_TIMEOUT(find(nodes = walk(), u"text"_s, u"Adresse e-mail"_s) != nullptr, kPageMs);
        list("sign-in page", nodes);
        const QStringList problems = problemsIn(nodes);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(find(nodes, u"heading"_s, u"Se connecter"_s));
        // Not a button until there is something to sign in with, but still read.
        QVERIFY(find(nodes, u"label"_s, u"Se connecter"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Afficher le mot de passe"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Rejoindre une réunion sans compte"_s));
        const AtSpiNode *email = find(nodes, u"text"_s, u"Adresse e-mail"_s);
        const AtSpiNode *password = find(nodes, u"text"_s, u"Mot de passe"_s);
        QVERIFY2(email && password, "the e-mail and password fields are missing from the tree");

        // Tab goes round every control of the page once, in reading order.
        QList<AtSpiNode> focusable;
        for (const AtSpiNode &node : nodes) {
            if (showing(node) && node.has(AtSpiNode::Focusable) && kControlRoles.contains(node.role))
                focusable << node;
        }
        QVERIFY(focusWindow());
        QStringList visited;
        QString focused = focusedAmong(focusable);
        for (qsizetype i = 0; i <= focusable.size(); ++i) {
            QVERIFY(keyboard({u"key"_s, u"Tab"_s}));
            QTRY_VERIFY_WITH_TIMEOUT(focusedAmong(focusable) != focused && !focusedAmong(focusable).isEmpty(), kPageMs);
            focused = focusedAmong(focusable);
            visited << focused;
        }
        QStringList expected;
        for (const AtSpiNode &node : focusable)
            expected << node.path;
        // Where the round starts depends on where the focus was; its order must be the page's.
        const qsizetype start = expected.indexOf(visited.constFirst());
        QVERIFY(start >= 0);
        QStringList rotated = expected.mid(start) + expected.mid(0, start);
        rotated << rotated.constFirst();
        QCOMPARE(visited, rotated);

        // The member signs in: focus on the e-mail field, type, Tab to the password, type, Enter.
        QVERIFY(m_reader.grabFocus(*email));
        QTRY_VERIFY_WITH_TIMEOUT(focusedAmong(focusable) == email->path, kPageMs);
        QVERIFY(keyboard({u"type"_s, u"ada@quenorvesk.test"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(m_reader.read(email->service, email->path).text, u"ada@quenorvesk.test"_s, kPageMs);
        QVERIFY(keyboard({u"key"_s, u"Tab"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(focusedAmong(focusable) == password->path, kPageMs);
        QVERIFY(keyboard({u"type"_s, u"sample-password"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(find(walk(), u"push button"_s, u"Se connecter"_s) != nullptr, kPageMs);
        // The password is not read back: its object shows no text at all.
        QVERIFY(m_reader.read(password->service, password->path).text.isEmpty());
        QVERIFY(keyboard({u"key"_s, u"Return"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.requestsTo("POST", u"/api/v1/auth/login"_s).isEmpty(), kPageMs);
    }

private:
    QList<AtSpiNode> walk() { return m_root ? m_reader.walk(*m_root) : QList<AtSpiNode>{}; }

    bool focusWindow()
    {
        return keyboard({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--pid"_s,
            QString::number(m_client.processId()), u"--name"_s, u"."_s, u"windowfocus"_s, u"--sync"_s});
    }

    // The object of `nodes` that has the keyboard focus now, read again; empty when none has.
    QString focusedAmong(const QList<AtSpiNode> &nodes)
    {
        for (const AtSpiNode &node : nodes) {
            if (m_reader.read(node.service, node.path).has(AtSpiNode::Focused))
                return node.path;
        }
        return {};
    }

    AtSpiReader m_reader;
    std::optional<AtSpiNode> m_root;
    standin::StandInService m_service;
    standin::IdentityEndpoints m_identity{m_service};
    standin::ChatEndpoints m_chat{m_service, m_identity};
    standin::CallEndpoints m_calls{m_service, m_identity, m_chat};
    standin::TeamsEndpoints m_teams{m_service, m_identity, m_chat};
    QProcess m_client;
};

VESK_TEST_MAIN(AccessibilityTreeTest)
#include "tst_accessibility_tree.moc"
