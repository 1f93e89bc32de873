/*
 * Chooses the data source for each part of the More area. Without a container the caller gets a
 * shared empty implementation; with one, each call builds a new repository over the container's
 * API client, given the workspace in the session's token where it needs one.
 */
#include "app/di/more_repositories.h"

#include "app/di/app_dependencies.h"
#include "core/auth/session.h"
#include "features/more/data/aucun_bot.h"
#include "features/more/data/aucune_application.h"
#include "features/more/data/aucune_organisation.h"
#include "features/more/data/remote_apps_repository.h"
#include "features/more/data/remote_bots_repository.h"
#include "features/more/data/remote_organisations_repository.h"

namespace vesk {

namespace {

// Empty in two cases: the session holds no token, or its token names no workspace.
std::optional<QString> workspaceOf(const AppDependencies &container)
{
    const std::optional<AccessToken> token = container.session().token();
    return token ? token->workspaceId : std::nullopt;
}

} // namespace

std::shared_ptr<BotsRepository> botsRepositoryFor(const AppDependencies *container)
{
    static const auto none = std::make_shared<AucunBot>();
    if (!container)
        return none;
    return std::make_shared<RemoteBotsRepository>(container->apiClient());
}

std::shared_ptr<AppsRepository> appsRepositoryFor(const AppDependencies *container)
{
    static const auto none = std::make_shared<AucuneApplication>();
    if (!container)
        return none;
    return std::make_shared<RemoteAppsRepository>(container->apiClient(), workspaceOf(*container));
}

std::shared_ptr<OrganisationsRepository> organisationsRepositoryFor(const AppDependencies *container)
{
    static const auto none = std::make_shared<AucuneOrganisation>();
    if (!container)
        return none;
    const std::optional<QString> current = workspaceOf(*container);
    // Undefined is distinct from both null and an empty string in QJsonValue, so a missing
    // workspace cannot be mistaken for one with an empty id.
    return std::make_shared<RemoteOrganisationsRepository>(
        container->apiClient(), current ? QJsonValue(*current) : QJsonValue(QJsonValue::Undefined));
}

} // namespace vesk
