#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace vesk {
class ApiClient;
class ApiFailure;
} // namespace vesk

namespace vesk::meeting {

// The number of addresses an e-mail import took.
struct EmailImportResult {
    qint64 imported = 0;
    static EmailImportResult depuis(const QJsonObject &answer);
    friend bool operator==(const EmailImportResult &, const EmailImportResult &) = default;
};

enum class MeetingInviteFault { noValidAddress, tooLarge, rateLimited, forbidden, unavailable };

// Inviting people who are not in the meeting's channel yet: addresses imported in one batch, or a
// known person added as a member. Service failures come back as faults, never thrown.
class MeetingInviteRepository : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Exactly one side is present.
    using EmailOutcome = std::pair<std::optional<EmailImportResult>, std::optional<MeetingInviteFault>>;

    virtual QCoro::Task<EmailOutcome> inviteByEmail(QString channelId, QStringList addresses) = 0;
    // Nothing on success.
    virtual QCoro::Task<std::optional<MeetingInviteFault>> addMember(QString channelId, QString userId) = 0;
};

class RemoteMeetingInviteRepository final : public MeetingInviteRepository {
    Q_OBJECT
public:
    static constexpr int maxAddresses = 500;

    explicit RemoteMeetingInviteRepository(ApiClient &api, QObject *parent = nullptr);

    QCoro::Task<EmailOutcome> inviteByEmail(QString channelId, QStringList addresses) override;
    QCoro::Task<std::optional<MeetingInviteFault>> addMember(QString channelId, QString userId) override;

    // The addresses as they are sent: trimmed, blank ones and repeats dropped, given order kept.
    // An entry holding a line break is no address, and would become several lines of the batch.
    static QStringList usableAddresses(const QStringList &addresses);
    static MeetingInviteFault faute(const ApiFailure &failure);

private:
    ApiClient &m_api;
};

} // namespace vesk::meeting
