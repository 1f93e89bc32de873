#pragma once

#include <QString>
#include <QStringList>

namespace vesk::webrtc::sdp {

// The media sections of an SDP, each as its lines (the "m=" line first).
QList<QStringList> mediaSections(const QString &sdp);

// The "a=mid" of the media section at `index` (empty when there is none).
QString midAt(const QString &sdp, int index);

// The stream id of the "a=msid" line of the media section whose mid is `mid` (empty when the
// section names no stream, or names "-").
QString streamIdOf(const QString &sdp, const QString &mid);

} // namespace vesk::webrtc::sdp
