// The real client as a screen reader meets it: started under a desktop session with the
// accessibility bus (tests/support/with-accessibility-session.sh), its AT-SPI tree is read on
// each page a member reaches. Every showing object a member can act on must say what it is and
// what it is called, and the page's text fields must be in the tree. The member signs in with
// the keyboard alone, which also walks the Tab order of the sign-in page, opens a conversation
// through the tree, walks the chat page's Tab order, sends a message with the keyboard, opens a
// message's actions with Enter, opens the new chat dialog, whose Tab order is walked too, the
// pre-join page of the conversation's video call (in the call window's own process), then the
// More and settings pages, and the teams page's dialogs one by one. Each page's listing is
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

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <csignal>

using namespace vesk;
using namespace vesk::test;
using namespace Qt::StringLiterals;

namespace {

const QString kApp = QStringLiteral(VESK_APP_BINARY);
const QString kSampleData = QStringLiteral(VESK_SAMPLE_DATA_DIR);
// Reading a whole page over the bus and waiting for the client to load it.
constexpr int kPageMs = 60000;
// One Tab: the focus moves within a turn or two of the client's event loop.
constexpr int kKeyMs = 10000;

// The roles of things a member acts on. An object that can be acted on in any other role (a
// "filler", a "panel", a "label") is mis-roled: a screen reader would not say what it is.
const QSet<QString> kControlRoles{u"push button"_s, u"toggle button"_s, u"check box"_s, u"radio button"_s,
    u"page tab"_s, u"menu item"_s, u"check menu item"_s, u"radio menu item"_s, u"combo box"_s, u"text"_s, u"entry"_s,
    u"password text"_s, u"list item"_s, u"link"_s, u"slider"_s, u"spin button"_s, u"scroll bar"_s, u"list"_s};
// Roles that only show something: Qt marks some of them focusable without making them controls.
const QSet<QString> kReadingRoles{u"label"_s, u"static"_s, u"heading"_s, u"paragraph"_s, u"image"_s, u"graphic"_s};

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

void list(const char *page, const AtSpiWalk &walk)
{
    qInfo("%s: %lld objects, %d calls in %lld ms%s", page, qlonglong(walk.nodes.size()), walk.calls, walk.elapsedMs,
        walk.truncated ? " (cut at the object limit)" : "");
    for (const AtSpiNode &node : walk.nodes) {
        if (showing(node) || node.depth <= 2)
            qInfo("  %s", qPrintable(node.describe()));
    }
    for (const QString &line : walk.unanswered)
        qInfo("  left out, no answer: %s", qPrintable(line));
}

// Lists what a walk found, and gives what is wrong with the page's showing controls.
QStringList listedProblems(const char *page, const AtSpiWalk &walk)
{
    list(page, walk);
    return problemsIn(walk.nodes);
}

// The showing controls that take the keyboard focus, in reading order; within the subtree of
// `scope` when one is given.
QList<AtSpiNode> focusableControls(const QList<AtSpiNode> &nodes, const AtSpiNode *scope = nullptr)
{
    QList<AtSpiNode> found;
    bool inside = scope == nullptr;
    for (const AtSpiNode &node : nodes) {
        if (scope != nullptr) {
            if (node.path == scope->path) {
                inside = true;
                continue;
            }
            if (inside && node.depth <= scope->depth)
                break;
        }
        // A list's rows are reached with the arrows once Tab has reached the list.
        if (inside && showing(node) && node.has(AtSpiNode::Focusable) && kControlRoles.contains(node.role)
            && node.role != u"scroll bar"_s && node.role != u"list item"_s)
            found << node;
    }
    return found;
}

// The process of the program started with `argument` among its arguments (the call window is
// started detached, so it is no child of the client); 0 when there is none.
qint64 programProcessWith(const QString &argument)
{
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile file(u"/proc/"_s + entry + u"/cmdline"_s);
        if (!number || !file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> words = file.readAll().split('\0');
        if (words.value(0) == kApp.toUtf8() && words.contains(argument.toUtf8()))
            return pid;
    }
    return 0;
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
        if (const qint64 callWindow = programProcessWith(u"--call-window"_s))
            ::kill(pid_t(callWindow), SIGKILL);
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished();
        }
    }

    // The sign-in page: its fields and buttons, then a sign-in with the keyboard alone, Tab by
    // Tab in reading order.
    void signInPage()
    {
        AtSpiWalk found;
        QTRY_VERIFY_WITH_TIMEOUT(find((found = walk()).nodes, u"text"_s, u"Adresse e-mail"_s) != nullptr, kPageMs);
        const QStringList problems = listedProblems("sign-in page", found);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const QList<AtSpiNode> &nodes = found.nodes;
        QVERIFY(find(nodes, u"heading"_s, u"Se connecter"_s));
        // Not a button until there is something to sign in with, but still read.
        QVERIFY(find(nodes, u"label"_s, u"Se connecter"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Afficher le mot de passe"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Rejoindre une réunion sans compte"_s));
        const AtSpiNode *email = find(nodes, u"text"_s, u"Adresse e-mail"_s);
        const AtSpiNode *password = find(nodes, u"text"_s, u"Mot de passe"_s);
        QVERIFY2(email && password, "the e-mail and password fields are missing from the tree");

        // Tab goes round every control of the page once, in reading order.
        const QList<AtSpiNode> focusable = focusableControls(nodes);
        QVERIFY(focusWindow());
        tabRound(focusable);
        if (QTest::currentTestFailed())
            return;

        // The member signs in: focus on the e-mail field, type, Tab to the password, type, Enter.
        QVERIFY(m_reader.grabFocus(*email));
        QTRY_COMPARE_WITH_TIMEOUT(focusedAmong(focusable), email->path, kPageMs);
        QVERIFY(keyboard({u"type"_s, u"ada@quenorvesk.test"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(m_reader.read(email->service, email->path).text, u"ada@quenorvesk.test"_s, kPageMs);
        QVERIFY(keyboard({u"key"_s, u"Tab"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(focusedAmong(focusable), password->path, kPageMs);
        QVERIFY(keyboard({u"type"_s, u"sample-password"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(find(walk().nodes, u"push button"_s, u"Se connecter"_s) != nullptr, kPageMs);
        // The password is not read back: its object shows no text at all.
        QVERIFY(m_reader.read(password->service, password->path).text.isEmpty());
        QVERIFY(keyboard({u"key"_s, u"Return"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.requestsTo("POST", u"/api/v1/auth/login"_s).isEmpty(), kPageMs);
    }

    // The chat page with a conversation open: the rail's rows, the header's and the composer's
    // buttons, the messages' reaction chips and avatars; its Tab order; then a message sent with
    // the keyboard alone.
    void chatPage()
    {
        AtSpiWalk found;
        // The member opens the conversation from the rail, as a screen reader would.
        QTRY_VERIFY_WITH_TIMEOUT(
            find((found = walk()).nodes, u"list item"_s, u"Customer call: Northwind"_s) != nullptr, kPageMs);
        QVERIFY(m_reader.doAction(*find(found.nodes, u"list item"_s, u"Customer call: Northwind"_s), u"Press"_s));
        // Open once its messages and their reactions are read.
        QTRY_VERIFY_WITH_TIMEOUT(find((found = walk()).nodes, u"push button"_s, u"👍 1"_s) != nullptr
                && find(found.nodes, u"text"_s, u"Taper un message"_s) != nullptr,
            kPageMs);
        const QStringList problems = listedProblems("chat page", found);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const QList<AtSpiNode> &nodes = found.nodes;

        const AtSpiNode *row = find(nodes, u"list item"_s, u"Customer call: Northwind"_s);
        QVERIFY(row && row->has(AtSpiNode::Selected));
        QVERIFY(find(nodes, u"list"_s, u"Conversations"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Nouvelle conversation"_s));
        QVERIFY(find(nodes, u"page tab"_s, u"Fichiers"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Rechercher dans cette conversation"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Appel vidéo"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Appel audio"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Joindre"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Ajouter une réaction"_s));
        QVERIFY(find(nodes, u"list"_s, u"Messages"_s));
        // Avatars are pictures named after their people; a group names all of them.
        QVERIFY(find(nodes, u"graphic"_s, u"Lou Fontaine"_s));
        // The send button is only read until there is something to send.
        const AtSpiNode *composer = find(nodes, u"text"_s, u"Taper un message"_s);

        QVERIFY(focusWindow());
        tabRound(focusableControls(nodes));
        if (QTest::currentTestFailed())
            return;

        // Down moves the rail's cursor, which assistive technologies read as where the keyboard is.
        QList<AtSpiNode> rows;
        for (const AtSpiNode &node : nodes) {
            if (node.role == u"list item"_s && showing(node))
                rows << node;
        }
        QVERIFY(m_reader.grabFocus(*find(nodes, u"list"_s, u"Conversations"_s)));
        QVERIFY(keyboard({u"key"_s, u"Down"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(!focusedAmong(rows).isEmpty(), kKeyMs);

        // A message with the keyboard alone: into the composer, type, Enter.
        QVERIFY(m_reader.grabFocus(*composer));
        QTRY_VERIFY_WITH_TIMEOUT(m_reader.read(composer->service, composer->path).has(AtSpiNode::Focused), kPageMs);
        const QString text = u"Sent with the keyboard alone"_s;
        QVERIFY(keyboard({u"type"_s, text}));
        QTRY_COMPARE_WITH_TIMEOUT(m_reader.read(composer->service, composer->path).text, text, kPageMs);
        QTRY_VERIFY_WITH_TIMEOUT(find(walk().nodes, u"push button"_s, u"Envoyer"_s) != nullptr, kPageMs);
        QVERIFY(keyboard({u"key"_s, u"Return"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_service.requestsTo("POST", u"/api/v1/channels/mt-northwind/messages"_s).isEmpty(), kPageMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_reader.read(composer->service, composer->path).text.isEmpty(), kPageMs);
        // The conversation is read message by message: the one just sent says who wrote it and
        // what, and so do the others'.
        const auto saying = [](const QList<AtSpiNode> &nodes, const QString &words) {
            for (const AtSpiNode &node : nodes) {
                if (node.role == u"list item"_s && showing(node) && node.name.contains(words))
                    return &node;
            }
            return static_cast<const AtSpiNode *>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(saying((found = walk()).nodes, text) != nullptr, kPageMs);
        QVERIFY2(saying(found.nodes, text)->name.startsWith(u"Ada Lovelace, "_s),
            qPrintable(saying(found.nodes, text)->name));
        QVERIFY(saying(found.nodes, u"Lou Fontaine, "_s));

        // Enter on a message opens its actions: read as a dialog named by its title, every
        // control in it named, and the keyboard already on the first one.
        const AtSpiNode *messages = find(found.nodes, u"list"_s, u"Messages"_s);
        QVERIFY(messages);
        QVERIFY(m_reader.grabFocus(*messages));
        QVERIFY(focusWindow());
        QVERIFY(keyboard({u"key"_s, u"Return"_s}));
        const AtSpiNode *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (sheet = find((found = walk()).nodes, u"dialog"_s, u"Actions du message"_s)) != nullptr, kPageMs);
        const QList<AtSpiNode> inside = subtree(found.nodes, *sheet);
        list("message actions", AtSpiWalk{inside, {}, found.calls, found.elapsedMs, found.truncated});
        const QStringList sheetProblems = problemsIn(inside);
        QVERIFY2(sheetProblems.isEmpty(), qPrintable(sheetProblems.join(u'\n')));
        QVERIFY(find(inside, u"menu item"_s, u"Répondre"_s));
        const AtSpiNode *first = find(inside, u"push button"_s, u"Réagir avec 👍"_s);
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(m_reader.read(first->service, first->path).has(AtSpiNode::Focused), kKeyMs);
        QVERIFY(keyboard({u"key"_s, u"Escape"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(find(walk().nodes, u"dialog"_s, u"Actions du message"_s) == nullptr, kPageMs);
    }

    // A dialog over the chat page: named by its title, its controls named, its barrier read as
    // the way out, and Tab going round its own controls.
    void newChatDialog()
    {
        AtSpiWalk found = walk();
        const AtSpiNode *newChat = find(found.nodes, u"push button"_s, u"Nouvelle conversation"_s);
        QVERIFY(newChat);
        QVERIFY(m_reader.doAction(*newChat, u"Press"_s));
        QTRY_VERIFY_WITH_TIMEOUT(find((found = walk()).nodes, u"dialog"_s, u"Nouvelle conversation"_s) != nullptr
                && find(found.nodes, u"push button"_s, u"Fermer"_s) != nullptr,
            kPageMs);
        const QStringList problems = listedProblems("new chat dialog", found);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const QList<AtSpiNode> &nodes = found.nodes;
        const AtSpiNode *dialog = find(nodes, u"dialog"_s, u"Nouvelle conversation"_s);
        QVERIFY(find(nodes, u"push button"_s, u"Ignorer"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Annuler"_s));
        QVERIFY(find(nodes, u"text"_s, u"Destinataires"_s));

        const QList<AtSpiNode> inside = focusableControls(nodes, dialog);
        QVERIFY2(!inside.isEmpty(), "nothing to reach in the dialog");
        QVERIFY(focusWindow());
        tabRound(inside);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(keyboard({u"key"_s, u"Escape"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(find(walk().nodes, u"dialog"_s, u"Nouvelle conversation"_s) == nullptr, kPageMs);
    }

    // The pre-join page of the conversation's video call, in the call window the client starts:
    // the camera's split button and switch, the audio modes as a radio group (the phone mode,
    // which cannot be chosen, only read), the microphone and speaker choosers, Join now, Cancel
    // and the help link. Cancel closes the call window.
    void prejoinPage()
    {
        AtSpiWalk found = walk();
        const AtSpiNode *video = find(found.nodes, u"push button"_s, u"Appel vidéo"_s);
        QVERIFY(video);
        QVERIFY(m_reader.doAction(*video, u"Press"_s));
        qint64 callWindow = 0;
        QTRY_VERIFY_WITH_TIMEOUT((callWindow = programProcessWith(u"--call-window"_s)) != 0, kPageMs);
        std::optional<AtSpiNode> root;
        QTRY_VERIFY_WITH_TIMEOUT((root = m_reader.application(callWindow)).has_value(), kPageMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            find((found = m_reader.walk(*root)).nodes, u"push button"_s, u"Rejoindre maintenant"_s) != nullptr
                && find(found.nodes, u"combo box"_s, u"Haut-parleur"_s) != nullptr,
            kPageMs);
        const QStringList problems = listedProblems("pre-join page", found);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const QList<AtSpiNode> &nodes = found.nodes;
        bool heading = false;
        for (const AtSpiNode &node : nodes)
            heading = heading || (node.role == u"heading"_s && showing(node) && !node.name.isEmpty());
        QVERIFY2(heading, "the meeting's title is not read as a heading");
        // The camera: the split button's two parts and the switch, each named.
        QVERIFY(find(nodes, u"push button"_s, u"Caméra"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Choisir une caméra"_s));
        QVERIFY(find(nodes, u"check box"_s, u"Caméra"_s));
        // The audio modes: computer audio chosen; the phone is read but cannot be chosen.
        const AtSpiNode *computer = find(nodes, u"radio button"_s, u"Son de l'ordinateur"_s);
        QVERIFY(computer && computer->has(AtSpiNode::Checked));
        const AtSpiNode *room = find(nodes, u"radio button"_s, u"Son de la salle"_s);
        QVERIFY(room && !room->has(AtSpiNode::Checked));
        QVERIFY(find(nodes, u"radio button"_s, u"Ne pas utiliser le son"_s));
        QVERIFY(find(nodes, u"radio button"_s, u"Son par téléphone"_s) == nullptr);
        const AtSpiNode *phone = nullptr;
        for (const AtSpiNode &node : nodes) {
            if (node.name == u"Son par téléphone"_s && showing(node))
                phone = &node;
        }
        QVERIFY2(phone, "the phone mode is not read");
        QVERIFY(!actsOnSomething(*phone));
        // Computer audio: the microphone's chooser and switch, the speaker's chooser.
        QVERIFY(find(nodes, u"combo box"_s, u"Micro"_s));
        QVERIFY(find(nodes, u"check box"_s, u"Micro"_s));
        QVERIFY(find(nodes, u"push button"_s, u"Annuler"_s));
        // The help link, low in the call window's scrolling column, is read as large as it is
        // drawn: its text's height and its margins.
        const AtSpiNode *help = find(nodes, u"link"_s, u"Avez-vous besoin d'aide ?"_s);
        QVERIFY(help);
        QVERIFY2(help->extents.height() >= 24 && help->extents.width() >= 100, qPrintable(help->describe()));

        // Choosing a mode is read back at once: the room's card is now the chosen one.
        QVERIFY(m_reader.doAction(*room, u"Press"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_reader.read(room->service, room->path).has(AtSpiNode::Checked), kPageMs);
        QVERIFY(!m_reader.read(computer->service, computer->path).has(AtSpiNode::Checked));

        QVERIFY(m_reader.doAction(*find(nodes, u"push button"_s, u"Annuler"_s), u"Press"_s));
        QTRY_VERIFY_WITH_TIMEOUT(programProcessWith(u"--call-window"_s) == 0, kPageMs);
    }

    // The More page and the settings page it leads to: every showing control named and roled.
    void morePageAndSettings()
    {
        AtSpiWalk found = walk();
        const AtSpiNode *more = control(found.nodes, u"Plus"_s);
        QVERIFY(more);
        QVERIFY(m_reader.doAction(*more, u"Press"_s));
        QTRY_VERIFY_WITH_TIMEOUT(control((found = walk()).nodes, u"Paramètres"_s) != nullptr
                && control(found.nodes, u"Se déconnecter"_s) != nullptr,
            kPageMs);
        QStringList problems = listedProblems("more page", found);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(control(found.nodes, u"Intégrations"_s));
        QVERIFY(control(found.nodes, u"Mode sombre"_s));

        QVERIFY(m_reader.doAction(*control(found.nodes, u"Paramètres"_s), u"Press"_s));
        QTRY_VERIFY_WITH_TIMEOUT(control((found = walk()).nodes, u"Général"_s) != nullptr
                && control(found.nodes, u"Notifications"_s) != nullptr,
            kPageMs);
        problems = listedProblems("settings page", found);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void teamsDialogs_data()
    {
        // How the member opens the dialog: the controls pressed in turn (a button, then the
        // entry of the menu it opens), and the dialog's title.
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QString>("title");
        // Text fields that must be read by the label shown above them.
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("join or create a team")
            << QStringList{u"Rejoindre ou créer une équipe"_s} << u"Rejoindre ou créer une équipe"_s << QStringList();
        QTest::newRow("create a channel") << QStringList{u"Plus d'options"_s, u"Créer un canal"_s}
                                          << u"Créer un canal"_s << QStringList{u"Nom du canal"_s, u"Description"_s};
        QTest::newRow("manage team") << QStringList{u"Plus d'options"_s, u"Gérer l'équipe"_s} << u"Gérer l'équipe"_s
                                     << QStringList();
        QTest::newRow("add member") << QStringList{u"Plus d'options"_s, u"Ajouter un membre"_s}
                                    << u"Ajouter un membre"_s << QStringList();
        QTest::newRow("all channels") << QStringList{u"Voir tous les canaux"_s} << u"Tous les canaux"_s
                                      << QStringList();
        QTest::newRow("channel notifications") << QStringList{u"Autres options"_s, u"Notifications du canal"_s}
                                               << u"Notifications du canal"_s << QStringList();
        QTest::newRow("channel settings")
            << QStringList{u"Autres options"_s, u"Réglages du canal"_s} << u"Réglages du canal"_s << QStringList();
        QTest::newRow("channel webhooks")
            << QStringList{u"Autres options"_s, u"Webhooks du canal"_s} << u"Webhooks du canal"_s << QStringList();
    }

    // The teams page's dialogs, each opened as a member would: read as a dialog named by its
    // title, every showing control in it with a role and a name; its close button closes it.
    void teamsDialogs()
    {
        QFETCH(QStringList, presses);
        QFETCH(QString, title);
        QFETCH(QStringList, fields);
        AtSpiWalk found = walk();
        // The first row goes to the teams page and opens the Roadmap channel, which Ada owns.
        if (control(found.nodes, u"Rejoindre ou créer une équipe"_s) == nullptr) {
            const AtSpiNode *teams = control(found.nodes, u"Équipes"_s);
            QVERIFY(teams);
            QVERIFY(m_reader.doAction(*teams, u"Press"_s));
            QTRY_VERIFY_WITH_TIMEOUT(control((found = walk()).nodes, u"Roadmap"_s) != nullptr, kPageMs);
            QVERIFY(m_reader.doAction(*control(found.nodes, u"Roadmap"_s), u"Press"_s));
            QTRY_VERIFY_WITH_TIMEOUT(control((found = walk()).nodes, u"Autres options"_s) != nullptr, kPageMs);
        }
        // A menu's button is pressed until its menu holds the entry wanted (the rail's header
        // and each team have a "Plus d'options" button).
        for (qsizetype step = 0; step < presses.size(); ++step) {
            const bool opensMenu = step + 1 < presses.size();
            const QList<AtSpiNode> buttons = controls(found.nodes, presses.at(step));
            QVERIFY2(!buttons.isEmpty(), qPrintable(presses.at(step)));
            bool opened = false;
            for (const AtSpiNode &button : buttons) {
                QVERIFY(m_reader.doAction(button, u"Press"_s));
                if (!opensMenu)
                    break;
                opened = QTest::qWaitFor(
                    [&] { return control((found = walk()).nodes, presses.at(step + 1)) != nullptr; }, kKeyMs);
                if (opened)
                    break;
                QVERIFY(focusWindow());
                QVERIFY(keyboard({u"key"_s, u"Escape"_s}));
                QTRY_VERIFY_WITH_TIMEOUT(walkHasNoMenu(), kPageMs);
            }
            if (opensMenu)
                QVERIFY2(opened, qPrintable(u"no menu with "_s + presses.at(step + 1)));
        }
        const AtSpiNode *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = find((found = walk()).nodes, u"dialog"_s, title)) != nullptr
                && !controlsIn(found.nodes, *dialog).isEmpty(),
            kPageMs);
        const QList<AtSpiNode> inside = subtree(found.nodes, *dialog);
        list(qPrintable(title), AtSpiWalk{inside, {}, found.calls, found.elapsedMs, found.truncated});
        const QStringList problems = problemsIn(inside);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        for (const QString &field : fields)
            QVERIFY2(find(inside, u"text"_s, field), qPrintable(u"no text field read as "_s + field));
        const AtSpiNode *close = find(inside, u"push button"_s, u"Fermer"_s);
        QVERIFY2(close, "the dialog has no close button named Fermer");
        QVERIFY(m_reader.doAction(*close, u"Press"_s));
        QTRY_VERIFY_WITH_TIMEOUT(find(walk().nodes, u"dialog"_s, title) == nullptr, kPageMs);
    }

private:
    AtSpiWalk walk() { return m_root ? m_reader.walk(*m_root) : AtSpiWalk{}; }

    bool walkHasNoMenu()
    {
        for (const AtSpiNode &node : walk().nodes) {
            if (node.role == u"menu item"_s && showing(node))
                return false;
        }
        return true;
    }

    // The objects under `scope` (not itself), in reading order.
    static QList<AtSpiNode> subtree(const QList<AtSpiNode> &nodes, const AtSpiNode &scope)
    {
        QList<AtSpiNode> found;
        bool inside = false;
        for (const AtSpiNode &node : nodes) {
            if (node.path == scope.path && node.service == scope.service) {
                inside = true;
                continue;
            }
            if (inside && node.depth <= scope.depth)
                break;
            if (inside)
                found << node;
        }
        return found;
    }

    static QList<AtSpiNode> controlsIn(const QList<AtSpiNode> &nodes, const AtSpiNode &scope)
    {
        QList<AtSpiNode> found;
        for (const AtSpiNode &node : subtree(nodes, scope)) {
            if (showing(node) && actsOnSomething(node))
                found << node;
        }
        return found;
    }

    // The showing controls named `name`, whatever their role.
    static QList<AtSpiNode> controls(const QList<AtSpiNode> &nodes, const QString &name)
    {
        QList<AtSpiNode> found;
        for (const AtSpiNode &node : nodes) {
            if (node.name == name && showing(node) && kControlRoles.contains(node.role))
                found << node;
        }
        return found;
    }

    // The first showing control named `name`, whatever its role.
    static const AtSpiNode *control(const QList<AtSpiNode> &nodes, const QString &name)
    {
        for (const AtSpiNode &node : nodes) {
            if (node.name == name && showing(node) && kControlRoles.contains(node.role))
                return &node;
        }
        return nullptr;
    }

    bool focusWindow()
    {
        return keyboard({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--pid"_s,
            QString::number(m_client.processId()), u"--name"_s, u"."_s, u"windowfocus"_s, u"--sync"_s});
    }

    // The object of `nodes` that has the keyboard focus now, read again; empty when none has.
    // A list holding a focused control in it is read as focused too: the innermost one counts,
    // the last in reading order.
    QString focusedAmong(const QList<AtSpiNode> &nodes)
    {
        const QList<quint64> states = m_reader.states(nodes);
        for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
            if ((states.at(i) >> AtSpiNode::Focused) & 1U)
                return nodes.at(i).path;
        }
        return {};
    }

    // Tab goes round every one of `focusable` once, in their order, and back to the first.
    void tabRound(const QList<AtSpiNode> &focusable)
    {
        QVERIFY(!focusable.isEmpty());
        QHash<QString, QString> described;
        for (const AtSpiNode &node : focusable)
            described.insert(node.path, node.describe().trimmed());
        const auto readable = [&described](const QStringList &paths) {
            QStringList lines;
            for (const QString &path : paths)
                lines << described.value(path, path);
            return lines.join(u'\n');
        };
        QStringList visited;
        QString focused = focusedAmong(focusable);
        for (qsizetype i = 0; i <= focusable.size(); ++i) {
            QVERIFY(keyboard({u"key"_s, u"Tab"_s}));
            const bool moved = QTest::qWaitFor(
                [&] {
                    const QString now = focusedAmong(focusable);
                    return now != focused && !now.isEmpty();
                },
                kKeyMs);
            if (!moved) {
                QString elsewhere;
                for (const AtSpiNode &node : walk().nodes) {
                    if (node.has(AtSpiNode::Focused))
                        elsewhere += u"\n  "_s + node.describe().trimmed();
                }
                QFAIL(qPrintable(u"Tab %1 left the controls after:\n%2\nfocused now:%3"_s.arg(i + 1).arg(
                    readable(visited), elsewhere)));
            }
            focused = focusedAmong(focusable);
            visited << focused;
            if (qEnvironmentVariableIsSet("VESK_TAB_DEBUG")) {
                for (const AtSpiNode &node : walk().nodes) {
                    if (node.has(AtSpiNode::Focused))
                        qInfo("tab %lld focused: %s", qlonglong(i + 1), qPrintable(node.describe()));
                }
            }
        }
        QStringList expected;
        for (const AtSpiNode &node : focusable)
            expected << node.path;
        // Where the round starts depends on where the focus was; its order must be the page's.
        const qsizetype start = expected.indexOf(visited.constFirst());
        QVERIFY(start >= 0);
        QStringList rotated = expected.mid(start) + expected.mid(0, start);
        rotated << rotated.constFirst();
        if (visited != rotated) {
            qsizetype first = 0;
            while (first < visited.size() && visited.at(first) == rotated.at(first))
                ++first;
            qInfo("Tab went\n%s\ninstead of\n%s", qPrintable(readable(visited)), qPrintable(readable(rotated)));
            QFAIL(qPrintable(u"Tab %1 went to %2 instead of %3"_s.arg(first + 1).arg(
                readable({visited.at(first)}), readable({rotated.at(first)}))));
        }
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
