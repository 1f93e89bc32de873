#pragma once

#include <QString>
#include <stdexcept>

namespace vesk::webrtc {

// A failure of the media engine: an element that cannot be made, a description refused, a
// capture that cannot start, a connection closed while an operation waited.
class WebRtcError : public std::runtime_error {
public:
    explicit WebRtcError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vesk::webrtc
