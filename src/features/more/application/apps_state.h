#pragma once

#include "features/more/data/more_app.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// The apps view's state: the installed apps that open in the client, whether a load runs, and
// whether the last load failed with its message.
struct AppsState {
    Q_GADGET
    QML_VALUE_TYPE(appsState)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(bool failed MEMBER failed)
    Q_PROPERTY(QString failureMessage READ failureText)
    Q_PROPERTY(int count READ count)
public:
    QList<MoreApp> apps;
    bool loading = true;
    bool failed = false;
    std::optional<QString> failureMessage;

    int count() const { return int(apps.size()); }
    QString failureText() const { return failureMessage.value_or(QString()); }

    friend bool operator==(const AppsState &, const AppsState &) = default;
};

} // namespace vesk
