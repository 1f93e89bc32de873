#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

namespace meeting {
class MeetingCubit;
class MeetingLinkJoin;
class MeetingLinkActions;
class TurnCheck;
} // namespace meeting

class AppRouter;
class AppsCubit;
class BotsCubit;
class OrganisationsCubit;
class BadgeCounts;
class ChatCubit;
class TeamsCubit;
class TeamsDialogActions;
class CapabilitiesRegistry;
class DndRegistry;
class IncomingCallRegistry;
class LoginCubit;
class NetworkHealth;
class RemoteChatRepository;
class RemoteLinkPreviewRepository;
class RootApplication;
class SavedMessagesCubit;
class Session;
class SessionCubit;
class ThemeCubit;

// How every screen reaches the container and the window's holders: one QML singleton, borrowed
// from C++. Without an installed root (tests of single screens) every object is null and the
// screens fall back to their own defaults.
class AppScope : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("app/router/app_router.h")
    Q_MOC_INCLUDE("core/auth/session.h")
    Q_MOC_INCLUDE("app/session/session_cubit.h")
    Q_MOC_INCLUDE("app/theme/theme_cubit.h")
    Q_MOC_INCLUDE("app/di/badge_counts.h")
    Q_MOC_INCLUDE("core/api/network_health.h")
    Q_MOC_INCLUDE("app/di/dnd_registry.h")
    Q_MOC_INCLUDE("app/di/incoming_call_registry.h")
    Q_MOC_INCLUDE("app/di/capabilities_registry.h")
    Q_MOC_INCLUDE("features/auth/application/login_cubit.h")
    Q_MOC_INCLUDE("features/chat/data/remote_chat_repository.h")
    Q_MOC_INCLUDE("features/chat/data/link_preview_repository.h")
    Q_MOC_INCLUDE("features/chat/application/chat_cubit.h")
    Q_MOC_INCLUDE("features/teams/application/teams_cubit.h")
    Q_MOC_INCLUDE("features/teams/presentation/teams_dialog_actions.h")
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_MOC_INCLUDE("features/more/application/bots_cubit.h")
    Q_MOC_INCLUDE("features/more/application/apps_cubit.h")
    Q_MOC_INCLUDE("features/more/application/organisations_cubit.h")
    Q_MOC_INCLUDE("features/more/application/saved_messages_cubit.h")
    Q_MOC_INCLUDE("features/meeting/presentation/turn_check.h")
    Q_MOC_INCLUDE("features/meeting/presentation/meeting_link_join.h")
    Q_MOC_INCLUDE("features/meeting/presentation/meeting_link_actions.h")
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool available READ available NOTIFY installed)
    Q_PROPERTY(bool desktop READ desktop NOTIFY installed)
    Q_PROPERTY(vesk::AppRouter *router READ router NOTIFY installed)
    Q_PROPERTY(vesk::Session *session READ session NOTIFY installed)
    Q_PROPERTY(vesk::SessionCubit *sessionCubit READ sessionCubit NOTIFY installed)
    Q_PROPERTY(vesk::ThemeCubit *themeCubit READ themeCubit NOTIFY installed)
    Q_PROPERTY(vesk::BadgeCounts *badges READ badges NOTIFY installed)
    Q_PROPERTY(vesk::NetworkHealth *networkHealth READ networkHealth NOTIFY installed)
    Q_PROPERTY(bool realtimeLost READ realtimeLost NOTIFY realtimeLostChanged)
    // The realtime link itself (a StompVeskEventStream), for screens that follow its outages.
    Q_PROPERTY(QObject *realtimeLink READ realtimeLink NOTIFY installed)
    Q_PROPERTY(vesk::DndRegistry *dnd READ dnd NOTIFY installed)
    Q_PROPERTY(vesk::IncomingCallRegistry *incomingCalls READ incomingCalls NOTIFY installed)
    Q_PROPERTY(vesk::CapabilitiesRegistry *capabilities READ capabilities NOTIFY installed)
    Q_PROPERTY(vesk::RemoteChatRepository *chatRepository READ chatRepository NOTIFY installed)
    Q_PROPERTY(vesk::RemoteLinkPreviewRepository *linkPreviews READ linkPreviews NOTIFY installed)
public:
    explicit AppScope(QObject *parent); // no default constructor: QML takes `instance()`
    static AppScope &instance();
    static AppScope *create(QQmlEngine *, QJSEngine *);

    void install(RootApplication *root);
    RootApplication *root() const { return m_root; }

    bool available() const { return m_root != nullptr; }
    bool desktop() const;
    AppRouter *router() const;
    Session *session() const;
    SessionCubit *sessionCubit() const;
    ThemeCubit *themeCubit() const;
    BadgeCounts *badges() const;
    NetworkHealth *networkHealth() const;
    bool realtimeLost() const;
    QObject *realtimeLink() const;
    DndRegistry *dnd() const;
    IncomingCallRegistry *incomingCalls() const;
    CapabilitiesRegistry *capabilities() const;
    RemoteChatRepository *chatRepository() const;
    RemoteLinkPreviewRepository *linkPreviews() const;

    // A sign-in state holder for the sign-in page `owner`, destroyed with it (an answer that
    // arrives later changes nothing); without a container's identity service every attempt is
    // "unavailable". Each attempt that succeeds is completed with `completeSignIn`.
    Q_INVOKABLE vesk::LoginCubit *createLoginCubit(QObject *owner);
    // A chat state holder for the page `owner`, destroyed with it, opened on `conversationId`
    // ("" for none) and loading at once; null without a container.
    Q_INVOKABLE vesk::ChatCubit *createChatCubit(QObject *owner, const QString &conversationId);
    // The undo of hiding a conversation, which outlives the chat page it was hidden from.
    Q_INVOKABLE void unhideConversation(const QString &conversationId);
    // A teams state holder for the page `owner`, destroyed with it, on channel `channelId` ("" for
    // none) and loading at once, its side chat open when the window is `windowWidth` wide or
    // wider than 1280. Without a container it works on local data (no repositories, no member).
    Q_INVOKABLE vesk::TeamsCubit *createTeamsCubit(QObject *owner, const QString &channelId, qreal windowWidth);
    // The teams screens' menus and dialogs for `owner`, destroyed with it, over `cubit` (null
    // for the chat, which opens only the channel settings); without a container it has no
    // services and offers only what works on local data.
    Q_INVOKABLE vesk::TeamsDialogActions *createTeamsDialogActions(QObject *owner, vesk::TeamsCubit *cubit);
    // A meeting state holder for the page `owner`, closed and destroyed with it; `inMeeting`
    // for the in-meeting page (joins through every service), false for the pre-join page.
    Q_INVOKABLE vesk::meeting::MeetingCubit *createMeetingCubit(
        QObject *owner, const QString &meetingId, bool inMeeting);
    // Puts the meeting `cubit` left into the calls log (not waited for); nothing without a container.
    Q_INVOKABLE void recordMeetingCall(vesk::meeting::MeetingCubit *cubit);
    // The More area's holders for the page `owner`, destroyed with it, loading at once; over the
    // service's repositories with a container, over the empty ones without.
    Q_INVOKABLE vesk::BotsCubit *createBotsCubit(QObject *owner);
    Q_INVOKABLE vesk::AppsCubit *createAppsCubit(QObject *owner);
    Q_INVOKABLE vesk::OrganisationsCubit *createOrganisationsCubit(QObject *owner);
    // The saved messages dialog's holder for `owner`, destroyed with it, over the chat store of
    // this moment; its unsaves reach the service when a container is installed.
    Q_INVOKABLE vesk::SavedMessagesCubit *createSavedMessagesCubit(QObject *owner);
    // The relay test of the pre-join page `owner`, destroyed with it; null without a container.
    Q_INVOKABLE vesk::meeting::TurnCheck *createTurnCheck(QObject *owner);
    // The join of the meeting link page `owner`, destroyed with it; it asks the session whether
    // it can be resumed at its start, so it works without a container too (as a visitor's).
    Q_INVOKABLE vesk::meeting::MeetingLinkJoin *createMeetingLinkJoin(QObject *owner);
    // The meeting link's copy and revocation for `owner`, destroyed with it, over the container's
    // chat repository and meeting web address; without a container it has no link to give.
    Q_INVOKABLE vesk::meeting::MeetingLinkActions *createMeetingLinkActions(QObject *owner);
    // What follows a successful sign-in: identity, device provisioning, live events, "/chat".
    Q_INVOKABLE void completeSignIn();
    // Chooses a presence; choosing anything but do-not-disturb lifts a running period.
    Q_INVOKABLE void choosePresence(int status);
    // Starts do-not-disturb for one of the offered durations (in their order).
    Q_INVOKABLE void startDnd(int duration);
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void go(const QString &location);
    // The conversation a chat page shows ("" for none): no new-message notification for it.
    Q_INVOKABLE void setOpenConversation(const QString &conversationId);
    // The web link of a meeting from its number and access code; "" without a number.
    Q_INVOKABLE QString meetingLink(const QString &number, const QString &accessCode) const;
    // Opens a meeting or channel's call: a detached call window on the desktop, else its
    // pre-join page in this window.
    Q_INVOKABLE void openMeeting(const QString &meetingId, const QString &title, bool video);

signals:
    void installed();
    void realtimeLostChanged();
    // The sign-out ended; `serviceNotified` is false when only the local part could be done.
    void signedOut(bool serviceNotified);

private:
    RootApplication *m_root = nullptr;
};

} // namespace vesk
