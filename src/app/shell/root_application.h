#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <utility>

// Callers build the default router argument, so they need the whole type.
#include "app/router/app_router.h"

class QWindow;

namespace vesk {

class AppDependencies;
class DeepLinkInbox;
class DesktopShellBootstrap;
class IncomingMessageNotifier;
class InMemoryThemePreferencesStore;
class ScheduledMessageFailureNotifier;
class SessionCubit;
class ThemeBinding;
class ThemeCubit;

// What the root of a window owns besides the screens: the router, the theme and session state
// holders, the notifiers of new messages and scheduled-message failures, and, in the main window,
// the desktop shell integration. It opens deep links and starts the member's background work.
class RootApplication : public QObject {
    Q_OBJECT
public:
    // Without a router the application's own is built (the call window brings its own).
    RootApplication(AppDependencies &dependencies, DeepLinkInbox *inbox, bool desktop,
        std::unique_ptr<AppRouter> router = nullptr, QObject *parent = nullptr);
    ~RootApplication() override;

    AppDependencies &dependencies() const { return m_dependencies; }
    AppRouter &router() const { return *m_router; }
    ThemeCubit &themeCubit() const { return *m_themeCubit; }
    SessionCubit &sessionCubit() const { return *m_sessionCubit; }
    bool desktop() const { return m_desktop; }

    // Restores the theme, listens to the inbox and, for a member signed in at start, starts the
    // identity, status, badge and heartbeat work.
    void start();
    // While held, a member session that opens starts its identity and status work but not its
    // live work (event stream, heartbeat, badges, capabilities), and the event stream's link
    // waits whoever asks for it; both start at the release. Start-up holds them until the first
    // page is on screen.
    void holdMemberStart();
    void releaseMemberStart();
    // Called once the window exists: the desktop integration needs it.
    void attachWindow(QWindow *window);
    // Ends the desktop integration (tray icon, close interception); called before the window goes.
    void detachWindow();
    // Opens the pending deep link, if any; also right after the first frame.
    void ouvrirLeLien();
    // What follows a successful sign-in on the sign-in page.
    void completeSignIn();
    // Signs out and goes to the sign-in page; answers whether the service was told.
    QCoro::Task<bool> signOut();

private:
    void demarrerPourLeMembre();

    AppDependencies &m_dependencies;
    DeepLinkInbox *m_inbox;
    bool m_desktop;
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<InMemoryThemePreferencesStore> m_themePreferences;
    std::unique_ptr<ThemeCubit> m_themeCubit;
    std::unique_ptr<ThemeBinding> m_themeBinding;
    std::unique_ptr<SessionCubit> m_sessionCubit;
    // The member session (generation, user) this window's holders were started for: a window
    // made later over a container whose member work already runs still learns who is signed in.
    std::optional<std::pair<quint64, QString>> m_demarrePour;
    bool m_memberStartHeld = false;
    bool m_memberStartPending = false;
    std::unique_ptr<IncomingMessageNotifier> m_messageNotifier;
    std::unique_ptr<ScheduledMessageFailureNotifier> m_failureNotifier;
    std::unique_ptr<DesktopShellBootstrap> m_desktopBootstrap;
};

} // namespace vesk
