#pragma once

#include "core/realtime/vesk_event_stream.h"
#include "core/state/cubit.h"
#include "features/meeting/application/meeting_list_models.h"
#include "features/meeting/application/meeting_state.h"
#include "features/meeting/data/meeting_invite_repository.h"
#include "features/meeting/data/meeting_media.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {
struct SendOutcome;
class DirectoryCache;
class RemoteChatRepository;
class SendQueue;
class SessionCloseDeferral;
} // namespace vesk

namespace vesk::janus {
struct MediaDeviceList;
}

namespace vesk::meeting {

class BreakoutRepository;
class CallSessionRepository;
class MediaDeviceEnumerator;
class MediaPermissionGate;
class MeetingChannelResolver;

// The state holder of one meeting: joins its call, follows its media, roster and signals, and
// carries out the member's controls. Every service is optional; without a call service the
// meeting is a local demonstration with made-up participants.
class MeetingCubit : public Cubit<MeetingState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
    Q_PROPERTY(vesk::meeting::MeetingState state READ state NOTIFY stateChanged)
    Q_PROPERTY(vesk::meeting::ParticipantListModel *participants READ participantModel CONSTANT)
    Q_PROPERTY(vesk::meeting::FeedListModel *feeds READ feedModel CONSTANT)
    Q_PROPERTY(QObject *localStream READ localStreamObject NOTIFY localMediaChanged)
    Q_PROPERTY(QObject *localScreenStream READ localScreenObject NOTIFY localMediaChanged)
    Q_PROPERTY(int localMediaRevision READ localMediaRevision NOTIFY localMediaChanged)

public:
    struct Options {
        // The channel's breakout rooms; none without the container's services.
        BreakoutRepository *breakout = nullptr;
        CallSessionRepository *callSessions = nullptr;
        std::unique_ptr<MeetingChannelResolver> channelResolver;
        RemoteChatRepository *chatRepository = nullptr;
        SessionCloseDeferral *deferral = nullptr;
        DirectoryCache *directory = nullptr;
        VeskEventStream *events = nullptr;
        bool guest = false;
        MeetingInviteRepository *invites = nullptr;
        std::optional<bool> live;
        MeetingMedia *media = nullptr;
        VeskEventStream *mediaPublisher = nullptr;
        std::optional<QString> meetNowName;
        MediaPermissionGate *permissions = nullptr;
        MediaDeviceEnumerator *devices = nullptr;
        SendQueue *sendQueue = nullptr;
        // Classifies the route identifier; a bare unknown target when absent.
        std::function<MeetingTarget(const QString &)> resolveTarget;
        // Where the meeting's notes are kept; the process's store when absent.
        MeetingNotesStore *notes = nullptr;
        // The time now (tests move it).
        std::function<QDateTime()> clock;
        // Tells whether the media is the gateway's (received quality follows the head count).
        bool gatewayMedia = true;
        // How long a floating reaction stays (tests shorten it).
        std::chrono::milliseconds reactionLifetime{2000};
        // The pace of the guest's wait for the organiser and of the lobby watch (tests shorten them).
        std::chrono::milliseconds organiserPollInterval{5000};
        std::chrono::milliseconds lobbyWatchInterval{30000};
        // How long one second of a ticket's lifetime lasts for its renewal (tests shorten it).
        std::chrono::milliseconds renewalSecond{1000};
    };

    MeetingCubit(Person me, QString meetingId, bool recordingPipelineAvailable, bool ticking, Options options,
        QObject *parent = nullptr);
    ~MeetingCubit() override;

    ParticipantListModel *participantModel() { return &m_participantModel; }

    // The chat and call-session repositories the holder was built with; none without services.
    RemoteChatRepository *chatRepository() const { return m_options.chatRepository; }
    CallSessionRepository *callSessions() const { return m_options.callSessions; }
    FeedListModel *feedModel() { return &m_feedModel; }

    // The local record of the call, for the calls log.
    std::optional<QDateTime> joinedAt() const { return m_joinedAt; }
    std::optional<QString> localCallId() const { return m_localCallId; }
    // What the meeting's dialogs reach through the holder: the people directory and the
    // breakout rooms' client (none in a meeting without the container's services).
    DirectoryCache *directory() const { return m_options.directory; }
    BreakoutRepository *breakout() const { return m_options.breakout; }
    // The call being followed, while there is one.
    std::optional<QString> callId() const { return m_callId; }
    // The pace of the ticket renewal while it runs.
    std::optional<std::chrono::milliseconds> renewalPeriod() const
    {
        return m_renewal.isActive() ? std::optional(m_renewal.intervalAsDuration()) : std::nullopt;
    }

    // Media values for the screens.
    const QMap<QString, QPointer<webrtc::MediaStream>> &remoteStreams() const { return m_remoteStreams; }
    const QMap<QString, QPointer<webrtc::MediaStream>> &remoteScreens() const { return m_remoteScreens; }
    webrtc::MediaStream *localStream() const { return m_localStream; }
    webrtc::MediaStream *localScreenStream() const { return m_localScreenStream; }
    int localMediaRevision() const { return m_localMediaRevision; }

    // The signed-in member as the session came to know them: the member's name, when the holder
    // was made before it was known (a session taken over without a name in its token).
    void completeOwnName(const Person &member);

    // Join road.
    Q_INVOKABLE void join();
    QCoro::Task<> reconnecter();
    Q_INVOKABLE void retry() { reconnecter(); }
    void tick();
    void rotateActiveSpeaker();
    // After a break of the realtime link.
    QCoro::Task<> resynchroniser();

    // Controls.
    Q_INVOKABLE void setMic(bool on);
    Q_INVOKABLE void toggleMic() { setMic(!state().micOn); }
    Q_INVOKABLE void setCamera(bool on);
    Q_INVOKABLE void toggleCamera() { setCamera(!state().cameraOn); }
    QCoro::Task<bool> startSharing(std::optional<QString> sourceId = std::nullopt);
    Q_INVOKABLE void share() { startSharing(); }
    QCoro::Task<> stopSharing();
    Q_INVOKABLE void unshare() { stopSharing(); }
    void setMicDevice(MicrophoneDevice device);
    void setCameraDevice(CameraDevice device);
    void setAudioDevice(MeetingAudioDevice device);
    void setAudioMode(MeetingAudioMode mode);
    void setBackgroundEffect(MeetingBackgroundEffect effect);
    QCoro::Task<> setNoiseSuppression(bool on);
    QCoro::Task<bool> choisirMicro(QString deviceId);
    QCoro::Task<bool> choisirCamera(QString deviceId);
    QCoro::Task<> choisirSortie(QString deviceId);
    QCoro::Task<janus::MediaDeviceList> peripheriques();
    // The device of that kind ("audioinput", "audiooutput", "videoinput") that the member chose
    // in this meeting and the media took; nothing while the default one is used.
    std::optional<QString> chosenDevice(const QString &kind) const
    {
        return m_chosenDevices.contains(kind) ? std::optional(m_chosenDevices.value(kind)) : std::nullopt;
    }
    Q_INVOKABLE bool selectionDePeripheriquesDisponible() const;
    QCoro::Task<> setVideoQuality(std::optional<int> layer);

    // View.
    Q_INVOKABLE void setLayout(vesk::meeting::meetingenums::MeetingLayout layout);
    Q_INVOKABLE void togglePanel(vesk::meeting::meetingenums::MeetingSidePanel panel);
    Q_INVOKABLE void closePanel();
    Q_INVOKABLE void toggleCaptions();
    Q_INVOKABLE void setGalleryPage(int page);
    Q_INVOKABLE void nextGalleryPage() { setGalleryPage(state().visibleGalleryPage() + 1); }
    Q_INVOKABLE void previousGalleryPage() { setGalleryPage(state().visibleGalleryPage() - 1); }

    // Leaving.
    Q_INVOKABLE void leave();
    QCoro::Task<> quitterLeService();
    QCoro::Task<> fermer();
    // Closes the holder and releases everything (not waited for).
    void close() override;

    // Roster, lobby and rights.
    QCoro::Task<> releverLaSalleDAttente();
    QCoro::Task<> releverLesBannis();
    QCoro::Task<> releverLesDroits();

    // The participant list after one participant's declared media state; nothing when it changes
    // nothing (the member's own state, an unknown participant, the same flags).
    static std::optional<QList<MeetingParticipant>> appliquerEtatMedia(
        const QList<MeetingParticipant> &participants, const CallMediaState &state, const QString &ownUserId);

    // The initial state of a meeting (public for its tests).
    static MeetingState initialState(const MeetingTarget &target, const Person &me, bool live,
        bool recordingPipelineAvailable, const QList<Person> &expected);

    // Moderation; each answers whether the service took it (the state is back as it was if not).
    QCoro::Task<bool> muteParticipant(QString userId);
    QCoro::Task<bool> unmuteParticipant(QString userId);
    QCoro::Task<int> couperToutLeMonde();
    QCoro::Task<bool> kickParticipant(QString userId);
    QCoro::Task<bool> setParticipantRole(QString userId, QString role);
    QCoro::Task<bool> toggleSpotlight(QString userId);
    Q_INVOKABLE void togglePin(const QString &userId);
    QCoro::Task<bool> leverLeBannissement(QString userId);
    QCoro::Task<bool> admettre(QString userId) { return decider(std::move(userId), true); }
    QCoro::Task<bool> refuser(QString userId) { return decider(std::move(userId), false); }
    QCoro::Task<bool> admettreTous();
    QCoro::Task<bool> reglerLesDroits(AttendeeRights rights);
    // The same, telling a refusal from a service that could not be reached; `refused` when the
    // meeting is not live or has no channel.
    QCoro::Task<AttendeeRightsWrite> ecrireLesDroits(AttendeeRights rights);
    QCoro::Task<bool> toggleLock();
    QCoro::Task<bool> endMeeting();

    // Recording.
    QCoro::Task<RecordingOutcome> toggleRecording();
    QCoro::Task<> loadRecordings();
    QCoro::Task<bool> demanderLeConsentement();
    QCoro::Task<bool> consentToRecording();
    Q_INVOKABLE void dismissConsentRequest();
    QCoro::Task<bool> deleteRecording(QString recordingId);
    QCoro::Task<bool> storeRecording(QString recordingId);
    QCoro::Task<bool> shareRecording(QString recordingId);

    // Reactions, hand, attendance.
    Q_INVOKABLE void react(const QString &emoji);
    Q_INVOKABLE void dismissReaction(qint64 id);
    QCoro::Task<> toggleHand();
    QCoro::Task<std::optional<QList<CallAttendanceEntry>>> attendanceReport();
    QCoro::Task<std::optional<QString>> attendanceReportCsv();

    // The member's own notes of the meeting, kept on this computer.
    Q_INVOKABLE void setNotes(const QString &text);

    // The meeting chat: sends a trimmed, non-empty text.
    Q_INVOKABLE void sendChatMessage(const QString &text);

    // Invitations and ringing.
    void addParticipants(const QList<Person> &people);
    QCoro::Task<std::optional<MeetingInviteFault>> ajouterALaReunion(Person person);
    QCoro::Task<MeetingInviteRepository::EmailOutcome> inviterParCourriel(QStringList addresses);
    QCoro::Task<std::optional<qint64>> faireSonner(QStringList userIds);

signals:
    void localMediaChanged();

private:
    struct Remembered {
        std::optional<bool> cameraOn;
        std::optional<bool> handRaised;
        std::optional<bool> micOn;
    };

    QObject *localStreamObject() const { return m_localStream.data(); }
    QObject *localScreenObject() const { return m_localScreenStream.data(); }
    QDateTime now() const;
    QList<Person> attendus(const MeetingTarget &target) const;
    void update(const std::function<void(MeetingState &)> &change);
    void onStateChanged();

    // Join road.
    QCoro::Task<> ouvrirMedia();
    QCoro::Task<std::optional<QString>> canalDeLaCible();
    QCoro::Task<> attendre(QList<Person> people);
    void attendreLOrganisateur(QString channelId);
    QCoro::Task<> sonderLOrganisateur(QString channelId);
    void echouer(MeetingConnectionFailure failure);
    // Whether the join road must stop after a wait: the holder closed or the member left.
    bool routeInterrompue() const;
    // A call the road holds on the service while it stops: left there, and its media too.
    void abandonnerLAppel(const QString &callId);
    QCoro::Task<bool> verifierLesAcces();
    void recalerLaDuree();

    // Live media.
    void abonnerAuxFlux();
    void suivreLEtatMedia(const QString &channelId, const QString &callId);
    void suivreLaFinDeLAppel(const QString &callId);
    void terminerParLeService(bool retire = false);
    void armerLeRenouvellement(qint64 lifetimeSeconds);
    QCoro::Task<> renouveler(qint64 lifetimeSeconds);
    void surDefautMedia(MediaFault fault);
    void declarerMonEtat();
    void declarer(const MediaFlags &flags);
    void publierLeFluxLocal();
    void surFluxDistant(const RemoteMedia &media);
    void surDepart(qint64 feed);
    void appliquerEtatMedia(const CallMediaState &mediaState);
    void appliquerOrateur(const ActiveSpeaker &speaker);
    void partageInterrompu();
    void connexionDegradee();
    void rendreLesFlux();
    QString userOfDisplay(const QString &display) const;

    // Roster.
    QCoro::Task<> releverLeRoster(QString callId);
    QCoro::Task<> accueillir(QString userId);
    QCoro::Task<std::optional<Person>> inviteDuCanal(QString userId);
    void nommerLesInconnus();
    void rendreLesEcrans();
    void retenirEtat(const QString &userId, std::optional<bool> handRaised, std::optional<bool> micOn = std::nullopt,
        std::optional<bool> cameraOn = std::nullopt);
    void veillerSurLaSalleDAttente();
    void couperCeQuiNestPlusPermis();
    void poserLaMiseEnAvant(const std::optional<QString> &userId);

    // Moderation and recording helpers. They take their callers' locals by reference: each caller
    // awaits them at once, so the locals outlive every wait.
    using ServiceCall = std::function<QCoro::Task<bool>(CallSessionRepository &, QString)>;
    using Change = std::function<void()>;
    using LobbyCall = std::function<QCoro::Task<bool>(RemoteChatRepository &, QString)>;
    using StateChange = std::function<void(MeetingState &)>;
    QCoro::Task<bool> moderer(const ServiceCall &call, const Change &appliquer, const Change &annuler);
    QCoro::Task<bool> salleDAttente(const LobbyCall &call, const StateChange &change);
    QCoro::Task<bool> decider(QString userId, bool admit);
    QCoro::Task<bool> gesteEnregistrement(const ServiceCall &action);
    QCoro::Task<> releverLEnregistrement(QString callId);
    std::optional<bool> micOf(const QString &userId) const;

    void afficherReaction(const QString &emoji);
    QCoro::Task<> ouvrirLaConversation(QString channelId);
    void appliquerEvenementDuCanal(const VeskEvent &event);
    void appliquerMessageDuCanal(const QJsonObject &data);
    void envoyerDansLeCanal(const QString &text);
    void envoyerLeMessage(const ChatMessage &message);
    void nonEnvoyes();
    void appliquerIssueEnvoi(const SendOutcome &outcome);
    void rendreLeCanalSuivi();
    MeetingNotesStore &notesStore() const;
    QCoro::Task<> chargerLesNotes();
    void ecrireLesNotes();
    void cancelReactionTimers();
    bool expected(const QString &userId) const;

    // Lifecycle signals.
    void appliquerCycleDeVie(const CallLifecycleSignal &signal);
    void promu(const QString &userId);
    void changerRole(const QString &userId, const QString &role);
    void retire(const QString &userId);
    void inscrireAuxExclus(const QString &userId);
    void couperParHote(const QString &userId, bool muted);
    void mainLevee(const QString &userId, bool raised);
    void majParticipant(const QString &userId, const std::function<void(MeetingParticipant &)> &change);
    void refusDAppel(const QString &userId);
    void entre(const QString &userId);
    QCoro::Task<> accueillirPuisRelire(QString userId);
    void sorti(const QString &userId);
    void bannissementLeve(const QString &userId);

    void cancelTimers();
    void disconnectAll();

    Options m_options;
    bool m_ticking = false;
    bool m_deferralEntered = false;
    bool m_closing = false;
    ParticipantListModel m_participantModel;
    FeedListModel m_feedModel;
    QList<MeetingParticipant> m_shownParticipants;
    int m_shownParticipantCount = 1;

    std::optional<QDateTime> m_joinedAt;
    std::optional<QString> m_localCallId;
    std::optional<QString> m_callId;
    std::optional<QDateTime> m_callStart;
    // The channel once resolved: a retry or a reconnection goes on with it.
    std::optional<QString> m_resolvedChannel;
    // The media connection this holder made, so a late hang-up leaves only that one.
    std::optional<quint64> m_mediaConnection;

    QTimer m_clock;
    QTimer m_rotation;
    QTimer m_organiserPoll;
    QTimer m_lobbyWatch;
    QTimer m_weakReset;
    QTimer m_renewal;
    qint64 m_renewalLifetime = 0;

    QMap<QString, QPointer<webrtc::MediaStream>> m_remoteStreams;
    QMap<QString, QPointer<webrtc::MediaStream>> m_remoteScreens;
    QPointer<webrtc::MediaStream> m_localStream;
    QPointer<webrtc::MediaStream> m_localScreenStream;
    int m_localMediaRevision = 0;
    QHash<qint64, QString> m_feedOwners;
    QHash<qint64, bool> m_feedKinds;
    QSet<QString> m_screenSharers;

    QHash<QString, Remembered> m_remembered;
    QHash<QString, QString> m_rosterNames;
    QHash<QString, Person> m_channelGuests;
    bool m_lobbyReading = false;
    bool m_lobbyAgain = false;

    QList<QMetaObject::Connection> m_mediaConnections;
    QList<QMetaObject::Connection> m_publisherConnections;
    QMetaObject::Connection m_endConnection;
    bool m_publisherFollowed = false;
    std::optional<QString> m_recordingId;
    qint64 m_reactionCounter = 0;
    QTimer m_notesSave;
    QMetaObject::Connection m_chatConnection;
    QMetaObject::Connection m_sendConnection;
    bool m_chatOpen = false;
    // While the conversation's history is read: the messages that came through the link
    // meanwhile, kept beside it.
    std::optional<QSet<QString>> m_chatArrivals;
    std::optional<QString> m_chatWatched;
    std::optional<QString> m_watchedBefore;
    // Messages typed before the chat could send: shown pending, sent once it can.
    QList<ChatMessage> m_chatWaiting;
    qint64 m_chatSequence = 0;
    bool m_notesEdited = false;
    QHash<qint64, QTimer *> m_reactionTimers;
    QHash<QString, QString> m_chosenDevices;
};

} // namespace vesk::meeting
