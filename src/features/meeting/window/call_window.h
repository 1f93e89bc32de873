#pragma once

#include "features/meeting/data/meeting_target.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QWindow;

namespace vesk::meeting {

// Starts detached call windows: each meeting gets one, a second process of this program started
// with "--call-window" and its encoded arguments (an argument list, never a shell). A request
// for a meeting whose window was started in the last 2 s, or whose window still runs, starts
// nothing and raises that window instead.
class CallWindowLauncher {
public:
    struct Launch {
        QDateTime lancee;
        qint64 pid = 0;
    };
    // Starts `program` with `arguments`, detached; the new process id, or nothing.
    using Starter = std::function<std::optional<qint64>(const QString &program, const QStringList &arguments)>;

    static constexpr qint64 dedupMicroseconds = 2'000'000;

    CallWindowLauncher();

    static CallWindowLauncher &instance();

    // True when a call window for the meeting was started now or is already there; false when
    // the meeting must open in the current window.
    bool openCallWindow(const QString &meetingId, const std::optional<QString> &title, bool video);

    // Replaceable for tests.
    std::function<QDateTime()> maintenant;
    std::function<bool(qint64 pid)> estVivant;
    std::function<bool()> fenetrePrete; // the desktop window is set up
    Starter demarrer;
    // Asks the window of `pid` to come to the front, without waiting for its answer.
    std::function<void(qint64 pid)> faireVenirDevant;
    QString programme; // the running executable, resolved

    // The process `pid` runs and is this program (a reused process id is another program's).
    static bool processusEncoreVivant(qint64 pid, const QString &program);
    // Asks the call window of `pid` to come to the front; true once it answered that it did.
    // Nothing waits on the UI thread meanwhile (the window may even be this process's).
    static QCoro::Task<bool> demanderAuPremierPlan(qint64 pid);

    std::optional<Launch> launchOf(const QString &meetingId) const;

private:
    QHash<QString, Launch> m_launches;
};

// The call window's side of "come to the front": a local socket only this user can reach,
// named after the process.
class CallWindowRaiseServer : public QObject {
    Q_OBJECT
public:
    explicit CallWindowRaiseServer(QWindow *window, QObject *parent = nullptr);
    ~CallWindowRaiseServer() override;
    bool isListening() const;
    static QString nameFor(qint64 pid);

signals:
    void raised();

private:
    QWindow *m_window;
    std::unique_ptr<QLocalServer> m_server;
};

// Whether the screens run in a detached call window (the marker at the root of its screens).
class CallWindowScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active CONSTANT)
public:
    static CallWindowScope &instance();
    static CallWindowScope *create(QQmlEngine *, QJSEngine *);

    bool active() const { return m_active; }
    // Set once by the entry point of a call window process, before any screen exists.
    void markCallWindow() { m_active = true; }
    // The meeting this call window was opened for and the title it was given. The window's
    // process starts with empty stores, so this title is the only one it knows at first.
    void setOpenedMeeting(const QString &meetingId, const std::optional<QString> &title);
    // `target`, with the opened title when nothing else names the meeting it was opened for.
    MeetingTarget withOpenedTitle(MeetingTarget target) const;

    // The leave action, prepared while the screen is still there and run after the call was
    // left: inside a call window it closes the window, elsewhere it opens `returnRoute`.
    std::function<void()> preparerLaSortie(const QString &returnRoute) const;
    // Prepares and runs it at once.
    Q_INVOKABLE void leaveMeeting(const QString &returnRoute) const;

    // Replaceable: closes the call window (which ends its process), and opens a route in the main
    // window (nothing without a router).
    std::function<void()> fermerLaFenetre;
    std::function<void(const QString &)> ouvrirLaRoute;

private:
    // Private, so QML takes `instance()` through `create`: an inherited constructor would be
    // public, and the engine would make a second scope that nothing sets up.
    CallWindowScope() = default;
    bool m_active = false;
    QString m_openedMeetingId;
    std::optional<QString> m_openedTitle;
};

} // namespace vesk::meeting
