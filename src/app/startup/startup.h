#pragma once

#include "app/startup/startup_steps.h"
#include "features/meeting/window/call_window_arguments.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

class QTcpServer;

namespace vesk {

class DeepLinkInbox;

// The start of the process, in order: single instance hand-over (only when another process holds
// the port), the window in its loading state and its first frame, the container. Then, when a
// session may be restored, the session and the instance channel secret are read while the root
// application and the window's content are made, and the routed page follows the session; for a
// new member, the sign-in page comes first and the secret and the restoration after its frame.
// The forwarded-arguments listener follows the secret. Once the first page is on screen, the
// desktop integration, notifications, the ringtone choice and the URL scheme. A call-window
// argument starts the detached call window instead.
class Startup : public QObject {
    Q_OBJECT
public:
    // Without steps, the real ones of the desktop.
    explicit Startup(QStringList arguments, std::unique_ptr<StartupSteps> steps = nullptr, QObject *parent = nullptr);
    ~Startup() override;

    // Runs the sequence; the process's exit code goes through the steps' exit when it ends early
    // (a hand-over, a window that cannot be built).
    QCoro::Task<> run();

private:
    QCoro::Task<> runMain();
    QCoro::Task<> runCallWindow(CallWindowArguments arguments);
    // After the window's first frame, when a session may be restored: the keyring's reads overlap
    // the making of the content, and the first page waits for the session.
    QCoro::Task<> showRestoredSession();
    // After the window's first frame, for a new member: the sign-in page, then the keyring.
    QCoro::Task<> showSignInFirst();
    // What the first page does not need, once it is on screen.
    QCoro::Task<> startDesktopServices();
    // The listener for the arguments of later launches; it reads the channel secret when the
    // first of them connects.
    void listenForSecondLaunches();

    QStringList m_arguments;
    std::unique_ptr<DeepLinkInbox> m_inbox;
    std::unique_ptr<QTcpServer> m_server;
    // Last member, so destroyed first (after the server, which the destructor closes before
    // anything else): it owns the window and the application, which use the inbox.
    std::unique_ptr<StartupSteps> m_steps;
};

} // namespace vesk
