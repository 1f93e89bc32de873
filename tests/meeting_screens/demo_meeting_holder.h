#pragma once

#include "features/meeting/application/meeting_cubit.h"

#include <memory>

namespace vesk::test {

// A demonstration holder (no service, no clock) for the meeting `meetingId`, which returns to
// "/calendar" when it ends.
inline std::unique_ptr<meeting::MeetingCubit> demoMeetingHolder(const Person &me, const QString &meetingId)
{
    meeting::MeetingCubit::Options options;
    options.live = false;
    options.resolveTarget = [](const QString &id) {
        meeting::MeetingTarget target;
        target.meetingId = id;
        target.kind = meeting::MeetingTargetKind::meeting;
        target.returnRoute = QStringLiteral("/calendar");
        return target;
    };
    return std::make_unique<meeting::MeetingCubit>(me, meetingId, false, false, std::move(options));
}

} // namespace vesk::test
