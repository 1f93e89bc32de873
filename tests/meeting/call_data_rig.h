#pragma once

// The call service's stand-in with three members (Ada organises, Bo and Cy attend) and the
// clients each of them would hold.
#include "call_endpoints.h"
#include "chat_endpoints.h"
#include "core/api/api_client.h"
#include "core/auth/session.h"
#include "features/meeting/data/meeting_target.h"
#include "identity_endpoints.h"
#include "standin_service.h"

#include <QJsonObject>
#include <QTest>
#include <map>
#include <memory>

namespace vesk::test {

// A failure of the call service, its code where the client reads service codes.
inline standin::Reply coded(int status, const QString &code)
{
    return standin::Reply::envelope(
        status, QJsonObject{{QStringLiteral("meta"), QJsonObject{{QStringLiteral("errorCode"), code}}}});
}
inline standin::Reply coded(int status, const char *code)
{
    return coded(status, QString::fromLatin1(code));
}

// A meeting route that names the conversation carrying the call.
inline meeting::MeetingTarget conversationTarget(const QString &channelId)
{
    meeting::MeetingTarget target;
    // The channel id serves as the meeting id, and the kind tells that it names a conversation.
    target.meetingId = channelId;
    target.kind = meeting::MeetingTargetKind::conversation;
    return target;
}

// Both clients are given a plain pointer to the session, so it is declared first and destroyed
// last.
struct Member {
    std::unique_ptr<Session> session;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<ApiClient> calendar;
};

struct CallDataRig {
    // Each endpoint set is built from those above it, so this order must stay; members comes last
    // and is destroyed first, before the service its clients talk to.
    standin::StandInService service;
    standin::IdentityEndpoints identity{service};
    standin::ChatEndpoints chat{service, identity};
    standin::CallEndpoints calls{service, identity, chat};
    std::map<QString, Member> members;

    CallDataRig()
    {
        // The base URL below is read from the running service, so no client could be made without
        // it.
        if (!service.start())
            qFatal("the stand-in did not start");
        for (const auto &[id, first] : {std::pair{"u-ada", "Ada"}, {"u-bo", "Bo"}, {"u-cy", "Cy"}}) {
            const QString userId = QLatin1String(id);
            chat.people.insert(userId,
                standin::ChatPerson{userId, QLatin1String(first), QStringLiteral("Test"),
                    QString::fromLatin1(first).toLower() + QStringLiteral("@x.test")});
            Member member;
            member.session = std::make_unique<Session>();
            const auto [access, refresh] = identity.signIn(userId);
            member.session->openWith(access, refresh);
            const AppConfig config(service.apiBaseUrl().toString());
            member.api = std::make_unique<ApiClient>(config, member.session.get());
            member.calendar = std::make_unique<ApiClient>(
                config.copyWithBase(service.apiBaseUrl().toString() + QStringLiteral("/calendar")),
                member.session.get());
            // The unique pointers are moved, so the session address given to the clients stays the
            // same.
            members.emplace(userId, std::move(member));
        }
        chat.addChannel(QStringLiteral("c-meet"), QStringLiteral("EVENT"), QStringLiteral("Weekly sync"),
            {QStringLiteral("u-ada"), QStringLiteral("u-bo"), QStringLiteral("u-cy")});
    }

    ApiClient &api(const char *userId) { return *members[QLatin1String(userId)].api; }
    ApiClient &calendar(const char *userId) { return *members[QLatin1String(userId)].calendar; }
};

} // namespace vesk::test
