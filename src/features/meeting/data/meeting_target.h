#pragma once

#include "core/models/people.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {
class ApiClient;
class CalendarRepository;
class ChatStore;
class MeetingStore;
class RemoteChatRepository;
struct MeetingItem;
} // namespace vesk

namespace vesk::meeting {

// What a meeting route's identifier names; the order is relied on.
enum class MeetingTargetKind { meeting, conversation, meetNow, directCall, unknown };

// A meeting route's identifier classified from what this client holds, with what the screens
// show before the call exists and where leaving leads.
struct MeetingTarget {
    QString meetingId;
    MeetingTargetKind kind = MeetingTargetKind::unknown;
    std::optional<QString> title;
    QList<Person> people;
    QString returnRoute;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    bool isAllDay = false;

    // Synchronous, from the chat store and the meeting store only; never fails.
    static MeetingTarget resolve(
        const QString &meetingId, const ChatStore &chats, const MeetingStore &meetings, const QString &ownUserId);
    friend bool operator==(const MeetingTarget &, const MeetingTarget &) = default;
};

enum class MeetingChannelFailure { noPeer, noOnlineMeeting, notFound, unavailable };

// Exactly one of channelId and failure is present.
struct MeetingChannelResolution {
    std::optional<QString> channelId;
    std::optional<MeetingChannelFailure> failure;
    QList<Person> people;
    friend bool operator==(const MeetingChannelResolution &, const MeetingChannelResolution &) = default;
};

struct MeetingLink {
    QString number; // 6 to 20 digits
    std::optional<QString> passcode;
    friend bool operator==(const MeetingLink &, const MeetingLink &) = default;
};

// The first meeting web link (".../meet/<digits>[?p=<passcode>]") in a text.
std::optional<MeetingLink> meetingLinkIn(const std::optional<QString> &text);
// The link a calendar meeting carries: its online meeting number, else one in its location, else
// one in its description.
std::optional<MeetingLink> meetingLinkOf(const MeetingItem &meeting);

// Turns a target into the chat channel that hosts its call; never throws.
class MeetingChannelResolver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<MeetingChannelResolution> resolve(MeetingTarget target, std::optional<QString> meetNowName) = 0;
};

class RemoteMeetingChannelResolver final : public MeetingChannelResolver {
    Q_OBJECT
public:
    // The direct-call search reads at most this many pages of `pageSize` channels.
    static constexpr int maxPages = 25;
    static constexpr int pageSize = 200;
    static constexpr int meetNowNameLength = 50;

    RemoteMeetingChannelResolver(ApiClient &api, RemoteChatRepository &chat, CalendarRepository &calendar,
        std::shared_ptr<const MeetingStore> meetings, std::function<QDateTime()> clock = {}, QObject *parent = nullptr);

    QCoro::Task<MeetingChannelResolution> resolve(MeetingTarget target, std::optional<QString> meetNowName) override;

    // "<name> – DD/MM HH:MM:SS" from the first 50 characters of the trimmed name; nothing when blank.
    static std::optional<QString> meetNowChannelName(const std::optional<QString> &name, const QDateTime &now);

private:
    QCoro::Task<MeetingChannelResolution> roadOf(MeetingTarget target, std::optional<QString> meetNowName);
    QCoro::Task<MeetingChannelResolution> calendarRoad(QString meetingId);
    QCoro::Task<MeetingChannelResolution> meetNowRoad(std::optional<QString> name);
    QCoro::Task<MeetingChannelResolution> directCallRoad(MeetingTarget target);
    QCoro::Task<MeetingChannelResolution> unknownRoad(QString meetingId);

    ApiClient &m_api;
    RemoteChatRepository &m_chat;
    CalendarRepository &m_calendar;
    std::shared_ptr<const MeetingStore> m_meetings;
    std::function<QDateTime()> m_clock;
};

} // namespace vesk::meeting
