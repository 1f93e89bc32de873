/*
 * Finishes with an empty list without asking a service, so callers await it as usual.
 */
#include "features/more/data/aucune_application.h"

namespace vesk {

QCoro::Task<QList<MoreApp>> AucuneApplication::fetchInstalledApps()
{
    co_return QList<MoreApp>();
}

} // namespace vesk
