/*
 * Turns a configured ICE server address into the URI form the ICE agent is given, and connection
 * states into their text names. An address is trimmed, cut at its first colon, stripped of leading
 * slashes and split from its query, then rebuilt according to its scheme. Input that cannot be
 * used gives nullopt instead of an exception. Nothing here keeps state, so calls may come in any
 * order.
 */
#include "webrtc_types.h"

#include <QUrl>

namespace vesk::webrtc {

namespace {

// "host:port?query" split into its address and its query.
std::pair<QString, QString> splitQuery(const QString &rest)
{
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    // Without a '?' the whole text is the address and the query is empty, as it also is for a bare
    // trailing '?'.
    if (question < 0)
        return {rest, {}};
    return {rest.left(question), rest.mid(question + 1)};
}

QString escaped(const QString &text)
{
    // Percent-encoding works on the UTF-8 bytes and yields ASCII only, so reading it back as
    // Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

std::optional<IceServerUri> iceServerUri(const QString &url, const QString &username, const QString &credential)
{
    const QString trimmed = url.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    // Rejects both a missing colon (-1) and an empty scheme (0), as in ":host".
    if (colon <= 0)
        return std::nullopt;
    const QString scheme = trimmed.left(colon).toLower();
    QString rest = trimmed.mid(colon + 1);
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    if (rest.isEmpty())
        return std::nullopt;
    const auto [address, query] = splitQuery(rest);
    // The STUN form carries neither the credentials nor the query.
    if (scheme == QLatin1String("stun") || scheme == QLatin1String("stuns"))
        return IceServerUri{IceServerUri::Kind::stun, QStringLiteral("stun://") + address};
    if (scheme != QLatin1String("turn") && scheme != QLatin1String("turns"))
        return std::nullopt;
    // The user name and credential may hold ':' or '@' (time-limited TURN users do): escaped,
    // the agent splits them correctly.
    QString uri = scheme + QStringLiteral("://") + escaped(username) + QLatin1Char(':') + escaped(credential)
        + QLatin1Char('@') + address;
    if (!query.isEmpty())
        uri += QLatin1Char('?') + query;
    return IceServerUri{IceServerUri::Kind::turn, uri};
}

QString stateName(IceConnectionState state)
{
    // With no default case, compilers can warn when a new enumerator lacks a name; a value outside
    // the enum falls through to a null string.
    switch (state) {
    case IceConnectionState::newState: return QStringLiteral("new");
    case IceConnectionState::checking: return QStringLiteral("checking");
    case IceConnectionState::connected: return QStringLiteral("connected");
    case IceConnectionState::completed: return QStringLiteral("completed");
    case IceConnectionState::failed: return QStringLiteral("failed");
    case IceConnectionState::disconnected: return QStringLiteral("disconnected");
    case IceConnectionState::closed: return QStringLiteral("closed");
    }
    return {};
}

QString stateName(PeerConnectionState state)
{
    switch (state) {
    case PeerConnectionState::newState: return QStringLiteral("new");
    case PeerConnectionState::connecting: return QStringLiteral("connecting");
    case PeerConnectionState::connected: return QStringLiteral("connected");
    case PeerConnectionState::disconnected: return QStringLiteral("disconnected");
    case PeerConnectionState::failed: return QStringLiteral("failed");
    case PeerConnectionState::closed: return QStringLiteral("closed");
    }
    return {};
}

// These names are hyphenated, so the enumerator names cannot stand in for them.
QString stateName(SignalingState state)
{
    switch (state) {
    case SignalingState::stable: return QStringLiteral("stable");
    case SignalingState::haveLocalOffer: return QStringLiteral("have-local-offer");
    case SignalingState::haveRemoteOffer: return QStringLiteral("have-remote-offer");
    case SignalingState::haveLocalPranswer: return QStringLiteral("have-local-pranswer");
    case SignalingState::haveRemotePranswer: return QStringLiteral("have-remote-pranswer");
    case SignalingState::closed: return QStringLiteral("closed");
    }
    return {};
}

QString stateName(IceGatheringState state)
{
    switch (state) {
    case IceGatheringState::newState: return QStringLiteral("new");
    case IceGatheringState::gathering: return QStringLiteral("gathering");
    // Gathering ends in "complete", whereas the ICE connection state is "completed"; the two are
    // not interchangeable when compared as text.
    case IceGatheringState::complete: return QStringLiteral("complete");
    }
    return {};
}

} // namespace vesk::webrtc
