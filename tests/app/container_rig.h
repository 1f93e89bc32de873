#pragma once

#include "app/di/app_dependencies.h"
#include "chat_endpoints.h"
#include "core/api/api_client.h"
#include "core/auth/stored_session_note.h"
#include "core/platform/in_memory_secure_store.h"
#include "identity_endpoints.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "standin_service.h"
#include "test_main.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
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

    // The sample world that scripts/run serves: its people and their conversations.
    bool loadSampleWorld(standin::ChatEndpoints &chat, QString *problem)
    {
        const QString sample = qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/support/sample");
        return standin::loadSampleData(service, sample, problem)
            && standin::loadSampleChat(chat, service, sample, problem);
    }

    // A refresh token of `user` in the secure store, as a previous sign-in left it.
    void storeRefreshTokenOf(const QString &user)
    {
        secrets->values.insert(secure_keys::refreshToken, identity->signIn(user).second);
    }

    QString preferencesFile() const { return folder.filePath(QStringLiteral("preferences.ini")); }
    // What the client notes beside a refresh token it stores.
    void noteStoredSession() const { StoredSessionNote(preferencesFile()).noteStored(); }

    // An engine with the application's main window loaded, as start-up makes it (any QML warning
    // fails the test); the window is its first root object.
    static std::unique_ptr<QQmlApplicationEngine> mainWindowEngine()
    {
        auto engine = std::make_unique<QQmlApplicationEngine>();
        failOnQmlWarnings(engine.get());
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/Main.qml")));
        return engine;
    }
    static QQuickWindow *mainWindow(QQmlApplicationEngine &engine)
    {
        return qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    }

    // Lets the container's last requests end and the work they started run, before it goes.
    static void settle(AppDependencies &container)
    {
        QVERIFY(QTest::qWaitFor([&] { return container.apiClient().rawClient().requestsInFlight() == 0; }, 5000));
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace vesk::test
