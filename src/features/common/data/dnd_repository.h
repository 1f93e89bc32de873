#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <optional>

namespace vesk {

class ApiClient;

// The member's do-not-disturb period.
struct DndStatus {
    bool active = false;
    std::optional<QDateTime> until; // local time; absent: until lifted

    // Active, with an end that is not after `moment`.
    bool estPerime(const QDateTime &moment) const { return active && until && *until <= moment; }

    friend bool operator==(const DndStatus &, const DndStatus &) = default;
};

class DndRepository {
public:
    virtual ~DndRepository() = default;
    // The period as the service has it; inactive when the service fails.
    virtual QCoro::Task<DndStatus> fetch() = 0;
    // Starts a period until `until`; false when the service refused or failed.
    virtual QCoro::Task<bool> activer(QDateTime until) = 0;
    // Lifts the period; false when the service refused or failed.
    virtual QCoro::Task<bool> lever() = 0;
};

class RemoteDndRepository final : public DndRepository {
public:
    explicit RemoteDndRepository(ApiClient &client);

    QCoro::Task<DndStatus> fetch() override;
    QCoro::Task<bool> activer(QDateTime until) override;
    QCoro::Task<bool> lever() override;

private:
    ApiClient &m_client;
};

} // namespace vesk
