#pragma once

#include "media/vesk_webrtc/media_stream.h"

#include <QPointer>
#include <QString>
#include <stdexcept>

namespace vesk::janus {

// One received remote track, with the stream that carries it.
struct JanusRemoteStream {
    qint64 feed = 0;
    QString display; // without any "#screen" ending
    QPointer<webrtc::MediaStream> stream;
    bool isVideo = false;
    bool isScreen = false;
    friend bool operator==(const JanusRemoteStream &, const JanusRemoteStream &) = default;
};

// A participant started (true) or stopped speaking.
struct JanusTalking {
    QString display;
    bool talking = false;
    friend bool operator==(const JanusTalking &, const JanusTalking &) = default;
};

// A link-quality warning of the gateway; `uplink`: the trouble is with what it receives from us.
struct ConnectionQualitySignal {
    bool uplink = false;
    friend bool operator==(const ConnectionQualitySignal &, const ConnectionQualitySignal &) = default;
};

// A screen could not be captured or published.
class ScreenShareUnsupportedError : public std::runtime_error {
public:
    explicit ScreenShareUnsupportedError(const QString &message)
        : std::runtime_error(toString(message).toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }
    QString toString() const { return toString(m_message); }

private:
    static QString toString(const QString &message)
    {
        return QStringLiteral("ScreenShareUnsupportedError(") + message + QLatin1Char(')');
    }
    QString m_message;
};

} // namespace vesk::janus

Q_DECLARE_METATYPE(vesk::janus::JanusRemoteStream)
Q_DECLARE_METATYPE(vesk::janus::JanusTalking)
Q_DECLARE_METATYPE(vesk::janus::ConnectionQualitySignal)
