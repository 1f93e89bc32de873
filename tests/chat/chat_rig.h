#pragma once

#include "chat_endpoints.h"
#include "core/api/api_client.h"
#include "core/auth/session.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/common/data/directory_cache.h"
#include "features/common/data/directory_repository.h"
#include "identity_endpoints.h"
#include "realtime_endpoint.h"
#include "standin_service.h"

#include <QCoro/QCoroTimer>
#include <memory>

namespace vesk::test {

// The directory as the chat service knows its people.
class StandInPeople final : public DirectoryRepository {
public:
    // A copy of who the service knows now: a member's client may outlive the service.
    explicit StandInPeople(const standin::ChatEndpoints &chat) : m_people(chat.people) { }
    QCoro::Task<QHash<QString, Person>> resolve(QStringList ids) override
    {
        QHash<QString, Person> found;
        for (const QString &id : ids) {
            if (const auto it = m_people.constFind(id); it != m_people.cend())
                found.insert(id, Person{id, it->name()});
        }
        co_return found;
    }
    QCoro::Task<QList<Person>> search(QString, int) override { co_return QList<Person>(); }

private:
    QHash<QString, standin::ChatPerson> m_people;
};

// One member signed in to the stand-in: session, REST client, chat repository, and on demand the
// live link.
struct ChatMember {
    std::unique_ptr<StandInPeople> people;
    std::unique_ptr<DirectoryCache> directory;
    Session session;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<RemoteChatRepository> repository;
    std::unique_ptr<StompVeskEventStream> stream;
};

// Keeps a member's clients until the process ends: an HTTP client must not go while one of its
// requests can still resume.
inline void retire(std::unique_ptr<ChatMember> member)
{
    static std::vector<std::unique_ptr<ChatMember>> retired;
    if (!member)
        return;
    member->stream->dispose();
    retired.push_back(std::move(member));
}

// The chat service with its identity side: members "u-ada" and "u-bo" (and "u-cy") share the
// group "c1" and the conversation "c2"; "c3" is Ada and Cy's.
struct ChatRig {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    std::unique_ptr<standin::ChatEndpoints> chat;

    ChatRig()
    {
        service.start();
        identity = std::make_unique<standin::IdentityEndpoints>(service);
        chat = std::make_unique<standin::ChatEndpoints>(service, *identity);
        for (const auto &[id, first] : {std::pair{"u-ada", "Ada"}, {"u-bo", "Bo"}, {"u-cy", "Cy"}})
            chat->people.insert(QString::fromLatin1(id),
                standin::ChatPerson{QString::fromLatin1(id), QString::fromLatin1(first), QStringLiteral("Test"), {}});
        const QString ada = QStringLiteral("u-ada"), bo = QStringLiteral("u-bo"), cy = QStringLiteral("u-cy");
        chat->addChannel(QStringLiteral("c1"), QStringLiteral("PRIVATE"), QStringLiteral("general"), {ada, bo, cy});
        chat->addChannel(QStringLiteral("c2"), QStringLiteral("DIRECT"), QString(), {ada, bo});
        chat->addChannel(QStringLiteral("c3"), QStringLiteral("DIRECT"), QString(), {ada, cy});
    }

    std::unique_ptr<ChatMember> member(
        const QString &userId, std::chrono::milliseconds receiveTimeout = std::chrono::seconds(10))
    {
        auto member = std::make_unique<ChatMember>();
        member->people = std::make_unique<StandInPeople>(*chat);
        member->directory = std::make_unique<DirectoryCache>(*member->people);
        member->session.open(identity->newAccessToken(userId));
        const AppConfig config
            = AppConfig(service.apiBaseUrl().toString()).copyWithTimeouts(std::chrono::seconds(5), receiveTimeout);
        member->client = std::make_unique<ApiClient>(config, &member->session);
        Session *session = &member->session;
        member->repository = std::make_unique<RemoteChatRepository>(
            *member->client, [session] { return session->userId(); }, member->directory.get());
        RealtimeTimings timings;
        timings.backoffUnit = std::chrono::milliseconds(50);
        member->stream = std::make_unique<StompVeskEventStream>(config, nullptr, &member->session, timings);
        return member;
    }

    standin::ChatChannel &channel(const QString &id) { return *chat->channel(id); }

    // Client ids of the channel's messages at the service, in order.
    QStringList clientIdsAt(const QString &channelId)
    {
        QStringList ids;
        for (const standin::ChatMessageRecord &message : channel(channelId).messages)
            ids.append(message.clientId);
        return ids;
    }
};

// A wait between attempts that records what was asked and takes no time.
struct FakeClock {
    QList<std::chrono::milliseconds> waits;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> wait()
    {
        return [this](std::chrono::milliseconds delay) { return record(&waits, delay); };
    }
    static QCoro::Task<> record(QList<std::chrono::milliseconds> *waits, std::chrono::milliseconds delay)
    {
        waits->append(delay);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
};

} // namespace vesk::test
