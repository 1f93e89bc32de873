#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

namespace vesk {

class ApiClient;

// A custom status message.
struct CustomStatus {
    QString statusText; // never empty
    std::optional<QString> emoji;
    std::optional<QDateTime> clearAfter;

    friend bool operator==(const CustomStatus &, const CustomStatus &) = default;
};

class CustomStatusRepository {
public:
    virtual ~CustomStatusRepository() = default;
    // Anybody's status; none when they have none or the service fails.
    virtual QCoro::Task<std::optional<CustomStatus>> fetchFor(QString userId) = 0;
    virtual QCoro::Task<std::optional<CustomStatus>> fetchMine() = 0;
    // Sets the member's status (a blank text clears it). Fails with ApiFailure.
    virtual QCoro::Task<> set(QString text, std::optional<QDateTime> clearAfter) = 0;
    // Clears the member's status. Fails with ApiFailure.
    virtual QCoro::Task<> clear() = 0;
};

class RemoteCustomStatusRepository final : public CustomStatusRepository {
public:
    static constexpr qsizetype kMaxLength = 100; // UTF-16 units, cut on whole characters

    explicit RemoteCustomStatusRepository(ApiClient &client);

    QCoro::Task<std::optional<CustomStatus>> fetchFor(QString userId) override;
    QCoro::Task<std::optional<CustomStatus>> fetchMine() override;
    QCoro::Task<> set(QString text, std::optional<QDateTime> clearAfter) override;
    QCoro::Task<> clear() override;

private:
    QCoro::Task<std::optional<CustomStatus>> fetchAt(QString path);

    ApiClient &m_client;
};

} // namespace vesk
