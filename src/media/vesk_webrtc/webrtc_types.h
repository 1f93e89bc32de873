#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace vesk::webrtc {

Q_NAMESPACE

// An SDP with its type ("offer" or "answer").
struct SessionDescription {
    QString type;
    QString sdp;
    friend bool operator==(const SessionDescription &, const SessionDescription &) = default;
};

// A local ICE candidate with the media section it belongs to. An empty `candidate` marks the
// end of gathering.
struct IceCandidate {
    QString candidate;
    QString sdpMid;
    int sdpMLineIndex = 0;
    bool isEndOfCandidates() const { return candidate.isEmpty(); }
    friend bool operator==(const IceCandidate &, const IceCandidate &) = default;
};

struct IceServer {
    QStringList urls;
    QString username;
    QString credential;
    friend bool operator==(const IceServer &, const IceServer &) = default;
};

// "relay": only candidates through a TURN server are gathered.
enum class IceTransportPolicy { all, relay };

struct RtcConfiguration {
    QList<IceServer> iceServers;
    IceTransportPolicy iceTransportPolicy = IceTransportPolicy::all;
    // When not empty, host candidates are gathered on these addresses only.
    QStringList localAddresses;
    friend bool operator==(const RtcConfiguration &, const RtcConfiguration &) = default;
};

// What the ICE agent is given for one server address: a STUN server or a TURN server with the
// user name and credential escaped into the address.
struct IceServerUri {
    enum class Kind { stun, turn };
    Kind kind = Kind::stun;
    QString uri;
};
std::optional<IceServerUri> iceServerUri(const QString &url, const QString &username, const QString &credential);

enum class IceConnectionState { newState, checking, connected, completed, failed, disconnected, closed };
enum class PeerConnectionState { newState, connecting, connected, disconnected, failed, closed };
enum class SignalingState { stable, haveLocalOffer, haveRemoteOffer, haveLocalPranswer, haveRemotePranswer, closed };
enum class IceGatheringState { newState, gathering, complete };
Q_ENUM_NS(IceConnectionState)
Q_ENUM_NS(PeerConnectionState)
Q_ENUM_NS(SignalingState)
Q_ENUM_NS(IceGatheringState)

// The names the platform's peer connections use ("new", "checking", "have-local-offer", ...).
QString stateName(IceConnectionState state);
QString stateName(PeerConnectionState state);
QString stateName(SignalingState state);
QString stateName(IceGatheringState state);

enum class TransceiverDirection { sendrecv, sendonly, recvonly, inactive };

// One layer of a sent video track.
struct SendEncoding {
    QString rid;
    int maxBitrate = 0; // bit/s
    double scaleResolutionDownBy = 1.0;
    bool active = true;
    int numTemporalLayers = 1;
    friend bool operator==(const SendEncoding &, const SendEncoding &) = default;
};

// What a video sender gives up first when the bitrate is short.
enum class DegradationPreference { balanced, maintainFramerate, maintainResolution };

} // namespace vesk::webrtc

Q_DECLARE_METATYPE(vesk::webrtc::IceCandidate)
