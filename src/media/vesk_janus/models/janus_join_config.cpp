/*
 * Turns the ticket's TURN addresses into the single ICE server entry handed to WebRTC.
 */
#include "janus_join_config.h"

namespace vesk::janus {

QList<webrtc::IceServer> JanusJoinConfig::iceServers() const
{
    return {webrtc::IceServer{expandTurnUrls(turnUrls), username, credential}};
}

QStringList JanusJoinConfig::expandTurnUrls(const QStringList &urls)
{
    QStringList result;
    const auto append = [&result](const QString &url) {
        if (!result.contains(url))
            result << url;
    };
    for (const QString &url : urls) {
        const QString trimmed = url.trimmed();
        if (trimmed.isEmpty())
            continue;
        append(trimmed);
        // "turn:h:3478" is followed by "turn:h:3478?transport=tcp", and "turn:h?a=b" by
        // "turn:h?a=b&transport=tcp"; a "turns:" address, or one that already names its transport,
        // gets no variant.
        if (trimmed.startsWith(QLatin1String("turn:")) && !trimmed.contains(QLatin1String("transport="))) {
            const QChar separator = trimmed.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
            append(trimmed + separator + QStringLiteral("transport=tcp"));
        }
    }
    return result;
}

} // namespace vesk::janus
