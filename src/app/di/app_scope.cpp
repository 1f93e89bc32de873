/*
 * Hands QML the objects of the installed application root and builds the state holders that pages
 * own. Everything hangs on one borrowed pointer, `m_root`: `install` sets it and then signals, and
 * calls made without it give null, a fallback object or no effect. The create methods take what
 * they need from the container, build the holder with the page as its owner and mark it as owned
 * by C++; several then start its first load. Outcomes come back the same way: a successful login
 * leads to `completeSignIn`, and `signOut` reports its end through `signedOut`.
 */
#include "app/di/app_scope.h"

#include "app/di/app_dependencies.h"
#include "app/di/badge_counts.h"
#include "app/di/capabilities_registry.h"
#include "app/di/dnd_registry.h"
#include "app/di/incoming_call_registry.h"
#include "app/di/incoming_message_registry.h"
#include "app/di/more_repositories.h"
#include "app/router/app_router.h"
#include "app/session/profile_actions.h"
#include "app/session/session_cubit.h"
#include "app/shell/root_application.h"
#include "app/theme/theme_cubit.h"
#include "core/api/network_health.h"
#include "core/auth/session.h"
#include "core/desktop/desktop_window_ready.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "core/state/lifetime_guard.h"
#include "core/state/qml_singleton.h"
#include "features/auth/application/login_cubit.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/link_preview_repository.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/common/data/directory_cache.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/data/loaded_meeting_media.h"
#include "features/meeting/data/meeting_services.h"
#include "features/meeting/data/meeting_stores.h"
#include "features/meeting/presentation/meeting_link_actions.h"
#include "features/meeting/presentation/meeting_link_join.h"
#include "features/meeting/presentation/turn_check.h"
#include "features/meeting/window/call_window.h"
#include "features/more/application/apps_cubit.h"
#include "features/more/application/bots_cubit.h"
#include "features/more/application/organisations_cubit.h"
#include "features/more/application/saved_messages_cubit.h"
#include "features/teams/application/teams_cubit.h"
#include "features/teams/data/teams_services.h"
#include "features/teams/presentation/teams_dialog_actions.h"

#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

namespace vesk {

ChatCubit *AppScope::createChatCubit(QObject *owner, const QString &conversationId)
{
    if (!m_root)
        return nullptr;
    // QML says "no conversation" with an empty string, while the container expects an absent
    // value, so "" becomes nullopt here and is not passed on as an id.
    ChatCubit *cubit = m_root->dependencies().createChatCubit(
        conversationId.isEmpty() ? std::nullopt : std::optional<QString>(conversationId), owner);
    // An object returned to QML from an invokable can otherwise fall to the JavaScript garbage
    // collector. Explicit C++ ownership leaves its lifetime to `owner`; the other create methods
    // do the same for the same reason.
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    cubit->reload();
    return cubit;
}

void AppScope::unhideConversation(const QString &conversationId)
{
    // Goes straight to the container and not through a chat holder, since the page's holder may
    // already be destroyed when the undo is pressed.
    if (m_root)
        m_root->dependencies().unhideConversation(conversationId);
}

TeamsCubit *AppScope::createTeamsCubit(QObject *owner, const QString &channelId, qreal windowWidth)
{
    const std::optional<QString> channel = channelId.isEmpty() ? std::nullopt : std::optional<QString>(channelId);
    // Decided once: resizing the window later leaves the side chat as the member keeps it.
    const bool sideChatOpen = windowWidth >= 1280;
    // Unlike the chat holder, this one is built without a root too, with null in place of the
    // repositories, so the caller gets an object either way. The width limit is inclusive: 1280
    // opens the side chat, 1279 leaves it closed.
    TeamsCubit *cubit = m_root ? m_root->dependencies().createTeamsCubit(channel, sideChatOpen, owner)
                               : new TeamsCubit(channel, nullptr, std::nullopt, nullptr, sideChatOpen, owner);
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    cubit->reload();
    return cubit;
}

TeamsDialogActions *AppScope::createTeamsDialogActions(QObject *owner, TeamsCubit *cubit)
{
    // Stays at its defaults without a root. With one, the pointers are borrowed from the
    // container, while the web address and the member's id are read once, at creation.
    TeamsDialogServices services;
    if (m_root) {
        AppDependencies &container = m_root->dependencies();
        services.channelSettings = &container.teamsServices().channelSettingsRepository();
        services.webhooks = &container.teamsServices().webhookRepository();
        services.chat = &container.chatRepository();
        services.directory = &container.directoryCache();
        services.webBaseUrl = container.config().meetingWebBaseUrl();
        services.myUserId = container.session().userId();
    }
    auto *actions = new TeamsDialogActions(std::move(services), owner);
    QQmlEngine::setObjectOwnership(actions, QQmlEngine::CppOwnership);
    actions->setCubit(cubit);
    return actions;
}

meeting::MeetingCubit *AppScope::createMeetingCubit(QObject *owner, const QString &meetingId, bool inMeeting)
{
    if (!m_root)
        return nullptr;
    // No load is started here, unlike for the chat and teams holders.
    meeting::MeetingCubit *cubit = m_root->dependencies().createMeetingCubit(meetingId, inMeeting, owner);
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    // The call window's holder can come before the session has resolved the member's name (its
    // token may carry none): the holder takes it from the session once it is known.
    SessionCubit *session = &m_root->sessionCubit();
    cubit->completeOwnName(session->state().user);
    // The holder is the connection's context object, so the connection ends when the page destroys
    // it and the lambda can't run on a dead `cubit`. The direct call just before covers a name
    // that is already known, for which no further signal need come.
    connect(session, &SessionCubit::stateChanged, cubit,
        [cubit, session] { cubit->completeOwnName(session->state().user); });
    return cubit;
}

void AppScope::recordMeetingCall(meeting::MeetingCubit *cubit)
{
    // The call's data is read from the holder, so this has to run before the page destroys it.
    // Whether the member joined is passed along as a value: a call that was never joined still
    // reaches the recorder.
    if (!m_root || !cubit)
        return;
    const meeting::MeetingState &state = cubit->state();
    m_root->dependencies().meetingServices().callRecorder().record(
        cubit->localCallId(), cubit->joinedAt(), state.joined, state.target.meetingId);
}

BotsCubit *AppScope::createBotsCubit(QObject *owner)
{
    // The repository helper is given null without a root, so the holder is built and loaded in
    // both cases. The apps and organisations holders follow the same pattern.
    auto *cubit = new BotsCubit(botsRepositoryFor(m_root ? &m_root->dependencies() : nullptr), owner);
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    cubit->load();
    return cubit;
}

AppsCubit *AppScope::createAppsCubit(QObject *owner)
{
    auto *cubit = new AppsCubit(appsRepositoryFor(m_root ? &m_root->dependencies() : nullptr), owner);
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    cubit->load();
    return cubit;
}

OrganisationsCubit *AppScope::createOrganisationsCubit(QObject *owner)
{
    auto *cubit = new OrganisationsCubit(organisationsRepositoryFor(m_root ? &m_root->dependencies() : nullptr), owner);
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    cubit->load();
    return cubit;
}

SavedMessagesCubit *AppScope::createSavedMessagesCubit(QObject *owner)
{
    // The store is looked up now and kept for this holder's use, and `chatRepository()` gives null
    // without a root. No load is started from here.
    auto *cubit = new SavedMessagesCubit(ChatStore::instance(), chatRepository(), owner);
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    return cubit;
}

meeting::TurnCheck *AppScope::createTurnCheck(QObject *owner)
{
    if (!m_root)
        return nullptr;
    // The probe captures this plain pointer and uses it each time it runs, so the container's API
    // client must outlive the check.
    ApiClient *api = &m_root->dependencies().apiClient();
    auto *check = new meeting::TurnCheck([api] { return meeting::loadTurnProbe(api); }, owner);
    QQmlEngine::setObjectOwnership(check, QQmlEngine::CppOwnership);
    return check;
}

meeting::MeetingLinkJoin *AppScope::createMeetingLinkJoin(QObject *owner)
{
    meeting::MeetingLinkJoin::Services services;
    if (m_root) {
        AppDependencies &container = m_root->dependencies();
        services.chat = &container.chatRepository();
        services.teams = &container.teamsServices().teamsRepository();
        // The question is asked later, when the session may be gone. The QPointer then reads as
        // null and the answer is false, where a plain pointer would dangle.
        QPointer<Session> session = &container.session();
        services.resumable = [session] { return session && session->peutReprendre(); };
        // Goes through this singleton's `go`, so the root is looked up at the moment of navigation
        // and not fixed when the join is built.
        services.go = [this](const QString &location) { go(location); };
    }
    auto *join = new meeting::MeetingLinkJoin(std::move(services), owner);
    QQmlEngine::setObjectOwnership(join, QQmlEngine::CppOwnership);
    return join;
}

meeting::MeetingLinkActions *AppScope::createMeetingLinkActions(QObject *owner)
{
    meeting::MeetingLinkActions *links = nullptr;
    if (m_root) {
        AppDependencies &container = m_root->dependencies();
        // A copy, which the lambda copies again, so building a link later doesn't depend on the
        // container's configuration object.
        const AppConfig config = container.config();
        links = new meeting::MeetingLinkActions(
            &container.chatRepository(),
            [config](const QString &number, const QString &code) { return config.meetingLink(number, code); }, owner);
    } else {
        links = new meeting::MeetingLinkActions(owner);
    }
    QQmlEngine::setObjectOwnership(links, QQmlEngine::CppOwnership);
    return links;
}

AppScope::AppScope(QObject *parent) : QObject(parent) { }

AppScope &AppScope::instance()
{
    // Built on first use and without a parent, so no QObject tree deletes it. C++ callers and QML
    // share this one object, and with it the installed root.
    static AppScope scope(nullptr);
    return scope;
}

AppScope *AppScope::create(QQmlEngine *, QJSEngine *)
{
    return lendToQml(instance());
}

void AppScope::install(RootApplication *root)
{
    // Set before the signals, because bindings call the getters again as soon as `installed`
    // arrives. Null is accepted: the properties are then announced again and read as unavailable.
    m_root = root;
    if (root) {
        connect(
            &root->dependencies().eventStream(), &StompVeskEventStream::coupures, this, &AppScope::realtimeLostChanged);
    }
    emit installed();
    // `realtimeLost` has its own notify signal, so `installed` alone would leave its bindings on
    // the value from before the root changed.
    emit realtimeLostChanged();
}

bool AppScope::desktop() const
{
    return m_root && m_root->desktop();
}
AppRouter *AppScope::router() const
{
    return m_root ? &m_root->router() : nullptr;
}
Session *AppScope::session() const
{
    return m_root ? &m_root->dependencies().session() : nullptr;
}
SessionCubit *AppScope::sessionCubit() const
{
    return m_root ? &m_root->sessionCubit() : nullptr;
}
ThemeCubit *AppScope::themeCubit() const
{
    return m_root ? &m_root->themeCubit() : nullptr;
}
BadgeCounts *AppScope::badges() const
{
    // The one object getter that never gives null: without a root it returns the shared fallback
    // counts, so badges can be bound without a null test.
    return m_root ? &m_root->dependencies().badgeCounts() : &BadgeCounts::fallback();
}
NetworkHealth *AppScope::networkHealth() const
{
    return m_root ? &m_root->dependencies().networkHealth() : nullptr;
}
QObject *AppScope::realtimeLink() const
{
    return m_root ? &m_root->dependencies().eventStream() : nullptr;
}

bool AppScope::realtimeLost() const
{
    return m_root && m_root->dependencies().eventStream().coupe();
}
DndRegistry *AppScope::dnd() const
{
    return m_root ? &m_root->dependencies().dndRegistry() : nullptr;
}

IncomingCallRegistry *AppScope::incomingCalls() const
{
    return m_root ? &m_root->dependencies().incomingCalls() : nullptr;
}

CapabilitiesRegistry *AppScope::capabilities() const
{
    return m_root ? &m_root->dependencies().capabilitiesRegistry() : nullptr;
}

RemoteChatRepository *AppScope::chatRepository() const
{
    return m_root ? &m_root->dependencies().chatRepository() : nullptr;
}

RemoteLinkPreviewRepository *AppScope::linkPreviews() const
{
    return m_root ? &m_root->dependencies().linkPreviewRepository() : nullptr;
}

LoginCubit *AppScope::createLoginCubit(QObject *owner)
{
    AuthRepository *repository = m_root ? m_root->dependencies().authRepository() : nullptr;
    Session *current = m_root ? &m_root->dependencies().session() : nullptr;
    // Built without a root too, with null for the repository and the session, so the sign-in page
    // has a holder to bind to.
    auto *cubit = new LoginCubit(repository, current, owner);
    QJSEngine::setObjectOwnership(cubit, QJSEngine::CppOwnership);
    // Completed here rather than by the page: opening the session already moves the router
    // away from "/login", and the page may be on its way out when the attempt ends.
    connect(cubit, &CubitBase::stateChanged, this, [this, cubit] {
        if (cubit->state().status == LoginTypes::Status::Succeeded)
            completeSignIn();
    });
    return cubit;
}

void AppScope::completeSignIn()
{
    if (m_root)
        m_root->completeSignIn();
}

void AppScope::choosePresence(int status)
{
    if (m_root)
        ProfileActions::create(nullptr, nullptr)->choosePresence(&m_root->sessionCubit(), dnd(), status);
}

void AppScope::startDnd(int duration)
{
    ProfileActions::create(nullptr, nullptr)->startDnd(dnd(), duration);
}

void AppScope::signOut()
{
    if (!m_root)
        return;
    // The lambda captures nothing on purpose: it is a temporary that is gone after this statement,
    // while the coroutine may still be waiting. Parameters are copied into the coroutine's frame
    // and stay valid across the `co_await`. The task isn't kept, so the caller returns without
    // waiting.
    [](AppScope *self, RootApplication *root) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const bool told = co_await root->signOut();
        // This object may have been destroyed during the wait, so the guard is asked before `self`
        // is touched again.
        if (guard.alive())
            emit self->signedOut(told);
    }(this, m_root);
}

void AppScope::go(const QString &location)
{
    if (m_root)
        m_root->router().go(location);
}

void AppScope::setOpenConversation(const QString &conversationId)
{
    if (m_root)
        m_root->dependencies().incomingMessages().setOpenConversationId(
            conversationId.isEmpty() ? std::nullopt : std::optional<QString>(conversationId));
}

QString AppScope::meetingLink(const QString &number, const QString &accessCode) const
{
    if (!m_root)
        return QString();
    // A link that can't be formed comes back as an absent value, which QML receives as "".
    return m_root->dependencies().config().meetingLink(number, accessCode).value_or(QString());
}

void AppScope::openMeeting(const QString &meetingId, const QString &title, bool video)
{
    // An empty id would give the path "/meeting//prejoin", which names no meeting.
    if (meetingId.isEmpty())
        return;
    // Encoding keeps an id from breaking the path: "a/b" with video gives
    // "/meeting/a%2Fb/prejoin?video=1". The encoded text is pure ASCII, so reading it as Latin-1
    // loses nothing.
    const QString location = QStringLiteral("/meeting/") + QString::fromLatin1(QUrl::toPercentEncoding(meetingId))
        + QStringLiteral("/prejoin") + (video ? QStringLiteral("?video=1") : QString());
    // The launcher is tried only once the desktop window is ready, and its false result falls
    // through to the pre-join page. The title reaches the call window alone; the route doesn't
    // carry it.
    if (desktopWindowReady()
        && meeting::CallWindowLauncher::instance().openCallWindow(
            meetingId, title.isEmpty() ? std::nullopt : std::optional<QString>(title), video))
        return;
    go(location);
}

} // namespace vesk
