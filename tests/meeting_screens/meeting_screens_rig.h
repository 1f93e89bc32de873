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
    Q_INVOKABLE QObject *liveMeeting(const QString &conversationId, const QStringList &present);
    // A demonstration holder (no service, no clock) with `people` sample colleagues.
    Q_INVOKABLE QObject *demoMeeting(int people);
    // The demonstration's speaker passes to the next participant.
    Q_INVOKABLE void nextSpeaker(QObject *holder);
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

signals:
    void changed();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vesk::test
