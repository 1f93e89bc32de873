#pragma once

#include <memory>

namespace vesk {

class AppDependencies;
class AppsRepository;
class BotsRepository;
class OrganisationsRepository;

// The More area's repositories for a container, or for none (screens shown without one): the
// empty implementations without a container, else the service's over its main client. The
// workspace of the access token held at that moment names the organisation of the apps and the
// current organisation; it does not follow later changes of the token.
std::shared_ptr<BotsRepository> botsRepositoryFor(const AppDependencies *container);
std::shared_ptr<AppsRepository> appsRepositoryFor(const AppDependencies *container);
std::shared_ptr<OrganisationsRepository> organisationsRepositoryFor(const AppDependencies *container);

} // namespace vesk
