#pragma once

#include "core/models/meeting_access.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

class MeetingCubit;

// What the host controls dialog edits: the four rights of the other participants, taken from
// the meeting when the holder is set, saved only when they differ from them; and Mute everyone.
// Answers that arrive after the dialog went are dropped with it.
class MeetingAttendeeRightsEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY changed)
    Q_PROPERTY(bool mic READ mic NOTIFY changed)
    Q_PROPERTY(bool camera READ camera NOTIFY changed)
    Q_PROPERTY(bool screen READ screen NOTIFY changed)
    Q_PROPERTY(bool chat READ chat NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(Failure failure READ failure NOTIFY changed)
public:
    // `refused`: the service said no (or the meeting cannot take rights); `unsaved`: it could not
    // be reached, or failed on its side.
    enum class Failure { None, Refused, Unsaved };
    Q_ENUM(Failure)

    explicit MeetingAttendeeRightsEditor(QObject *parent = nullptr);

    MeetingCubit *cubit() const { return m_cubit; }
    void setCubit(MeetingCubit *cubit);
    bool mic() const { return m_chosen.mic; }
    bool camera() const { return m_chosen.camera; }
    bool screen() const { return m_chosen.screen; }
    bool chat() const { return m_chosen.chat; }
    bool busy() const { return m_busy; }
    Failure failure() const { return m_failure; }
    AttendeeRights chosen() const { return m_chosen; }

    // `word`: "mic", "camera", "screen" or "chat".
    Q_INVOKABLE void setRight(const QString &word, bool allowed);
    // Closes at once without a change; otherwise saves and closes once saved.
    Q_INVOKABLE void save();
    Q_INVOKABLE void muteEveryone();

signals:
    void changed();
    // The dialog's work is done: close it.
    void closeRequested();
    void muted(int count);

private:
    QCoro::Task<> saveChosen(AttendeeRights rights);
    QCoro::Task<> muteAll();

    QPointer<MeetingCubit> m_cubit;
    AttendeeRights m_initial;
    AttendeeRights m_chosen;
    bool m_busy = false;
    Failure m_failure = Failure::None;
};

} // namespace vesk::meeting
