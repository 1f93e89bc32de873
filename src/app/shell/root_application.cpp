/*
 * Builds what a window needs around its screens and ties it to the shared AppDependencies, which
 * it only refers to and which must outlive it. The constructor makes the state holders and
 * installs the avatar lookups; start() then listens for links and sessions. Start-up, a session
 * that opens and a completed sign-in all lead to demarrerPourLeMembre(), which acts once per
 * session. To delay the live work of a session already open at start-up, holdMemberStart() must
 * come before start(). The desktop integration lives between attachWindow() and detachWindow().
 */
#include "app/shell/root_application.h"

#include "app/di/app_dependencies.h"
#include "app/di/badge_counts.h"
#include "app/di/presence_registry.h"
#include "app/router/app_router.h"
#include "app/session/session_cubit.h"
#include "app/shell/message_notifiers.h"
#include "app/theme/theme_binding.h"
#include "app/theme/theme_cubit.h"
#include "app/theme/theme_preferences_store.h"
#include "core/auth/session.h"
#include "core/desktop/deep_link.h"
#include "core/desktop/desktop_shell_bootstrap.h"
#include "core/desktop/desktop_shell_integration.h"
#include "core/desktop/native_desktop_shell_hooks.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "core/settings/app_settings.h"
#include "core/state/lifetime_guard.h"
#include "design/avatar/avatar_lookups.h"
#include "design/theme/fluent_theme.h"
#include "features/common/data/directory_cache.h"
#include "l10n/locale_choice.h"

#include <QMetaMethod>
#include <QPointer>
#include <QWindow>
#include <utility>

namespace vesk {

RootApplication::RootApplication(AppDependencies &dependencies, DeepLinkInbox *inbox, bool desktop,
    std::unique_ptr<AppRouter> router, QObject *parent)
    : QObject(parent), m_dependencies(dependencies), m_inbox(inbox), m_desktop(desktop), m_router(std::move(router))
{
    AppDependencies *deps = &dependencies;
    if (!m_router) {
        m_router = std::make_unique<AppRouter>([deps] { return deps->isGuest(); },
            [deps] { return deps->peutReprendre(); }, [deps] { return deps->sessionRestoring(); });
        // The three answers given to the router can change with the session and when its
        // restoration ends, hence both signals. A router brought by the caller is left as it came.
        m_router->refreshOn(&dependencies.session(), &Session::changed);
        m_router->refreshOn(&dependencies, &AppDependencies::sessionRestoreEnded);
    }

    m_themePreferences = std::make_unique<InMemoryThemePreferencesStore>();
    // The cubit gets a plain pointer to the store. The store is declared before it in the class,
    // so it is destroyed after it.
    m_themeCubit = std::make_unique<ThemeCubit>(ThemeCubit::startingState(), m_themePreferences.get());
    m_themeBinding
        = std::make_unique<ThemeBinding>(m_themeCubit.get(), FluentTheme::instance(), LocaleChoice::instance());

    m_sessionCubit = std::make_unique<SessionCubit>(SessionState::deSession(dependencies.session()),
        &dependencies.presenceRegistry(), &dependencies.customStatusRepository());

    // Captures nothing and reads the language at each call, so both notifiers can keep a copy.
    const auto french = [] { return LocaleChoice::instance().isFrench(); };
    m_failureNotifier
        = std::make_unique<ScheduledMessageFailureNotifier>(&dependencies.scheduledMessageFailures(), french);
    m_messageNotifier = std::make_unique<IncomingMessageNotifier>(&dependencies.incomingMessages(), french);

    // Every avatar reads photos and live presence through these lookups.
    PresenceRegistry *presence = &dependencies.presenceRegistry();
    // The lookup captures the container's registry and not this object, so it does not depend on
    // this window staying alive.
    PresenceLookup::instance().install([presence](const QString &userId) { return presence->connue(userId); });
    connect(presence, &PresenceRegistry::changed, this, [] { PresenceLookup::instance().refresh(); });
    DirectoryCache *directory = &dependencies.directoryCache();
    AvatarUrlLookup::instance().install([directory](const QString &userId) -> std::optional<QUrl> {
        const std::optional<Person> person = (*directory)[userId];
        // A person not known yet and one without a photo get the same answer: no address.
        if (!person || person->avatarUrl.isEmpty())
            return std::nullopt;
        return QUrl(person->avatarUrl);
    });
    // Avatars made before their person was learned show the photo once it is.
    connect(directory, &DirectoryCache::peopleChanged, this, [] { AvatarUrlLookup::instance().refresh(); });

    // A sign-out while the window lives sends everyone back to nobody.
    connect(&dependencies.session(), &Session::changed, this, [this] {
        // Session::changed alone does not mean a sign-out: the user is forgotten only when
        // peutReprendre() answers false.
        if (!m_dependencies.peutReprendre())
            m_sessionCubit->oublier();
    });
}

// The body runs while all members still exist, so the cubits are closed before the theme binding
// and the other holders are destroyed.
RootApplication::~RootApplication()
{
    m_dependencies.presenceRegistry().stopHeartbeat();
    m_themeCubit->close();
    m_sessionCubit->close();
}

void RootApplication::start()
{
    if (m_inbox)
        connect(m_inbox, &DeepLinkInbox::delivered, this, &RootApplication::ouvrirLeLien);
    m_themeCubit->restore();
    // A session may open after start-up too: a restoration that failed for a passing reason
    // and a later renewal, or a sign-in.
    connect(&m_dependencies.session(), &Session::ouverte, this, &RootApplication::demarrerPourLeMembre);
    // Serves a session that opened before the connection above was made. If the signal comes for
    // the same session later, the second call finds the pair recorded and returns.
    demarrerPourLeMembre();
}

void RootApplication::demarrerPourLeMembre()
{
    // Once per member session, whichever of start-up, renewal or sign-in opened it.
    if (!m_dependencies.hasSession() || m_dependencies.isGuest())
        return;
    // The generation is part of the key so that the same user in a new session counts as new:
    // after (3, "a"), the pair (4, "a") starts the work again.
    const auto membre = std::pair(m_dependencies.session().generation(), m_dependencies.session().userId());
    // An empty optional differs from every pair, so the first member session passes.
    if (m_demarrePour == membre)
        return;
    // Recorded before the work below, so a nested call for the same session stops at the check.
    m_demarrePour = membre;
    m_sessionCubit->identifier(SessionState::deSession(m_dependencies.session()).user);
    m_sessionCubit->resoudreIdentite(&m_dependencies.directoryCache());
    m_sessionCubit->restaurerStatutPersonnalise();
    if (m_memberStartHeld) {
        // The pair is already recorded and later calls for this session return early, so this flag
        // alone makes releaseMemberStart() start the work.
        m_memberStartPending = true;
        return;
    }
    m_dependencies.demarrerPourLeMembre();
}

void RootApplication::holdMemberStart()
{
    m_memberStartHeld = true;
    // The first page may ask for the link itself (the chat does): it waits all the same.
    m_dependencies.eventStream().holdConnection();
}

void RootApplication::releaseMemberStart()
{
    // Without a hold there is nothing to release, so a repeated call does nothing.
    if (!m_memberStartHeld)
        return;
    m_memberStartHeld = false;
    m_dependencies.eventStream().releaseConnection();
    // The container starts nothing for a session that closed or changed meanwhile.
    if (std::exchange(m_memberStartPending, false))
        m_dependencies.demarrerPourLeMembre();
}

void RootApplication::attachWindow(QWindow *window)
{
    if (!m_desktop || !window)
        return;
    BadgeCounts *badges = &m_dependencies.badgeCounts();
    // Turns null when the window is destroyed, so the factory below can tell and builds nothing
    // for a window that is gone.
    const QPointer<QWindow> target(window);
    m_desktopBootstrap
        = std::make_unique<DesktopShellBootstrap>([badges, target]() -> std::unique_ptr<DesktopShellIntegration> {
              if (!target)
                  return nullptr;
              // The unread figure is the sum of both counts: 3 in chats and 2 in activity make 5.
              DesktopShellIntegration::UnreadSource unread{badges, QMetaMethod::fromSignal(&BadgeCounts::changed),
                  [badges] { return badges->chat() + badges->activityUnread(); }};
              // The setting is read at each call, so a change applies without building the
              // integration again.
              return std::make_unique<DesktopShellIntegration>(NativeDesktopShellHooks::forMainWindow(target), unread,
                  [] { return AppSettingsStore::instance().settings().closeToTray; });
          });
    m_desktopBootstrap->update(LocaleChoice::instance().isFrench());
    connect(&LocaleChoice::instance(), &LocaleChoice::changed, this, [this] {
        // This connection outlasts detachWindow(), after which the pointer is empty and a language
        // change has nothing to update.
        if (m_desktopBootstrap)
            m_desktopBootstrap->update(LocaleChoice::instance().isFrench());
    });
}

void RootApplication::detachWindow()
{
    m_desktopBootstrap.reset();
}

void RootApplication::ouvrirLeLien()
{
    if (!m_inbox)
        return;
    // With no link pending the router stays where it is.
    if (const std::optional<QString> route = m_inbox->take())
        m_router->go(*route);
}

void RootApplication::completeSignIn()
{
    demarrerPourLeMembre(); // already done when opening the session started it
    m_dependencies.provisionnerAppareil();
    // Comes last, when the member's start has already run or been put off by a hold.
    m_router->go(QStringLiteral("/chat"));
}

QCoro::Task<bool> RootApplication::signOut()
{
    // This object may be destroyed while the coroutine waits below; the guard lets it find out
    // without touching a member.
    const LifetimeGuard guard(this);
    // Asked for before the wait, so leaving the screens does not depend on how long the service
    // takes.
    m_router->go(QStringLiteral("/login"));
    const bool told = co_await m_dependencies.signOut();
    // Only the member access needs this object; the answer is a local of the coroutine and is
    // returned either way.
    if (guard.alive())
        m_sessionCubit->oublier();
    co_return told;
}

} // namespace vesk
