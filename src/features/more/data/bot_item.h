#pragma once

#include <QJsonObject>
#include <QStringList>
#include <optional>

namespace vesk {

// One bot of the member's workspace: a service account that automates a channel.
struct BotItem {
    QString id; // never empty
    QString name; // "" when the service gives none
    QStringList scopes;
    QStringList features;

    // The bot an object of the service describes; none without an "id" whose text is not
    // empty. Numeric identifiers keep their text form; lists that are not arrays read as empty.
    static std::optional<BotItem> depuis(const QJsonObject &object);

    friend bool operator==(const BotItem &, const BotItem &) = default;
};

} // namespace vesk
