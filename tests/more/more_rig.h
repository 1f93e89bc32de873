#pragma once

#include "core/api/api_client.h"
#include "core/auth/session.h"
#include "identity_endpoints.h"
#include "more_endpoints.h"
#include "standin_service.h"

#include <memory>
#include <vector>

namespace vesk::test {

// The More area of the stand-in with its identity side, the sample apps and organisations, and
// Ada signed in: her session and the main API client over it.
struct MoreRig {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    std::unique_ptr<standin::MoreEndpoints> more;
    std::unique_ptr<Session> session;
    std::unique_ptr<ApiClient> client;

    MoreRig()
    {
        service.start();
        identity = std::make_unique<standin::IdentityEndpoints>(service);
        more = std::make_unique<standin::MoreEndpoints>(service, *identity);
        more->seedSample();
        session = std::make_unique<Session>();
        session->open(identity->newAccessToken(QStringLiteral("u-ada")));
        client = std::make_unique<ApiClient>(AppConfig(service.apiBaseUrl().toString())
                                                 .copyWithTimeouts(std::chrono::seconds(5), std::chrono::seconds(10)),
            session.get());
    }

    ~MoreRig()
    {
        // A client must not go while one of its requests can still resume: kept to the end.
        static std::vector<std::unique_ptr<ApiClient>> kept;
        kept.push_back(std::move(client));
        static std::vector<std::unique_ptr<Session>> sessions;
        sessions.push_back(std::move(session));
    }

    // Requests of `method` to `pattern` under "/api/v1".
    QList<standin::Request> sent(const QByteArray &method, const QString &pattern) const
    {
        return service.requestsTo(method, QStringLiteral("/api/v1") + pattern);
    }

    // The next request of `method` to `pattern` is answered with this body as it is.
    void answerOnce(const QByteArray &method, const QString &pattern, const QByteArray &json, int status = 200)
    {
        service.script(
            method, QStringLiteral("/api/v1") + pattern, {standin::Reply::text(json, status, "application/json")});
    }

    standin::BotRecord &addBot(const QString &id, const QString &name, const QString &workspace = {})
    {
        more->bots.append(
            standin::BotRecord{id, workspace.isEmpty() ? identity->defaultWorkspace : workspace, name, {}, {}, {}});
        return more->bots.last();
    }
};

} // namespace vesk::test
