/*
 * Searches a fixed list of apps and passes installs on to the store. search filters the full list,
 * not the previous results, so a shorter query brings apps back. Installed state is read from the
 * store.
 */
#include "features/more/application/app_catalogue.h"

#include "features/more/data/apps_store.h"

namespace vesk {

AppCatalogue::AppCatalogue(QList<MoreApp> apps, AppsStore &store, QObject *parent)
    : QObject(parent), m_apps(std::move(apps)), m_store(store)
{
    m_results.apply(m_apps);
}

QList<MoreApp> AppCatalogue::matching(const QList<MoreApp> &apps, const QString &query)
{
    const QString wanted = query.trimmed().toLower();
    // A blank query matches everything.
    if (wanted.isEmpty())
        return apps;
    QList<MoreApp> found;
    for (const MoreApp &app : apps) {
        if (app.name.toLower().contains(wanted) || app.publisher.toLower().contains(wanted))
            found.append(app);
    }
    return found;
}

void AppCatalogue::search(const QString &query)
{
    m_results.apply(matching(m_apps, query));
    emit resultsChanged();
}

bool AppCatalogue::isInstalled(const QString &id) const
{
    return m_store.isInstalled(id);
}

void AppCatalogue::install(const QString &id)
{
    for (const MoreApp &app : std::as_const(m_apps)) {
        if (app.id == id) {
            m_store.install(app);
            // The revision goes up before the signal, so handlers already read the new value. An
            // unknown id reaches neither step.
            ++m_revision;
            emit installedChanged();
            return;
        }
    }
}

} // namespace vesk
