#pragma once

#include "core/desktop/instance_channel_secret.h"
#include "features/meeting/window/call_window_arguments.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

class QTcpServer;

namespace vesk {

class DeepLinkInbox;

// What the start of the process does, one operation per step, so `Startup` holds only their
// order and its tests can replace them.
class StartupSteps {
public:
    virtual ~StartupSteps() = default;

    // The loopback server of this user's single-instance port, or nothing when it is taken.
    virtual std::unique_ptr<QTcpServer> tryBindInstancePort() = 0;
    // With `create`, a secret is made and stored when none is.
    virtual QCoro::Task<std::optional<InstanceChannelSecret>> loadChannelSecret(bool create) = 0;
    // True when the running instance acknowledged the arguments.
    virtual QCoro::Task<bool> forwardToRunningInstance(QStringList arguments, InstanceChannelSecret secret) = 0;
    virtual void exitProcess(int code) = 0;

    // When a session may be stored, starts reading its secret on a thread of its own while the
    // window is made: the restoration then finds it read. Nothing that may prompt (a locked
    // keyring) is read ahead of the window.
    virtual void readSessionAhead() = 0;
    // Builds, shows and focuses the window; false when it cannot be built.
    virtual bool showWindow(int minimumWidth, int minimumHeight, QString title) = 0;
    virtual void markWindowReady() = 0;
    // Starts compiling what the window shows once the application is installed, on the QML
    // engine's loading thread, while the main thread makes the window's first frame and then the
    // container (and reads the keyring when a session may be restored).
    virtual void prepareWindowContent() = 0;
    // Completes once what `prepareWindowContent` started is compiled (at once when nothing is).
    virtual QCoro::Task<> windowContentPrepared() = 0;
    // Completes once the window has shown its next frame (at once when there is no window).
    virtual QCoro::Task<> nextFrame() = 0;
    virtual QCoro::Task<> initNotifications() = 0;
    virtual void restoreRingtone() = 0;
    // Runs on its own; nobody waits for it.
    virtual void registerUrlScheme() = 0;
    // Forwarded links go to `inbox`; every forwarded list brings the window to the front. The
    // channel secret is read when the first launch connects.
    virtual void listenForForwardedArguments(QTcpServer *server, DeepLinkInbox *inbox) = 0;

    virtual void buildDependencies(bool detachedCallWindow) = 0;
    // Known without the keyring once the dependencies are built: whether the restoration may
    // find a session. When it may not (a new member), the sign-in page comes before the keyring.
    virtual bool sessionMayBeRestored() = 0;
    // When a session may be restored, started before the application is made, whose router
    // shows no page until it ends; otherwise started once the first page is on screen.
    virtual QCoro::Task<> restoreSession() = 0;
    virtual QCoro::Task<> takeOverRelayedCallToken() = 0;
    virtual void runMainApplication(DeepLinkInbox *inbox) = 0;
    virtual void runCallWindowApplication(CallWindowArguments arguments) = 0;
    // The application is made and the router knows its first page: that page is in the window.
    virtual void firstPageRouted() = 0;
    // The member's live work (the event stream, the presence heartbeat, the badge and capability
    // refreshes), which the main application holds from its making until the first page is on
    // screen: the first frame needs none of it, and the stream's connection alone costs as much
    // as a tenth of the making of the chat page.
    virtual void startMemberServices() = 0;
    // The tray, the launcher badge and the title's count, once the first page is up.
    virtual void startDesktopIntegration() = 0;
};

} // namespace vesk
