/*
 * Gives gateway errors their text and describes a caught exception for the log, trying the known
 * types by dynamic_cast before falling back to what().
 */
#include "janus_error.h"

#include "core/api/api_failure.h"
#include "media/vesk_webrtc/webrtc_error.h"

namespace vesk::janus {

// what() returns the UTF-8 copy made here, while toString() builds the same text again from the
// stored code and reason; a change of format has to be made in both.
JanusError::JanusError(int code, const QString &reason)
    : std::runtime_error(QStringLiteral("JanusError(code=%1, reason=%2)").arg(code).arg(reason).toStdString()),
      m_code(code),
      m_reason(reason)
{
}

QString JanusError::toString() const
{
    return QStringLiteral("JanusError(code=%1, reason=%2)").arg(m_code).arg(m_reason);
}

QString describeFailure(const std::exception &failure)
{
    if (const auto *api = dynamic_cast<const ApiFailure *>(&failure)) {
        QString text = api->toString();
        // The cause is optional and must be checked before it is read.
        if (api->cause())
            text += QStringLiteral(" ") + *api->cause();
        return text;
    }
    if (const auto *gateway = dynamic_cast<const JanusError *>(&failure))
        return gateway->toString();
    if (const auto *state = dynamic_cast<const JanusStateError *>(&failure))
        return state->message();
    if (const auto *format = dynamic_cast<const JanusFormatError *>(&failure))
        return format->message();
    if (const auto *engine = dynamic_cast<const webrtc::WebRtcError *>(&failure))
        return engine->message();
    return QString::fromUtf8(failure.what());
}

} // namespace vesk::janus
