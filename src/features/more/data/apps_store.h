#pragma once

#include "features/more/data/more_app.h"

#include <QList>

namespace vesk {

// The installed catalogue apps of the process, seeded with the suite of eight; held in memory,
// never persisted, nothing ever removed.
class AppsStore {
public:
    static AppsStore &instance();

    const QList<MoreApp> &apps() const { return m_apps; }
    bool isInstalled(const QString &id) const;
    // Appends the app unless one with its identifier is there already.
    void install(const MoreApp &app);

private:
    AppsStore();
    QList<MoreApp> m_apps;
};

} // namespace vesk
