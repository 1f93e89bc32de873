/*
 * Asks the service for the organisation's apps and keeps those the client can open. Each object of
 * the answer passes through `routeOf`, which decides whether it stays, then `glyphOf`, which only
 * picks its icon.
 */
#include "features/more/data/remote_apps_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/json_read.h"
#include "features/more/data/app_glyphs.h"

#include <QJsonArray>

namespace vesk {

std::optional<QString> RemoteAppsRepository::routeOf(const QString &appId)
{
    if (appId == QLatin1String("drive"))
        return QStringLiteral("/files");
    return std::nullopt;
}

int RemoteAppsRepository::glyphOf(const QString &iconKey)
{
    if (iconKey == QLatin1String("files"))
        return app_glyphs::files;
    if (iconKey == QLatin1String("admin"))
        return app_glyphs::admin;
    if (iconKey == QLatin1String("audit"))
        return app_glyphs::audit;
    // An unknown or missing key costs an app its own icon, not its place in the list.
    return app_glyphs::generic;
}

QCoro::Task<QList<MoreApp>> RemoteAppsRepository::fetchInstalledApps()
{
    if (!m_organizationId || m_organizationId->isEmpty())
        co_return QList<MoreApp>();
    const QString path = QStringLiteral("/apps");
    const QueryParams query{{QStringLiteral("organizationId"), *m_organizationId}};
    const QJsonObject answer = co_await m_client.getJson(path, query);
    const QJsonValue data = answer.value(QLatin1String("data"));
    // A missing "data" reads as undefined, which is no array either, so it fails here instead of
    // passing for an empty list.
    if (!data.isArray())
        throw ApiFailure(ApiFailureKind::malformed).withCause(QStringLiteral("apps: no \"data\" list"));
    QList<MoreApp> apps;
    for (const QJsonValue &element : data.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        const QString id = json::textOf(object, "id");
        const std::optional<QString> route = routeOf(id);
        // For example, "drive" gets "/files" and is kept, while "crm" or an empty identifier has
        // no route and is skipped without failing the rest.
        if (!route)
            continue;
        // The publisher stays empty: it is not read from the answer.
        apps.append(
            MoreApp{id, json::textOf(object, "name"), QString(), glyphOf(json::textOf(object, "iconKey")), route});
    }
    co_return apps;
}

} // namespace vesk
