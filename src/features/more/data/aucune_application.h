#pragma once

#include "features/more/data/apps_repository.h"

namespace vesk {

// The apps without a service: nothing installed, an empty catalogue.
class AucuneApplication final : public AppsRepository {
public:
    QCoro::Task<QList<MoreApp>> fetchInstalledApps() override;
    QList<MoreApp> catalogue() const override { return {}; }
};

} // namespace vesk
