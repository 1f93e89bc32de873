#pragma once

#include "features/more/application/app_list_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class AppsStore;

// The browse module's catalogue: the apps offered, filtered by the typed query, and whether
// each is in the process's store of installed apps.
class AppCatalogue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the apps state holder")
    Q_PROPERTY(vesk::AppListModel *results READ results CONSTANT)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultsChanged)
    Q_PROPERTY(int installedRevision READ installedRevision NOTIFY installedChanged)
public:
    AppCatalogue(QList<MoreApp> apps, AppsStore &store, QObject *parent = nullptr);

    AppListModel *results() { return &m_results; }
    int resultCount() const { return int(m_results.rows().size()); }
    int installedRevision() const { return m_revision; }

    // The catalogue apps whose name or publisher holds the query (trimmed, any case), in
    // catalogue order; every app for an empty query.
    static QList<MoreApp> matching(const QList<MoreApp> &apps, const QString &query);

    Q_INVOKABLE void search(const QString &query);
    Q_INVOKABLE bool isInstalled(const QString &id) const;
    Q_INVOKABLE void install(const QString &id);

signals:
    void resultsChanged();
    void installedChanged();

private:
    QList<MoreApp> m_apps;
    AppsStore &m_store;
    AppListModel m_results;
    int m_revision = 0;
};

} // namespace vesk
