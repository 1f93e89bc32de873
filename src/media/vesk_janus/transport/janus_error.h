#pragma once

#include <QString>
#include <stdexcept>

namespace vesk::janus {

// A refusal the gateway reported in a reply ("janus": "error").
class JanusError : public std::runtime_error {
public:
    JanusError(int code, const QString &reason);

    int code() const { return m_code; } // -1 when the reply carried none
    QString reason() const { return m_reason; } // "unknown" when the reply carried none
    // "JanusError(code=458, reason=No such session)"
    QString toString() const;

private:
    int m_code;
    QString m_reason;
};

// An operation asked at the wrong time (before `join`, for a session the transport does not
// know).
class JanusStateError : public std::runtime_error {
public:
    explicit JanusStateError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A reply of the gateway that lacks what the protocol promises (an id that is not a number).
class JanusFormatError : public std::runtime_error {
public:
    explicit JanusFormatError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The text of any failure of the media layer for logs (never carries a request's address).
QString describeFailure(const std::exception &failure);

} // namespace vesk::janus
