#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace vesk::test {

// The meeting screens as a member meets them, for Qt Quick tests: the stand-in with its sample
// chat and its call service, a container signed in as Ada over it, and a root application
// installed in AppScope. QML opens locations and reads what the screens left behind.
class MeetingScreensRig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(int closedWindows READ closedWindows NOTIFY changed)
public:
    explicit MeetingScreensRig(QObject *parent);
    ~MeetingScreensRig() override;
    static MeetingScreensRig *create(QQmlEngine *, QJSEngine *);

    static void start();
    static void stop();

    QString location() const;

    // "/chat", light, English, and the media choices of a fresh process.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void setDark(bool dark);
    Q_INVOKABLE void setFrench(bool french);
    Q_INVOKABLE QString saveScreenshot(QQuickItem *item, const QString &name) const;
    Q_INVOKABLE QString saveWindowScreenshot(QQuickItem *item, const QString &name) const;
    // Draws a new frame of the item's window and waits for it (up to five seconds).
    Q_INVOKABLE bool renderFrame(QQuickItem *item);

    // What Join now left for the in-meeting page: {micOn, cameraOn, audioMode, audioDevice}.
    Q_INVOKABLE QVariantMap sessionChoices() const;
    // The first state of the served holder the in-meeting page makes for `meetingId`:
    // {micOn, cameraOn, audioMode, audioDevice, micDevice, cameraDevice}.
    Q_INVOKABLE QVariantMap servedChoices(const QString &meetingId);
    // Requests of `method` to a path ending with `suffix`.
    Q_INVOKABLE int requestsTo(const QString &method, const QString &suffix) const;

    // A live holder over the container's services (as the in-meeting page makes it) whose media
    // always connects, for a page given it: a call already runs in the conversation with the
    // sample colleagues `present`. Closed at the next reset.
    Q_INVOKABLE QObject *liveMeeting(
        const QString &conversationId, const QStringList &present, const QString &startedBy = QStringLiteral("u-bo"));
    // A demonstration holder (no service, no clock) with `people` sample colleagues.
    Q_INVOKABLE QObject *demoMeeting(int people);
    // The demonstration's speaker passes to the next participant.
    Q_INVOKABLE void nextSpeaker(QObject *holder);
    // Seconds of the meeting clock, for a holder that does not tick on its own.
    Q_INVOKABLE void tickClock(QObject *holder, int seconds);
    // The hang-up with the call service answers only after `milliseconds`.
    Q_INVOKABLE void delayHangUp(int milliseconds);
    // The realtime link breaks (it comes back by itself); whether it is connected now.
    Q_INVOKABLE void breakRealtime();
    Q_INVOKABLE bool realtimeUp() const;
    // The realtime link tells its listeners that it is lost, or back.
    Q_INVOKABLE void announceRealtimeOutage(bool lost);
    // The call's recording asks for everyone's consent before it starts.
    Q_INVOKABLE void requireConsent();
    // A colleague writes in a conversation, as the service's REST call does (live echo included).
    Q_INVOKABLE void colleagueWrites(const QString &channelId, const QString &userId, const QString &text);
    // Whether the realtime link listens to the conversation's events now.
    Q_INVOKABLE bool realtimeWatches(const QString &channelId) const;
    // The notes kept on this computer for a meeting ("" when there are none).
    Q_INVOKABLE QString storedNotes(const QString &meetingId) const;

    // From now on the screens run as in a call window (for the rest of the process): leaving a
    // meeting closes the window, counted by `closedWindows`.
    Q_INVOKABLE void enterCallWindow();
    // As a call window starts from a relayed token without a name: the session knows the member
    // by id only and the directory is still empty, until `resolveMemberIdentity` asks it.
    Q_INVOKABLE void forgetMemberName();
    Q_INVOKABLE void resolveMemberIdentity();
    Q_INVOKABLE QString memberName() const;
    int closedWindows() const;

    // A live holder for `owner` over recorded media whose machine has these devices, each
    // {deviceId, label, isDefault}; its choices of microphone and camera succeed unless
    // `refusing`.
    Q_INVOKABLE QObject *createDeviceHolder(QObject *owner, const QVariantList &microphones,
        const QVariantList &speakers, const QVariantList &cameras, bool refusing = false);

    // The screen source pickers made from now on list these sources, each {id, name, isScreen,
    // colour} (a colour gives a 64 x 36 picture of it, none no picture); `failing`: they
    // cannot list. `changePicture` sends a newer picture of one source to open pickers.
    Q_INVOKABLE void scriptScreenSources(const QVariantList &sources, bool failing = false);
    Q_INVOKABLE void changePicture(const QString &id, const QColor &colour);

    // Meeting links, host controls, entry policy and the incoming call.
    // The meeting number and passcode of a channel of the sample chat.
    Q_INVOKABLE QString meetingNumber(const QString &channelId) const;
    Q_INVOKABLE QString meetingPasscode(const QString &channelId) const;
    // A member's role in a channel of the chat ("OWNER", "MEMBER", ...).
    Q_INVOKABLE void setChannelRole(const QString &channelId, const QString &userId, const QString &role);
    // A channel's meeting access as the service keeps it.
    Q_INVOKABLE void setMeetingAccess(
        const QString &channelId, const QString &lobbyBypass, const QString &guestChat, bool askToJoin);
    Q_INVOKABLE QVariantMap meetingAccess(const QString &channelId) const;
    // The entry policies the organisation allows (wire texts).
    Q_INVOKABLE void allowEntryPolicies(const QStringList &allowed);
    // The bodies of the requests of `method` to paths ending with `suffix`, in order.
    Q_INVOKABLE QStringList requestBodies(const QString &method, const QString &suffix) const;
    Q_INVOKABLE void forgetRequests();
    // The next request of `method` to `pattern` (as routed, "/api/v1/channels/:c/...") fails on
    // the service's side with `status`.
    Q_INVOKABLE void failNext(const QString &method, const QString &pattern, int status);
    // The attendees' rights a holder's state holds: {mic, camera, screen, chat}.
    Q_INVOKABLE QVariantMap attendeeRights(QObject *holder) const;
    Q_INVOKABLE int participantCount(QObject *holder) const;
    // A call rings for the member, as the live link announces it.
    Q_INVOKABLE void ring(const QString &callId, const QString &channelId, const QString &actorId);
    // The people directory reads these people now (true once it holds them all).
    Q_INVOKABLE bool knowPeople(const QStringList &userIds);
    Q_INVOKABLE void stopRinging();
    Q_INVOKABLE bool ringing() const;
    // `userId` is a host of the running calls (one who has not joined yet joins as one).
    Q_INVOKABLE void makeCallHost(const QString &userId);
    // A team of Ada's with the channel `channelId`, whose meeting has that number and passcode.
    Q_INVOKABLE void addTeamMeeting(const QString &channelId, const QString &number, const QString &passcode);
    // The session is dropped, as after a sign-out elsewhere: nothing can be resumed.
    Q_INVOKABLE void dropSession();
    // The meeting dialogs' service side, for the call running in `conversationId`: `userId`
    // started it (and so hosts it from their join); a recording {id, status, durationSeconds,
    // sharedMessageId} is added to it; `userId` holds `role` in the channel.
    Q_INVOKABLE void hostCall(const QString &conversationId, const QString &userId);
    Q_INVOKABLE void addRecording(const QString &conversationId, const QVariantMap &recording);
    // The channel's breakout rooms: `mode` 1 to 3, each room {name, assigned: [user ids]},
    // `assistance` the rooms (by position) that asked for help.
    Q_INVOKABLE void setBreakout(const QString &channelId, int mode, bool running, const QVariantList &rooms,
        const QVariantList &assistance = {});
    // The breakout announcements the channel received, in order.
    Q_INVOKABLE QStringList broadcasts(const QString &channelId) const;
    // The next request of `method` to `pattern` gets `status` with the JSON `body` (a failure
    // of `status` without one), `delayMilliseconds` later.
    Q_INVOKABLE void scriptReply(const QString &method, const QString &pattern, int status, const QVariant &body = {},
        int delayMilliseconds = 0);
    Q_INVOKABLE QString clipboardText() const;
    // The first `count` sample colleagues as people (Bo Marsh, Cy Young, ...).
    Q_INVOKABLE QVariantList colleagues(int count) const;
    // The participants panel's world; `setChannelRole` above sets a member's role ("OWNER", "ADMIN", "MEMBER").
    // The channel's lobby holds these people, each {userId, name, guest}; a holder given reads it again.
    Q_INVOKABLE void setLobby(QObject *holder, const QString &channelId, const QVariantList &waiting);
    // The running call of the channel has removed these people; a holder given reads the bans again.
    Q_INVOKABLE void setBans(QObject *holder, const QString &channelId, const QStringList &userIds);
    // The holder expects these people, each {id, name}.
    Q_INVOKABLE void expectPeople(QObject *holder, const QVariantList &people);
    // The next request of `method` to `pattern` (a path under "/api/v1" with ":name" parts)
    // is refused with `status`.
    Q_INVOKABLE void refuseNext(const QString &method, const QString &pattern, int status);
    // The next meeting access read for any channel answers these (an empty text: the field is absent).
    Q_INVOKABLE void answerMeetingAccess(const QString &number, const QString &passcode, const QString &joinToken);
    Q_INVOKABLE void setClipboardText(const QString &text);
    // Log lines are kept (and not printed) from `captureLog(true)` to `captureLog(false)`.
    Q_INVOKABLE void captureLog(bool on);
    Q_INVOKABLE QStringList capturedLog() const;
    Q_INVOKABLE QString meetingWebBase() const;

signals:
    void changed();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vesk::test
