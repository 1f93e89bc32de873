#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// A message waiting to be sent later, as the scheduled messages dialog lists it.
struct ScheduledEntry {
    Q_GADGET
    QML_VALUE_TYPE(scheduledEntry)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QDateTime scheduledFor MEMBER scheduledFor)
    // Why the last attempt failed; "" when none did.
    Q_PROPERTY(QString lastError MEMBER lastError)
public:
    QString id;
    QString body;
    QDateTime scheduledFor;
    QString lastError;

    friend bool operator==(const ScheduledEntry &, const ScheduledEntry &) = default;
};

} // namespace vesk
