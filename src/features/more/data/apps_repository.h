#pragma once

#include "features/more/data/more_app.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace vesk {

// The organisation's apps that open inside the client, and the catalogue of apps to add.
class AppsRepository {
public:
    virtual ~AppsRepository() = default;
    // Throws ApiFailure.
    virtual QCoro::Task<QList<MoreApp>> fetchInstalledApps() = 0;
    virtual QList<MoreApp> catalogue() const = 0;
};

} // namespace vesk
