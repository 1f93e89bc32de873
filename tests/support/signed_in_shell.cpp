#include "signed_in_shell.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/shell/root_application.h"
#include "core/auth/session.h"
#include "core/platform/in_memory_secure_store.h"
#include "identity_endpoints.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "standin_service.h"

namespace vesk {

void loadSampleWorld(
    standin::StandInService &service, standin::IdentityEndpoints &identity, standin::ChatEndpoints &chat)
{
    const QString sample = qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/support/sample");
    QString problem;
    // The chain stops at the first loader that fails, so the fatal message carries that loader's
    // problem.
    if (!standin::loadSampleData(service, sample, &problem) || !standin::loadSampleAccounts(identity, sample, &problem)
        || !standin::loadSampleChat(chat, service, sample, &problem))
        qFatal("sample data: %s", qPrintable(problem));
}

SignedInShell openSignedInShell(const standin::StandInService &service, standin::IdentityEndpoints &identity,
    const QString &folder, const QString &userId)
{
    SignedInShell shell;
    // The address is handed over through the environment and removed once the container is built,
    // so later reads do not find it.
    qputenv("VESK_API_BASE_URL", service.apiBaseUrl().toString().toUtf8());
    shell.container = AppDependencies::fromEnvironment(
        AppDependencies::Options{false, std::make_shared<InMemorySecureStore>(), folder});
    qunsetenv("VESK_API_BASE_URL");
    const auto [access, refresh] = identity.signIn(userId);
    shell.container->session().openWith(access, refresh);
    shell.container->demarrerPourLeMembre();
    shell.root = std::make_unique<RootApplication>(*shell.container, nullptr, false);
    shell.root->start();
    AppScope::instance().install(shell.root.get());
    // Only the two owning pointers change hands here; the root stays at its address, so the raw
    // pointer AppScope got remains valid.
    return shell;
}

} // namespace vesk
