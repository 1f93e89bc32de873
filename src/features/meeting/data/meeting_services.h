#pragma once

#include <memory>

namespace vesk {
class ApiClient;
class CalendarRepository;
class CallsRepository;
class RemoteChatRepository;
} // namespace vesk

namespace vesk::meeting {

class BreakoutRepository;
class CallRecorder;
class CallSessionRepository;
class MeetingChannelResolver;
class MeetingInviteRepository;
class MeetingTarget;

// What the meetings of a process share, made once by the container over its main and calendar
// clients: the call session, breakout and invitation repositories, the calendar read and the
// calls-log hook. A channel resolver is made per meeting (`makeResolver`).
class MeetingServices {
public:
    MeetingServices(ApiClient &api, ApiClient &calendarApi, RemoteChatRepository &chat);
    ~MeetingServices();

    CallSessionRepository &callSessionRepository() const { return *m_callSession; }
    BreakoutRepository &breakoutRepository() const { return *m_breakout; }
    MeetingInviteRepository &meetingInviteRepository() const { return *m_invites; }
    CalendarRepository &calendarRepository() const { return *m_calendar; }
    CallRecorder &callRecorder() const { return *m_recorder; }

    // A resolver over the process's meeting store, for one meeting state holder.
    std::unique_ptr<MeetingChannelResolver> makeResolver() const;

private:
    ApiClient &m_api;
    RemoteChatRepository &m_chat;
    std::unique_ptr<CallSessionRepository> m_callSession;
    std::unique_ptr<BreakoutRepository> m_breakout;
    std::unique_ptr<MeetingInviteRepository> m_invites;
    std::unique_ptr<CalendarRepository> m_calendar;
    std::unique_ptr<CallsRepository> m_calls;
    std::unique_ptr<CallRecorder> m_recorder;
};

} // namespace vesk::meeting
