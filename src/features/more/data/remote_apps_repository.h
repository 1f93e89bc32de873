#pragma once

#include "features/more/data/apps_repository.h"

#include <optional>

namespace vesk {

class ApiClient;

// The organisation's installed apps over the main API client (GET "/apps?organizationId="),
// kept only when the client has a route for them; the catalogue is empty.
class RemoteAppsRepository final : public AppsRepository {
public:
    RemoteAppsRepository(ApiClient &client, std::optional<QString> organizationId)
        : m_client(client), m_organizationId(std::move(organizationId))
    {
    }

    // Without an organisation nothing is asked and nothing is installed; "data" that is not a
    // list is malformed.
    QCoro::Task<QList<MoreApp>> fetchInstalledApps() override;
    QList<MoreApp> catalogue() const override { return {}; }

    std::optional<QString> organizationId() const { return m_organizationId; }

    // The route of the client that opens a known app ("drive": "/files"); none for the others.
    static std::optional<QString> routeOf(const QString &appId);
    // The glyph an "iconKey" chooses: "files", "admin", "audit", else the generic app's.
    static int glyphOf(const QString &iconKey);

private:
    ApiClient &m_client;
    std::optional<QString> m_organizationId;
};

} // namespace vesk
