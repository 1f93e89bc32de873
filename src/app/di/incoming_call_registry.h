#pragma once

#include "core/realtime/vesk_event.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace vesk {

class SonnerieAudio;

struct IncomingCall {
    QString callId;
    QString channelId;
    QString actorUserId; // who started the call; may be empty

    friend bool operator==(const IncomingCall &, const IncomingCall &) = default;
};

// The call ringing for the user: rings, flashes the taskbar, and stops after 45 seconds, when
// the call ends or is declined, or when the user answers. The user's own calls never ring; the
// own id is read at each event, so a later sign-in in the same process is respected.
class IncomingCallRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
    Q_PROPERTY(bool ringing READ ringing NOTIFY changed)
    Q_PROPERTY(QString callId READ callId NOTIFY changed)
    Q_PROPERTY(QString channelId READ channelId NOTIFY changed)
    Q_PROPERTY(QString actorUserId READ actorUserId NOTIFY changed)
public:
    static constexpr std::chrono::seconds kRingTimeout{45};

    IncomingCallRegistry(std::function<QString()> ownUserId, SonnerieAudio *ringtone, QObject *parent = nullptr);

    std::optional<IncomingCall> current() const { return m_current; }
    bool ringing() const { return m_current.has_value(); }
    QString callId() const { return m_current ? m_current->callId : QString(); }
    QString channelId() const { return m_current ? m_current->channelId : QString(); }
    QString actorUserId() const { return m_current ? m_current->actorUserId : QString(); }
    void setRingTimeout(std::chrono::milliseconds timeout) { m_ringTimeout = timeout; }
    // Time left before an unanswered call stops ringing (tests read it instead of sleeping).
    std::chrono::milliseconds ringTimeLeft() const { return m_ringTimer.remainingTimeAsDuration(); }

    void sonner(const IncomingCall &call);
    Q_INVOKABLE void raccrocher();
    // Forgets the ringing call without telling anyone, for sign-out.
    void reset();

public slots:
    void surEvenement(const vesk::VeskEvent &event);

signals:
    void changed();

private:
    std::function<QString()> m_ownUserId;
    SonnerieAudio *m_ringtone;
    std::chrono::milliseconds m_ringTimeout = kRingTimeout;
    QTimer m_ringTimer;
    std::optional<IncomingCall> m_current;
};

} // namespace vesk
