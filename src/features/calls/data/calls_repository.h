#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

namespace vesk {

// The calls log as the meetings feed it.
class CallsRepository {
public:
    virtual ~CallsRepository() = default;
    // Records a call the user took part in; answers whether anything was recorded.
    virtual QCoro::Task<bool> record(QString localCallId, QDateTime joinedAt, QString meetingId) = 0;
};

// The service keeps the calls log itself from the call service's own records, so the client
// records nothing and says so.
class RemoteCallsRepository final : public CallsRepository {
public:
    QCoro::Task<bool> record(QString localCallId, QDateTime joinedAt, QString meetingId) override;
};

} // namespace vesk
