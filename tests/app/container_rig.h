#pragma once

#include "app/di/app_dependencies.h"
#include "core/api/api_client.h"
#include "core/auth/stored_session_note.h"
#include "core/platform/in_memory_secure_store.h"
#include "identity_endpoints.h"
#include "standin_service.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace vesk::test {

// The stand-in with its identity service, an in-memory secure store and a folder of its own (the
// device credential file and the preferences), and containers built over them from the
// environment, as start-up builds them.
struct ContainerRig {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    std::shared_ptr<InMemorySecureStore> secrets = std::make_shared<InMemorySecureStore>();
    QTemporaryDir folder;

    ContainerRig()
    {
        service.start();
        identity = std::make_unique<standin::IdentityEndpoints>(service);
        qputenv("VESK_API_BASE_URL", service.apiBaseUrl().toString().toUtf8());
    }
    ~ContainerRig() { qunsetenv("VESK_API_BASE_URL"); }

    std::unique_ptr<AppDependencies> container(bool detached = false)
    {
        return AppDependencies::fromEnvironment(
            AppDependencies::Options{detached, secrets, folder.path(), preferencesFile()});
    }

    QString preferencesFile() const { return folder.filePath(QStringLiteral("preferences.ini")); }
    // What the client notes beside a refresh token it stores.
    void noteStoredSession() const { StoredSessionNote(preferencesFile()).noteStored(); }

    // Lets the container's last requests end and the work they started run, before it goes.
    static void settle(AppDependencies &container)
    {
        QVERIFY(QTest::qWaitFor([&] { return container.apiClient().rawClient().requestsInFlight() == 0; }, 5000));
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace vesk::test
