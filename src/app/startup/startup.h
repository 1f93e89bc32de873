#pragma once

#include "app/startup/call_window_arguments.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;
class QTcpServer;

namespace vesk {

class AppDependencies;
class DeepLinkInbox;
class PlatformSecureStore;
class RootApplication;

// The start of the process, in order: single instance hand-over, the window, notifications and
// the ringtone choice, the URL scheme, forwarded arguments, the container, the session, then the
// root application. A call-window argument starts the detached call window instead.
class Startup : public QObject {
    Q_OBJECT
public:
    explicit Startup(QStringList arguments, QObject *parent = nullptr);
    ~Startup() override;

    // Runs the sequence; the process's exit code goes through QCoreApplication::exit when it ends
    // early (a hand-over, a window that cannot be built).
    QCoro::Task<> run();

private:
    QCoro::Task<> runMain();
    QCoro::Task<> runCallWindow(CallWindowArguments arguments);
    QQuickWindow *showWindow(int minimumWidth, int minimumHeight, const QString &title);

    QStringList m_arguments;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<DeepLinkInbox> m_inbox;
    std::shared_ptr<PlatformSecureStore> m_secureStore;
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<AppDependencies> m_dependencies;
    std::unique_ptr<RootApplication> m_root;
};

} // namespace vesk
