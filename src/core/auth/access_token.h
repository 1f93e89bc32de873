#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace vesk {

// The access token's claims: who, in which workspace, until when, and whether it is a guest's.
// The signature is neither required nor checked here; the service checks it.
struct AccessToken {
    QString raw;
    QString userId;
    std::optional<QString> workspaceId;
    std::optional<QString> name;
    std::optional<QDateTime> expiresAt; // local time; absent: never expires
    bool isGuest = false;

    static std::optional<AccessToken> parse(const QString &raw);
    bool isExpired() const;
    bool isExpiredAt(const QDateTime &now) const;

    friend bool operator==(const AccessToken &, const AccessToken &) = default;
};

} // namespace vesk
