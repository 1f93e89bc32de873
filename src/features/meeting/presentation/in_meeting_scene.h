#pragma once

#include "features/meeting/application/meeting_state.h"
#include "features/meeting/presentation/meeting_reaction_list_model.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

namespace vesk::meeting {

class MeetingCubit;

// What the in-meeting scene does beside drawing its holder's state: the transient notice, the
// realtime outage, the join once drawn, the actions that await an answer and report it as a
// notice, the lobby announcements and the leave sequence. Answers that come after the scene is
// gone are dropped; the leave sequence is the one thing that outlives it.
class InMeetingScene : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeTextChanged)
    Q_PROPERTY(bool realtimeCut READ realtimeCut NOTIFY realtimeCutChanged)
    // The realtime link whose outages the scene follows (none in a demo meeting).
    Q_PROPERTY(QObject *realtime READ realtime WRITE setRealtime NOTIFY realtimeChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(vesk::meeting::MeetingReactionListModel *reactions READ reactions CONSTANT)
public:
    static constexpr std::chrono::milliseconds noticeLifetime{4000};

    explicit InMeetingScene(QObject *parent = nullptr);
    ~InMeetingScene() override;

    MeetingCubit *cubit() const;
    void setCubit(MeetingCubit *cubit);
    QString noticeText() const { return m_notice; }
    bool realtimeCut() const { return m_realtimeCut; }
    QObject *realtime() const { return m_realtime; }
    void setRealtime(QObject *link);
    bool fullScreen() const { return m_fullScreen; }
    MeetingReactionListModel *reactions() { return &m_reactions; }

    // A new notice replaces the one shown and stays four seconds from its own start.
    Q_INVOKABLE void showNotice(const QString &text);
    Q_INVOKABLE void dismissNotice();
    // An outage state of the realtime link; its return resynchronises the meeting once.
    void setRealtimeLost(bool lost);
    // The scene's first frame is on screen: join, unless the holder already did.
    Q_INVOKABLE void drawn();
    Q_INVOKABLE bool toggleFullScreen();
    // Ctrl+Shift+M switches the microphone, Ctrl+Shift+O the camera; whether the key was one.
    Q_INVOKABLE bool shortcut(int key, int modifiers);

    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void requestConsent();
    Q_INVOKABLE void consentToRecording();
    Q_INVOKABLE void endMeeting();
    // An empty source shares the whole screen.
    Q_INVOKABLE void share(const QString &sourceId);
    // The demonstration's share dialog answered: a chosen kind of content shares (the kind is
    // not passed on); Cancel or a dismissal shares nothing.
    Q_INVOKABLE void shareChosenContent(bool chosen);
    Q_INVOKABLE void toggleLock();
    // The toolbar's panel buttons (`panel` a MeetingSidePanel position): opens the panel, or closes
    // it when it is the open one. On a phone-width window the opened panel goes into a bottom
    // sheet: `sheetWanted` asks the page for it.
    Q_INVOKABLE void togglePanel(int panel, bool phone);
    // The host controls' mute-everyone answered how many microphones it muted.
    Q_INVOKABLE void reportMuted(int count);

    // Whether someone new waits in the lobby of `next` (someone leaving announces nothing).
    static bool lobbyGrew(const MeetingState &previous, const MeetingState &next);

signals:
    void cubitChanged();
    void noticeTextChanged();
    void realtimeCutChanged();
    void realtimeChanged();
    void fullScreenChanged();
    // The member left the meeting: the call goes into the calls log now.
    void left();
    void sheetWanted(int panel);

private:
    void follow(const MeetingState &next);
    void notice(const QString &text);

    QPointer<MeetingCubit> m_cubit;
    QMetaObject::Connection m_stateConnection;
    QPointer<QObject> m_realtime;
    QMetaObject::Connection m_outages;
    MeetingState m_previous;
    MeetingReactionListModel m_reactions;
    QString m_notice;
    QTimer m_noticeTimer;
    bool m_realtimeCut = false;
    bool m_fullScreen = false;
    bool m_leaving = false;
};

} // namespace vesk::meeting
