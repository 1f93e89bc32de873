/*
 * Builds once the repositories and the calls-log recorder that meetings share, over clients passed
 * by reference that must outlive it, and makes a new channel resolver on request.
 */
#include "meeting_services.h"

#include "breakout_repository.h"
#include "call_session_repository.h"
#include "features/calendar/data/calendar_repository.h"
#include "features/calendar/data/meeting_store.h"
#include "features/calls/data/calls_repository.h"
#include "meeting_invite_repository.h"
#include "meeting_stores.h"
#include "meeting_target.h"

namespace vesk::meeting {

// The recorder refers to the calls repository, so m_calls must stay declared before m_recorder.
MeetingServices::MeetingServices(ApiClient &api, ApiClient &calendarApi, RemoteChatRepository &chat)
    : m_api(api),
      m_chat(chat),
      m_callSession(std::make_unique<RemoteCallSessionRepository>(api)),
      m_breakout(std::make_unique<RemoteBreakoutRepository>(api)),
      m_invites(std::make_unique<RemoteMeetingInviteRepository>(api)),
      m_calendar(std::make_unique<RemoteCalendarRepository>(calendarApi)),
      m_calls(std::make_unique<RemoteCallsRepository>()),
      m_recorder(std::make_unique<CallRecorder>(*m_calls))
{
}

// Defined here because unique_ptr needs the complete types to delete them.
MeetingServices::~MeetingServices() = default;

// The resolver refers to m_calendar, so it must not outlive this object.
std::unique_ptr<MeetingChannelResolver> MeetingServices::makeResolver() const
{
    // The process's store at this moment: a sign-out replaces it, and a meeting keeps the one it
    // started with.
    return std::make_unique<RemoteMeetingChannelResolver>(m_api, m_chat, *m_calendar, MeetingStore::instance());
}

} // namespace vesk::meeting
