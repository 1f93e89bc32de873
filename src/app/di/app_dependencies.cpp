/*
 * Builds the process's long-lived services in dependency order, joins them by references and plain
 * pointers, and makes the chat, teams and meeting state holders over them. A session opens from a
 * configured token, through `restaurerSession` or, with a relayed token, through
 * `reprendreDuRelais`; `demarrerPourLeMembre` then starts the live work once per session
 * generation and member. `signOut` hands the session, the registered participants and the token
 * stores to a `SignOut`. The chat and meeting stores are process-wide instances that a sign-out
 * replaces, so code here fetches them through `instance()` when it needs them.
 */
#include "app/di/app_dependencies.h"

#include "app/di/badge_counts.h"
#include "app/di/capabilities_registry.h"
#include "app/di/dnd_registry.h"
#include "app/di/incoming_call_registry.h"
#include "app/di/incoming_message_registry.h"
#include "app/di/presence_registry.h"
#include "app/di/scheduled_message_failure_registry.h"
#include "core/api/api_client.h"
#include "core/api/network_health.h"
#include "core/audio/ringtone.h"
#include "core/auth/access_token_relay.h"
#include "core/auth/app_token_client.h"
#include "core/auth/device_app_token_store.h"
#include "core/auth/device_provisioning.h"
#include "core/auth/identity_token_refresher.h"
#include "core/auth/pending_revocations_store.h"
#include "core/auth/refresh_token_store.h"
#include "core/auth/relay_token_refresher.h"
#include "core/auth/session.h"
#include "core/auth/session_close_deferral.h"
#include "core/auth/sign_out.h"
#include "core/auth/stored_session_note.h"
#include "core/capabilities/capabilities.h"
#include "core/platform/credential_sealer.h"
#include "core/platform/device_credential_store.h"
#include "core/platform/secret_service_store.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "features/activity/data/activity_repository.h"
#include "features/auth/data/auth_repository.h"
#include "features/calendar/data/meeting_store.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/link_preview_repository.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/data/send_queue.h"
#include "features/chat/data/send_settlement.h"
#include "features/common/data/custom_status_repository.h"
#include "features/common/data/directory_cache.h"
#include "features/common/data/directory_repository.h"
#include "features/common/data/dnd_repository.h"
#include "features/common/data/presence_repository.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/application/meeting_self.h"
#include "features/meeting/data/loaded_meeting_media.h"
#include "features/meeting/data/meeting_services.h"
#include "features/meeting/window/call_window.h"
#include "features/teams/application/teams_cubit.h"
#include "features/teams/data/teams_services.h"
#include "l10n/locale_choice.h"

#include <QFileInfo>
#include <QPointer>

namespace vesk {

namespace {

// Starts a store operation and lets it run on its own; the stores absorb their own failures.
void detach(QCoro::Task<> task)
{
    // A QCoro task starts when it is called and its coroutine goes on after the `Task` object is
    // destroyed, so dropping it here cancels nothing. The caller can't learn when the operation
    // ends.
    Q_UNUSED(task);
}

} // namespace

std::unique_ptr<AppDependencies> AppDependencies::fromEnvironment(Options options)
{
    return std::make_unique<AppDependencies>(AppConfig::fromEnvironment(), std::move(options));
}

// The order of the statements matters: a service takes references or raw pointers to those built
// above it, and a pointer read too early would be null. The header declares the members in the
// same order, so at destruction users go before what they use.
AppDependencies::AppDependencies(AppConfig config, Options options)
    : m_config(std::move(config)),
      m_detached(options.fenetreDetachee),
      m_secureStore(options.secureStore ? options.secureStore : std::make_shared<SecretServiceStore>())
{
    // Either may be absent, and that decides what exists below. Without both, the app token
    // clients and the provisioning stay null; without an identity base, a main window has no token
    // refresher and there is no auth repository.
    const std::optional<QString> identityBase = m_config.identityBaseUrl();
    const std::optional<QString> origin = m_config.origin();

    // A detached process keeps its refresh token out of the secure store, and its
    // `m_storedSessionNote` stays null, which makes `sessionMayBeRestored` answer false.
    if (m_detached) {
        m_refreshTokenStore = std::make_unique<InMemoryRefreshTokenStore>();
    } else {
        m_storedSessionNote = std::make_unique<StoredSessionNote>(options.preferencesFile);
        m_refreshTokenStore = std::make_unique<NotedRefreshTokenStore>(
            std::make_unique<SecureRefreshTokenStore>(*m_secureStore), *m_storedSessionNote);
    }
    // Built in both kinds of process: the main window writes it through `onAccess`, a detached
    // window reads it through its refresher and `reprendreDuRelais`.
    m_accessTokenRelay = std::make_unique<SecureAccessTokenRelay>(*m_secureStore);

    // The callbacks capture raw pointers; both stores are declared before `m_session`, so they
    // outlive the session that holds the callbacks.
    RefreshTokenStore *refreshStore = m_refreshTokenStore.get();
    AccessTokenRelay *relay = m_accessTokenRelay.get();
    Session::TokenCallback onRefresh = [refreshStore](const std::optional<QString> &token) {
        detach(token ? refreshStore->ecrire(*token) : refreshStore->effacer());
    };
    // Left empty in a detached window, so a session that closes there does not erase, through this
    // callback, the token the main window relays.
    Session::TokenCallback onAccess;
    if (!m_detached) {
        onAccess = [relay](const std::optional<QString> &token) {
            detach(token ? relay->ecrire(*token) : relay->effacer());
        };
    }
    m_session = std::make_unique<Session>(std::move(onRefresh), std::move(onAccess));
    // Comes after the callbacks are in place. If this token opens the session, `restaurerSession`
    // later answers true without reading a store.
    if (const auto initial = m_config.initialAccessToken())
        m_session->open(*initial);

    m_deferral = std::make_unique<SessionCloseDeferral>();
    m_sealer = std::make_unique<SecretBoxSealer>(*m_secureStore);
    auto credentialFile = std::make_unique<FileDeviceCredentialStore>(*m_sealer, options.credentialFolder);
    // Taken from the concrete type before the move below leaves `credentialFile` null.
    // `sessionMayBeRestored` only checks that a file exists at this path.
    m_credentialFile = credentialFile->storePath();
    m_credentialStore = std::move(credentialFile);
    m_deviceAppTokens = std::make_unique<DeviceAppTokenStore>(*m_credentialStore);

    // This client gets neither session nor refresher: the token refresher is itself built on it,
    // so an exchange made during a renewal can't start another renewal through its own client.
    if (identityBase && origin) {
        m_exchangeClient = std::make_unique<ApiClient>(m_config.copyWithBase(*identityBase));
        m_appTokenExchange = std::make_unique<AppTokenClient>(m_exchangeClient->rawClient(), *origin);
    }
    // Three outcomes: the relay for a detached window, the identity service when its base is
    // known, otherwise null. With null, `restaurerSession` answers false unless a session is
    // already open. `m_appTokenExchange` may itself be null here, when the origin is absent.
    if (m_detached)
        m_tokenRefresher = std::make_unique<RelayTokenRefresher>(*m_session, *m_accessTokenRelay);
    else if (identityBase)
        m_tokenRefresher = std::make_unique<IdentityTokenRefresher>(
            *m_session, *m_deferral, *m_deviceAppTokens, m_appTokenExchange.get(), *identityBase);

    m_networkHealth = std::make_unique<NetworkHealth>();
    m_apiClient = std::make_unique<ApiClient>(m_config, m_session.get(), m_tokenRefresher.get(), m_networkHealth.get());
    // Falls back to the main base URL when no identity base is configured, as the calendar client
    // does for its own base. Neither is given the network health, which goes to the main client
    // alone.
    m_identityClient = std::make_unique<ApiClient>(
        m_config.copyWithBase(identityBase.value_or(m_config.baseUrl())), m_session.get(), m_tokenRefresher.get());
    m_pendingRevocations = std::make_unique<PendingRevocationStore>(*m_secureStore);
    if (identityBase && origin) {
        m_appTokens = std::make_unique<AppTokenClient>(m_identityClient->rawClient(), *origin);
        Session *member = m_session.get();
        m_provisioning = std::make_unique<DeviceProvisioning>(
            *m_appTokens, *m_deviceAppTokens, *m_pendingRevocations, [member] { return member->userId(); });
    }

    // The callbacks below ask the session at each call instead of copying an id or a guest flag,
    // because members change while these services live.
    Session *session = m_session.get();
    m_directoryRepository = std::make_unique<RemoteDirectoryRepository>(*m_identityClient, [session] {
        const auto token = session->token();
        return token && token->isGuest;
    });
    m_directoryCache = std::make_unique<DirectoryCache>(*m_directoryRepository);
    m_activityRepository = std::make_unique<RemoteActivityRepository>(*m_apiClient, m_directoryCache.get());
    m_calendarClient
        = std::make_unique<ApiClient>(m_config.copyWithBase(m_config.calendarBaseUrl().value_or(m_config.baseUrl())),
            m_session.get(), m_tokenRefresher.get());

    // Must come before anything reads `ChatStore::instance()`, so that a new container starts with
    // an empty store. The send settlement below asks for the instance through a callback, since a
    // sign-out puts another store in its place.
    ChatStore::replaceInstance(std::make_shared<ChatStore>());
    m_chatRepository = std::make_unique<RemoteChatRepository>(
        *m_apiClient, [session] { return session->userId(); }, m_directoryCache.get());
    m_linkPreviews = std::make_unique<RemoteLinkPreviewRepository>(*m_apiClient);
    MeetingStore::replaceInstance(std::make_shared<MeetingStore>());
    m_meetingServices = std::make_unique<meeting::MeetingServices>(*m_apiClient, *m_calendarClient, *m_chatRepository);
    m_sendQueue = std::make_unique<SendQueue>(m_chatRepository.get());
    // Outcomes reach the store even when no chat page is open to see them.
    m_sendSettlement = std::make_unique<SendSettlement>(*m_sendQueue, [] { return ChatStore::instance(); });
    m_teamsServices = std::make_unique<TeamsServices>(*m_apiClient);

    m_eventStream = std::make_unique<StompVeskEventStream>(m_config, m_tokenRefresher.get(), m_session.get());
    m_badgeCounts = std::make_unique<BadgeCounts>(m_activityRepository.get());
    m_presenceRepository = std::make_unique<RemotePresenceRepository>(*m_apiClient, *m_eventStream);
    m_presenceRegistry = std::make_unique<PresenceRegistry>(*m_presenceRepository, m_eventStream.get());
    m_customStatus = std::make_unique<RemoteCustomStatusRepository>(*m_apiClient);
    m_dndRepository = std::make_unique<RemoteDndRepository>(*m_apiClient);
    m_dndRegistry = std::make_unique<DndRegistry>(*m_dndRepository);
    m_dndRegistry->suivreLeSilence(*m_session);

    const auto ownUserId = [session] { return session->userId(); };
    // The incoming call registry keeps a raw pointer to the ringtone, which is declared before it
    // and so is destroyed after it.
    m_ringtone = sonnerieDeLaPlateforme();
    m_incomingCalls = std::make_unique<IncomingCallRegistry>(ownUserId, m_ringtone.get());
    // The media engine is loaded when a meeting starts, not with the application.
    m_meetingMedia = std::make_unique<meeting::LoadedMeetingMedia>(
        meeting::LoadedMeetingMedia::fromModule(m_config.janusHttpUrl()));
    m_mediaAccess = std::make_unique<meeting::LoadedMediaAccess>(meeting::LoadedMediaAccess::fromModule());
    m_scheduledFailures = std::make_unique<ScheduledMessageFailureRegistry>();
    m_incomingMessages = std::make_unique<IncomingMessageRegistry>(ownUserId);
    // The registries are joined to the stream here, while `demarrerPourLeMembre` connects it
    // later, so they are already listening when the member's events begin.
    QObject::connect(
        m_eventStream.get(), &VeskEventStream::events, m_incomingCalls.get(), &IncomingCallRegistry::surEvenement);
    QObject::connect(m_eventStream.get(), &VeskEventStream::events, m_scheduledFailures.get(),
        &ScheduledMessageFailureRegistry::surEvenement);
    QObject::connect(m_eventStream.get(), &VeskEventStream::events, m_incomingMessages.get(),
        &IncomingMessageRegistry::surEvenement);

    m_capabilitiesRepository = std::make_unique<RemoteCapabilitiesRepository>(*m_apiClient);
    m_capabilities = std::make_unique<CapabilitiesRegistry>(
        *m_session, *m_capabilitiesRepository, [session] { return session->isOpen(); });
    // Signing in happens before there is a session, so this client has neither session nor
    // refresher. `authRepository()` returns null when the identity base is absent.
    if (identityBase) {
        m_signInClient = std::make_unique<ApiClient>(m_config.copyWithBase(*identityBase));
        m_authRepository = std::make_unique<RemoteAuthRepository>(*m_signInClient);
    }

    // Kept last: the registration copies raw pointers out of the members above, and would store
    // null for a service not built yet.
    m_participants = std::make_unique<SignOutParticipants>();
    registerSignOutParticipants();
}

AppDependencies::~AppDependencies()
{
    // The registries listen to the stream; let them go first.
    m_incomingMessages.reset();
    m_scheduledFailures.reset();
    m_incomingCalls.reset();
    // The remaining members go in reverse order of declaration; the presence repository, which
    // refers to the stream, therefore still goes before it.
    m_presenceRegistry.reset();
}

// The container is not rebuilt between members, so a service that keeps a member's data needs an
// entry here, or that data stays for the next one. The captured pointers stay valid for the same
// reason.
void AppDependencies::registerSignOutParticipants()
{
    using Stage = SignOutParticipants::Stage;
    // Wraps a plain function as a task factory. The body has no `co_await`, so `reset` has run by
    // the time the call returns. The capture lives in the lambda, not in the coroutine frame: an
    // await added before its use would need the lambda to outlive the suspension.
    const auto now = [](std::function<void()> reset) {
        return [reset = std::move(reset)]() -> QCoro::Task<> {
            reset();
            co_return;
        };
    };
    // Has a stage apart from the `memberState` resets, because an event delivered after those
    // resets could put the departed member's state back.
    StompVeskEventStream *stream = m_eventStream.get();
    m_participants->add(Stage::liveEvents, QStringLiteral("flux temps reel"), now([stream] { stream->deconnecter(); }));

    PresenceRegistry *presence = m_presenceRegistry.get();
    DndRegistry *dnd = m_dndRegistry.get();
    DirectoryCache *directory = m_directoryCache.get();
    BadgeCounts *badges = m_badgeCounts.get();
    IncomingCallRegistry *calls = m_incomingCalls.get();
    IncomingMessageRegistry *messages = m_incomingMessages.get();
    ScheduledMessageFailureRegistry *failures = m_scheduledFailures.get();
    SendQueue *sends = m_sendQueue.get();
    // Listed ahead of the store replacement: the settlement looks up the current store, so an
    // outcome settled after the replacement would reach the new one.
    m_participants->add(Stage::memberState, QStringLiteral("envois"), now([sends] { sends->cancelAll(); }));
    // Replaces the stores instead of emptying them: whoever still holds the old shared pointer
    // keeps a valid object, cut off from what the next member loads.
    m_participants->add(Stage::memberState, QStringLiteral("conversations"), now([] {
        ChatStore::replaceInstance(std::make_shared<ChatStore>());
        MeetingStore::replaceInstance(std::make_shared<MeetingStore>());
    }));
    RemoteChatRepository *chat = m_chatRepository.get();
    m_participants->add(
        Stage::memberState, QStringLiteral("pieces jointes"), now([chat] { chat->clearMemberCaches(); }));
    m_participants->add(Stage::memberState, QStringLiteral("annuaire"), now([directory] { directory->vider(); }));
    m_participants->add(Stage::memberState, QStringLiteral("presences"), now([presence] { presence->reset(); }));
    m_participants->add(Stage::memberState, QStringLiteral("ne pas deranger"), now([dnd] { dnd->reset(); }));
    m_participants->add(Stage::memberState, QStringLiteral("pastilles"), now([badges] { badges->reset(); }));
    m_participants->add(Stage::memberState, QStringLiteral("appels entrants"), now([calls] { calls->reset(); }));
    m_participants->add(
        Stage::memberState, QStringLiteral("messages entrants"), now([messages] { messages->reset(); }));
    m_participants->add(
        Stage::memberState, QStringLiteral("echecs programmes"), now([failures] { failures->clear(); }));
}

// A cached directory entry replaces the whole person; without one, the id is completed by the
// token's name. With neither, only the id is set, and it is empty while nobody is signed in.
Person AppDependencies::signedInPerson() const
{
    Person person;
    person.id = m_session->userId();
    if (const std::optional<Person> known = (*m_directoryCache)[person.id])
        person = *known;
    else if (const auto token = m_session->token(); token && token->name)
        person.name = *token->name;
    return person;
}

ChatCubit *AppDependencies::createChatCubit(const std::optional<QString> &initialSelection, QObject *parent)
{
    const QString me = m_session->userId();
    const Person person = signedInPerson();
    PresenceRegistry *presence = m_presenceRegistry.get();
    ChatCubit::Options options;
    options.eventStream = m_eventStream.get();
    options.initialSelection = initialSelection;
    options.me = person;
    // The set drops repeated ids: a list of a, b, a asks the registry to watch a and b once each.
    options.watchPresence = [presence](QStringList ids) { presence->watch(QSet<QString>(ids.cbegin(), ids.cend())); };
    options.sendQueue = m_sendQueue.get();
    // The Qt parent owns the holder; the container keeps only a guarded pointer to it, for
    // `unhideConversation`.
    auto *cubit = new ChatCubit(me, m_chatRepository.get(), std::move(options), parent);
    QObject::connect(cubit, &CubitBase::stateChanged, m_badgeCounts.get(), &BadgeCounts::chatChanged);
    // Guarded pointers turn null when their holder is destroyed. Clearing them at each creation
    // keeps the list from growing: with three entries of which two are dead, it ends with two, the
    // survivor and the new one.
    m_chatHolders.removeAll(nullptr);
    m_chatHolders.append(cubit);
    return cubit;
}

void AppDependencies::unhideConversation(const QString &conversationId)
{
    const std::shared_ptr<ChatStore> store = ChatStore::instance();
    // `conversation` is a local copy, so the change counts only once `replace` writes it back. An
    // unknown id, or a conversation already visible, leaves the store untouched.
    if (std::optional<Conversation> conversation = store->find(conversationId); conversation && conversation->hidden) {
        conversation->hidden = false;
        store->replace(*conversation);
    }
    // Holders open now show it at once; those made later read the store.
    for (const QPointer<ChatCubit> &holder : std::as_const(m_chatHolders)) {
        // Dead entries are pruned only when a holder is created, so a null one can still be met
        // here.
        if (holder)
            holder->unhide(conversationId);
    }
    m_badgeCounts->chatChanged();
}

TeamsCubit *AppDependencies::createTeamsCubit(
    const std::optional<QString> &initialChannel, bool sideChatOpen, QObject *parent)
{
    const QString me = m_session->userId();
    std::optional<Person> person;
    if (!me.isEmpty()) {
        // Works on a copy of the cache entry, so `isMe` and a name taken from the token don't
        // reach the cache. Unlike `signedInPerson`, an entry with an empty name also takes the
        // token's name. With nobody signed in, `person` stays empty.
        person = (*m_directoryCache)[me].value_or(Person{me, {}});
        if (person->name.isEmpty())
            if (const auto token = m_session->token(); token && token->name)
                person->name = *token->name;
        person->isMe = true;
    }
    return new TeamsCubit(
        initialChannel, m_chatRepository.get(), person, &m_teamsServices->teamsRepository(), sideChatOpen, parent);
}

meeting::MeetingCubit *AppDependencies::createMeetingCubit(const QString &meetingId, bool inMeeting, QObject *parent)
{
    const QString me = m_session->userId();
    const Person person = meeting::moiDeLaReunion(m_session->token(), signedInPerson());
    meeting::MeetingCubit::Options options;
    // The member's id is fixed when the holder is made, but the stores are looked up at each call,
    // so a replaced store is followed. The temporary shared pointers keep both stores alive until
    // the expression ends.
    options.resolveTarget = [me](const QString &id) {
        return meeting::CallWindowScope::instance().withOpenedTitle(
            meeting::MeetingTarget::resolve(id, *ChatStore::instance(), *MeetingStore::instance(), me));
    };
    options.live = true;
    if (inMeeting) {
        // Without this block the service pointers keep their defaults. Two objects serve two roles
        // each: the stream both delivers events and publishes media messages, and the media access
        // gives both permissions and devices.
        meeting::MeetingServices &services = *m_meetingServices;
        options.breakout = &services.breakoutRepository();
        options.callSessions = &services.callSessionRepository();
        options.channelResolver = services.makeResolver();
        options.chatRepository = m_chatRepository.get();
        options.deferral = m_deferral.get();
        options.directory = m_directoryCache.get();
        options.events = m_eventStream.get();
        options.guest = isGuest();
        options.invites = &services.meetingInviteRepository();
        options.media = m_meetingMedia.get();
        options.mediaPublisher = m_eventStream.get();
        options.permissions = m_mediaAccess.get();
        options.devices = m_mediaAccess.get();
        options.sendQueue = m_sendQueue.get();
        // An instant meeting's channel is named after the page's title, in the member's language.
        options.meetNowName
            = LocaleChoice::instance().isFrench() ? QStringLiteral("Réunion immédiate") : QStringLiteral("Meet now");
    }
    // The recording capability is read once, here; a later change in the registry does not alter
    // the value passed to this holder.
    return new meeting::MeetingCubit(
        person, meetingId, m_capabilities->recordingPipelineDisponible(), inMeeting, std::move(options), parent);
}

bool AppDependencies::hasSession() const
{
    return m_session->isOpen();
}

bool AppDependencies::peutReprendre() const
{
    return m_session->peutReprendre();
}

bool AppDependencies::isGuest() const
{
    const auto token = m_session->token();
    return token && token->isGuest;
}

QString AppDependencies::ownUserId() const
{
    return m_session->userId();
}

QCoro::Task<bool> AppDependencies::restaurerSession()
{
    // This answer and the next one leave `m_sessionRestoring` false and emit no
    // `sessionRestoreEnded`; only the path through the stores does both.
    if (m_session->isOpen())
        co_return true;
    if (!m_tokenRefresher)
        co_return false;
    // Set before the first suspension, so the flag is already right when the call returns to the
    // window. `restoreFromStores` turns standard exceptions into false, which lets the lines after
    // the await clear it.
    m_sessionRestoring = sessionMayBeRestored();
    const bool restored = co_await restoreFromStores();
    // Cleared before the signal, so that a slot reading `sessionRestoring()` sees the restore as
    // over.
    m_sessionRestoring = false;
    emit sessionRestoreEnded();
    co_return restored;
}

bool AppDependencies::sessionMayBeRestored() const
{
    if (!m_storedSessionNote)
        return false;
    // Neither test waits on the keyring. One is enough: with no token noted but the credential
    // file present, the answer is true, and `restoreFromStores` goes through the device
    // credential.
    return m_storedSessionNote->sessionMayBeStored()
        || (!m_credentialFile.isEmpty() && QFileInfo::exists(m_credentialFile));
}

QCoro::Task<bool> AppDependencies::restoreFromStores()
{
    try {
        // Relies on `restaurerSession` having checked that `m_tokenRefresher` is not null, since
        // it is dereferenced below.
        const std::optional<QString> stored = co_await m_refreshTokenStore->lire();
        // The sign-in page may show while the keyring is read: a member who signed in meanwhile
        // keeps the session they opened.
        if (m_session->isOpen())
            co_return true;
        if (!stored || stored->isEmpty())
            co_return co_await openSessionFromDevice(*m_session, *m_deviceAppTokens, m_appTokenExchange.get(), true);
        // The session must hold the stored refresh token before the renewal starts. The answer
        // then comes from the session's state, because a refresh may end without throwing and
        // still leave no open session.
        m_session->adopterRenouvellement(*stored);
        co_await m_tokenRefresher->refresh();
        co_return m_session->isOpen();
    } catch (const std::exception &error) {
        // A keyring or network error that throws ends here as a plain false, so start-up goes on
        // without a session.
        qInfo().noquote() << QStringLiteral(">>>>> [AUTH] restauration de session impossible (")
                + QString::fromUtf8(error.what()) + QLatin1Char(')');
    }
    co_return false;
}

QCoro::Task<bool> AppDependencies::reprendreDuRelais()
{
    if (m_session->isOpen())
        co_return true;
    try {
        const std::optional<QString> relayed = co_await m_accessTokenRelay->lire();
        // Answers what `open` says of the token. A missing or empty one falls through to false, as
        // does a read that throws.
        if (relayed && !relayed->isEmpty())
            co_return m_session->open(*relayed);
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral(">>>>> [AUTH] jeton d appel non relaye (") + QString::fromUtf8(error.what())
                + QLatin1Char(')');
    }
    co_return false;
}

QCoro::Task<> AppDependencies::provisionnerAppareil()
{
    // Without an identity base or an origin there is no provisioning, and the task ends at once.
    if (m_provisioning)
        co_await m_provisioning->provisionnerAppareil();
}

bool AppDependencies::membreEstDemarre() const
{
    // An empty `m_demarrePour` equals no pair, so the answer is false until the first start.
    return m_demarrePour == std::pair(m_session->generation(), m_session->userId());
}

void AppDependencies::demarrerPourLeMembre()
{
    if (!hasSession() || isGuest() || membreEstDemarre())
        return;
    // Recorded before the services start, so a call made again from one of their handlers returns
    // at the guard. With (3, "u-1") noted, a second call does nothing; once the generation is 4,
    // the same member starts anew.
    m_demarrePour = std::pair(m_session->generation(), m_session->userId());
    m_eventStream->connect();
    m_presenceRegistry->startHeartbeat();
    m_badgeCounts->refreshActivity();
    m_capabilities->rafraichir();
    // Emitted last, so slots run after the stream, heartbeat, badges and capabilities have been
    // asked to start.
    emit membreDemarre();
}

QCoro::Task<bool> AppDependencies::signOut()
{
    // A local of this coroutine, so it lives in the frame until the awaited sign-out ends;
    // returning the inner task without awaiting it would destroy `signOut` too early. The app
    // token client and the identity base may be absent.
    SignOut signOut(SignOut::Parts{*m_session, *m_participants, m_config.identityBaseUrl(), m_deviceAppTokens.get(),
        m_appTokens.get(), m_pendingRevocations.get()});
    co_return co_await signOut.signOut();
}

} // namespace vesk
