/*
 * Opens meetings in separate processes, brings an open one to the front, and lets screens leave a
 * meeting in whichever process they run. openCallWindow remembers the latest launch of each
 * meeting and either raises that process's window or starts a new process. Raising is a short
 * exchange over a local socket named after the process id: the launcher writes "raise" and
 * CallWindowRaiseServer, in the call window, answers "raised". CallWindowScope holds what a call
 * window knows about itself and picks the matching way out.
 */
#include "call_window.h"

#include "call_window_arguments.h"
#include "core/async/completion.h"
#include "core/desktop/desktop_window_ready.h"
#include "core/state/qml_singleton.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QWindow>

namespace vesk::meeting {

CallWindowLauncher::CallWindowLauncher()
    : maintenant([] { return QDateTime::currentDateTime(); }),
      fenetrePrete([] { return desktopWindowReady(); }),
      demarrer([](const QString &program, const QStringList &arguments) -> std::optional<qint64> {
          qint64 pid = 0;
          // startDetached runs the program itself with this list: no shell reads the arguments.
          if (!QProcess::startDetached(program, arguments, QString(), &pid) || pid <= 0)
              return std::nullopt;
          return pid;
      }),
      faireVenirDevant([](qint64 pid) { demanderAuPremierPlan(pid); }),
      programme(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
{
    // Reads programme at each call, so a path replaced later is used for this check as well as for
    // starting.
    estVivant = [this](qint64 pid) { return processusEncoreVivant(pid, programme); };
}

CallWindowLauncher &CallWindowLauncher::instance()
{
    static CallWindowLauncher launcher;
    return launcher;
}

// Entries are never removed, so the process of a returned launch may already have ended.
std::optional<CallWindowLauncher::Launch> CallWindowLauncher::launchOf(const QString &meetingId) const
{
    const auto found = m_launches.constFind(meetingId);
    return found == m_launches.cend() ? std::nullopt : std::optional<Launch>(*found);
}

bool CallWindowLauncher::openCallWindow(const QString &meetingId, const std::optional<QString> &title, bool video)
{
    if (!fenetrePrete() || meetingId.isEmpty())
        return false;
    const QDateTime now = maintenant();
    const auto existing = m_launches.find(meetingId);
    if (existing != m_launches.end()) {
        // Milliseconds become microseconds: 1,999 ms gives 1,999,000, below the limit of
        // 2,000,000, so the window is raised without a look at its process. At 2,000 ms the
        // process must still be alive.
        const qint64 elapsed = existing->lancee.msecsTo(now) * 1000;
        if (elapsed < dedupMicroseconds) {
            faireVenirDevant(existing->pid);
            return true;
        }
        if (existing->pid > 0 && estVivant(existing->pid)) {
            // The 2 s period starts again from this request.
            existing->lancee = now;
            faireVenirDevant(existing->pid);
            return true;
        }
    }
    const CallWindowArguments arguments{meetingId, title, video};
    const std::optional<qint64> pid = demarrer(programme, {QStringLiteral("--call-window"), arguments.encode()});
    // A failed start leaves the map as it was, and the caller opens the meeting in the current
    // window.
    if (!pid)
        return false;
    m_launches.insert(meetingId, Launch{now, *pid});
    return true;
}

bool CallWindowLauncher::processusEncoreVivant(qint64 pid, const QString &program)
{
    if (pid <= 0)
        return false;
    // The executable of the process, not only its id: ids are reused by other programs.
    const QFileInfo executable(QStringLiteral("/proc/%1/exe").arg(pid));
    // Empty when the process is gone or its link cannot be resolved; both count as not running.
    const QString target = executable.canonicalFilePath();
    if (target.isEmpty())
        return false;
    return target == program;
}

QString CallWindowRaiseServer::nameFor(qint64 pid)
{
    return QStringLiteral("quenorvesk-call-window-%1").arg(pid);
}

QCoro::Task<bool> CallWindowLauncher::demanderAuPremierPlan(qint64 pid)
{
    using namespace std::chrono_literals;
    if (pid <= 0)
        co_return false;
    QLocalSocket socket;
    // The wait is set up before connecting, because a local socket can connect inside
    // connectToServer and the signal would be missed. The write below follows the same order.
    QCoro::Task<std::optional<std::monostate>> connected = nextSignal(&socket, &QLocalSocket::connected, 200ms);
    socket.connectToServer(CallWindowRaiseServer::nameFor(pid));
    const std::optional<std::monostate> reached = co_await std::move(connected);
    // A wait that ran out does not matter if the socket is connected by now.
    if (!reached && socket.state() != QLocalSocket::ConnectedState)
        co_return false;
    // The window answers once it came to the front; a window still starting may not listen yet.
    QCoro::Task<std::optional<std::monostate>> answered = nextSignal(&socket, &QLocalSocket::readyRead, 700ms);
    socket.write("raise\n");
    const std::optional<std::monostate> answer = co_await std::move(answered);
    if (!answer)
        co_return false;
    const bool raised = socket.readAll().startsWith("raised");
    socket.disconnectFromServer();
    co_return raised;
}

CallWindowRaiseServer::CallWindowRaiseServer(QWindow *window, QObject *parent)
    : QObject(parent), m_window(window), m_server(std::make_unique<QLocalServer>())
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = nameFor(QCoreApplication::applicationPid());
    // On Unix, a socket file left behind by an ended process with the same id would make listen
    // fail. The access option above also has to be set before listening.
    QLocalServer::removeServer(name);
    m_server->listen(name);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        // Takes every waiting connection, as several may be queued by the time this runs.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only the one word is understood; anything else is ignored.
                if (!socket->readAll().startsWith("raise"))
                    return;
                if (m_window && desktopWindowReady()) {
                    m_window->show();
                    m_window->raise();
                    m_window->requestActivate();
                }
                socket->write("raised\n");
                emit raised();
            });
        }
    });
}

// Defined here because destroying the unique_ptr needs the full QLocalServer type, which the
// header only declares.
CallWindowRaiseServer::~CallWindowRaiseServer() = default;

bool CallWindowRaiseServer::isListening() const
{
    return m_server->isListening();
}

CallWindowScope &CallWindowScope::instance()
{
    static CallWindowScope scope;
    return scope;
}

CallWindowScope *CallWindowScope::create(QQmlEngine *, QJSEngine *)
{
    return lendToQml(instance());
}

// The returned action holds copies of the handler and the route and never touches this scope. The
// way out is chosen now, but desktopWindowReady is asked only when the action runs. Without a
// handler the action does nothing.
std::function<void()> CallWindowScope::preparerLaSortie(const QString &returnRoute) const
{
    if (m_active) {
        const std::function<void()> close = fermerLaFenetre;
        return [close] {
            if (close && desktopWindowReady())
                close();
        };
    }
    const std::function<void(const QString &)> open = ouvrirLaRoute;
    return [open, returnRoute] {
        if (open)
            open(returnRoute);
    };
}

void CallWindowScope::setOpenedMeeting(const QString &meetingId, const std::optional<QString> &title)
{
    m_openedMeetingId = meetingId;
    // A title of spaces only is stored as none; any other title keeps its surrounding spaces.
    m_openedTitle = title && !title->trimmed().isEmpty() ? title : std::nullopt;
}

MeetingTarget CallWindowScope::withOpenedTitle(MeetingTarget target) const
{
    // A title already in the target wins. The check for an empty id keeps a target without an id
    // from matching a scope that has none either.
    if (!target.title && m_openedTitle && !m_openedMeetingId.isEmpty() && target.meetingId == m_openedMeetingId)
        target.title = m_openedTitle;
    return target;
}

void CallWindowScope::leaveMeeting(const QString &returnRoute) const
{
    preparerLaSortie(returnRoute)();
}

} // namespace vesk::meeting
