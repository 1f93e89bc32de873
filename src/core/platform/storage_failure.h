#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace vesk {

// A failure of the user's secret or credential storage (Secret Service, the device credential
// file, its sealing). `reason` says what went wrong in words fit for a log; it never carries a
// stored value.
class StorageFailure : public std::exception {
public:
    explicit StorageFailure(QString reason) : m_reason(std::move(reason)), m_what(m_reason.toUtf8()) { }

    const QString &reason() const { return m_reason; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_reason;
    QByteArray m_what;
};

} // namespace vesk
