#pragma once

#include "core/config/app_config.h"
#include "core/models/people.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <utility>

namespace vesk {

namespace meeting {
class MeetingCubit;
class MeetingMedia;
class LoadedMediaAccess;
class MeetingServices;
} // namespace meeting

class AccessTokenRelay;
class ActivityRepository;
class ApiClient;
class AppTokenClient;
class AuthRepository;
class BadgeCounts;
class ChatCubit;
class CapabilitiesRegistry;
class CapabilitiesRepository;
class CredentialSealer;
class CustomStatusRepository;
class DeviceAppTokenStore;
class DeviceCredentialStore;
class DeviceProvisioning;
class DirectoryCache;
class DirectoryRepository;
class DndRegistry;
class DndRepository;
class IncomingCallRegistry;
class IncomingMessageRegistry;
class NetworkHealth;
class PendingRevocationStore;
class PlatformSecureStore;
class PresenceRegistry;
class PresenceRepository;
class RefreshTokenStore;
class StoredSessionNote;
class RemoteChatRepository;
class RemoteLinkPreviewRepository;
class ScheduledMessageFailureRegistry;
class SendQueue;
class SendSettlement;
class Session;
class SessionCloseDeferral;
class SignOut;
class SignOutParticipants;
class SonnerieAudio;
class TeamsCubit;
class TeamsServices;
class StompVeskEventStream;
class TokenRefresher;

// The one container of long-lived services of a process, built once at start and never rebuilt:
// the HTTP clients, the session and its token machinery, the realtime stream, the people cache,
// the repositories and registries that several screens share. Members sign in and out while it
// lives; everything of a member is reset through the sign-out participants.
class AppDependencies : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool fenetreDetachee = false;
        // Where secrets go; the platform's Secret Service unless a test gives another store.
        std::shared_ptr<PlatformSecureStore> secureStore;
        // Where the device credential file lives; the per-user data folder when absent.
        std::optional<QString> credentialFolder;
        // The preferences file that notes a stored session; the application's when empty.
        QString preferencesFile;
    };

    static std::unique_ptr<AppDependencies> fromEnvironment(Options options);
    static std::unique_ptr<AppDependencies> fromEnvironment() { return fromEnvironment(Options()); }
    AppDependencies(AppConfig config, Options options);
    ~AppDependencies() override;

    const AppConfig &config() const { return m_config; }
    bool fenetreDetachee() const { return m_detached; }

    Session &session() const { return *m_session; }
    ApiClient &apiClient() const { return *m_apiClient; }
    NetworkHealth &networkHealth() const { return *m_networkHealth; }
    TokenRefresher *tokenRefresher() const { return m_tokenRefresher.get(); }
    SessionCloseDeferral &sessionCloseDeferral() const { return *m_deferral; }
    StompVeskEventStream &eventStream() const { return *m_eventStream; }
    DirectoryCache &directoryCache() const { return *m_directoryCache; }
    PresenceRegistry &presenceRegistry() const { return *m_presenceRegistry; }
    DndRegistry &dndRegistry() const { return *m_dndRegistry; }
    CustomStatusRepository &customStatusRepository() const { return *m_customStatus; }
    BadgeCounts &badgeCounts() const { return *m_badgeCounts; }
    CapabilitiesRegistry &capabilitiesRegistry() const { return *m_capabilities; }
    IncomingCallRegistry &incomingCalls() const { return *m_incomingCalls; }
    // The media bridge of meetings to the video-room gateway.
    meeting::MeetingMedia &meetingMedia() const { return *m_meetingMedia; }
    IncomingMessageRegistry &incomingMessages() const { return *m_incomingMessages; }
    ScheduledMessageFailureRegistry &scheduledMessageFailures() const { return *m_scheduledFailures; }
    ActivityRepository &activityRepository() const { return *m_activityRepository; }
    // The chat service's client and the link previews, one each per process, over the main client.
    RemoteChatRepository &chatRepository() const { return *m_chatRepository; }
    RemoteLinkPreviewRepository &linkPreviewRepository() const { return *m_linkPreviews; }
    // The call session, breakout and invitation repositories and what meetings share.
    meeting::MeetingServices &meetingServices() const { return *m_meetingServices; }
    // The one send queue of the process, shared by every chat holder; emptied at sign-out.
    SendQueue &sendQueue() const { return *m_sendQueue; }
    // A chat state holder for the member signed in now, over the process's chat store, repository,
    // live link, send queue and presence registry; the header's chat badge follows its changes.
    ChatCubit *createChatCubit(const std::optional<QString> &initialSelection, QObject *parent);
    // Shows a hidden conversation again, whether or not the holder that hid it is still there.
    void unhideConversation(const QString &conversationId);
    // The teams, channel settings and webhook repositories, one each per process.
    TeamsServices &teamsServices() const { return *m_teamsServices; }
    // A teams state holder for the member signed in now, over the chat and teams repositories,
    // opened on `initialChannel`; the caller loads it.
    TeamsCubit *createTeamsCubit(const std::optional<QString> &initialChannel, bool sideChatOpen, QObject *parent);
    // A meeting state holder for the member signed in now. `inMeeting`: the in-meeting page's
    // holder, over every service and with its clocks; otherwise the pre-join page's, which only
    // keeps device choices.
    meeting::MeetingCubit *createMeetingCubit(const QString &meetingId, bool inMeeting, QObject *parent);
    AuthRepository *authRepository() const { return m_authRepository.get(); }
    SignOutParticipants &signOutParticipants() const { return *m_participants; }

    // An unexpired access token is held.
    bool hasSession() const;
    bool peutReprendre() const;
    // The access token is a guest's (false without a token).
    bool isGuest() const;
    // The member signed in now ("" while nobody is).
    QString ownUserId() const;

    // Start-up: opens the session from the stored refresh token, or the device credential.
    QCoro::Task<bool> restaurerSession();
    // Whether `restaurerSession` may find something, known without the keyring: a refresh token
    // was noted as stored, or the device credential file exists. False for a new member, whose
    // sign-in page then needs nothing of the keyring.
    bool sessionMayBeRestored() const;
    // From the start of `restaurerSession` to its end, when a session may be restored: nobody
    // knows yet whether a member is signed in, so the window shows neither the sign-in page nor a
    // member's page.
    bool sessionRestoring() const { return m_sessionRestoring; }
    // Call window start-up: opens the session from the token the main window relays.
    QCoro::Task<bool> reprendreDuRelais();
    // After each interactive sign-in: gives the device a durable app token.
    QCoro::Task<> provisionnerAppareil();
    // Everything that follows the opening of a member session (at start-up, after a renewal
    // that comes later, after a sign-in): live events, presence heartbeat, badges and
    // capabilities start, once per member session (a sign-out ends it).
    void demarrerPourLeMembre();
    bool membreEstDemarre() const;
    // Signs the member out: service, live events, member state, device token, session. Answers
    // whether the service took the logout.
    QCoro::Task<bool> signOut();

signals:
    // A member's session started (at start-up or after a sign-in).
    void membreDemarre();
    // `restaurerSession` ended, whether or not it opened a session.
    void sessionRestoreEnded();

private:
    void registerSignOutParticipants();
    QCoro::Task<bool> restoreFromStores();
    // The member signed in now, as the directory or the token names them.
    Person signedInPerson() const;

    AppConfig m_config;
    bool m_detached = false;
    // The session generation and the member for which the member's live work started.
    std::optional<std::pair<quint64, QString>> m_demarrePour;

    std::shared_ptr<PlatformSecureStore> m_secureStore;
    std::unique_ptr<StoredSessionNote> m_storedSessionNote;
    std::unique_ptr<RefreshTokenStore> m_refreshTokenStore;
    std::unique_ptr<AccessTokenRelay> m_accessTokenRelay;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<SessionCloseDeferral> m_deferral;
    std::unique_ptr<CredentialSealer> m_sealer;
    std::unique_ptr<DeviceCredentialStore> m_credentialStore;
    QString m_credentialFile;
    std::unique_ptr<DeviceAppTokenStore> m_deviceAppTokens;
    std::unique_ptr<ApiClient> m_exchangeClient;
    std::unique_ptr<AppTokenClient> m_appTokenExchange;
    std::unique_ptr<TokenRefresher> m_tokenRefresher;
    bool m_sessionRestoring = false;
    std::unique_ptr<NetworkHealth> m_networkHealth;
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<ApiClient> m_identityClient;
    std::unique_ptr<AppTokenClient> m_appTokens;
    std::unique_ptr<PendingRevocationStore> m_pendingRevocations;
    std::unique_ptr<DeviceProvisioning> m_provisioning;
    std::unique_ptr<DirectoryRepository> m_directoryRepository;
    std::unique_ptr<DirectoryCache> m_directoryCache;
    std::unique_ptr<ActivityRepository> m_activityRepository;
    std::unique_ptr<ApiClient> m_calendarClient;
    std::unique_ptr<RemoteChatRepository> m_chatRepository;
    std::unique_ptr<RemoteLinkPreviewRepository> m_linkPreviews;
    std::unique_ptr<meeting::MeetingServices> m_meetingServices;
    std::unique_ptr<SendQueue> m_sendQueue;
    std::unique_ptr<SendSettlement> m_sendSettlement;
    QList<QPointer<ChatCubit>> m_chatHolders; // the chat state holders made here, while they live
    std::unique_ptr<TeamsServices> m_teamsServices;
    std::unique_ptr<StompVeskEventStream> m_eventStream;
    std::unique_ptr<BadgeCounts> m_badgeCounts;
    std::unique_ptr<PresenceRepository> m_presenceRepository;
    std::unique_ptr<PresenceRegistry> m_presenceRegistry;
    std::unique_ptr<CustomStatusRepository> m_customStatus;
    std::unique_ptr<DndRepository> m_dndRepository;
    std::unique_ptr<DndRegistry> m_dndRegistry;
    std::unique_ptr<SonnerieAudio> m_ringtone;
    std::unique_ptr<IncomingCallRegistry> m_incomingCalls;
    std::unique_ptr<meeting::MeetingMedia> m_meetingMedia;
    std::unique_ptr<meeting::LoadedMediaAccess> m_mediaAccess;
    std::unique_ptr<ScheduledMessageFailureRegistry> m_scheduledFailures;
    std::unique_ptr<IncomingMessageRegistry> m_incomingMessages;
    std::unique_ptr<CapabilitiesRepository> m_capabilitiesRepository;
    std::unique_ptr<CapabilitiesRegistry> m_capabilities;
    std::unique_ptr<ApiClient> m_signInClient;
    std::unique_ptr<AuthRepository> m_authRepository;
    std::unique_ptr<SignOutParticipants> m_participants;
};

} // namespace vesk
