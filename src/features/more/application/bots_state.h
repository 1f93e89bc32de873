#pragma once

#include "features/more/data/bot_created.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// Which operation the failure shown comes from; each has its own text when the failure has no
// message of its own.
namespace bots_failure_enum {
Q_NAMESPACE
QML_NAMED_ELEMENT(BotsFailure)
enum Value { None, Load, Create };
Q_ENUM_NS(Value)
} // namespace bots_failure_enum
namespace BotsFailure = bots_failure_enum;

// The Integrations page's state: the bots (newest first after a creation), whether a first load
// runs, the last failure, and the bot just created with its one-time token.
struct BotsState {
    Q_GADGET
    QML_VALUE_TYPE(botsState)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(int count READ count)
    Q_PROPERTY(int failure READ failureValue)
    Q_PROPERTY(QString failureMessage READ failureText)
    Q_PROPERTY(bool hasCreated READ hasCreated)
public:
    QList<BotItem> bots;
    bool loading = false;
    BotsFailure::Value failure = BotsFailure::None;
    std::optional<QString> failureMessage; // the failure's own message, none without one
    std::optional<BotCreated> created;

    int count() const { return int(bots.size()); }
    int failureValue() const { return failure; }
    QString failureText() const { return failureMessage.value_or(QString()); }
    bool hasCreated() const { return created.has_value(); }

    friend bool operator==(const BotsState &, const BotsState &) = default;
};

} // namespace vesk
