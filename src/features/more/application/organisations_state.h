#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// The names of the member's active organisations (the current one first) for the accounts
// section's organisation choice.
struct OrganisationsState {
    Q_GADGET
    QML_VALUE_TYPE(organisationsState)
    Q_PROPERTY(QStringList names MEMBER names)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(bool failed MEMBER failed)
    Q_PROPERTY(QString failureMessage READ failureText)
public:
    QStringList names;
    bool loading = true;
    bool failed = false;
    std::optional<QString> failureMessage;

    QString failureText() const { return failureMessage.value_or(QString()); }

    friend bool operator==(const OrganisationsState &, const OrganisationsState &) = default;
};

} // namespace vesk
