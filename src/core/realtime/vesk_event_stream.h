#pragma once

#include "core/realtime/vesk_event.h"

#include <QObject>
#include <QString>
#include <optional>

namespace vesk {

// The flags a member declares about their own media in a call; absent ones are not declared.
struct MediaFlags {
    std::optional<bool> audioMuted;
    std::optional<bool> videoOff;
    std::optional<bool> screenSharing;

    friend bool operator==(const MediaFlags &, const MediaFlags &) = default;
};

// The live connection as its consumers hold it. The chat state holder uses `connect`, `watch`,
// `events` and `reprises`; the meeting state holder uses it as the publisher of the member's media
// state in one call (`connect`, `suivreAppel`, `cesserDeSuivreAppel`, `declarerEtatMedia`,
// `etatsMedia`, `orateurs`, `cycleDeVie`). Typing and the outage flag belong to the STOMP
// implementation only; consumers that want them ask for it with qobject_cast.
//
// Signals are broadcasts: any number of listeners, nothing replayed to late ones.
class VeskEventStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts a connection attempt unless one exists; callable any number of times.
    virtual void connect() = 0;
    // Follows this channel's topics (none: no channel). One channel per process; the latest wins.
    virtual void watch(const std::optional<QString> &channelId) = 0;
    // Follows one call of one channel; one call per process.
    virtual void suivreAppel(const QString &channelId, const QString &callId) = 0;
    virtual void cesserDeSuivreAppel() = 0;
    // Declares the given flags for the call; false when none was given or nothing could be sent.
    virtual bool declarerEtatMedia(const QString &callId, const MediaFlags &flags) = 0;

signals:
    void events(const vesk::VeskEvent &event);
    // A connection attempt starts after an earlier one: a resume after a break.
    void reprises();
    void etatsMedia(const vesk::CallMediaState &state);
    void orateurs(const vesk::ActiveSpeaker &speaker);
    void cycleDeVie(const vesk::CallLifecycleSignal &lifecycle);
};

// The meeting state holder's name for the same object.
using CallMediaPublisher = VeskEventStream;

} // namespace vesk
