/*
 * Builds a complete sign-in stack against a loopback service for tests, with storage that can be
 * made to fail on demand. The session reports token changes through callbacks that start writes to
 * the in-memory stores, and the API clients share that session and one refresher. Those writes are
 * not awaited, so a test calls settle() before it looks at the stores. Members are destroyed in
 * reverse order, which keeps the service and the stores alive until their users are gone.
 */
#pragma once

// The sign-in machinery wired as the application wires it, over the loopback stand-in, an
// in-memory secure store and an in-memory device credential store.
#include "core/api/api_client.h"
#include "core/auth/access_token_relay.h"
#include "core/auth/app_token_client.h"
#include "core/auth/device_app_token_store.h"
#include "core/auth/identity_token_refresher.h"
#include "core/auth/pending_revocations_store.h"
#include "core/auth/refresh_token_store.h"
#include "core/auth/session.h"
#include "core/auth/session_close_deferral.h"
#include "core/platform/device_credential_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/storage_failure.h"
#include "identity_endpoints.h"
#include "standin_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace vesk::test {

// Device credentials kept in memory; `failure` makes every call fail, `locked` only those that
// need the sealing key (reads and writes of values), as a locked keyring does to the file store.
class MemoryCredentialStore final : public DeviceCredentialStore {
public:
    QHash<QString, QString> values;
    std::optional<QString> failure;
    bool locked = false;
    // Counts only the writes that went through; a failing or locked store leaves it unchanged.
    int writes = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Thrown inside a coroutine, the failure reaches the caller when it awaits the task, not
        // at the call itself.
        check();
        if (values.contains(key)) // nothing to open otherwise
            checkKey();
        const auto found = values.constFind(key);
        co_return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        check();
        checkKey();
        ++writes;
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        // Needs no sealing key, so a locked store can still drop values, and removing an absent
        // key is no error.
        check();
        values.remove(key);
        co_return;
    }

    QCoro::Task<> move(QString from, QString to) override
    {
        check();
        // The source is tested first: an absent one ends the move quietly, even if the target is
        // taken. A present source never overwrites an existing target, so moving a key onto itself
        // fails too. A locked store does not prevent a move.
        if (!values.contains(from))
            co_return;
        if (values.contains(to))
            throw StorageFailure(QStringLiteral("the target key is taken"));
        values.insert(to, values.take(from));
    }

private:
    void check() const
    {
        if (failure)
            throw StorageFailure(*failure);
    }
    void checkKey() const
    {
        if (locked)
            throw StorageFailure(QStringLiteral("secure store: the keyring is locked"));
    }
};

// The order of the members matters: the stores come before the objects that hold references to
// them. The callbacks keep `this`, so the rig has to stay where it was built.
struct AuthRig {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    InMemorySecureStore secrets;
    MemoryCredentialStore credentials;
    DeviceAppTokenStore deviceTokens{credentials, {std::chrono::milliseconds(1), std::chrono::milliseconds(1)}};
    PendingRevocationStore pending{secrets};
    SecureRefreshTokenStore refreshTokens{secrets};
    SecureAccessTokenRelay relay{secrets};
    // The first callback follows the refresh token and the second the access token for the relay.
    // A value is stored, and an empty optional erases what was stored.
    Session session{[this](const std::optional<QString> &token) {
                        if (token)
                            refreshTokens.ecrire(*token);
                        else
                            refreshTokens.effacer();
                    },
        [this](const std::optional<QString> &token) {
            if (token)
                relay.ecrire(*token);
            else
                relay.effacer();
        }};
    SessionCloseDeferral deferral;
    // Pointers, because these objects need the service's address, which is known only once it
    // listens.
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<ApiClient> anonymousIdentity;
    std::unique_ptr<AppTokenClient> exchangeClient;
    std::unique_ptr<IdentityTokenRefresher> refresher;
    std::unique_ptr<ApiClient> identityWithSession;
    std::unique_ptr<AppTokenClient> appTokens;
    std::unique_ptr<ApiClient> main;

    AuthRig()
    {
        if (!service.start())
            qFatal("the stand-in could not listen");
        identity = std::make_unique<standin::IdentityEndpoints>(service);
        config = std::make_unique<AppConfig>(service.apiBaseUrl().toString());
        const QString identityBase = *config->identityBaseUrl();
        const QString origin = *config->origin();
        // Has neither session nor refresher. The refresher exchanges tokens through this client,
        // so a refused exchange cannot start another refresh from within.
        anonymousIdentity = std::make_unique<ApiClient>(config->copyWithBase(identityBase));
        exchangeClient = std::make_unique<AppTokenClient>(anonymousIdentity->rawClient(), origin);
        refresher = std::make_unique<IdentityTokenRefresher>(
            session, deferral, deviceTokens, exchangeClient.get(), identityBase);
        identityWithSession
            = std::make_unique<ApiClient>(config->copyWithBase(identityBase), &session, refresher.get());
        // Unlike the exchange client above, this one goes through the session, so its requests can
        // trigger a refresh.
        appTokens = std::make_unique<AppTokenClient>(identityWithSession->rawClient(), origin);
        main = std::make_unique<ApiClient>(*config, &session, refresher.get());
    }

    // Storage work the session started must not outlive the stores it writes to.
    ~AuthRig() { settle(); }

    // Lets fire-and-forget storage work (the session's callbacks) finish.
    static void settle()
    {
        // Several short passes, because finishing one step may queue the next. Each handles events
        // for at most about 20 ms and returns early when none are pending, so work that takes
        // longer is not waited for.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

} // namespace vesk::test
